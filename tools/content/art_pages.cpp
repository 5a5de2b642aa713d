// The pictures of the readable pages and the stage map: the journal page and
// its scene pictures, the book's opening frames, the three info sheets, and
// the map's contraption, cover rune and coins. Sizes are the ones the
// screens place them at; the looks are placeholders.

#include "art.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content
{

namespace
{

using namespace shell;

const Rgba kParchment = Hex(0xE9DDBE);
const Rgba kParchmentDark = Hex(0xC9B58A);
const Rgba kLeather = Hex(0x5A2E1C);
const Rgba kInkBrown = Hex(0x4D2F2F);
const Rgba kBrass = Hex(0xC08A3E);

ArtEntry Entry(const std::string& group, const std::string& id, const std::string& path, int w,
               int h, std::function<Canvas(const ArtEntry&)> paint,
               ArtFormat format = ArtFormat::Png)
{
    return MakeArt(group, id, path, w, h, 1, 1, std::move(paint), format);
}

Mask Fill(const Canvas& c, const Contour& contour)
{
    return FillPolygon(c.Width(), c.Height(), contour);
}

// A sheet of parchment with a darker rim and faint ruled lines over the
// writing area.
void Parchment(Canvas& c, int x, int y, int w, int h, int ruleTop, int ruleBottom, int ruleLeft,
               int ruleRight)
{
    Panel(c, x, y, w, h, kParchment, kParchmentDark, 10);
    for (int ry = ruleTop + 24; ry < ruleBottom; ry += 24)
        c.Fill(ruleLeft, ry, ruleRight - ruleLeft, 1, WithAlpha(kParchmentDark, 110));
}

// The journal's page: its writing area is 92 in from the left, 105 from the
// top, 94 from the right and 154 from the bottom.
Canvas JournalPage(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    Parchment(c, 0, 0, w, h, 105, h - 154, 92, w - 94);
    Label(c, "JOURNAL", 40, kInkBrown, kParchment, w / 2, 58, 0);
    c.Fill(92, 92, w - 92 - 94, 2, WithAlpha(kInkBrown, 160));
    return c;
}

// One scene per level of the demo, in the level's colours, with the
// level's emblem (an arched window, a gear, a dome under stars, waves, the
// lantern) in place of a caption: the journal names the level beside it.
Canvas Scene(const ArtEntry& e, Rgba sky, Rgba ground, int level)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    c.Gradient(0, 0, w, h * 2 / 3, sky, Lighter(sky, 0.3));
    c.Gradient(0, h * 2 / 3, w, h - h * 2 / 3, ground, Darker(ground, 0.3));
    c.Paint(Fill(c, RectContour(0.5, 0.5, w - 1, h - 1)), WithAlpha(kInkBrown, 40));
    const double cx = w / 2.0, cy = h * 0.45;
    const Rgba glow = Lighter(sky, 0.75);
    c.Paint(Fill(c, EllipseContour(cx, cy, 60, 44)), WithAlpha(glow, 40));
    switch (level)
    {
    case 0: // the Hall's arched window
        c.Paint(Union(Fill(c, RectContour(cx - 22, cy - 10, 44, 52)),
                      Fill(c, EllipseContour(cx, cy - 10, 22, 22))),
                WithAlpha(glow, 200));
        c.Fill(int(cx) - 1, int(cy) - 32, 2, 74, Darker(sky, 0.4));
        c.Fill(int(cx) - 22, int(cy) + 10, 44, 2, Darker(sky, 0.4));
        break;
    case 1: // the Workshop's gear
        c.Paint(FillPolygon(w, h, {StarContour(cx, cy, 34, 27, 12), EllipseContour(cx, cy, 10, 10)}),
                WithAlpha(glow, 210));
        break;
    case 2: // the Observatory's dome under stars
        for (int i = 0; i < 12; ++i)
            c.Paint(Fill(c, StarContour(20 + (i * 97) % (w - 40), 10 + (i * 53) % 50, 3, 1.2, 4)),
                    Hex(0xF4F0FF, 210));
        c.Paint(Union(Fill(c, EllipseContour(cx, cy + 30, 46, 40)),
                      Fill(c, RectContour(cx - 46, cy + 30, 92, 20))),
                WithAlpha(glow, 190));
        c.Paint(Fill(c, RectContour(cx - 6, cy - 10, 12, 40)), Darker(sky, 0.3));
        break;
    case 3: // the Sluice Gallery's waves
        for (int row = 0; row < 3; ++row)
        {
            Contour wave;
            for (int i = 0; i <= 30; ++i)
                wave.push_back({cx - 70 + 140.0 * i / 30, cy - 10 + row * 16 + 5 * std::sin(i * 0.7)});
            for (int i = 30; i >= 0; --i)
                wave.push_back({cx - 70 + 140.0 * i / 30, cy - 6 + row * 16 + 5 * std::sin(i * 0.7)});
            c.Paint(Fill(c, wave), WithAlpha(glow, 200 - row * 40));
        }
        break;
    default: // the Warden's lantern
        c.Paint(Fill(c, RoundRectContour(cx - 18, cy - 26, 36, 54, 6)), WithAlpha(glow, 200));
        c.Paint(Fill(c, EllipseContour(cx, cy + 2, 9, 13)), Hex(0xF2A23C, 230));
        c.Paint(Fill(c, RectContour(cx - 22, cy - 32, 44, 6)), Darker(sky, 0.3));
        c.Paint(Fill(c, RectContour(cx - 22, cy + 28, 44, 6)), Darker(sky, 0.3));
        break;
    }
    return c;
}

// The book on the table, from closed (t = 0) to open (t = 1): the cover
// swings over from the right, showing more of the left page as it goes.
Canvas BookFrame(const ArtEntry& e, double t)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const int top = 40, bottom = h - 40, spine = w / 2;
    const int pageW = spine - 50;
    // The right page lies under the cover from the start.
    Panel(c, spine, top, pageW, bottom - top, kParchment, kParchmentDark, 6);
    if (t > 0)
    {
        const int leftW = std::max(8, static_cast<int>(pageW * t));
        Panel(c, spine - leftW, top, leftW, bottom - top, Darker(kParchment, 0.08 * (1 - t)),
              kParchmentDark, 6);
    }
    if (t < 1)
    {
        // The cover, foreshortened as it turns, first over the right page and
        // then, past the spine, over the left.
        const double reach = std::cos(t * 3.14159265358979) * pageW;
        const int x0 = reach >= 0 ? spine : spine + static_cast<int>(reach);
        const int cw = std::max(6, static_cast<int>(std::fabs(reach)));
        Panel(c, x0, top - 6, cw, bottom - top + 12, kLeather, Darker(kLeather, 0.4), 8);
        if (cw > 160)
            Label(c, "TIDE ALMANAC", 26, kBrass, Darker(kLeather, 0.5), x0 + cw / 2, h / 2, 1);
    }
    c.Fill(spine - 2, top, 4, bottom - top, Darker(kLeather, 0.2));
    return c;
}

Canvas Sheet(const ArtEntry& e, int kind)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    if (kind == 2)
    {
        // Wood: planks with grain.
        Panel(c, 0, 0, w, h, Hex(0x7A4E2A), Hex(0x3E2412), 8);
        for (int x = 70; x < w; x += 70)
            c.Fill(x, 6, 2, h - 12, Hex(0x4A2C16));
        for (int y = 30; y < h; y += 37)
            c.Fill(8, y, w - 16, 1, Hex(0x8C5E36, 160));
        c.Fill(60, 84, w - 120, 416, Hex(0xE0CFA8, 235));
    }
    else if (kind == 1)
    {
        Parchment(c, 0, 0, w, h, 92, 492, 67, 352);
    }
    else
    {
        Panel(c, 0, 0, w, h, WithAlpha(kSlate, 240), kAmberDark, 10);
        c.Fill(60, 84, w - 120, 416, Hex(0xE8E2D0, 240));
    }
    return c;
}

// The map's study: a workbench with the contraption, unfinished (dark,
// gaps in its ring) or finished (lit, its ring whole).
Canvas Study(const ArtEntry& e, bool finished)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    c.Gradient(0, 0, w, h * 3 / 5, Hex(0x1F2A33), Hex(0x33414C));
    c.Gradient(0, h * 3 / 5, w, h - h * 3 / 5, Hex(0x3B2A1E), Hex(0x1C130C));
    // The contraption's ring around (409 + 0, 352), the coins' circle to
    // its right.
    const double cx = 409, cy = 352;
    const Rgba ring = finished ? kBrass : Darker(kBrass, 0.55);
    c.Paint(FillPolygon(w, h, {EllipseContour(cx, cy, 240, 240), EllipseContour(cx, cy, 214, 214)}),
            ring);
    if (!finished)
        for (int i = 0; i < 6; ++i)
        {
            const double a = i * 1.0471975512;
            c.Paint(Fill(c, EllipseContour(cx + 227 * std::cos(a), cy + 227 * std::sin(a), 22, 22)),
                    Hex(0x1F2A33));
        }
    else
        c.Paint(Fill(c, EllipseContour(cx, cy, 200, 200)), Hex(0xF2B84B, 40));
    c.Paint(Fill(c, EllipseContour(570, 318, 118, 118)), WithAlpha(ring, 90));
    return c;
}

Canvas Rune(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const double r = w / 2.0;
    c.Paint(FillPolygon(w, h,
                        {EllipseContour(r, r, r - 2, r - 2), EllipseContour(r, r, r - 18, r - 18)}),
            kBrass);
    Silhouette(c, Fill(c, StarContour(r, r, r - 30, (r - 30) / 2.4, 6)), Hex(0xF2D27A));
    return c;
}

Canvas Coin(const ArtEntry& e, int n)
{
    const int w = e.mCelWidth;
    Canvas c(w, e.mCelHeight);
    const double r = w / 2.0;
    Silhouette(c, Fill(c, EllipseContour(r, r, r - 3, r - 3)), kBrass);
    Label(c, std::to_string(n), 30, kCream, Darker(kBrass, 0.5), w / 2, w / 2, 1);
    return c;
}

} // namespace

std::vector<ArtEntry> PagesArt()
{
    std::vector<ArtEntry> art = {
        Entry("Common", "MV_IMG_CMN_JOURNAL", "images/cmn/journal", 640, 560, JournalPage),
    };
    struct SceneLook
    {
        uint32_t sky, ground;
    };
    // One per level of the demo, numbered over the whole game.
    const SceneLook scenes[] = {{0x4A3A2A, 0x2A2018},
                                {0x5A4A22, 0x3A2A10},
                                {0x1E2F55, 0x2A3550},
                                {0x1E4A52, 0x123034},
                                {0x2A2040, 0x151022}};
    for (int i = 0; i < 5; ++i)
    {
        char id[32], path[48];
        std::snprintf(id, sizeof id, "MV_IMG_CMN_SCENE%02d", i + 1);
        std::snprintf(path, sizeof path, "images/cmn/scene%02d", i + 1);
        const SceneLook look = scenes[i];
        art.push_back(Entry("Common", id, path, 300, 140,
                            [look, i](const ArtEntry& e)
                            { return Scene(e, Hex(look.sky), Hex(look.ground), i); }));
    }
    // The book's eighteen frames on six files: 0 closed, 1-4, 5-8, 9-12 and
    // 13-16 opening, 17 open. The first id of a file paints it.
    const char* const files[] = {"book_closed",   "book_opening1", "book_opening2",
                                 "book_opening3", "book_opening4", "book_open"};
    for (int frame = 0; frame < 18; ++frame)
    {
        const int file = frame == 0 ? 0 : frame == 17 ? 5 : 1 + (frame - 1) / 4;
        const bool first = frame == 0 || frame == 17 || (frame - 1) % 4 == 0;
        const double t = file / 5.0;
        art.push_back(Entry("Common", "MV_IMG_CMN_common_journal" + std::to_string(frame),
                            std::string("images/cmn/") + files[file], 740, 580,
                            first ? std::function<Canvas(const ArtEntry&)>(
                                        [t](const ArtEntry& e) { return BookFrame(e, t); })
                                  : nullptr));
    }
    art.push_back(Entry("Common", "MV_IMG_CMN_INFO_BG", "images/cmn/info_bg", 420, 560,
                        [](const ArtEntry& e) { return Sheet(e, 0); }));
    art.push_back(Entry("Common", "MV_IMG_CMN_INFO_BG1", "images/cmn/info_bg1", 420, 560,
                        [](const ArtEntry& e) { return Sheet(e, 1); }));
    art.push_back(Entry("Common", "MV_IMG_CMN_INFO_BG2", "images/cmn/info_bg2", 420, 560,
                        [](const ArtEntry& e) { return Sheet(e, 2); }));

    art.push_back(Entry(
        "Map", "MV_IMG_MAP_STUDY_BG", "images/map/study_bg", 1024, 768,
        [](const ArtEntry& e) { return Study(e, false); }, ArtFormat::Jpeg));
    art.push_back(Entry(
        "Map", "MV_IMG_MAP_STUDY_BG_2", "images/map/study_bg_2", 1024, 768,
        [](const ArtEntry& e) { return Study(e, true); }, ArtFormat::Jpeg));
    art.push_back(
        Entry("Map", "MV_IMG_MAP_CONTRAPTION_OVER", "images/map/contraption_over", 240, 240, Rune));
    for (int n = 1; n <= 6; ++n)
        art.push_back(Entry("Map", "MV_IMG_MAP_COIN" + std::to_string(n),
                            "images/map/coin" + std::to_string(n), 64, 64,
                            [n](const ArtEntry& e) { return Coin(e, n); }));
    return art;
}

} // namespace content
