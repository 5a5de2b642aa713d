#pragma once
// The loaded form of an image font: a font descriptor file run command by
// command, or the older strip image with a widths file. One FontData is
// shared, with a use count, by an image font and all its copies; it is loaded
// once and not changed afterwards.

#include "graphics/xe_color.h"
#include "graphics/xe_desc_parser.h"
#include "graphics/xe_geometry.h"
#include "graphics/xe_shared_image.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace FrameworkX
{

class FontData;
class Image;
class ImageRegistryHost;

// What a layer knows of one character.
struct LayerCharInfo
{
    Rect mSourceRect; // the glyph in the layer image
    Point mDrawOffset;
    // Added to this character's advance when the indexed character follows.
    int8_t mKernAfter[256] = {};
    int mAdvance = 0;
    // Added to the layer's order base: decides when the glyph is drawn.
    int mDrawOrder = 0;
};

// One glyph image with its per-character data, colouring, blending and the
// sizes and tags under which it is used. Copied whole; the image handle is
// then shared and counted.
class FontLayer
{
public:
    FontData* mOwner = nullptr;
    // Upper-cased.
    std::vector<std::string> mNeedTags;
    std::vector<std::string> mRejectTags;
    std::array<LayerCharInfo, 256> mChars;
    Color mTintMult = Color::White;
    Color mTintAdd{0, 0, 0, 0};
    SharedImageHandle mGlyphImage;
    // -1: the drawing context's mode, else a DrawMode.
    int mBlendMode = -1;
    Point mLayerOffset;
    // Added between two characters.
    int mExtraSpacing = 0;
    int mSizeMin = -1;
    int mSizeMax = -1; // -1: no upper bound
    // The point size at which the image is drawn one to one; 0: only the
    // font's scale applies.
    int mNativeSize = 0;
    int mLayerAscent = 0;
    int mLayerAscentPad = 0;
    int mLayerHeight = 0;
    // Tallest glyph plus its vertical offset; the line height when
    // mLayerHeight is 0.
    int mGlyphDepth = 0;
    int mLayerLineGap = 0;
    int mOrderBase = 0;

    explicit FontLayer(FontData* owner) : mOwner(owner) {}
    FontLayer(const FontLayer&) = default;
    FontLayer& operator=(const FontLayer&) = default;
};

class FontData : public DescParser
{
public:
    // Shows the text of a descriptor error. The default writes it to standard
    // error; the application installs one that queues it for a popup on the
    // main thread. A null reporter restores the default.
    using ErrorReporter = void (*)(const std::string& text);
    static void SetErrorReporter(ErrorReporter reporter);

    bool mLoaded = false;
    std::atomic<int> mShareCount{0};
    // Owns images made for the font; errors are reported only once it is set.
    ImageRegistryHost* mOwnerApp = nullptr;
    int mDefaultSize = 0;
    // Every character of a text is replaced by its entry before use.
    uint8_t mCharRemap[256];
    // Creation order; a list so that layer addresses stay valid.
    std::list<FontLayer> mLayers;
    // Upper-cased name -> layer.
    std::map<std::string, FontLayer*> mLayersByName;
    std::string mDescriptorPath;
    std::string mErrorHeader;

    FontData();
    ~FontData() override;

    void AddUse();
    // The last use deletes the object.
    void DropUse();

    // False when already loaded; otherwise reads the descriptor (images are
    // made on the given host, null meaning the current one) and returns true:
    // whether it loaded is seen in mLoaded.
    bool Load(ImageRegistryHost* app, const std::string& path);
    // The older form: a strip of glyphs side by side and a text file of
    // character widths. The strip is used, not owned.
    bool LoadLegacy(Image* strip, const std::string& widthsPath);

    bool HandleCommand(ListDataElement* command) override;
    bool Error(const std::string& text) override;

    bool DataToLayer(DataElement* value, FontLayer** out);
    bool DataToColor(DataElement* value, Color* out);

    // The host that owns images made for this font.
    ImageRegistryHost* GetImageHost() const;

private:
    struct CommandInfo;
    struct Args;

    static const CommandInfo* FindCommand(const std::string& name);
    bool ReadArgs(const CommandInfo& info, ListDataElement* command, Args& args);
    bool RunParsedCommand(const CommandInfo& info, Args& args);
    bool RunDefine(Args& args);
    bool RunHorzSpanRectList(Args& args);
    bool RunSetImage(Args& args);
    bool RunImageMap(Args& args);
    // Walks two lists item by item; they must be equally long. apply returns
    // false for an item it skips as invalid, which fails the command once the
    // walk is done.
    template <typename Fn> bool WalkPairs(size_t first, size_t second, Fn apply);
    FontLayer* AddLayer(const std::string& upperName, const FontLayer* from);
};

} // namespace FrameworkX
