#pragma once
// The font drawn from glyph images. It shares one loaded descriptor with its
// copies and adds what varies per font object: a point size, a scale and a
// set of tags, from which it picks the descriptor's layers, prepares a glyph
// sheet for each and derives its metrics. Drawing queues one command per
// glyph and layer in a process-wide pool, sorted into buckets by drawing
// order, and then draws the buckets in order.

#include "app/core/xe_common.h"
#include "graphics/xe_font.h"

#include <list>
#include <string>
#include <vector>

namespace FrameworkX
{

class FontData;
class FontLayer;
class Image;
class ImageRegistryHost;
class MemoryImage;

// A descriptor layer as used at the font's current size, scale and tags.
class ActiveFontLayer
{
public:
    FontLayer* mSourceLayer = nullptr;
    // The layer image itself, or a rescaled copy owned by this object.
    MemoryImage* mGlyphSheet = nullptr;
    bool mOwnsSheet = false;
    // Each glyph's place on the sheet.
    Rect mGlyphRects[256];

    ActiveFontLayer() = default;
    // An owned sheet is duplicated.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer& other);
    virtual ~ActiveFontLayer();
};

// One queued glyph draw.
struct GlyphDrawCommand
{
    MemoryImage* mSheet = nullptr;
    int mDestX = 0;
    int mDestY = 0;
    Rect mSrcRect;
    int mMode = -1;    // -1: leave the context's mode
    int mTint[4] = {}; // red, green, blue, alpha
    GlyphDrawCommand* mNext = nullptr;
};

// Glyph draws one call can queue; what is left of a longer text is neither
// drawn nor measured.
constexpr int GLYPH_COMMAND_POOL_SIZE = 4096;

// Guards the process-wide command pool and its order buckets.
extern CriticalSectionLock gImageFontLock;

class ImageFont : public Font
{
public:
    FontData* mSharedData = nullptr;
    int mCurrentSize = 0;
    // Upper-cased.
    std::vector<std::string> mTags;
    // The active layers match the size, scale and tags.
    bool mLayersReady = false;
    // In descriptor layer order.
    std::list<ActiveFontLayer> mLiveLayers;
    double mSizeScale = 1.0;

    // Loads the descriptor; whether it loaded is seen in the data's mLoaded.
    // Images are made on the given host (null: the current one).
    ImageFont(ImageRegistryHost* app, const std::string& descriptorPath);
    // The older form: a strip image (used, not owned) and a widths file.
    ImageFont(Image* strip, const std::string& widthsPath);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    int StringWidth(const std::string& text) override;
    int CharWidth(char c) override;
    int CharWidthKern(char c, char previous) override;
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clip) override;
    Font* Clone() override;

    virtual void BuildActiveLayers();
    // drawn receives the rectangle of every glyph queued and width the pen's
    // travel; either may be null. The context's own clip applies, not clip.
    virtual void DrawStringFull(Graphics* g, int x, int y, const std::string& text,
                                const Color& color, const Rect& clip, std::list<Rect>* drawn,
                                int* width);
    virtual void SetPointSize(int size);
    virtual int GetPointSize();
    virtual void SetScale(double scale);
    virtual int GetDefaultPointSize();
    // False when the font already has the tag (compared without case).
    virtual bool AddTag(const std::string& tag);
    // False when the font does not have it.
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    // A descriptor definition as text; "" when there is none.
    virtual std::string GetDefine(const std::string& name);
    // Rebuilds the active layers when stale.
    virtual void Prepare();
};

} // namespace FrameworkX
