#pragma once
// Test tools for the game's screens: a destination image that records the
// fills and plain image draws it receives, and resource images of chosen
// sizes registered under ids for the screens to look up.

#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"

#include "../../widgets/resource_fixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xetest
{

class BlitRecorder : public FrameworkX::Image
{
public:
    struct Op
    {
        bool fill;
        FrameworkX::Image* image; // null for a fill
        FrameworkX::Rect rect;    // fill rectangle, or destination x, y and src size
        FrameworkX::Rect src;
        FrameworkX::Color color;
    };

    BlitRecorder(int w = 1024, int h = 768)
    {
        mWidth = w;
        mHeight = h;
    }
    void FillRect(const FrameworkX::Rect& rect, const FrameworkX::Color& color, int) override
    {
        mOps.push_back({true, nullptr, rect, {}, color});
    }
    void Blit(FrameworkX::Image* image, int x, int y, const FrameworkX::Rect& src,
              const FrameworkX::Color& color, int) override
    {
        mOps.push_back({false, image, {x, y, src.mWidth, src.mHeight}, src, color});
    }
    // The draws of one image, in order.
    std::vector<Op> DrawsOf(const FrameworkX::Image* image) const
    {
        std::vector<Op> out;
        for (const Op& op : mOps)
            if (op.image == image)
                out.push_back(op);
        return out;
    }

    std::vector<Op> mOps;
};

// Images under ids in a fake resource manager selected for the handles.
class ScreenImages
{
public:
    FrameworkX::MemoryImage* Add(const std::string& id, int w, int h)
    {
        auto image = std::make_unique<FrameworkX::MemoryImage>();
        image->Allocate(w, h);
        FrameworkX::MemoryImage* raw = image.get();
        mOwned.push_back(std::move(image));
        mResources.mImages[id] = raw;
        return raw;
    }
    FrameworkX::MemoryImage* Get(const std::string& id) { return mResources.mImages.at(id); }

    FakeResources mResources;

private:
    std::vector<std::unique_ptr<FrameworkX::MemoryImage>> mOwned;
};

} // namespace xetest
