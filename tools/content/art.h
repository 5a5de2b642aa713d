#pragma once
// The pictures of the resource manifest: one table entry per image (group,
// id, file, cel size and grid, format) with the function that paints it, and
// the drawing pieces the entries share (palettes, panels, silhouettes,
// labels, and the id and cel marks a debugging run adds).

#include "content.h"
#include "painter.h"

#include <functional>
#include <string>
#include <vector>

namespace content
{

enum class ArtFormat
{
    Png,
    Jpeg,
    // JPEG colour with a grey PNG beside it ("<file>_mask.png") named by the
    // manifest's alphaimage.
    JpegWithMask,
    Tga,
};

struct ArtEntry
{
    std::string mGroup;
    std::string mId;
    std::string mPath; // below the game folder, without extension
    int mCelWidth = 0;
    int mCelHeight = 0;
    int mRows = 1;
    int mCols = 1;
    ArtFormat mFormat = ArtFormat::Png;
    // Extra manifest attributes, written as they stand (anim="loop" ...).
    std::string mAttributes;
    // Paints the whole image (every cel); null for images made elsewhere
    // (particles, cursors).
    std::function<Canvas(const ArtEntry&)> mPaint;
};

// An entry of the tables: its group, id and path, one cel's size, the cel
// grid and the painter.
ArtEntry MakeArt(std::string group, std::string id, std::string path, int celWidth, int celHeight,
                 int rows, int cols, std::function<Canvas(const ArtEntry&)> paint,
                 ArtFormat format = ArtFormat::Png);

// The tables, in manifest order within each group.
std::vector<ArtEntry> ShellArt();  // TitleScreen, LevelLoader, Interface, Menu, Common
std::vector<ArtEntry> Stage0Art(); // Stage0
std::vector<ArtEntry> Stage1Art(); // Stage1
std::vector<ArtEntry> MenuArt();   // Menu, MenuDay, MenuNight, but the logo
// The code lock's panel and keys (Stage0).
std::vector<ArtEntry> CodeLockArt();
// The Workshop's electric circuit: panel, pieces, breaker and plugs (Stage0).
std::vector<ArtEntry> CircuitArt();
// The Sluice Gallery's hydraulic panel: plate, oil, fittings, pistons,
// bubble and the valves' turning strips (Stage1).
std::vector<ArtEntry> HydraulicArt();
// The Workshop's sliding blocks and number lock (Stage0), listed by Stage0Art.
std::vector<ArtEntry> BlocksAndLockArt();
// The Hall's fifteen puzzle (Stage0), listed by Stage0Art.
std::vector<ArtEntry> FifteenArt();
// The Observatory easel's story board: panel, sketches, shutter (Stage0).
std::vector<ArtEntry> StoryArt();
// The Observatory's vault dials (Stage0).
std::vector<ArtEntry> VaultArt();
// The Workshop's winding machine: plate, marks, keys (Stage0).
std::vector<ArtEntry> WindingArt();
// The Observatory telescope's rune sequence: panel, frame, star runes (Stage0).
std::vector<ArtEntry> RunesArt();
// The Workshop card table's memory cards: table, faces, back (Stage0).
std::vector<ArtEntry> MemoryArt();
// The Sluice Gallery arcade machine's gate board: board, gates, lamps,
// result lamp and test button (Stage1).
std::vector<ArtEntry> GatesArt();
// The Sluice Gallery's pressure gauge: plate, buttons, needle, lamp (Stage1).
std::vector<ArtEntry> PressureArt();
// The Hall's wall safe: door, bolts and push buttons (Stage0).
std::vector<ArtEntry> SafeArt();
// The Workshop's lamp tuning panel: plate, tracks and thumbs (Stage0).
std::vector<ArtEntry> SliderPanelArt();
// The Warden's Hall: background, lantern, Orvund, back stairs (Stage1),
// listed by Stage1Art.
std::vector<ArtEntry> WardenHallArt();
// The Warden's Hall's portal meter: plate, glass, button, gauges (Stage1).
std::vector<ArtEntry> PortalMeterArt();
// Brass Tobb's riddle panel, nine-slice-able (Stage0).
std::vector<ArtEntry> RiddleArt();
// The Sluice Gallery arcade machine's front: screen with the maze, ball,
// glass layers, direction buttons (Stage1).
std::vector<ArtEntry> ArcadeArt();
// The Sluice Gallery locker's password grid: plate and letter studs (Stage1).
std::vector<ArtEntry> PasswordArt();
// The typed answer's bronze-framed slate tablet (Interface).
std::vector<ArtEntry> AnswerArt();
// Orvund's element battle: arena, two health bars, three elements (Stage1).
std::vector<ArtEntry> BattleArt();
std::vector<ArtEntry> PagesArt();  // Common (journal, book, sheets), Map
// Images written by other sub-commands but listed in the manifest.
std::vector<ArtEntry> ParticleArt();
std::vector<ArtEntry> CursorArt();

// The sample publisher picture (data/publisher1.png, read by the title
// screen outside the manifest).
Canvas PublisherPicture();

// The file's extension for the format.
std::string ArtExtension(ArtFormat format);
// Paints the entry and writes its file(s); with debugMarks the picture gets
// MarkCels on top.
bool WriteArt(Output& out, const ArtEntry& entry, bool debugMarks = false);

// ---- shared drawing pieces ------------------------------------------------------------

// The neutral shell palette: dark slate panels, amber text.
namespace shell
{
const Rgba kSlate = Hex(0x2B3440);
const Rgba kSlateDark = Hex(0x171C23);
const Rgba kSlateLight = Hex(0x4A5766);
const Rgba kAmber = Hex(0xF2B84B);
const Rgba kAmberDark = Hex(0x9C6A22);
const Rgba kCream = Hex(0xF1E8D2);
const Rgba kInk = Hex(0x120E0A);
} // namespace shell

// A location's colours: wall top and bottom, floor near and far, and the
// silhouettes' base colour.
struct Palette
{
    Rgba wallTop;
    Rgba wallBottom;
    Rgba floorFar;
    Rgba floorNear;
    Rgba object;
    Rgba accent;
};

// Text centred on (cx, cy) by its ink, `px` the line height; outlined with a
// disc of outlineRadius (0: none).
void Label(Canvas& c, const std::string& text, double px, Rgba fill, Rgba outline, int cx, int cy,
           int outlineRadius = 2, bool bold = true);
// Text with its line top at (x, y), left aligned.
void Text(Canvas& c, const std::string& text, double px, Rgba fill, int x, int y,
          bool bold = false);
// The id along the bottom edge of every cel and the cel's index in its top
// right corner (where they fit): a wrong cel or id shows in a screenshot.
// Only for debugging builds of the pictures (xe-content images
// --debug-marks); WriteArt adds it, no painter does.
void MarkCels(Canvas& c, const ArtEntry& entry);
// A shape with a 2-px darker outline and a 1-px light top edge.
void Silhouette(Canvas& c, const Mask& shape, Rgba colour);
// A framed panel: dark border, field, light top edge, rounded corners.
void Panel(Canvas& c, int x, int y, int w, int h, Rgba field, Rgba border, int radius = 6);
// Cels of a button strip: 0 normal, 1 lighter, 2 darker and shifted one
// pixel, 3 grey; the label (may be empty) centred.
Canvas ButtonStrip(int w, int h, int cels, const std::string& label, Rgba face, double radius = 8);
// An arrow pointing at the angle (0 right, 90 down) centred on (cx, cy).
Contour ArrowContour(double cx, double cy, double length, double width, double degrees);

// The Observatory map table's jigsaw: table, piece sheet, guide, chart (Stage0).
std::vector<ArtEntry> JigsawArt();
// The Observatory's Wayglass pictures and the Workshop's workbook (Stage0).
std::vector<ArtEntry> WayglassArt();

} // namespace content
