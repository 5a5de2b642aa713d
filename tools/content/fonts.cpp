// The demo game's image fonts, rendered from DejaVu Sans through the
// platform's font service: glyph sheets (PNG) and font descriptor files.
//
//   fonts/body.txt, body.png           one layer: running text, with kerning
//                                      pairs and a character map for accented
//                                      letters;
//   fonts/title.txt, title.png,        three layers (shadow, main, outline)
//   fonts/title_outline.png            drawn at 24 points and rescaled for
//                                      other sizes;
//   fonts/legacy_strip.png,            the older strip form: capitals drawn in
//   fonts/legacy_widths.txt            the lower-case slots of a widths file;
//   fonts/stack_strip.png,             the same form: the digits of a stack
//   fonts/stack_widths.txt             of carried items.
//
// Rasterisation depends on the installed FreeType and fonts, so these files
// are left out of `check`; they change only when remade on purpose.

#include "content.h"
#include "image_files.h"

#include "platform/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace content
{

namespace
{

const char kFamily[] = "DejaVu Sans";

// One glyph rendered on its own: its coverage box relative to the pen and
// the top of the cell.
struct Glyph
{
    unsigned char c = 0;
    int advance = 0;
    bool inked = false;
    int left = 0; // ink box, x from the pen
    int top = 0;  // ink box, y from the top of the cell
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage; // width x height
};

std::unique_ptr<platform::SystemFont> OpenFont(int pixels, bool bold)
{
    platform::FontRequest request;
    request.face = kFamily;
    request.pixelHeight = pixels;
    request.bold = bold;
    std::string error;
    auto font = platform::CreateSystemFont(request, &error);
    if (!font)
        std::fprintf(stderr, "xe-content: %s %d px: %s\n", kFamily, pixels, error.c_str());
    else if (font->FamilyName() != kFamily)
    {
        std::fprintf(stderr, "xe-content: got %s instead of %s\n", font->FamilyName().c_str(),
                     kFamily);
        font.reset();
    }
    return font;
}

Glyph RenderGlyph(const platform::SystemFont& font, unsigned char c)
{
    Glyph g;
    g.c = c;
    g.advance = font.CharAdvance(c);
    const int cell = font.Metrics().height;
    const int pad = cell; // room for overhangs on every side
    const int w = g.advance + 2 * pad, h = cell + 2 * pad;
    std::vector<uint8_t> area(static_cast<size_t>(w) * h, 0);
    font.RenderText(std::string(1, static_cast<char>(c)), {area.data(), w, h, w}, pad, pad);
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (area[static_cast<size_t>(y) * w + x])
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return g;
    g.inked = true;
    g.left = x0 - pad;
    g.top = y0 - pad;
    g.width = x1 - x0 + 1;
    g.height = y1 - y0 + 1;
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[static_cast<size_t>(y) * g.width + x] =
                area[static_cast<size_t>(y + y0) * w + (x + x0)];
    return g;
}

// A sheet of ARGB pixels.
struct Sheet
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Sheet(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

std::string SheetPng(const Sheet& sheet)
{
    return EncodePng({sheet.pixels.data(), sheet.width, sheet.height});
}

uint32_t Argb(int a, int r, int g, int b)
{
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// One character as a descriptor text: quoted so that no character of the
// language's own (quotes, backslash, separators, '#') is read as syntax.
std::string Quoted(unsigned char c)
{
    if (c == '\'')
        return "\"'\"";
    if (c == '\\')
        return "'\\\\'";
    return "'" + std::string(1, static_cast<char>(c)) + "'";
}

// "(a b c ...)" broken into lines of a few items.
std::string ListOf(const std::vector<std::string>& items, size_t perLine = 16)
{
    std::string out = "(";
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (i > 0)
            out += (i % perLine == 0) ? "\n    " : " ";
        out += items[i];
    }
    return out + ")";
}

std::string Num(int v)
{
    return std::to_string(v);
}

std::vector<unsigned char> Range(int from, int to)
{
    std::vector<unsigned char> out;
    for (int c = from; c <= to; ++c)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

// ---------------------------------------------------------------------------
// Body font

bool MakeBody(Output& out)
{
    const int em = 15; // 11 points at 96 dpi
    auto font = OpenFont(em, false);
    if (!font)
        return false;
    const platform::FontMetrics& m = font->Metrics();

    std::vector<unsigned char> chars = Range(33, 126);
    const unsigned char extra[] = {0x85, 0x91, 0x92, 0x93, 0x94, 0x96, 0x97, 0xA9, 0xB0, 0xC0, 0xC4,
                                   0xC7, 0xC8, 0xC9, 0xD6, 0xDC, 0xDF, 0xE0, 0xE2, 0xE4, 0xE7, 0xE8,
                                   0xE9, 0xEA, 0xEB, 0xEE, 0xEF, 0xF4, 0xF6, 0xF9, 0xFB, 0xFC};
    chars.insert(chars.end(), std::begin(extra), std::end(extra));

    // One strip: each glyph's ink columns over the whole cell height.
    std::vector<Glyph> glyphs;
    int stripWidth = 0;
    for (unsigned char c : chars)
    {
        Glyph g = RenderGlyph(*font, c);
        if (!g.inked)
            continue;
        stripWidth += g.width;
        glyphs.push_back(std::move(g));
    }
    Sheet sheet(stripWidth, m.height);
    std::vector<std::string> names, widths, advances, offsets;
    int x = 0;
    for (const Glyph& g : glyphs)
    {
        for (int y = 0; y < g.height; ++y)
        {
            const int row = g.top + y;
            if (row < 0 || row >= m.height)
                continue; // ink outside the cell is left out
            for (int gx = 0; gx < g.width; ++gx)
            {
                const int a = g.coverage[static_cast<size_t>(y) * g.width + gx];
                if (a)
                    sheet.At(x + gx, row) = Argb(a, 255, 255, 255);
            }
        }
        names.push_back(Quoted(g.c));
        widths.push_back(Num(g.width));
        advances.push_back(Num(g.advance));
        offsets.push_back("(" + Num(g.left) + " 0)");
        x += g.width;
    }

    // Pairs that look loose without kerning, in 1/15 em.
    const struct
    {
        const char* pair;
        int amount;
    } kerning[] = {{"AV", -1}, {"AW", -1}, {"AY", -1}, {"AT", -1}, {"VA", -1}, {"WA", -1},
                   {"YA", -1}, {"TA", -1}, {"LT", -1}, {"LV", -1}, {"LY", -1}, {"To", -2},
                   {"Ta", -2}, {"Te", -2}, {"Tr", -1}, {"Ty", -1}, {"Yo", -1}, {"Vo", -1},
                   {"Wo", -1}, {"Fa", -1}, {"P.", -2}, {"P,", -2}, {"T.", -2}, {"T,", -2},
                   {"V.", -1}, {"Y.", -2}, {"F.", -2}, {"r.", -1}, {"y.", -1}};
    std::vector<std::string> pairs, amounts;
    for (const auto& k : kerning)
    {
        pairs.push_back(std::string("'") + k.pair + "'");
        amounts.push_back(Num(static_cast<int>(std::lround(k.amount * em / 15.0))));
    }

    // Letters the sheet does not hold are drawn with their plain forms.
    const struct
    {
        unsigned char from;
        unsigned char to;
    } charMap[] = {{'\t', ' '}, {0x82, ','}, {0x84, '"'}, {0x8B, '<'}, {0x9B, '>'}, {0xA0, ' '},
                   {0xC1, 'A'}, {0xC2, 'A'}, {0xC3, 'A'}, {0xC5, 'A'}, {0xCA, 'E'}, {0xCB, 'E'},
                   {0xCC, 'I'}, {0xCD, 'I'}, {0xCE, 'I'}, {0xCF, 'I'}, {0xD1, 'N'}, {0xD2, 'O'},
                   {0xD3, 'O'}, {0xD4, 'O'}, {0xD5, 'O'}, {0xD9, 'U'}, {0xDA, 'U'}, {0xDB, 'U'},
                   {0xE1, 'a'}, {0xE3, 'a'}, {0xE5, 'a'}, {0xEC, 'i'}, {0xED, 'i'}, {0xF1, 'n'},
                   {0xF2, 'o'}, {0xF3, 'o'}, {0xF5, 'o'}, {0xFA, 'u'}};
    std::vector<std::string> mapFrom, mapTo;
    for (const auto& e : charMap)
    {
        mapFrom.push_back(Quoted(e.from));
        mapTo.push_back(Quoted(e.to));
    }

    std::string d;
    d += "# Body text: " + std::string(kFamily) + " at " + Num(em) +
         " pixels (11 points), one white layer tinted by the text colour.\n";
    d += "# Made by xe-content fonts; edit tools/content, not this file.\n\n";
    d += "SetDefaultPointSize 11;\n";
    d += "SetCharMap " + ListOf(mapFrom) + "\n  " + ListOf(mapTo) + ";\n\n";
    d += "Define BodyChars " + ListOf(names) + ";\n";
    d += "CreateHorzSpanRectList BodyRects (0 0 " + Num(stripWidth) + " " + Num(m.height) +
         ")\n  " + ListOf(widths) + ";\n";
    d += "Define BodyOffsets " + ListOf(offsets, 10) + ";\n\n";
    d += "CreateLayer Body;\n";
    d += "LayerSetImage Body 'body.png';\n";
    d += "LayerSetImageMap Body BodyChars BodyRects;\n";
    d += "LayerSetCharOffsets Body BodyChars BodyOffsets;\n";
    d += "LayerSetCharWidths Body BodyChars " + ListOf(advances) + ";\n";
    d += "LayerSetCharWidths Body (' ') (" + Num(font->CharAdvance(' ')) + ");\n";
    d += "LayerSetKerningPairs Body " + ListOf(pairs) + "\n  " + ListOf(amounts) + ";\n";
    d += "LayerSetAscent Body " + Num(m.ascent) + ";\n";
    d += "LayerSetAscentPadding Body " + Num(m.internalLeading) + ";\n";
    d += "LayerSetHeight Body " + Num(m.height) + ";\n";
    d += "LayerSetLineSpacingOffset Body 2;\n";
    return out.Write("fonts/body.png", SheetPng(sheet)) && out.Write("fonts/body.txt", d);
}

// ---------------------------------------------------------------------------
// Title font

bool MakeTitle(Output& out)
{
    const int em = 32;    // 24 points at 96 dpi
    const int radius = 2; // outline
    auto font = OpenFont(em, true);
    if (!font)
        return false;
    const platform::FontMetrics& m = font->Metrics();

    std::vector<unsigned char> chars = Range(33, 126);
    const unsigned char extra[] = {0xC4, 0xC9, 0xD6, 0xDC, 0xDF, 0xE0, 0xE4,
                                   0xE7, 0xE8, 0xE9, 0xEA, 0xF6, 0xFC};
    chars.insert(chars.end(), std::begin(extra), std::end(extra));

    // Cells of ink plus the outline's room, packed in rows with a gap.
    const int sheetWidth = 512, gap = 1;
    struct Placed
    {
        Glyph g;
        int x, y, w, h;
    };
    std::vector<Placed> placed;
    int penX = 0, penY = 0, rowHeight = 0;
    for (unsigned char c : chars)
    {
        Glyph g = RenderGlyph(*font, c);
        if (!g.inked)
            continue;
        const int w = g.width + 2 * radius, h = g.height + 2 * radius;
        if (penX + w > sheetWidth)
        {
            penX = 0;
            penY += rowHeight + gap;
            rowHeight = 0;
        }
        placed.push_back({std::move(g), penX, penY, w, h});
        penX += w + gap;
        rowHeight = std::max(rowHeight, h);
    }
    const int sheetHeight = penY + rowHeight;
    Sheet main(sheetWidth, sheetHeight), outline(sheetWidth, sheetHeight);

    std::vector<std::string> names, rects, offsets, advances;
    for (const Placed& p : placed)
    {
        const Glyph& g = p.g;
        // The face darkens a little toward the baseline.
        for (int y = 0; y < g.height; ++y)
        {
            const double depth = std::clamp((g.top + y) / static_cast<double>(m.ascent), 0.0, 1.0);
            const int shade = static_cast<int>(std::lround(255 - 60 * depth));
            for (int x = 0; x < g.width; ++x)
            {
                const int a = g.coverage[static_cast<size_t>(y) * g.width + x];
                if (a)
                    main.At(p.x + radius + x, p.y + radius + y) = Argb(a, shade, shade, shade);
            }
        }
        // The outline: the most coverage within the radius.
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
            {
                int best = 0;
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx)
                    {
                        if (dx * dx + dy * dy > radius * radius + 1)
                            continue;
                        const int gx = x - radius + dx, gy = y - radius + dy;
                        if (gx < 0 || gy < 0 || gx >= g.width || gy >= g.height)
                            continue;
                        best =
                            std::max<int>(best, g.coverage[static_cast<size_t>(gy) * g.width + gx]);
                    }
                if (best)
                    outline.At(p.x + x, p.y + y) = Argb(best, 255, 255, 255);
            }
        names.push_back(Quoted(g.c));
        rects.push_back("(" + Num(p.x) + " " + Num(p.y) + " " + Num(p.w) + " " + Num(p.h) + ")");
        offsets.push_back("(" + Num(g.left - radius) + " " + Num(g.top - radius) + ")");
        advances.push_back(Num(g.advance));
    }

    std::string d;
    d += "# Titles: " + std::string(kFamily) + " Bold at " + Num(em) +
         " pixels (24 points), drawn at any size.\n";
    d += "# Layers: Main (tinted by the text colour), Outline (a fixed dark brown; left\n";
    d += "# out below 14 points and by the tag NoOutline) and Shadow (only with the tag\n";
    d += "# Shadow, from 16 points). Made by xe-content fonts; edit tools/content, not this "
         "file.\n\n";
    d += "SetDefaultPointSize 24;\n\n";
    d += "Define TitleChars " + ListOf(names) + ";\n";
    d += "Define TitleRects " + ListOf(rects, 6) + ";\n";
    d += "Define TitleOffsets " + ListOf(offsets, 10) + ";\n\n";
    d += "CreateLayer Main;\n";
    d += "LayerSetImage Main 'title.png';\n";
    d += "LayerSetImageMap Main TitleChars TitleRects;\n";
    d += "LayerSetCharOffsets Main TitleChars TitleOffsets;\n";
    d += "LayerSetCharWidths Main TitleChars " + ListOf(advances) + ";\n";
    d += "LayerSetCharWidths Main (' ') (" + Num(font->CharAdvance(' ')) + ");\n";
    d += "LayerSetSpacing Main 1;\n";
    d += "LayerSetAscent Main " + Num(m.ascent) + ";\n";
    d += "LayerSetAscentPadding Main " + Num(m.internalLeading) + ";\n";
    d += "LayerSetHeight Main " + Num(m.height) + ";\n";
    d += "LayerSetPointSize Main 24;\n\n";
    d += "CreateLayerFrom Outline Main;\n";
    d += "LayerSetImage Outline 'title_outline.png';\n";
    d += "LayerSetColorMult Outline (0 0 0 1);\n";
    d += "LayerSetColorAdd Outline (0.16 0.09 0.04 0);\n";
    d += "LayerSetBaseOrder Outline -1;\n";
    d += "LayerPointRange Outline 14 -1;\n";
    d += "LayerExcludeTags Outline ('NoOutline');\n\n";
    d += "CreateLayerFrom Shadow Main;\n";
    d += "LayerSetOffset Shadow (3 3);\n";
    d += "LayerSetColorMult Shadow (0 0 0 0.5);\n";
    d += "LayerSetBaseOrder Shadow -2;\n";
    d += "LayerPointRange Shadow 16 -1;\n";
    d += "LayerRequireTags Shadow ('Shadow');\n";
    return out.Write("fonts/title.png", SheetPng(main)) &&
           out.Write("fonts/title_outline.png", SheetPng(outline)) &&
           out.Write("fonts/title.txt", d);
}

// ---------------------------------------------------------------------------
// Strip fonts

// A glyph's colour in a strip: row from the top of the cell and the font's
// ascent give its place on the letter.
using StripColour = uint32_t (*)(int alpha, int row, int ascent);

// Gold, deepening toward the baseline.
uint32_t Gold(int a, int row, int ascent)
{
    const double t = std::clamp(row / static_cast<double>(ascent), 0.0, 1.0);
    return Argb(a, 255 - static_cast<int>(40 * t), 228 - static_cast<int>(100 * t),
                140 - static_cast<int>(110 * t));
}

// Plain white, tinted by the text colour.
uint32_t White(int a, int, int)
{
    return Argb(a, 255, 255, 255);
}

// The older strip form: one row of glyphs, each as wide as its advance, and
// a widths file ("<space width> <ascent>", then "<char> <width>" lines).
// `drawn` maps a slot's character to the one rendered into it.
bool MakeStrip(Output& out, const std::string& base, int em,
               const std::vector<unsigned char>& names, unsigned char (*drawn)(unsigned char),
               StripColour colour)
{
    auto font = OpenFont(em, true);
    if (!font)
        return false;
    const platform::FontMetrics& m = font->Metrics();

    struct Slot
    {
        unsigned char name;
        Glyph g;
        int width;
        int shift;
    };
    std::vector<Slot> slots;
    int stripWidth = 0;
    for (unsigned char name : names)
    {
        Glyph g = RenderGlyph(*font, drawn(name));
        // A glyph's width is its advance; ink past either end widens it.
        const int shift = g.inked ? std::max(0, -g.left) : 0;
        const int width = std::max(g.advance + shift, g.inked ? g.left + shift + g.width : 0);
        stripWidth += width;
        slots.push_back({name, std::move(g), width, shift});
    }
    Sheet sheet(stripWidth, m.height);
    std::string widths = Num(font->CharAdvance(' ')) + " " + Num(m.ascent) + "\n";
    int x = 0;
    for (const Slot& s : slots)
    {
        const Glyph& g = s.g;
        for (int y = 0; y < g.height; ++y)
        {
            const int row = g.top + y;
            if (row < 0 || row >= m.height)
                continue;
            for (int gx = 0; gx < g.width; ++gx)
            {
                const int a = g.coverage[static_cast<size_t>(y) * g.width + gx];
                if (a)
                    sheet.At(x + s.shift + g.left + gx, row) = colour(a, row, m.ascent);
            }
        }
        widths += std::string(1, static_cast<char>(s.name)) + " " + Num(s.width) + "\n";
        x += s.width;
    }
    return out.Write("fonts/" + base + "_strip.png", SheetPng(sheet)) &&
           out.Write("fonts/" + base + "_widths.txt", widths);
}

unsigned char AsCapital(unsigned char name)
{
    return (name >= 'a' && name <= 'z') ? static_cast<unsigned char>(name - 'a' + 'A') : name;
}

unsigned char AsItself(unsigned char name)
{
    return name;
}

// Capitals in gold, drawn into the lower-case slots: upper-case text then
// finds them through the case fallback of the strip form.
bool MakeLegacy(Output& out)
{
    std::vector<unsigned char> names = Range('a', 'z');
    for (unsigned char c : Range('0', '9'))
        names.push_back(c);
    for (unsigned char c : {'.', ',', '!', '?', '-', ':', '\''})
        names.push_back(c);
    return MakeStrip(out, "legacy", 18, names, AsCapital, Gold);
}

// The count on a stack of carried items: bold white digits, small enough
// to sit in the corner of a 48-pixel icon.
bool MakeStack(Output& out)
{
    return MakeStrip(out, "stack", 12, Range('0', '9'), AsItself, White);
}

} // namespace

bool MakeFonts(Output& out)
{
    return MakeBody(out) && MakeTitle(out) && MakeLegacy(out) && MakeStack(out);
}

} // namespace content
