// The main menu's pictures: the hanging boards (plain, and lit by each of the
// three lightning flashes), their highlight, the four skies, the cliff-top
// garden by day and by night (the sky left clear, so that the sky, the
// clouds and the stars show through), the pole the boards hang from, the
// board frame shown while the boards come in, the welcome banner and the
// weathervane bird's animation. Positions are the menu's: pole at (918, 238),
// boards from (741, 283), frame at (725, 221), animation at (689, -49).

#include "art.h"

#include "glyphs.h"
#include "platform/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace content
{

namespace
{

using namespace shell;

constexpr double kPi = 3.14159265358979323846;
constexpr int kHorizon = 470;
// The animation's frames: 139 ids share 24 pictures.
constexpr int kAnimIds = 139;
constexpr int kAnimFrames = 24;

Mask Fill(const Canvas& c, const Contour& contour)
{
    return FillPolygon(c.Width(), c.Height(), contour);
}

// The largest line height up to `px` at which the text's ink fits `width`.
double FitPx(const std::string& text, double px, int width)
{
    const GlyphFont& face = BoldFace();
    const double natural = face.Advance(text) * px / std::max(1, face.Height());
    return natural > width ? px * width / natural : px;
}

// The pale light of a lightning flash over the picture's painted parts; the
// three flashes (0..2) are of growing strength. Alpha is kept.
Canvas Flashed(Canvas c, int flash)
{
    const double t = 0.28 + 0.14 * flash;
    const Rgba light = Hex(0xDCE6FF);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
        {
            const Rgba p = FromArgb(c.Get(x, y));
            if (p.a == 0)
                continue;
            Rgba q = Mix(p, light, t);
            q.a = p.a;
            c.Set(x, y, ToArgb(q));
        }
    return c;
}

// ---- boards ----------------------------------------------------------------------------

// A hanging board: a plank with its label and two rings, in three cels.
Canvas MenuBoard(const ArtEntry& e, const std::string& label)
{
    Canvas c(e.mCelWidth * e.mCols, e.mCelHeight);
    const Rgba wood = Hex(0x7A5232);
    for (int i = 0; i < e.mCols; ++i)
    {
        const Rgba face = i == 1 ? Lighter(wood, 0.2) : i == 2 ? Darker(wood, 0.25) : wood;
        const double shift = i == 2 ? 1 : 0;
        const double x = i * e.mCelWidth + shift, y = shift;
        const Mask plank =
            Fill(c, RoundRectContour(x + 8, y + 22, e.mCelWidth - 16, e.mCelHeight - 30, 6));
        Silhouette(c, plank, face);
        for (int g = 0; g < 3; ++g)
            c.Paint(
                Intersect(plank, Fill(c, RectContour(x + 8, y + 40 + g * 22, e.mCelWidth - 16, 2))),
                Darker(face, 0.25));
        for (double rx : {x + 40, x + e.mCelWidth - 40})
            c.Paint(
                FillPolygon(c.Width(), c.Height(),
                            {EllipseContour(rx, y + 16, 8, 8), EllipseContour(rx, y + 16, 5, 5)}),
                Hex(0xB8B0A0));
        Label(c, label, FitPx(label, 34, e.mCelWidth - 40), kCream, Darker(face, 0.7), int(x + e.mCelWidth / 2),
              int(y + 22 + (e.mCelHeight - 30) / 2), 2);
    }
    return c;
}

// The highlight drawn additively over a hovered board: a warm plank with a
// brighter rim, its alpha only 0 or 255 so that the additive drawing adds
// the colour as it stands.
Canvas BoardHighlight(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    const Mask plank = FillPolygon(w, h, RoundRectContour(8, 22, w - 16, h - 30, 6));
    const Mask rim = Minus(Dilated(plank, 3), plank);
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (rim.At(x, y) >= 0.5f)
                c.Set(x, y, ToArgb(Hex(0x8A6A30)));
            else if (plank.At(x, y) >= 0.5f)
                c.Set(x, y, ToArgb(Hex(0x3C2A12)));
        }
    return c;
}

// ---- skies -----------------------------------------------------------------------------

struct Sky
{
    Rgba top, bottom;
    int stars;   // painted stars
    bool moon;   // a moon at the top right
    int streaks; // dark cloud bands
};

Canvas SkyPicture(const ArtEntry& e, const Sky& sky)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    c.Gradient(0, 0, w, kHorizon + 30, sky.top, sky.bottom);
    c.Fill(0, kHorizon + 30, w, h - kHorizon - 30, sky.bottom);
    platform::SeedRand(HashName(e.mId));
    for (int i = 0; i < sky.stars; ++i)
    {
        const int x = platform::Rand() % w, y = platform::Rand() % (kHorizon * 3 / 4);
        const double r = 0.6 + (platform::Rand() % 10) / 10.0;
        c.Paint(Fill(c, EllipseContour(x + 0.5, y + 0.5, r, r)),
                Hex(0xE8EEFF, 60 + platform::Rand() % 160));
    }
    if (sky.moon)
    {
        c.Paint(Fill(c, EllipseContour(640, 92, 70, 70)), Hex(0xBFD4FF, 20));
        c.Paint(Fill(c, EllipseContour(640, 92, 32, 32)), Hex(0xE9EEF7));
        c.Paint(Fill(c, EllipseContour(650, 86, 26, 26)), Hex(0xC9D3E4, 110));
    }
    for (int i = 0; i < sky.streaks; ++i)
    {
        const double y = 40 + platform::Rand() % (kHorizon - 80);
        const double x = platform::Rand() % w - 200;
        const double len = 300 + platform::Rand() % 500;
        c.Paint(Fill(c, EllipseContour(x + len / 2, y, len / 2, 14 + platform::Rand() % 20)),
                WithAlpha(Darker(sky.top, 0.35), 70));
    }
    return c;
}

Canvas DaySky(const ArtEntry& e, bool rainy)
{
    Canvas c = rainy ? SkyPicture(e, {Hex(0x535D69), Hex(0x9AA3AC), 0, false, 14})
                     : SkyPicture(e, {Hex(0x3E7CC8), Hex(0xB5DCF2), 0, false, 0});
    if (!rainy)
    {
        // The sun, high over the sea.
        for (int i = 0; i < 5; ++i)
            c.Paint(Fill(c, EllipseContour(600, 120, 90 - i * 14, 90 - i * 14)),
                    Hex(0xFFF6D8, 18 + i * 10));
        c.Paint(Fill(c, EllipseContour(600, 120, 34, 34)), Hex(0xFFF8E2));
    }
    return c;
}

Canvas NightSky(const ArtEntry& e, bool rainy)
{
    return rainy ? SkyPicture(e, {Hex(0x07090F), Hex(0x1D2530), 0, false, 16})
                 : SkyPicture(e, {Hex(0x050A1E), Hex(0x1C3050), 180, true, 0});
}

// ---- the garden on the cliff top ----------------------------------------------------------

struct Land
{
    Rgba seaFar, seaNear, headland, rock, grassFar, grassNear, wall, roof, window, tower;
    bool night;
};

const Land kDay = {Hex(0x3B8FB0), Hex(0x1E5670), Hex(0x6A8A70), Hex(0x8A7F6E), Hex(0x5F9A48),
                   Hex(0x3C6E2E), Hex(0xE6D6B6), Hex(0xB4553A), Hex(0x5A6A7A), Hex(0xD8D0C0),
                   false};
const Land kNight = {Hex(0x12304A), Hex(0x06121C), Hex(0x142028), Hex(0x25222A), Hex(0x18301F),
                     Hex(0x0C1A12), Hex(0x2A3242), Hex(0x1A1E28), Hex(0xFFD27A), Hex(0x3A3E4A),
                     true};

Canvas Landscape(const std::string& seedName, const Land& l)
{
    const int w = 1024, h = 768;
    Canvas c(w, h);
    // The sea below the horizon, and its glints.
    c.Gradient(0, kHorizon, w, h - kHorizon, l.seaFar, l.seaNear);
    platform::SeedRand(HashName(seedName));
    for (int i = 0; i < 70; ++i)
    {
        const double y = kHorizon + 6 + platform::Rand() % 160;
        const double x = platform::Rand() % w, len = 10 + platform::Rand() % 30;
        c.Paint(Fill(c, RectContour(x, y, len, 1.5)),
                WithAlpha(Lighter(l.seaFar, 0.5), 40 + platform::Rand() % 60));
    }
    // The far headland on the left with the Tide Lantern's tower.
    c.Paint(Fill(c, {{0, kHorizon + 1.0},
                     {0, 424},
                     {90, 404},
                     {190, 420},
                     {280, 448},
                     {340, kHorizon + 1.0}}),
            l.headland);
    c.Paint(Fill(c, {{150, 414}, {158, 340}, {176, 340}, {184, 418}}), l.tower);
    c.Paint(Fill(c, RectContour(152, 326, 30, 16)), Darker(l.tower, 0.3));
    c.Paint(Fill(c, {{148, 328}, {167, 308}, {186, 328}}), Darker(l.tower, 0.4));
    if (l.night)
    {
        c.Paint(Fill(c, EllipseContour(167, 334, 46, 30)), Hex(0xFFD27A, 40));
        c.Paint(Fill(c, EllipseContour(167, 334, 9, 6)), Hex(0xFFE9B0));
    }
    // The harbour town on the shore.
    c.Paint(Fill(c, RectContour(0, 590, 520, 26)), Darker(l.rock, 0.2));
    for (int x = 10; x < 470;)
    {
        const int hw = 44 + platform::Rand() % 30, hh = 40 + platform::Rand() % 40;
        const int base = 596 - platform::Rand() % 10;
        c.Paint(Fill(c, RectContour(x, base - hh, hw, hh)), l.wall);
        c.Paint(Fill(c, {{x - 4.0, double(base - hh)},
                         {x + hw / 2.0, double(base - hh - 22)},
                         {x + hw + 4.0, double(base - hh)}}),
                l.roof);
        for (int wy = base - hh + 8; wy + 12 < base - 4; wy += 18)
            for (int wx = x + 8; wx + 9 < x + hw - 4; wx += 16)
                if (!l.night || platform::Rand() % 3 != 0)
                    c.Fill(wx, wy, 8, 11, l.window);
        x += hw + 6 + platform::Rand() % 12;
    }
    // The cliff on the right and the garden on its top, where the pole stands.
    c.Paint(Fill(c, {{560, 768}, {600, 600}, {680, 540}, {780, 506}, {1024, 494}, {1024, 768}}),
            l.rock);
    const Contour garden = {{0, 690},   {220, 668},  {460, 660},  {640, 630},
                            {760, 600}, {1024, 588}, {1024, 768}, {0, 768}};
    c.Paint(Fill(c, garden), [&](int, int y) { return Mix(l.grassFar, l.grassNear, (y - 588) / 180.0); });
    for (int i = 0; i < 9; ++i)
    {
        const double bx = 40 + i * 115 + platform::Rand() % 40, by = 700 + platform::Rand() % 40;
        const double r = 26 + platform::Rand() % 22;
        Silhouette(c, Fill(c, EllipseContour(bx, by, r * 1.4, r)), Darker(l.grassNear, 0.25));
    }
    // The low stone wall along the garden's edge.
    for (int x = 0; x < 620; x += 34)
        c.Paint(Fill(c, RoundRectContour(x + 1, 676 - x * 0.02, 32, 16, 3)),
                Mix(l.rock, l.wall, 0.3));
    return c;
}

Canvas DayGarden(const ArtEntry&)
{
    Canvas c = Landscape("MV_IMG_MENU_MENU_BG", kDay);
    return c;
}

Canvas NightGarden(const ArtEntry&, int flash)
{
    Canvas c = Landscape("MV_IMG_MENU_MENU_BG_NIGHT", kNight);
    if (flash >= 0)
        c = Flashed(c, flash);
    return c;
}

// ---- the pole, the board frame and the banner ------------------------------------------------

// A wooden post with a cap, iron hooks on its left where the boards hang
// (their tops are 45, 127, 216 and 306 pixels below the pole's) and stones
// at its foot.
Canvas Pole(const ArtEntry& e, int flash)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const Rgba wood = Hex(0x5E3F24);
    Silhouette(c, Fill(c, RoundRectContour(34, 10, 22, h - 30, 3)), wood);
    Silhouette(c, Fill(c, RoundRectContour(26, 2, 38, 14, 4)), Darker(wood, 0.2));
    for (int y : {45, 127, 216, 306})
    {
        c.Paint(Fill(c, RoundRectContour(12, y + 4, 24, 5, 2)), Hex(0x3A3A40));
        c.Paint(Fill(c, RectContour(12, y + 4, 3, 14)), Hex(0x3A3A40));
    }
    for (int i = 0; i < 4; ++i)
        Silhouette(c, Fill(c, EllipseContour(22 + i * 14, h - 14 + (i % 2) * 3, 12, 8)),
                   Hex(0x77736C));
    if (flash >= 0)
        c = Flashed(c, flash);
    return c;
}

// What the boards hang on while they come in: a rope pair down to each
// board's rings. Board tops lie 62, 144, 233 and 323 pixels down, their
// left edges 16 to 35 pixels in.
Canvas BoardFrame(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const struct
    {
        int x, y;
    } boards[] = {{16, 62}, {23, 144}, {27, 233}, {35, 323}};
    const Rgba rope = Hex(0xB89A6A, 170);
    for (const auto& b : boards)
        for (int rx : {b.x + 40, b.x + 150})
        {
            c.Paint(Fill(c, SegmentContour(rx, b.y - 30, rx, b.y + 12, 2)), rope);
            c.Paint(FillPolygon(c.Width(), c.Height(),
                                {EllipseContour(rx, b.y + 16, 8, 8), EllipseContour(rx, b.y + 16, 5, 5)}),
                    Hex(0xB8B0A0, 150));
        }
    return c;
}

// The banner behind the welcome line, hanging from the screen's top: its
// ends in the outer thirds, a middle third that repeats along the text.
Canvas NameBanner(const ArtEntry& e)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const Mask outer = Fill(c, RoundRectContour(0, -14, w, h + 14, 14));
    const Mask inner = Fill(c, RoundRectContour(3, -14, w - 6, h + 14 - 3, 11));
    c.Paint(outer, kAmberDark);
    c.Paint(inner, WithAlpha(kSlateDark, 235));
    c.Paint(Minus(Shifted(inner, 0, -1), Shifted(inner, 0, -2)), WithAlpha(kAmber, 120));
    return c;
}

// ---- the weathervane bird ------------------------------------------------------------------

// Frame f of 24: the iron bird on the vane at the pole's top spreads its
// wings (0..12), turns about once (13..19) and flies off to the upper left
// (20..23). The pole's top is at (269, 287) in the frame.
Canvas BirdFrame(const ArtEntry& e, int f)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    const Rgba iron = Hex(0x2E2E36);
    const Rgba edge = Hex(0xC9A66B);
    // The vane: a rod and an arrow.
    Silhouette(c, Fill(c, RectContour(266, 236, 6, 52)), iron);
    Silhouette(c, Fill(c, ArrowContour(269, 250, 90, 14, 180)), iron);
    double spread = 1, turn = 1, dx = 0, dy = 0, scale = 1;
    if (f <= 12)
        spread = f / 12.0;
    else if (f <= 19)
    {
        const double c = std::cos(2 * kPi * (f - 12) / 8.0);
        turn = c < 0 ? std::min(c, -0.2) : std::max(c, 0.2);
    }
    else
    {
        const int k = f - 19;
        dx = -48.0 * k;
        dy = -52.0 * k;
        scale = 1 - 0.15 * k;
        spread = k % 2 ? 0.4 : 1.0;
    }
    const double bx = 269 + dx, by = 218 + dy;
    auto at = [&](double x, double y) { return PointF{bx + x * scale * turn, by + y * scale}; };
    // Wings behind the body.
    for (int side : {-1, 1})
    {
        const double tipX = side * (12 + 44 * spread), tipY = -8 - 40 * spread;
        const Contour wing = {at(side * 4, -2), at(tipX, tipY), at(tipX * 0.6, tipY * 0.4 + 4),
                              at(side * 16, 4)};
        c.Paint(Dilated(Fill(c, wing), 1), edge);
        c.Paint(Fill(c, wing), Lighter(iron, 0.1));
    }
    Contour body;
    for (int i = 0; i < 24; ++i)
    {
        const double t = 2 * kPi * i / 24;
        body.push_back(at(26 * std::cos(t), 11 * std::sin(t)));
    }
    Silhouette(c, Fill(c, body), iron);
    Contour head;
    for (int i = 0; i < 16; ++i)
    {
        const double t = 2 * kPi * i / 16;
        head.push_back(at(26 + 9 * std::cos(t), -8 + 9 * std::sin(t)));
    }
    Silhouette(c, Fill(c, head), iron);
    c.Paint(Fill(c, {at(34, -10), at(46, -6), at(34, -3)}), edge);
    c.Paint(Fill(c, {at(-22, -2), at(-42, -14), at(-40, 6)}), iron);
    return c;
}

// The groups: pictures drawn at any time of day, and those of the day's and
// of the night's variants only (the game keeps the half it shows loaded).
const char* const kAnyTime = "Menu";
const char* const kDayGroup = "MenuDay";
const char* const kNightGroup = "MenuNight";

ArtEntry Entry(const char* group, const std::string& id, const std::string& file, int w, int h,
               int cols, std::function<Canvas(const ArtEntry&)> paint,
               ArtFormat format = ArtFormat::Png, const std::string& attributes = "")
{
    ArtEntry e;
    e.mGroup = group;
    e.mId = id;
    e.mPath = "images/menu/" + file;
    e.mCelWidth = w;
    e.mCelHeight = h;
    e.mCols = cols;
    e.mFormat = format;
    e.mAttributes = attributes;
    e.mPaint = std::move(paint);
    return e;
}

} // namespace

std::vector<ArtEntry> MenuArt()
{
    std::vector<ArtEntry> art;
    const struct
    {
        const char* id;
        const char* file;
        const char* label;
        const char* highlight;
    } boards[] = {{"PLAY", "play", "PLAY", "PLAY"},
                  {"OPTION", "option", "OPTIONS", "OPTION"},
                  {"EXIT", "exit", "EXIT", "EXIT"},
                  {"PROFILE", "profile", "PROFILES", "PROFILES"}};
    for (const auto& b : boards)
    {
        const std::string id = std::string("MV_IMG_MENU_") + b.id, label = b.label;
        art.push_back(Entry(kAnyTime, id, b.file, 190, 110, 3,
                            [label](const ArtEntry& e) { return MenuBoard(e, label); }));
        for (int flash = 0; flash < 3; ++flash)
            art.push_back(Entry(kNightGroup, id + std::to_string(flash),
                                std::string(b.file) + "_lit" + std::to_string(flash), 190, 110, 3,
                                [label, flash](const ArtEntry& e)
                                {
                                    ArtEntry plain = e;
                                    Canvas c = Flashed(MenuBoard(plain, label), flash);
                                    return c;
                                }));
    }
    // One glow file under four ids, each its own copy.
    for (const auto& b : boards)
    {
        ArtEntry e =
            Entry(kAnyTime, std::string("MV_IMG_MENU_HIGHLIGHT_") + b.highlight, "highlight", 190,
                  110, 1, nullptr, ArtFormat::Png, std::string("variant=\"") + b.highlight + "\"");
        if (art.back().mPath != e.mPath)
            e.mPaint = BoardHighlight;
        art.push_back(e);
    }
    art.push_back(Entry(
        kDayGroup, "MV_IMG_MENU_BLUE_SKY_CLEAR", "blue_sky_clear", 1024, 768, 1,
        [](const ArtEntry& e) { return DaySky(e, false); }, ArtFormat::Jpeg));
    art.push_back(Entry(
        kDayGroup, "MV_IMG_MENU_BLUE_SKY_RAINY", "blue_sky_rainy", 1024, 768, 1,
        [](const ArtEntry& e) { return DaySky(e, true); }, ArtFormat::Jpeg));
    art.push_back(Entry(
        kNightGroup, "MV_IMG_MENU_BLACK_SKY_CLEAR", "black_sky_clear", 1024, 768, 1,
        [](const ArtEntry& e) { return NightSky(e, false); }, ArtFormat::Jpeg));
    art.push_back(Entry(
        kNightGroup, "MV_IMG_MENU_BLACK_SKY_RAINY", "black_sky_rainy", 1024, 768, 1,
        [](const ArtEntry& e) { return NightSky(e, true); }, ArtFormat::Jpeg));
    art.push_back(Entry(kDayGroup, "MV_IMG_MENU_MENU_BG", "menu_bg", 1024, 768, 1, DayGarden));
    art.push_back(Entry(kNightGroup, "MV_IMG_MENU_MENU_BG_NIGHT", "menu_bg_night", 1024, 768, 1,
                        [](const ArtEntry& e) { return NightGarden(e, -1); }));
    for (int flash = 0; flash < 3; ++flash)
        art.push_back(Entry(kNightGroup, "MV_IMG_MENU_MENU_BG_NIGHT" + std::to_string(flash),
                            "menu_bg_night_lit" + std::to_string(flash), 1024, 768, 1,
                            [flash](const ArtEntry& e) { return NightGarden(e, flash); }));
    art.push_back(Entry(kAnyTime, "MV_IMG_MENU_POLE", "pole", 80, 500, 1,
                        [](const ArtEntry& e) { return Pole(e, -1); }));
    for (int flash = 0; flash < 3; ++flash)
        art.push_back(Entry(kNightGroup, "MV_IMG_MENU_POLE" + std::to_string(flash),
                            "pole_lit" + std::to_string(flash), 80, 500, 1,
                            [flash](const ArtEntry& e) { return Pole(e, flash); }));
    art.push_back(Entry(kAnyTime, "MV_IMG_MENU_MENU_BOARD", "menu_board", 280, 440, 1, BoardFrame));
    art.push_back(
        Entry(kAnyTime, "MV_IMG_MENU_PLAYER_NAME_BG", "player_name_bg", 90, 48, 1, NameBanner));
    int painted = -1;
    for (int k = 0; k < kAnimIds; ++k)
    {
        const int frame = k * kAnimFrames / kAnimIds;
        char file[32];
        std::snprintf(file, sizeof file, "anim_%02d", frame);
        ArtEntry e =
            Entry(kDayGroup, "MV_IMG_MENU_" + std::to_string(k), file, 320, 300, 1, nullptr);
        if (frame != painted)
            e.mPaint = [frame](const ArtEntry& entry) { return BirdFrame(entry, frame); };
        painted = frame;
        art.push_back(e);
    }
    return art;
}

} // namespace content
