// The Workshop's sliding blocks and number lock. The block panel carries a
// 6 x 6 board of 58-pixel cells at (47, 43), as the puzzle lays its blocks
// out; the blocks are one picture each, sized in those cells. The stair gate
// lock has three stage pictures (closed, turning, open) with the three wheel
// windows where the lock draws its digits, and the single-stage lock's
// overlay frames its wheels from (143, 132).

#include "art.h"
#include "art_grain.h"

#include <algorithm>
#include <cmath>

namespace content
{

namespace
{

const Rgba kWood = Hex(0x6B4A2A);
const Rgba kBoard = Hex(0x2E2114);
const Rgba kBrass = Hex(0xC9963A);
const Rgba kSteel = Hex(0x5D6670);

constexpr int kCell = 58;
constexpr int kBoardX = 47, kBoardY = 43, kBoardSize = 350;

Canvas SliderPanel(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    Panel(c, 0, 0, e.mCelWidth, e.mCelHeight, kWood, Darker(kWood, 0.5), 12);
    c.Fill(kBoardX - 4, kBoardY - 4, kBoardSize + 8, kBoardSize + 8, Darker(kWood, 0.6));
    c.Fill(kBoardX, kBoardY, kBoardSize, kBoardSize, kBoard);
    for (int i = 1; i < 6; ++i)
    {
        c.Fill(kBoardX + i * kCell, kBoardY, 1, kBoardSize, Lighter(kBoard, 0.12));
        c.Fill(kBoardX, kBoardY + i * kCell, kBoardSize, 1, Lighter(kBoard, 0.12));
    }
    // The way out on the key's row, right of the board.
    c.Fill(kBoardX + kBoardSize, kBoardY + 2 * kCell + 8, 4, kCell - 16, shell::kAmber);
    return c;
}

Canvas Block(const ArtEntry& e, Rgba face)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    Silhouette(c,
               FillPolygon(e.mCelWidth, e.mCelHeight,
                           RoundRectContour(3, 3, e.mCelWidth - 6, e.mCelHeight - 6, 8)),
               face);
    c.Paint(FillPolygon(e.mCelWidth, e.mCelHeight,
                        RoundRectContour(10, 10, e.mCelWidth - 20, e.mCelHeight - 20, 5)),
            WithAlpha(Lighter(face, 0.2), 160));
    return c;
}

// One stage of the gate lock, lit from the top left like the other brass
// panels: a brushed plate with a bevel and rivets, "STAIR GATE" engraved
// along the top, the three wheel windows at (198, 131) + 43 apiece (22 x 42,
// 2 below the area's top) sunk in a bronze frame, and below them the bolt
// in its two keepers: shut into the right-hand keeper, half drawn, drawn.
Canvas GateLock(const ArtEntry& e, int stage)
{
    const int w = e.mCelWidth, h = e.mCelHeight;
    Canvas c(w, h);
    const Rgba light = Lighter(kBrass, 0.45), dark = Darker(kBrass, 0.6);
    const Mask plate = FillPolygon(w, h, RoundRectContour(4, 4, w - 12, h - 12, 16));
    for (int r = 6; r >= 0; r -= 2)
        c.Paint(Shifted(Dilated(plate, r), 5, 5), WithAlpha(Hex(0x000000), 30));
    c.Paint(plate, [&](int x, int y)
            { return Grained(Grained(Mix(Lighter(kBrass, 0.15), Darker(kBrass, 0.4),
                                         Shade(x, y, 0, 0, w, h)),
                                     0, y, 7, 0.05),
                             x, y, 11, 0.04); });
    const Mask inner = FillPolygon(w, h, RoundRectContour(11, 11, w - 26, h - 26, 11));
    c.Paint(Minus(plate, inner), [&](int x, int y)
            { return WithAlpha(Mix(light, dark, Shade(x, y, 4, 4, w - 12, h - 12)), 170); });
    for (auto [rx, ry] : {std::pair{24.0, 24.0},
                          {double(w) - 32, 24.0},
                          {24.0, double(h) - 32},
                          {double(w) - 32, double(h) - 32}})
    {
        const Mask head = FillPolygon(w, h, EllipseContour(rx, ry, 6, 6));
        c.Paint(Shifted(head, 2, 2), WithAlpha(Hex(0x000000), 90));
        c.Paint(head, [&](int x, int y)
                { return Mix(light, dark, std::clamp(std::hypot(x - rx + 2, y - ry + 2) / 9.0,
                                                     0.0, 1.0)); });
    }
    // The engraving: a dark cut with a light lower lip.
    Label(c, "STAIR GATE", 26, WithAlpha(light, 150), WithAlpha(light, 0), w / 2 + 1, 64, 0);
    Label(c, "STAIR GATE", 26, Darker(kBrass, 0.7), WithAlpha(dark, 0), w / 2, 63, 0);

    // The wheels' frame: bronze, sunk, with a shadow falling inside.
    const Mask frame = FillPolygon(w, h, RoundRectContour(184, 119, 136, 70, 8));
    c.Paint(Shifted(frame, -1, -1), WithAlpha(dark, 200));
    c.Paint(Shifted(frame, 1, 1), WithAlpha(light, 160));
    c.Paint(frame, [&](int x, int y)
            { return Mix(Darker(kBrass, 0.7), Darker(kBrass, 0.45), Shade(x, y, 184, 119, 136, 70)); });
    for (int i = 0; i < 3; ++i)
    {
        const int x = 198 + 43 * i;
        c.Fill(x - 2, 131, 26, 46, Darker(kBrass, 0.8));
        c.Paint(FillPolygon(w, h, RectContour(x, 133, 22, 42)), [&](int, int y)
                { return Mix(Hex(0xB9AE92), Hex(0xF4ECD8),
                             std::clamp(1.0 - std::abs(y - 154.0) / 21.0, 0.0, 1.0) * 1.2); });
        // A small arrow under each window: click to turn it on.
        const Mask arrow = FillPolygon(
            w, h, Contour{{x + 5.0, 182.0}, {x + 17.0, 182.0}, {x + 11.0, 188.0}});
        c.Paint(Shifted(arrow, 1, 1), WithAlpha(light, 150));
        c.Paint(arrow, Darker(kBrass, 0.7));
    }

    // The bolt's two keepers and the bolt, brushed steel with a shine.
    for (int kx : {60, 300})
    {
        const Mask keeper = FillPolygon(w, h, RoundRectContour(kx, 218, 44, 46, 5));
        c.Paint(Shifted(keeper, 3, 3), WithAlpha(Hex(0x000000), 80));
        c.Paint(keeper, [&](int x, int y)
                { return Mix(Lighter(kSteel, 0.35), Darker(kSteel, 0.45), Shade(x, y, kx, 218, 44, 46)); });
    }
    const int boltX = stage == 0 ? 110 : stage == 1 ? 70 : 30;
    const Mask bolt = FillPolygon(w, h, RoundRectContour(boltX, 228, 220, 26, 6));
    c.Paint(Shifted(bolt, 3, 4), WithAlpha(Hex(0x000000), 110));
    c.Paint(bolt, [&](int x, int y)
            { return Grained(Mix(Lighter(kSteel, 0.5), Darker(kSteel, 0.4),
                                 std::clamp((y - 228) / 26.0, 0.0, 1.0)),
                             x / 6, y, 5, 0.05); });
    c.Paint(FillPolygon(w, h, RectContour(boltX + 6, 232, 208, 3)), WithAlpha(Hex(0xFFFFFF), 110));
    // The knob that draws it.
    const double kx = boltX + 40, ky = 241;
    c.Paint(FillPolygon(w, h, EllipseContour(kx, ky, 11, 11)), [&](int x, int y)
            { return Mix(light, dark, std::clamp(std::hypot(x - kx + 4, y - ky + 4) / 15.0, 0.0, 1.0)); });
    return c;
}

// Frames for the single-stage lock's wheels, drawn over them from (143, 132):
// its wheels stand at (174, 172) + 102 apiece, 60 x 63.
Canvas LockOverlay(const ArtEntry& e)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    for (int i = 0; i < 3; ++i)
    {
        const int x = 174 - 143 + 102 * i, y = 172 - 132;
        const Mask ring =
            FillPolygon(e.mCelWidth, e.mCelHeight,
                        {RoundRectContour(x - 6, y - 6, 72, 75, 8), RectContour(x, y, 60, 63)});
        Silhouette(c, ring, kSteel);
    }
    return c;
}

ArtEntry Art(const std::string& id, const std::string& path, int w, int h,
             std::function<Canvas(const ArtEntry&)> paint)
{
    return MakeArt("Stage0", id, path, w, h, 1, 1, std::move(paint));
}

} // namespace

std::vector<ArtEntry> BlocksAndLockArt()
{
    std::vector<ArtEntry> art;
    art.push_back(Art("MV_IMG_CMN_SLIDER_BG", "images/s0/slider_bg", 444, 436, SliderPanel));
    const struct
    {
        const char* name;
        int cellsW, cellsH;
        Rgba face;
    } blocks[] = {
        {"KEY_2", 2, 1, shell::kAmber},  {"KEY_3", 3, 1, shell::kAmber},
        {"HORZ_2", 2, 1, Hex(0x8C5C38)}, {"HORZ_3", 3, 1, Hex(0x8C5C38)},
        {"VERT_2", 1, 2, Hex(0x7A6A4F)}, {"VERT_3", 1, 3, Hex(0x7A6A4F)},
    };
    for (const auto& b : blocks)
    {
        std::string file = std::string("slider_") + b.name;
        for (char& ch : file)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const Rgba face = b.face;
        art.push_back(Art(std::string("MV_IMG_CMN_SLIDER_") + b.name, "images/s0/" + file,
                          b.cellsW * kCell, b.cellsH * kCell,
                          [face](const ArtEntry& e) { return Block(e, face); }));
    }
    for (int i = 0; i < 3; ++i)
        art.push_back(Art("MV_IMG_S0_GATELOCK_" + std::to_string(i),
                          "images/s0/gatelock_" + std::to_string(i), 420, 300,
                          [i](const ArtEntry& e) { return GateLock(e, i); }));
    art.push_back(
        Art("nl1_num_lock_overlay", "images/s0/nl1_num_lock_overlay", 330, 140, LockOverlay));
    return art;
}

} // namespace content
