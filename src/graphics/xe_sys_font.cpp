#include "graphics/xe_sys_font.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "platform/display.h"
#include "platform/fonts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace FrameworkX
{

namespace
{

// Pixels per inch: the one resolution of this platform's screens too.
constexpr int kPixelsPerInch = 96;

// One drawing pass: an offset from the text's position and its colour.
struct Pass
{
    int dx;
    int dy;
    int red;
    int green;
    int blue;
};

// The passes in drawing order: the shadow under the text, each doubled one
// pixel to the right when double struck.
int MakePasses(bool shadowed, bool doubleStrike, const Color& color, Pass (&out)[4])
{
    int n = 0;
    if (shadowed)
    {
        out[n++] = {1, 1, 0, 0, 0};
        if (doubleStrike)
            out[n++] = {2, 1, 0, 0, 0};
    }
    out[n++] = {0, 0, color.mRed & 0xFF, color.mGreen & 0xFF, color.mBlue & 0xFF};
    if (doubleStrike)
        out[n++] = {1, 0, color.mRed & 0xFF, color.mGreen & 0xFF, color.mBlue & 0xFF};
    return n;
}

// Anti-aliased text over a pixel: the colour weighted by its coverage.
inline int Mix(int under, int over, int coverage)
{
    return (under * (255 - coverage) + over * coverage + 127) / 255;
}

// The pixel of text drawn into an image at (px, py): the passes over white
// and over black, whose difference gives the alpha and the text over black
// the colour; 0 (transparent) where no pass covers it.
template <typename CoverageAt>
uint32_t TextPixel(const Pass* passes, int passCount, CoverageAt coverageAt, int px, int py)
{
    int white[3] = {255, 255, 255};
    int black[3] = {0, 0, 0};
    bool any = false;
    for (int p = 0; p < passCount; ++p)
    {
        const int a = coverageAt(px - passes[p].dx, py - passes[p].dy);
        if (a == 0)
            continue;
        any = true;
        const int over[3] = {passes[p].red, passes[p].green, passes[p].blue};
        for (int c = 0; c < 3; ++c)
        {
            white[c] = Mix(white[c], over[c], a);
            black[c] = Mix(black[c], over[c], a);
        }
    }
    if (!any)
        return 0;
    if (white[0] == black[0] && white[1] == black[1] && white[2] == black[2])
        return 0xFF000000u | static_cast<uint32_t>(white[0] << 16) |
               static_cast<uint32_t>(white[1] << 8) | static_cast<uint32_t>(white[2]);
    if (white[0] == 255 && white[1] == 255 && white[2] == 255 && black[0] == 0 && black[1] == 0 &&
        black[2] == 0)
        return 0;
    int alpha = 255;
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
    {
        const int a = black[c] - white[c] + 255;
        // A channel with no coverage of its own has no colour.
        const int v = a > 0 ? std::min(255, black[c] * 255 / a) : 0;
        alpha = std::min(alpha, a);
        out = (out << 8) | static_cast<uint32_t>(v);
    }
    return (static_cast<uint32_t>(std::max(alpha, 0)) << 24) | out;
}

int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// An 8-bit coverage buffer covering a rectangle of some plane.
struct CoverageArea
{
    int mLeft = 0;
    int mTop = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mPixels;

    void Allocate(int left, int top, int width, int height)
    {
        mLeft = left;
        mTop = top;
        mWidth = width;
        mHeight = height;
        mPixels.assign(MemoryImage::CheckedPixelCount(width, height), 0);
    }
    // The coverage at a point of the plane; 0 outside the area.
    uint8_t At(long long x, long long y) const
    {
        x -= mLeft;
        y -= mTop;
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
            return 0;
        return mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) +
                       static_cast<size_t>(x)];
    }
    // Renders the text with its cell's top-left corner at (x, top) of the plane.
    void Render(const platform::SystemFont& font, const std::string& text, long long x,
                long long top)
    {
        const long long rx = x - mLeft;
        const long long ry = top - mTop;
        if (rx < INT_MIN || rx > INT_MAX || ry < INT_MIN || ry > INT_MAX)
            return;
        platform::CoverageTarget target{mPixels.data(), mWidth, mHeight, mWidth};
        font.RenderText(text, target, static_cast<int>(rx), static_cast<int>(ry));
    }
};

// Channel packing for a locked 16- or 32-bit surface.
struct ChannelPacker
{
    uint32_t mMask[3];
    int mShift[3];
    int mBits[3];

    explicit ChannelPacker(const platform::LockedSurface& l)
        : mMask{l.mRedMask, l.mGreenMask, l.mBlueMask}
    {
        for (int c = 0; c < 3; ++c)
        {
            uint32_t m = mMask[c];
            mShift[c] = 0;
            mBits[c] = 0;
            if (m == 0)
                continue;
            while ((m & 1u) == 0)
            {
                m >>= 1;
                ++mShift[c];
            }
            while (m & 1u)
            {
                m >>= 1;
                ++mBits[c];
            }
        }
    }

    uint32_t Pack(const int (&rgb)[3]) const
    {
        uint32_t p = 0;
        for (int c = 0; c < 3; ++c)
        {
            if (mBits[c] == 0)
                continue;
            const uint32_t v = mBits[c] >= 8 ? static_cast<uint32_t>(rgb[c]) << (mBits[c] - 8)
                                             : static_cast<uint32_t>(rgb[c]) >> (8 - mBits[c]);
            p |= (v << mShift[c]) & mMask[c];
        }
        return p;
    }
};

} // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const long long num = product < 0 ? -product : product;
    const long long den = c < 0 ? -static_cast<long long>(c) : c;
    const long long q = (num + den / 2) / den;
    const long long result = negative ? -q : q;
    if (result > INT_MAX || result < INT_MIN)
        return -1;
    return static_cast<int>(result);
}

SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
{
    Init(nullptr, face, pointSize, bold, italic, underline, false);
}

SysFont::SysFont(LumoAppBase* app, const std::string& face, int pointSize, int)
{
    Init(app, face, pointSize, false, false, false, true);
}

SysFont::~SysFont() = default;

void SysFont::Init(LumoAppBase* app, const std::string& face, int pointSize, bool bold, bool italic,
                   bool underline, bool)
{
    mOwnerApp = app;
    // Both resolutions are the same here.
    mPixelHeight = MulDiv(pointSize, kPixelsPerInch, 72);
    platform::FontRequest request;
    request.face = face;
    request.pixelHeight = mPixelHeight;
    request.bold = bold;
    request.italic = italic;
    request.underline = underline;
    mGdiFont = platform::CreateSystemFont(request);
    if (mGdiFont)
    {
        mLineHeight = mGdiFont->Metrics().height;
        mAboveBaseline = mGdiFont->Metrics().ascent;
    }
    mShadowed = false;
    mDoubleStrike = false;
}

int SysFont::StringWidth(const std::string& text)
{
    if (!mGdiFont || text.empty())
        return 0;
    // "\r\n", "\r" and "\n" each end a line.
    int widest = 0;
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t stop = text.find_first_of("\r\n", start);
        const size_t end = stop == std::string::npos ? text.size() : stop;
        widest = std::max(widest, mGdiFont->StringWidth(text.substr(start, end - start)));
        if (stop == std::string::npos)
            break;
        start = stop + 1;
        if (text[stop] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return widest;
}

Font* SysFont::Clone()
{
    SysFont* copy = new SysFont();
    copy->mOwnerApp = mOwnerApp;
    copy->mPixelHeight = mPixelHeight;
    if (mGdiFont)
        copy->mGdiFont = platform::CreateSystemFont(mGdiFont->Request());
    copy->mLineHeight = mLineHeight;
    copy->mAboveBaseline = mAboveBaseline;
    return copy;
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                         const Rect& clip)
{
    if (!mGdiFont || text.empty())
        return;
    // A surface image that keeps its pixels in memory (it has alpha, or no
    // display) is drawn like any memory image.
    DDImage* surfaceImage = dynamic_cast<DDImage*>(g->mImage);
    // The 3D screen cannot be locked: its text is drawn as an image.
    if (surfaceImage && !surfaceImage->Is3DTarget() && surfaceImage->GetSurface())
        DrawOnSurface(g, surfaceImage, x, y, text, color, clip);
    else
        DrawIntoImage(g, x, y, text, color);
}

void SysFont::DrawOnSurface(Graphics* g, DDImage* image, int x, int y, const std::string& text,
                            const Color& color, const Rect& clip)
{
    // Nested: an image already locked stays locked as it was.
    if (!image->LockSurface())
        return;
    const platform::LockedSurface& l = image->mLockedDesc;
    if (l.mBits != 16 && l.mBits != 32)
    {
        image->UnlockSurface();
        return;
    }

    // Surface text sits one row lower than text drawn into memory images.
    const long long top = static_cast<long long>(y) - mAboveBaseline + 1;
    // Every position is its own sum with the float translation, truncated.
    auto atX = [&](long long v) { return TruncToInt(g->mTranslateX + static_cast<float>(v)); };
    auto atY = [&](long long v) { return TruncToInt(g->mTranslateY + static_cast<float>(v)); };
    const int X = atX(x);
    const int Y = atY(top);

    // Only the part inside the clip and the text's band is rendered: the
    // line's advance with room for overhangs, and the shadow's extra pixels.
    const long long textWidth = mGdiFont->StringWidth(text);
    const long long margin = std::max(mLineHeight, 2);
    long long left = std::max<long long>({static_cast<long long>(clip.mX), 0, X - margin});
    long long right = std::min<long long>(
        {static_cast<long long>(clip.mX) + clip.mWidth, l.mWidth, X + textWidth + margin + 2});
    long long upper = std::max<long long>({static_cast<long long>(clip.mY), 0, Y - margin});
    long long lower = std::min<long long>(
        {static_cast<long long>(clip.mY) + clip.mHeight, l.mHeight, Y + mLineHeight + margin + 1});
    bool drawn = false;
    if (left < right && upper < lower)
    {
        // Reads of the shifted passes reach two pixels left and one up.
        CoverageArea cover;
        cover.Allocate(static_cast<int>(left - 2), static_cast<int>(upper - 1),
                       static_cast<int>(right - left + 2), static_cast<int>(lower - upper + 1));
        cover.Render(*mGdiFont, text, X, Y);

        Pass passes[4];
        const int count = MakePasses(mShadowed, mDoubleStrike, color, passes);
        for (int p = 0; p < count; ++p)
        {
            passes[p].dx = atX(static_cast<long long>(x) + passes[p].dx) - X;
            passes[p].dy = atY(top + passes[p].dy) - Y;
        }
        const platform::PixelFormat format{l.mBits, l.mRedMask, l.mGreenMask, l.mBlueMask};
        const ChannelPacker packer(l);
        for (long long sy = upper; sy < lower; ++sy)
        {
            uint8_t* row = l.mPixels + static_cast<size_t>(sy) * static_cast<size_t>(l.mPitch);
            for (long long sx = left; sx < right; ++sx)
            {
                uint8_t cov[4];
                bool any = false;
                for (int p = 0; p < count; ++p)
                {
                    cov[p] = cover.At(sx - passes[p].dx, sy - passes[p].dy);
                    any = any || cov[p] != 0;
                }
                if (!any)
                    continue;
                const uint32_t old = l.mBits == 32 ? reinterpret_cast<uint32_t*>(row)[sx]
                                                   : reinterpret_cast<uint16_t*>(row)[sx];
                const uint32_t argb = platform::PixelToArgb(old, format);
                int rgb[3] = {static_cast<int>(argb >> 16) & 0xFF,
                              static_cast<int>(argb >> 8) & 0xFF, static_cast<int>(argb) & 0xFF};
                for (int p = 0; p < count; ++p)
                {
                    if (cov[p] == 0)
                        continue;
                    rgb[0] = Mix(rgb[0], passes[p].red, cov[p]);
                    rgb[1] = Mix(rgb[1], passes[p].green, cov[p]);
                    rgb[2] = Mix(rgb[2], passes[p].blue, cov[p]);
                }
                const uint32_t packed = packer.Pack(rgb);
                if (l.mBits == 32)
                    reinterpret_cast<uint32_t*>(row)[sx] = packed;
                else
                    reinterpret_cast<uint16_t*>(row)[sx] = static_cast<uint16_t>(packed);
            }
        }
        drawn = true;
    }
    image->UnlockSurface();
    // The surface now holds the only up-to-date pixels.
    if (drawn)
        image->DiscardMemoryCopies();
}

void SysFont::DrawIntoImage(Graphics* g, int x, int y, const std::string& text, const Color& color)
{
    // The measuring context's image takes no pixels.
    if (Graphics::IsEmptyImage(g->mImage))
        return;
    const int w = StringWidth(text);
    const int h = mLineHeight;
    if (w <= 0 || h <= 0)
        return;

    // The text over white and over black: their difference gives each
    // pixel's alpha, and the text over black its colour. The passes are cut
    // at the w x h bitmap's edges; the shifted passes reach two pixels left
    // and one up of the text's origin.
    CoverageArea cover;
    cover.Allocate(-2, -1, w + 2, h + 1);
    cover.Render(*mGdiFont, text, 0, 0);
    Pass passes[4];
    const int passCount = MakePasses(mShadowed, mDoubleStrike, color, passes);

    MemoryImage* destination = dynamic_cast<MemoryImage*>(g->mImage);
    MemoryImage textImage(destination ? destination->mApp : nullptr);
    textImage.Allocate(w, h); // reads as zero: fully transparent
    uint32_t* bits = textImage.GetBits();
    if (!bits)
        return;
    const size_t pitch = static_cast<size_t>(w);
    if (passCount == 1 && passes[0].dx == 0 && passes[0].dy == 0)
    {
        // One pass in place: a pixel depends on its coverage alone.
        uint32_t byCoverage[256];
        byCoverage[0] = 0;
        for (int a = 1; a < 256; ++a)
            byCoverage[a] = TextPixel(
                passes, 1, [a](int, int) { return a; }, 0, 0);
        for (int py = 0; py < h; ++py)
        {
            const uint8_t* from =
                &cover.mPixels[static_cast<size_t>(py + 1) * static_cast<size_t>(cover.mWidth) + 2];
            uint32_t* to = bits + static_cast<size_t>(py) * pitch;
            for (int px = 0; px < w; ++px)
                to[px] = byCoverage[from[px]];
        }
    }
    else
    {
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                bits[static_cast<size_t>(py) * pitch + static_cast<size_t>(px)] = TextPixel(
                    passes, passCount, [&cover](int dx, int dy) { return cover.At(dx, dy); }, px,
                    py);
    }
    textImage.MarkBitsChanged();
    textImage.UpdateAlphaFlags();
    g->DrawImage(&textImage, x, static_cast<int>(static_cast<long long>(y) - mAboveBaseline));
}

} // namespace FrameworkX
