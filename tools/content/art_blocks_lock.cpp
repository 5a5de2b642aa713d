// The Workshop's sliding blocks and number lock. The block panel carries a
// 6 x 6 board of 58-pixel cells at (47, 43), as the puzzle lays its blocks
// out; the blocks are one picture each, sized in those cells. The stair gate
// lock has three stage pictures (closed, turning, open) with the three wheel
// windows where the lock draws its digits, and the single-stage lock's
// overlay frames its wheels from (143, 132).

#include "art.h"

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

// One stage of the gate lock: a brass plate, the three wheel windows at
// (198, 131) + 43 apiece (22 x 42, 2 below the area's top) and the bolt,
// shut, half drawn or drawn.
Canvas GateLock(const ArtEntry& e, int stage)
{
    Canvas c(e.mCelWidth, e.mCelHeight);
    Panel(c, 0, 0, e.mCelWidth, e.mCelHeight, kBrass, Darker(kBrass, 0.55), 14);
    c.Fill(186, 121, 132, 66, Darker(kBrass, 0.5));
    for (int i = 0; i < 3; ++i)
        c.Fill(198 + 43 * i, 133, 22, 42, Hex(0xF4ECD8));
    const int boltX = stage == 0 ? 40 : stage == 1 ? 20 : 0;
    c.Fill(boltX + 20, 215, 140, 34, kSteel);
    c.Fill(boltX + 20, 215, 140, 4, Lighter(kSteel, 0.3));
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
