// System fonts on FreeType, with fontconfig finding the font files.

#include "platform/fonts.h"

#include "platform/ascii_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <new>

namespace platform
{

namespace
{

// The faces the game asks for, and what stands in for them here.
struct FaceMapEntry
{
    // Matched to requested faces ignoring case by MapFaceName.
    const char* windowsFace;
    const char* family;
};

const FaceMapEntry kFaceMap[] = {
    {"Tahoma", "DejaVu Sans"},
    {"Arial", "DejaVu Sans"},
    {"Arial Unicode MS", "DejaVu Sans"},
    {"Courier New", "DejaVu Sans Mono"},
};

const char kFallbackFamily[] = "DejaVu Sans";
// Used only when fontconfig finds nothing at all.
const char kFallbackFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const int kDefaultPixelHeight = 16;
// Larger requests are refused: the glyph buffers would be absurd.
const int kMaxPixelHeight = 4096;

// FreeType's library object and fontconfig's default configuration are shared
// by every font; this lock serialises every call into either.
std::mutex gFontLock;
FT_Library gLibrary = nullptr;

// Font units to pixels, rounded to nearest.
int ScaleRound(long units, int pixels, int unitsPerEm)
{
    // Rounds half away from zero. Example: 1901 units at 16 pixels and 2048 units per em gives
    // 30416, (30416 + 1024) / 2048 = 15; -483 units gives -((7728 + 1024) / 2048) = -4.
    long long v = static_cast<long long>(units) * pixels;
    long long half = unitsPerEm / 2;
    long long r = v >= 0 ? (v + half) / unitsPerEm : -((-v + half) / unitsPerEm);
    return static_cast<int>(r);
}

struct FontFile
{
    std::string path;
    int index = 0;
    bool fakeBold = false;
    bool fakeItalic = false;
};

// Asks fontconfig for the family, with DejaVu Sans behind it so an unknown
// face lands there rather than on whatever the system default is.
bool FindFontFile(const std::string& family, bool bold, bool italic, FontFile& out)
{
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    // The fallback family is added after the requested one, so the requested family is preferred
    // when it is present.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFallbackFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration and default substitutions must be applied before FcFontMatch for the match to
    // follow the system's rules.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;

    bool found = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    {
        out.path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            out.index = index;
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        // If a value is missing, the regular and roman defaults stand, so a bold or italic request
        // is then synthesised.
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // Synthesis is asked for only when the matched file lacks the style: bold below demibold,
        // italic only for a roman slant (an oblique file is used as it is).
        out.fakeBold = bold && weight < FC_WEIGHT_DEMIBOLD;
        out.fakeItalic = italic && slant == FC_SLANT_ROMAN;
        found = true;
    }
    FcPatternDestroy(match);
    return found;
}

struct Glyph
{
    bool loaded = false;
    int advance = 0;
    int left = 0; // bitmap's left edge from the pen
    int top = 0;  // bitmap's top row above the baseline
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> bitmap;
};

class FreeTypeFont final : public SystemFont
{
public:
    FreeTypeFont(const FontRequest& request, FT_Face face, const FontFile& file)
        : mRequest(request), mFace(face), mFakeBold(file.fakeBold)
    {
        mFamily = face->family_name ? face->family_name : "";
    }

    ~FreeTypeFont() override
    {
        // Freeing a face touches the shared library object, so it is done under the same lock.
        std::lock_guard<std::mutex> guard(gFontLock);
        FT_Done_Face(mFace);
    }

    // Called once under the lock, after the size is set.
    void ReadMetrics(int pixels)
    {
        FontMetrics& m = mMetrics;
        // Scalable faces take metrics from font units, each value rounded on its own by
        // ScaleRound; other faces use the sized metrics in 26.6 fixed point, where + 32 >> 6
        // rounds to whole pixels.
        if (FT_IS_SCALABLE(mFace) && mFace->units_per_EM > 0)
        {
            int upem = mFace->units_per_EM;
            long asc = mFace->ascender;
            long desc = -static_cast<long>(mFace->descender);
            // GDI's cell comes from the Windows ascent and descent when a font
            // has them.
            const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(mFace, FT_SFNT_OS2));
            // FreeType reports a face with no OS/2 table with version 0xFFFF; then the typographic
            // ascender and descender stay.
            if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
            {
                asc = os2->usWinAscent;
                desc = os2->usWinDescent;
            }
            m.ascent = ScaleRound(asc, pixels, upem);
            m.descent = ScaleRound(desc, pixels, upem);
            m.externalLeading = std::max(0, ScaleRound(mFace->height - (asc + desc), pixels, upem));
            // underline_position is negative below the baseline, so subtracting it puts the row
            // under the baseline, counted from the cell's top.
            mUnderlineRow = m.ascent - ScaleRound(mFace->underline_position, pixels, upem);
            mUnderlineRows = std::max(1, ScaleRound(mFace->underline_thickness, pixels, upem));
        }
        else
        {
            const FT_Size_Metrics& sm = mFace->size->metrics;
            m.ascent = static_cast<int>((sm.ascender + 32) >> 6);
            m.descent = static_cast<int>((-sm.descender + 32) >> 6);
            m.externalLeading =
                std::max(0, static_cast<int>((sm.height + 32) >> 6) - (m.ascent + m.descent));
            mUnderlineRow = m.ascent + 1;
            mUnderlineRows = 1;
        }
        m.height = m.ascent + m.descent;
        // Example: ascent 15 and descent 4 at 16 pixels give height 19 and internal leading 3; it
        // never drops below 0.
        m.internalLeading = std::max(0, m.height - pixels);
    }

    const FontRequest& Request() const override { return mRequest; }
    const FontMetrics& Metrics() const override { return mMetrics; }
    std::string FamilyName() const override { return mFamily; }

    int CharAdvance(unsigned char c) const override
    {
        std::lock_guard<std::mutex> guard(gFontLock);
        return GlyphFor(c).advance;
    }

    int StringWidth(const std::string& text) const override
    {
        std::lock_guard<std::mutex> guard(gFontLock);
        long long width = 0;
        for (char ch : text)
            width += GlyphFor(static_cast<unsigned char>(ch)).advance;
        // Summed in 64 bits and clamped, so a long text reports INT_MAX instead of wrapping.
        return static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max()));
    }

    void RenderText(const std::string& text, const CoverageTarget& target, int x,
                    int top) const override
    {
        if (!target.pixels || target.width <= 0 || target.height <= 0 || text.empty())
            return;
        std::lock_guard<std::mutex> guard(gFontLock);
        // Pen and baseline are 64-bit so large x, top or long texts cannot overflow; glyphs fully
        // outside are skipped by Blend's clipping.
        long long pen = x;
        long long baseline = static_cast<long long>(top) + mMetrics.ascent;
        for (char ch : text)
        {
            const Glyph& g = GlyphFor(static_cast<unsigned char>(ch));
            Blend(target, g, pen + g.left, baseline - g.top);
            pen += g.advance;
        }
        if (mRequest.underline)
        {
            long long y0 = baseline - mMetrics.ascent + mUnderlineRow;
            // The underline spans from the start x to the final pen position, the text's full
            // advance.
            FillRows(target, x, pen, y0, y0 + mUnderlineRows);
        }
    }

private:
    static void Blend(const CoverageTarget& t, const Glyph& g, long long gx, long long gy)
    {
        // Clips the glyph rectangle to the target; an empty intersection leaves both loops without
        // work.
        long long x0 = std::max<long long>(gx, 0);
        long long y0 = std::max<long long>(gy, 0);
        long long x1 = std::min<long long>(gx + g.width, t.width);
        long long y1 = std::min<long long>(gy + g.rows, t.height);
        for (long long y = y0; y < y1; ++y)
        {
            const uint8_t* src = g.bitmap.data() + static_cast<size_t>(y - gy) * g.width;
            uint8_t* dst = t.pixels + static_cast<size_t>(y) * t.pitch;
            for (long long px = x0; px < x1; ++px)
            {
                uint8_t v = src[px - gx];
                // Taking the maximum keeps overlapping glyphs, and text drawn over earlier text,
                // from darkening each other's edges.
                if (v > dst[px])
                    dst[px] = v;
            }
        }
    }

    static void FillRows(const CoverageTarget& t, long long xa, long long xb, long long ya,
                         long long yb)
    {
        long long x0 = std::max<long long>(xa, 0);
        long long x1 = std::min<long long>(xb, t.width);
        long long y0 = std::max<long long>(ya, 0);
        long long y1 = std::min<long long>(yb, t.height);
        for (long long y = y0; y < y1; ++y)
            for (long long px = x0; px < x1; ++px)
                t.pixels[static_cast<size_t>(y) * t.pitch + px] = 255;
    }

    // Caller holds gFontLock.
    const Glyph& GlyphFor(unsigned char c) const
    {
        Glyph& g = mGlyphs[c];
        if (g.loaded)
            return g;
        // Marked loaded before loading, so a glyph that fails to load or render stays cached with
        // what was read (zero advance or no bitmap) and is not retried.
        g.loaded = true;
        FT_UInt index = FT_Get_Char_Index(mFace, Cp1252ToUnicode(c));
        // Bitmap strikes are skipped so every glyph comes from the outline, where emboldening and
        // the italic shear apply.
        if (FT_Load_Glyph(mFace, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
            return g;
        FT_GlyphSlot slot = mFace->glyph;
        if (mFakeBold)
            FT_GlyphSlot_Embolden(slot);
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return g;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0)
            return g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.bitmap.resize(static_cast<size_t>(g.width) * g.rows);
        int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
        // Coverage is spread to 0..255: with num_grays 256 values copy as they are; with num_grays
        // 5 (levels 4), a value of 2 becomes 127.
        int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
        for (int y = 0; y < g.rows; ++y)
        {
            // A negative pitch means the rows are stored bottom-up.
            const uint8_t* row =
                bm.buffer + static_cast<size_t>(bm.pitch < 0 ? g.rows - 1 - y : y) * pitch;
            for (int x = 0; x < g.width; ++x)
                g.bitmap[static_cast<size_t>(y) * g.width + x] =
                    static_cast<uint8_t>(levels == 255 ? row[x] : row[x] * 255 / levels);
        }
        return g;
    }

    FontRequest mRequest;
    FT_Face mFace;
    bool mFakeBold;
    std::string mFamily;
    FontMetrics mMetrics;
    int mUnderlineRow = 0; // first underline row below the cell's top
    int mUnderlineRows = 1;
    // One lazily filled entry per byte, changed from const methods; gFontLock guards it.
    mutable Glyph mGlyphs[256];
};

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

} // namespace

Coverage SystemFont::RenderLine(const std::string& text) const
{
    Coverage out;
    out.width = StringWidth(text);
    out.height = Metrics().height;
    // An empty text or zero height returns an empty buffer with no pixels; width is clamped to 0.
    if (out.width <= 0 || out.height <= 0)
    {
        out.width = std::max(out.width, 0);
        return out;
    }
    size_t w = static_cast<size_t>(out.width);
    size_t h = static_cast<size_t>(out.height);
    // Throws instead of letting width x height wrap around and allocate too little.
    if (w > std::numeric_limits<size_t>::max() / h)
        throw std::bad_alloc();
    out.pixels.assign(w * h, 0);
    // The buffer is tightly packed, so the pitch equals the width.
    CoverageTarget target{out.pixels.data(), out.width, out.height, out.width};
    RenderText(text, target, 0, 0);
    return out;
}

std::string MapFaceName(const std::string& face)
{
    for (const FaceMapEntry& e : kFaceMap)
    {
        if (EqualNoCase(e.windowsFace, face))
            return e.family;
    }
    return face;
}

uint32_t Cp1252ToUnicode(unsigned char c)
{
    // 0x80..0x9F; the five bytes cp1252 leaves undefined map to themselves,
    // as Windows converts them.
    static const uint16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Bytes below 0x80 and from 0xA0 up have the same value in Unicode, so only this range needs
    // the table.
    if (c >= 0x80 && c <= 0x9F)
        return kHigh[c - 0x80];
    return c;
}

std::unique_ptr<SystemFont> CreateSystemFont(const FontRequest& request, std::string* error)
{
    int pixels = request.pixelHeight;
    // Negating INT_MIN would overflow, so it is sent straight to the out-of-range case. Examples:
    // -12 becomes 12, 0 becomes 16, 5000 is refused.
    if (pixels < 0)
        pixels = pixels == std::numeric_limits<int>::min() ? kMaxPixelHeight + 1 : -pixels;
    if (pixels == 0)
        pixels = kDefaultPixelHeight;
    if (pixels > kMaxPixelHeight)
    {
        SetError(error, "font height out of range: " + std::to_string(request.pixelHeight));
        return nullptr;
    }

    std::lock_guard<std::mutex> guard(gFontLock);
    // The library is made once, under the lock; a failure leaves it null so a later call tries
    // again.
    if (!gLibrary && FT_Init_FreeType(&gLibrary) != 0)
    {
        gLibrary = nullptr;
        SetError(error, "FreeType could not be initialised");
        return nullptr;
    }

    std::string family = MapFaceName(request.face);
    FontFile file;
    FT_Face face = nullptr;
    if (FindFontFile(family, request.bold, request.italic, file))
    {
        if (FT_New_Face(gLibrary, file.path.c_str(), file.index, &face) != 0)
            face = nullptr;
    }
    if (!face)
    {
        // The fallback file's style is not known, so bold and italic are synthesised from the
        // request alone.
        file = FontFile();
        file.path = kFallbackFile;
        file.fakeBold = request.bold;
        file.fakeItalic = request.italic;
        if (FT_New_Face(gLibrary, file.path.c_str(), 0, &face) != 0)
        {
            SetError(error, "no font file found for face \"" + request.face + "\"");
            return nullptr;
        }
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0)
    {
        FT_Done_Face(face);
        SetError(error, "font \"" + file.path + "\" cannot be sized to " + std::to_string(pixels) +
                            " pixels");
        return nullptr;
    }
    if (file.fakeItalic)
    {
        // Slant of about 12 degrees, as an oblique style would have.
        FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
        // The transform stays on the face, so every glyph later loaded by GlyphFor is sheared.
        FT_Set_Transform(face, &shear, nullptr);
    }
    std::unique_ptr<FreeTypeFont> font(new FreeTypeFont(request, face, file));
    // Metrics are read only after the size is set, since the non-scalable branch reads the sized
    // metrics.
    font->ReadMetrics(pixels);
    return font;
}

} // namespace platform
