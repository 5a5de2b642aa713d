/*
 * Picks the descriptor layers that fit a font's point size, scale and tags, gives each a glyph
 * sheet and derives the font's line metrics from them. The sheet is the layer image itself when no
 * rescaling is needed, and an owned rescaled copy otherwise. Measuring and drawing both call
 * Prepare first, which rebuilds the layers only after a size, scale or tag change has cleared
 * mLayersReady. DrawStringFull walks the text once under gImageFontLock, queuing one command per
 * glyph and layer in the global pool and linking each into one of 256 draw-order buckets. It then
 * replays the buckets from lowest to highest. Copies share one FontData through its use count.
 */
#include "graphics/xe_image_font.h"

#include "app/core/xe_common.h"
#include "graphics/xe_font_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

namespace FrameworkX
{

// Held for the whole of each DrawStringFull call, replay included, because every call reuses the
// pool and the bucket lists.
CriticalSectionLock gImageFontLock;

namespace
{

// The process-wide drawing state, guarded by gImageFontLock.
GlyphDrawCommand gGlyphCommandPool[GLYPH_COMMAND_POOL_SIZE];
// One singly linked list per draw-order bucket; the tail pointer makes appending constant time and
// keeps commands within a bucket in queuing order.
GlyphDrawCommand* gGlyphBucketHeads[256];
GlyphDrawCommand* gGlyphBucketTails[256];

// Clamps to 0..255: 300 gives 255, -5 gives 0.
int ClampChannel(long long value)
{
    return static_cast<int>(std::max<long long>(0, std::min<long long>(255, value)));
}

// A layer's values at the font's size and scale: v * n / d, truncated toward
// zero. With a native size the layer is drawn one to one at that point size;
// without one only the font's scale applies.
class LayerScale
{
public:
    // Example: native size 20, current size 30, scale 1.0 give 30/20, so a value of 10 becomes 15;
    // with no native size and scale 2.0 it becomes 20.
    LayerScale(const ImageFont& font, const FontLayer& layer)
    {
        if (layer.mNativeSize != 0)
        {
            mNum = static_cast<double>(font.mCurrentSize) * font.mSizeScale;
            mDen = layer.mNativeSize;
        }
        else
        {
            mNum = font.mSizeScale;
            mDen = 1.0;
        }
        // An exact factor of one skips the floating-point path entirely.
        mUnscaled = mNum == mDen;
    }

    int operator()(long long value) const
    {
        if (mUnscaled)
            return SaturateToInt(value);
        double scaled = static_cast<double>(value) * mNum / mDen;
        // A NaN result, e.g. from a NaN scale, yields 0.
        if (!(scaled == scaled))
            return 0;
        // Saturate before converting, since casting an out-of-range double to int is undefined.
        if (scaled >= static_cast<double>(INT_MAX))
            return INT_MAX;
        if (scaled <= static_cast<double>(INT_MIN))
            return INT_MIN;
        // Truncates toward zero: 7 * 3 / 2 = 10.5 gives 10, and -10.5 gives -10.
        return static_cast<int>(scaled);
    }

private:
    double mNum;
    double mDen;
    bool mUnscaled;
};

// Exact, case-sensitive comparison; font tags are stored upper-cased.
bool HasTagIn(const std::vector<std::string>& tags, const std::string& upperTag)
{
    return std::find(tags.begin(), tags.end(), upperTag) != tags.end();
}

// Lays the glyphs out side by side at their scaled sizes and draws each one
// stretched from the layer image. No sheet when it could not be allocated;
// the glyphs then still advance the pen.
void BuildScaledSheet(ActiveFontLayer& active, const FontLayer& layer, const LayerScale& scale,
                      ImageRegistryHost* host)
{
    // Packs the scaled glyphs left to right in one row: widths 5 and 7 get x 0 and 5 and a total
    // of 12. Negative scaled sizes become 0, so such glyphs take no room. total is long long so
    // the sum of 256 widths can be checked before narrowing.
    long long total = 0;
    int tallest = 0;
    for (int c = 0; c < 256; ++c)
    {
        const Rect& src = layer.mChars[c].mSourceRect;
        int w = std::max(0, scale(src.mWidth));
        int h = std::max(0, scale(src.mHeight));
        active.mGlyphRects[c] = Rect(SaturateToInt(total), 0, w, h);
        total += w;
        tallest = std::max(tallest, h);
    }
    try
    {
        // The catch receives std::bad_alloc from either check; all rects are then emptied and
        // mGlyphSheet stays null, so commands draw nothing but advances still apply.
        if (total > INT_MAX)
            throw std::bad_alloc();
        MemoryImage::CheckedPixelCount(static_cast<int>(total), tallest);
    }
    catch (const std::bad_alloc&)
    {
        for (Rect& rect : active.mGlyphRects)
            rect = Rect();
        return;
    }

    // Owned from here on, so the destructor deletes it even when the layer has no image and the
    // sheet stays as allocated.
    MemoryImage* sheet = new MemoryImage(host);
    active.mGlyphSheet = sheet;
    active.mOwnsSheet = true;
    sheet->Allocate(static_cast<int>(total), tallest);
    if (MemoryImage* image = layer.mGlyphImage.GetImage())
    {
        Graphics g(sheet);
        for (int c = 0; c < 256; ++c)
        {
            const Rect& dest = active.mGlyphRects[c];
            // Glyphs that scaled to nothing are not drawn.
            if (dest.mWidth > 0 && dest.mHeight > 0)
                g.DrawImageStretched(image, dest, layer.mChars[c].mSourceRect);
        }
    }
    sheet->Palletize();
}

// Puts back what drawing changes in the context, however drawing ends.
class ContextRestorer
{
public:
    // Captures colour, draw mode and colourize flag at construction; the destructor restores all
    // three on every exit path.
    explicit ContextRestorer(Graphics* g)
        : mGraphics(g), mColor(g->GetColor()), mMode(g->GetDrawMode()),
          mColorize(g->GetColorizeImages())
    {
    }
    ~ContextRestorer()
    {
        mGraphics->SetColor(mColor);
        mGraphics->SetDrawMode(mMode);
        mGraphics->SetColorizeImages(mColorize);
    }
    // Not copyable, so each capture is restored exactly once.
    ContextRestorer(const ContextRestorer&) = delete;
    ContextRestorer& operator=(const ContextRestorer&) = delete;

private:
    Graphics* mGraphics;
    Color mColor;
    int mMode;
    bool mColorize;
};

} // namespace

// ---------------------------------------------------------------------------
// ActiveFontLayer

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mSourceLayer(other.mSourceLayer), mGlyphSheet(other.mGlyphSheet), mOwnsSheet(other.mOwnsSheet)
{
    // An owned sheet is duplicated so that each copy deletes only its own; a borrowed sheet
    // pointer is shared with the layer image.
    std::copy(std::begin(other.mGlyphRects), std::end(other.mGlyphRects), mGlyphRects);
    if (mOwnsSheet && mGlyphSheet)
        mGlyphSheet = new MemoryImage(*other.mGlyphSheet);
}

ActiveFontLayer& ActiveFontLayer::operator=(const ActiveFontLayer& other)
{
    if (this == &other)
        return *this;
    // Copy-and-swap: if duplicating the sheet throws, this object is unchanged; the old sheet
    // leaves with copy's destructor.
    ActiveFontLayer copy(other);
    std::swap(mSourceLayer, copy.mSourceLayer);
    std::swap(mGlyphSheet, copy.mGlyphSheet);
    std::swap(mOwnsSheet, copy.mOwnsSheet);
    std::copy(std::begin(copy.mGlyphRects), std::end(copy.mGlyphRects), mGlyphRects);
    return *this;
}

ActiveFontLayer::~ActiveFontLayer()
{
    // A sheet that is not owned belongs to the layer's image and is left alone.
    if (mOwnsSheet)
        delete mGlyphSheet;
}

// ---------------------------------------------------------------------------
// ImageFont

ImageFont::ImageFont(ImageRegistryHost* app, const std::string& descriptorPath)
    : mSharedData(new FontData())
{
    // Each ImageFont holds one use of its FontData and drops it in the destructor.
    mSharedData->AddUse();
    mSharedData->Load(app, descriptorPath);
    mCurrentSize = mSharedData->mDefaultSize;
    BuildActiveLayers();
    // Built eagerly, so the first measure or draw does not rebuild.
    mLayersReady = true;
}

ImageFont::ImageFont(Image* strip, const std::string& widthsPath) : mSharedData(new FontData())
{
    mSharedData->AddUse();
    mSharedData->LoadLegacy(strip, widthsPath);
    mCurrentSize = mSharedData->mDefaultSize;
    BuildActiveLayers();
    mLayersReady = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mSharedData(other.mSharedData), mCurrentSize(other.mCurrentSize),
      mTags(other.mTags), mLayersReady(other.mLayersReady), mSizeScale(other.mSizeScale)
{
    mSharedData->AddUse();
    // When the source is stale, the copy's list stays empty and Prepare rebuilds it on first use.
    if (mLayersReady)
        mLiveLayers = other.mLiveLayers;
}

ImageFont::~ImageFont()
{
    // Cleared first: the layers point into mSharedData's layer list.
    mLiveLayers.clear();
    mSharedData->DropUse();
}

Font* ImageFont::Clone()
{
    return new ImageFont(*this);
}

void ImageFont::Prepare()
{
    if (!mLayersReady)
        BuildActiveLayers();
    mLayersReady = true;
}

void ImageFont::BuildActiveLayers()
{
    // With unloaded data, the previous layers and metrics stay, yet Prepare still marks them
    // ready.
    if (!mSharedData->mLoaded)
        return;
    mLiveLayers.clear();
    mAboveBaseline = 0;
    mTopPadding = 0;
    mLineHeight = 0;
    mLineGap = 0;

    bool first = true;
    for (FontLayer& layer : mSharedData->mLayers)
    {
        // mSizeMin is inclusive and a mSizeMax of -1 means no upper bound: min 10, max 20 accepts
        // sizes 10 to 20.
        if (layer.mSizeMin > mCurrentSize ||
            (layer.mSizeMax != -1 && layer.mSizeMax < mCurrentSize))
            continue;
        // Every tag the layer needs must be on the font, and no font tag may be in its reject
        // list.
        bool tagsMatch = true;
        for (const std::string& tag : layer.mNeedTags)
            tagsMatch = tagsMatch && HasTagIn(mTags, tag);
        for (const std::string& tag : mTags)
            tagsMatch = tagsMatch && !HasTagIn(layer.mRejectTags, tag);
        if (!tagsMatch)
            continue;

        // Filled in place; list elements keep their addresses as more are added.
        mLiveLayers.emplace_back();
        ActiveFontLayer& active = mLiveLayers.back();
        active.mSourceLayer = &layer;
        const LayerScale scale(*this, layer);
        // Unit scale with a matching or absent native size borrows the layer image and its source
        // rects unchanged; mOwnsSheet stays false.
        if (mSizeScale == 1.0 && (layer.mNativeSize == 0 || layer.mNativeSize == mCurrentSize))
        {
            active.mGlyphSheet = layer.mGlyphImage.GetImage();
            for (int c = 0; c < 256; ++c)
                active.mGlyphRects[c] = layer.mChars[c].mSourceRect;
        }
        else
            BuildScaledSheet(active, layer, scale, mSharedData->GetImageHost());

        // Across layers, ascent and line height take the maximum, padding the minimum and line gap
        // the maximum. The first layer seeds padding and gap so the reset value of 0 does not
        // stick. Height falls back to mGlyphDepth when mLayerHeight is 0, and all four stay 0 when
        // no layer matches.
        const int ascent = scale(layer.mLayerAscent);
        const int height = scale(layer.mLayerHeight != 0 ? layer.mLayerHeight : layer.mGlyphDepth);
        const int padding = scale(layer.mLayerAscentPad);
        const int gap = scale(layer.mLayerLineGap);
        mAboveBaseline = std::max(mAboveBaseline, ascent);
        mLineHeight = std::max(mLineHeight, height);
        mTopPadding = first ? padding : std::min(mTopPadding, padding);
        mLineGap = first ? gap : std::max(mLineGap, gap);
        first = false;
    }
}

int ImageFont::StringWidth(const std::string& text)
{
    long long width = 0;
    for (size_t i = 0; i < text.size(); ++i)
        width += CharWidthKern(text[i], i == 0 ? 0 : text[i - 1]);
    return SaturateToInt(width);
}

int ImageFont::CharWidth(char c)
{
    return CharWidthKern(c, 0);
}

// Both characters are remapped first; a previous character that remaps to 0 gives no kerning and
// no extra spacing. Each layer gives advance plus scaled (kern + extra spacing), and the widest
// layer wins, or 0 with no layers. Example: advance 10, kern -2 and spacing 1 give 9.
int ImageFont::CharWidthKern(char c, char previous)
{
    Prepare();
    const uint8_t ch = mSharedData->mCharRemap[static_cast<uint8_t>(c)];
    const uint8_t prev = mSharedData->mCharRemap[static_cast<uint8_t>(previous)];
    bool any = false;
    long long widest = 0;
    for (const ActiveFontLayer& active : mLiveLayers)
    {
        const FontLayer& layer = *active.mSourceLayer;
        const LayerScale scale(*this, layer);
        long long width = scale(layer.mChars[ch].mAdvance);
        // The kerning entry belongs to the earlier character of the pair.
        if (prev != 0)
            width += scale(static_cast<long long>(layer.mChars[prev].mKernAfter[ch]) +
                           layer.mExtraSpacing);
        widest = any ? std::max(widest, width) : width;
        any = true;
    }
    return SaturateToInt(widest);
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                           const Rect& clip)
{
    DrawStringFull(g, x, y, text, color, clip, nullptr, nullptr);
}

void ImageFont::DrawStringFull(Graphics* g, int x, int y, const std::string& text,
                               const Color& color, const Rect&, std::list<Rect>* drawn, int* width)
{
    CritSectGuard guard(gImageFontLock);
    // Buckets are emptied each call: their old entries point at pool slots about to be
    // overwritten.
    std::fill(std::begin(gGlyphBucketHeads), std::end(gGlyphBucketHeads), nullptr);
    std::fill(std::begin(gGlyphBucketTails), std::end(gGlyphBucketTails), nullptr);
    if (drawn)
        drawn->clear();
    // Unloaded data draws nothing, reports width 0 and leaves drawn empty.
    if (!mSharedData->mLoaded)
    {
        if (width)
            *width = 0;
        return;
    }
    Prepare();

    const uint8_t* remap = mSharedData->mCharRemap;
    const int channels[4] = {color.mRed, color.mGreen, color.mBlue, color.mAlpha};
    int used = 0;
    bool full = false;
    // Kerning here uses the next character (the pair entry of the earlier one), so the total
    // matches StringWidth. Each character moves the pen to the furthest point any layer reaches.
    long long pen = x;
    for (size_t i = 0; i < text.size() && !full; ++i)
    {
        const uint8_t c = remap[static_cast<uint8_t>(text[i])];
        const uint8_t next = i + 1 < text.size() ? remap[static_cast<uint8_t>(text[i + 1])] : 0;
        long long reached = pen;
        for (const ActiveFontLayer& active : mLiveLayers)
        {
            // Once the pool is full, the rest of the text is neither queued nor measured; a
            // character cut off midway advances only by the layers it queued.
            if (used == GLYPH_COMMAND_POOL_SIZE)
            {
                full = true;
                break;
            }
            const FontLayer& layer = *active.mSourceLayer;
            const LayerCharInfo& info = layer.mChars[c];
            const LayerScale scale(*this, layer);

            GlyphDrawCommand& command = gGlyphCommandPool[used++];
            command.mSheet = active.mGlyphSheet;
            command.mDestX = SaturateToInt(
                pen + scale(static_cast<long long>(layer.mLayerOffset.mX) + info.mDrawOffset.mX));
            // The baseline is y, so the glyph top is y - ascent, and positive layer or glyph
            // offsets move it right and down.
            command.mDestY = SaturateToInt(static_cast<long long>(y) -
                                        scale(static_cast<long long>(layer.mLayerAscent) -
                                              layer.mLayerOffset.mY - info.mDrawOffset.mY));
            command.mSrcRect = active.mGlyphRects[c];
            command.mMode = layer.mBlendMode;
            const Color& mult = layer.mTintMult;
            const Color& add = layer.mTintAdd;
            const int multChannels[4] = {mult.mRed, mult.mGreen, mult.mBlue, mult.mAlpha};
            const int addChannels[4] = {add.mRed, add.mGreen, add.mBlue, add.mAlpha};
            // Tint is mult * colour / 255 + add, clamped: mult 200, colour 255, add 100 gives 300,
            // clamped to 255.
            for (int k = 0; k < 4; ++k)
                command.mTint[k] = ClampChannel(
                    static_cast<long long>(multChannels[k]) * channels[k] / 255 + addChannels[k]);
            command.mNext = nullptr;

            const long long order = static_cast<long long>(info.mDrawOrder) + layer.mOrderBase;
            // Orders -128..127 each get their own bucket (order -3 goes to 125); anything beyond
            // shares bucket 0 or 255.
            const int bucket = static_cast<int>(std::max(0LL, std::min(255LL, order + 128)));
            if (gGlyphBucketTails[bucket])
                gGlyphBucketTails[bucket]->mNext = &command;
            else
                gGlyphBucketHeads[bucket] = &command;
            gGlyphBucketTails[bucket] = &command;

            // The size is that of the sheet rect, which is already scaled.
            if (drawn)
                drawn->push_back(Rect(command.mDestX, command.mDestY, command.mSrcRect.mWidth,
                                      command.mSrcRect.mHeight));
            long long advance = scale(info.mAdvance);
            if (next != 0)
                advance +=
                    scale(static_cast<long long>(info.mKernAfter[next]) + layer.mExtraSpacing);
            reached = std::max(reached, pen + advance);
        }
        pen = reached;
    }
    if (width)
        *width = SaturateToInt(pen - x);
    // With no context the call only measures, though it still fills the pool and drawn.
    if (!g)
        return;

    ContextRestorer restore(g);
    // Glyph images are multiplied by each command's tint.
    g->SetColorizeImages(true);
    // Lower buckets paint first and end up underneath; within a bucket, order is by character,
    // then by layer.
    for (GlyphDrawCommand* head : gGlyphBucketHeads)
    {
        for (GlyphDrawCommand* command = head; command; command = command->mNext)
        {
            // Restoring after each command means every -1 command draws in the mode the context
            // had on entry.
            const int mode = g->GetDrawMode();
            if (command->mMode != -1)
                g->SetDrawMode(command->mMode);
            g->SetColor(
                Color(command->mTint[0], command->mTint[1], command->mTint[2], command->mTint[3]));
            // A null sheet draws nothing; the tint has still been set.
            if (command->mSheet)
                g->DrawImage(command->mSheet, command->mDestX, command->mDestY, command->mSrcRect);
            g->SetDrawMode(mode);
        }
    }
}

void ImageFont::SetPointSize(int size)
{
    // Only marks the layers stale; the next measure or draw rebuilds them.
    mCurrentSize = size;
    mLayersReady = false;
}

int ImageFont::GetPointSize()
{
    return mCurrentSize;
}

void ImageFont::SetScale(double scale)
{
    mSizeScale = scale;
    mLayersReady = false;
}

int ImageFont::GetDefaultPointSize()
{
    return mSharedData->mDefaultSize;
}

bool ImageFont::AddTag(const std::string& tag)
{
    if (HasTag(tag))
        return false;
    // Upper-cased, so "bold" and "BOLD" count as one tag.
    mTags.push_back(UpperCased(tag));
    mLayersReady = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    auto it = std::find(mTags.begin(), mTags.end(), UpperCased(tag));
    if (it == mTags.end())
        return false;
    mTags.erase(it);
    mLayersReady = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag)
{
    return HasTagIn(mTags, UpperCased(tag));
}

std::string ImageFont::GetDefine(const std::string& name)
{
    DataElement* value = mSharedData->GetDefine(name);
    return value ? DescParser::FormatValue(value) : std::string();
}

} // namespace FrameworkX
