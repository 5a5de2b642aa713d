#pragma once
// A resource manager for handle and particle tests: images and fonts put in
// by the test, an id whose entry holds no image, and everything else missing
// with the manager's own error. Selected for the handles while it lives.

#include "graphics/xe_font.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_shared_image.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_toolkit_services.h"

#include <map>
#include <string>
#include <vector>

namespace xetest
{

class FakeResources : public FrameworkX::ResourceManager
{
public:
    FakeResources() : mPrevious(GetHandleResourceManager()) { SetHandleResourceManager(this); }
    ~FakeResources() override { SetHandleResourceManager(mPrevious); }

    FrameworkX::SharedImageHandle GetImageOrThrow(const std::string& id) override
    {
        ++mImageLookups;
        if (id == kEmptyId)
            return FrameworkX::SharedImageHandle();
        auto it = mImages.find(id);
        if (it == mImages.end())
            return ResourceManager::GetImageOrThrow(id);
        FrameworkX::SharedImageHandle handle;
        handle = it->second;
        return handle;
    }
    FrameworkX::Font* GetFontOrThrow(const std::string& id) override
    {
        auto it = mFonts.find(id);
        return it == mFonts.end() ? ResourceManager::GetFontOrThrow(id) : it->second;
    }

    static constexpr const char* kEmptyId = "EMPTY_ENTRY";
    std::map<std::string, FrameworkX::MemoryImage*> mImages; // not owned
    std::map<std::string, FrameworkX::Font*> mFonts;         // not owned
    int mImageLookups = 0;

private:
    FrameworkX::ResourceManager* mPrevious;
};

// Collects the toolkit's log lines while it lives.
class ToolkitLogCapture
{
public:
    ToolkitLogCapture()
    {
        Lines().clear();
        SetToolkitLogSink([](const std::string& line) { Lines().push_back(line); });
    }
    ~ToolkitLogCapture() { SetToolkitLogSink(nullptr); }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
};

} // namespace xetest
