// One frame of each of the game's real scenes as the running game draws it,
// and one present, each against a full-frame memcpy (1024 x 768 x 4 bytes)
// timed in the same process: the title screen's loading room, the main menu
// in its four weather variants and, over the first, the profiles dialog,
// the options panel and the credits over it; the Hall's intro overlay, the
// level's info box closing, the Hall, the options panel over the Hall, the
// long tunnel mid-way, the Workshop with its lights on, the story board, the
// Observatory, the Sluice Gallery, the arcade maze, the zoom transition to
// the Warden's Hall mid-way and the battle. Goals: every scene within 5x
// the memcpy, the present within 3x in processor time over all threads and,
// in a window, the X server's too.
//
// The scenes are not rebuilt here: the game itself runs, headless (SDL's
// offscreen video and dummy audio unless the caller chose drivers), under
// the whole-game driver, and the rows are timed from the driver's check hook
// while the game stands at each scene. The level road is the play-through,
// tests/e2e/playthrough.txt, read at run time, its kept frames turned into
// checks (bench_road.h); the menus come from short runs whose configuration
// names the variant. So the figures follow the game's content and drawing
// code as they change.
//
// A row times the frame step at no elapsed time (so that whatever rewrites
// its pictures per frame, as the tunnel does, still pays for it) and a
// redraw of the whole widget tree into the screen image. Before and after
// timing, each row checks that the game is at its scene and that one frame
// changes most of a screen first filled with a marker colour; a row that
// fails either check reports an error instead of a time. The present row
// times DDInterface::Redraw, the game's own present, of a frame unlike the
// one before (presenting an unchanged frame is only a compare), and reports
// the process's processor time (the renderer's threads included) as its CPU
// column; a second row does the same with the game's own cursors on, and a
// third with them of a frame of which only a 256 x 128 part was drawn. In a
// window (SDL_VIDEODRIVER=x11, say under xvfb-run), the X server's
// processor time over the presents is read from /proc (its pid from the
// display's lock file) and shown beside it, and added to the process's.
//
// Both vector settings: the blitters read XE_NO_AVX2 once, when the program
// starts, so this program starts a fresh copy of itself for each setting and
// each run of the game (one game per process), collects their fastest
// repetitions and prints one table. Options of its own:
//   --scenes_vectors=both|avx2|sse2   which settings run (both by default)
//   --scenes_roads=level,menu0,...    which game runs (level, menu0..menu3)
//   --scenes_frames=DIR               each row's frame written as a PNG
// Every other option is Google Benchmark's and goes to the copies (three
// interleaved repetitions by default). The program lives beside the game in
// the build's bin folder, where the game finds its content. Exit code 0 only
// when every row selected ran without an error.

#include "bench_common.h"
#include "bench_level_host.h"
#include "bench_road.h"

#include "app/engine/xe_coordinator.h"
#include "app/engine/xe_game_main.h"
#include "app/engine/xe_gobj.h"
#include "app/engine/xe_title_screen.h"
#include "app/framework/xe_input_script.h"
#include "app/framework/xe_test_driver.h"
#include "gamedata/xe_stage.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_simd.h"
#include "level/mv_info_overlay.h"
#include "level/mv_show_info.h"
#include "level/mv_teleport_tunnel.h"
#include "level/xe_level_play_data.h"
#include "platform/files.h"
#include "platform/sanitizer_excuses.h"
#include "puzzles/boards/mv_arcade_widget.h"
#include "puzzles/boards/mv_battle_widget.h"
#include "puzzles/boards/mv_story_arrange_widget.h"
#include "resources/xe_image_lib.h"
#include "screens/mv_menu.h"
#include "screens/mv_profile_dialog.h"
#include "screens/vu_credits_widget.h"
#include "screens/vu_options_widget.h"
#include "widgets/xe_widget_manager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{

using FrameworkX::Graphics;

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr const char* kRoadFlag = "--scenes_road=";
constexpr const char* kResultsFlag = "--scenes_results=";
constexpr const char* kWorkFlag = "--scenes_work=";
constexpr const char* kVectorsFlag = "--scenes_vectors=";
constexpr const char* kRoadsFlag = "--scenes_roads=";
constexpr const char* kFramesFlag = "--scenes_frames=";
constexpr const char* kMemcpyRow = "memcpy";
constexpr const char* kPresentRow = "present";
// The same present with the game's own cursors on.
constexpr const char* kCursorsRow = "present_cursors";
// With the cursors, of a frame of which only a part was drawn and reported
// (a sprite's moving, say), as most of the game's frames are.
constexpr const char* kPartRow = "present_part";
// The driver's own command that waits for a zoom transition mid-way.
constexpr const char* kZoomWait = "zoom_mid";

// ---- the rows and the game runs they are timed in ----------------------------------

// The table's rows in order: the name the row is timed under, and what the
// table calls it.
struct RowName
{
    const char* mRow;
    const char* mTitle;
};
const RowName kRows[] = {
    {"title", "title screen (loading room)"},
    {"menu_day_clear", "menu, day clear"},
    {"menu_day_rain", "menu, day rain"},
    {"menu_night_clear", "menu, night clear"},
    {"menu_night_rain", "menu, night rain"},
    {"profiles_menu", "profiles dialog over the menu"},
    {"options_menu", "options panel over the menu"},
    {"credits_menu", "credits dialog over the menu"},
    {"overlay", "Hall's intro overlay"},
    {"infobox", "info box closing"},
    {"hall", "Hall"},
    {"options", "options panel over the Hall"},
    {"tunnel", "long tunnel, mid-way"},
    {"workshop", "Workshop, lights on"},
    {"story", "story board"},
    {"observatory", "Observatory"},
    {"gallery", "Sluice Gallery"},
    {"maze", "arcade maze, ball rolling"},
    {"zoom", "zoom transition, mid-way"},
    {"battle", "battle, runes in flight"},
};

// A game run: the rows its checks time, and the configuration it starts on
// ("" for none, a fresh player's).
struct Road
{
    std::string mName;
    int mMenuVariant; // -1: the level road
};

std::vector<Road> AllRoads()
{
    return {{"level", -1}, {"menu0", 0}, {"menu1", 1}, {"menu2", 2}, {"menu3", 3}};
}

const char* MenuRow(int variant)
{
    static const char* const rows[] = {"menu_day_clear", "menu_day_rain", "menu_night_clear",
                                       "menu_night_rain"};
    return rows[variant];
}

// The play-through's kept frames that become this program's checks, by the
// frame's file name; the others are left out.
const std::map<std::string, std::string>& LevelRoadChecks()
{
    static const std::map<std::string, std::string> checks = {
        {"hall.png", "hall"},
        {"tunnel.png", "tunnel"},
        {"observatory.png", "observatory"},
        {"gallery.png", "gallery"},
    };
    return checks;
}

// The dialogs over the menu, timed on the first variant's road only.
const char* const kMenuDialogRows[] = {"profiles_menu", "options_menu", "credits_menu"};

// The rows a road must reach.
std::vector<std::string> RoadRows(const Road& road)
{
    if (road.mMenuVariant > 0)
        return {MenuRow(road.mMenuVariant)};
    if (road.mMenuVariant == 0)
        return {MenuRow(0), kMenuDialogRows[0], kMenuDialogRows[1], kMenuDialogRows[2]};
    return {"title",  "overlay", "infobox",  "hall",   kPresentRow,   kCursorsRow,
            kPartRow, "tunnel",  "workshop", "story",  "observatory", "gallery",
            "maze",   "zoom",    "battle",   "options"};
}

// The level road's script: the play-through (bench_road.h) with its kept
// frames turned into checks, and checks of this program's own: the title
// screen's loading room before it; the Hall's intro overlay, shown; the
// level's info box 25 of its 100 closing updates after the click that
// closes it; the Workshop once its lights have come on (the play-through
// keeps its frame in the dark; the lit background cross-fades in over 60
// updates, and the lamp panel's click waits for the check); the story
// board a while after it opened; the arcade maze as the ball rolls after a
// press (at the press's own update, so that the maze's timing is kept);
// the zoom out of the Gallery at the Warden's door, mid-way (a wait of this
// program's own: the log lines the script waits for next are kept until
// matched); the battle as the first runes fly; and the options panel, which
// the level's Menu button opens over the Hall of the new game Play again
// starts, fully revealed (its box opens over 30 updates, then a control
// every 4) before its Exit is clicked.
bool LevelRoadScript(std::string* script, std::string* error)
{
    return xebench::PlaythroughRoad(LevelRoadChecks(),
                                    {{"fast 10", "title_loaded\ncheck title"},
                                     {"wait log \"DEMO: hall overlay\"", "+200 check overlay"},
                                     {"+95 click 512 300", "+120 check infobox"},
                                     {"wait log \"DEMO: workshop lights\"", "+80 check workshop"},
                                     {"wait log \"DEMO: puzzle story board\"", "+600 check story"},
                                     {"+130 click 873 222", "+130 check maze"},
                                     {"+80 click 950 440", std::string(kZoomWait) + "\ncheck zoom"},
                                     {"+100 click 513 658", "+160 check battle"},
                                     {"+310 click 65 735", "+450 check options"}},
                                    script, error);
}

// Exit is the board at the bottom right. On the first variant's road the
// dialogs open over the menu first, each timed fully revealed: the
// profiles (its board, then Done), the options (its board) and over them
// the credits (the panel's Credits, then Done, then the panel's Done).
std::string MenuRoadScript(int variant)
{
    std::string script = "fast 10\nwait coord 3\n+300 check menu\n";
    if (variant == 0)
        script += "+310 click 847 511\n+420 check profiles_menu\n+430 click 626 519\n"
                  "+570 click 838 425\n+710 check options_menu\n+720 click 400 560\n"
                  "+900 check credits_menu\n+910 click 512 559\n+1020 click 624 560\n"
                  "+1150 click 855 602\n";
    else
        script += "+310 click 855 602\n";
    return script + "wait coord 13\n";
}

// ---- what a row checks ------------------------------------------------------------------

XeLevelPlayData* Level()
{
    XeCoordinator* c = gGobj ? gGobj->mCoordinator : nullptr;
    return c && c->mState == XeCoordinator::kLevel ? c->mPlayWidget : nullptr;
}

std::string LocationName(XeLevelPlayData& level)
{
    const size_t at = size_t(level.mPstate.mCurLevel);
    if (!level.mStage || at >= level.mStage->mLocations.size())
        return std::string();
    return level.mStage->mLocations[at]->mName;
}

// The first widget of type T in the tree under w, w itself included.
template <class T> T* FindWidget(FrameworkX::Widget* w)
{
    if (!w)
        return nullptr;
    if (T* found = dynamic_cast<T*>(w))
        return found;
    for (FrameworkX::Widget* child : w->mChildren)
        if (T* found = FindWidget<T>(child))
            return found;
    return nullptr;
}

// A dialog fully open over the menu: the profiles, the options panel (with
// nothing over it) or the credits over the panel, scrolling.
bool AtMenuDialog(const std::string& row, XeCoordinator& c, std::string* why)
{
    MvMenu* menu = c.mState == XeCoordinator::kMenu ? c.mMenu : nullptr;
    bool open = false;
    if (row == "profiles_menu")
    {
        const auto* dialog = FindWidget<MvProfileDialog>(menu);
        open = dialog && dialog->mState == MvProfileDialog::kOpen;
    }
    else if (row == "options_menu")
    {
        auto* panel = FindWidget<VuOptionsWidget>(menu);
        open =
            panel && panel->mState == VuOptionsWidget::kOpen && !FindWidget<VuCreditsWidget>(panel);
    }
    else
    {
        const auto* credits = FindWidget<VuCreditsWidget>(menu);
        open = credits && credits->mState == VuCreditsWidget::kScrolling;
    }
    if (!open)
        *why = "the dialog is not fully open over the menu (coordinator state " +
               std::to_string(c.mState) + ")";
    return open;
}

// A short transition that zooms, half of it done.
bool ZoomMidway(const XeLevelPlayData& level)
{
    const MvTeleportTunnel& t = level.mTunnel;
    return (level.mState == XeLevelPlayData::kStateTunnelStart ||
            level.mState == XeLevelPlayData::kStateTunnel) &&
           t.mPhase == MvTeleportTunnel::kPhaseFade &&
           (t.mStyle == MvTeleportTunnel::kStyleZoomIn ||
            t.mStyle == MvTeleportTunnel::kStyleZoomOut) &&
           t.mCounter > 0 && t.mCounter <= MvTeleportTunnel::kShortUpdates / 2;
}

// The level rows that show something over the level or between its
// locations, and whether the level shows it now.
bool AtLevelMoment(const std::string& row, XeLevelPlayData& level, bool* at)
{
    if (row == "overlay")
        *at = FindWidget<MvInfoOverlayWidget>(&level) != nullptr;
    else if (row == "infobox")
        *at = level.mInfo.mState == MvShowInfo::kClosing;
    else if (row == "zoom")
        *at = ZoomMidway(level);
    else if (row == "maze")
        *at = FindWidget<MvArcadeWidget>(&level) != nullptr;
    else if (row == "battle")
        *at = FindWidget<MvBattleWidget>(&level) != nullptr;
    else if (row == "story")
        *at = FindWidget<MvStoryArrangeWidget>(&level) != nullptr;
    else
        return false;
    return true;
}

// Whether the game shows the row's scene now; the reason when not.
bool AtScene(const std::string& row, int menuVariant, std::string* why)
{
    XeCoordinator* c = gGobj ? gGobj->mCoordinator : nullptr;
    if (!c)
    {
        *why = "no screen coordinator";
        return false;
    }
    if (row == "title")
    {
        const XeTitleScreen* t = c->mState == XeCoordinator::kTitle ? c->mTitleScreen : nullptr;
        if (t && t->mState >= XeTitleScreen::kLoaded && t->mState <= XeTitleScreen::kHideCaption)
            return true;
        *why =
            "not at the loaded title screen (coordinator state " + std::to_string(c->mState) + ")";
        return false;
    }
    if (std::find(std::begin(kMenuDialogRows), std::end(kMenuDialogRows), row) !=
        std::end(kMenuDialogRows))
        return AtMenuDialog(row, *c, why);
    if (row.compare(0, 5, "menu_") == 0)
    {
        const MvMenu* m = c->mState == XeCoordinator::kMenu ? c->mMenu : nullptr;
        if (m && m->mState == MvMenu::kIdle && m->mScene && m->mScene->mVariant == menuVariant)
            return true;
        *why = "not at the idle menu of variant " + std::to_string(menuVariant) +
               " (coordinator state " + std::to_string(c->mState) + ")";
        return false;
    }
    XeLevelPlayData* level = Level();
    if (!level)
    {
        *why = "no level running (coordinator state " + std::to_string(c->mState) + ")";
        return false;
    }
    const std::string location = LocationName(*level);
    if (bool at = false; AtLevelMoment(row, *level, &at))
    {
        if (!at)
            *why = "the level (in state " + std::to_string(level->mState) + " at '" + location +
                   "') does not show it";
        return at;
    }
    if (row == "tunnel")
    {
        if (level->mState == XeLevelPlayData::kStateTunnel)
            return true;
        *why = "the level is in state " + std::to_string(level->mState) + ", not in the tunnel";
        return false;
    }
    if (row == "options")
    {
        const auto* panel = dynamic_cast<const VuOptionsWidget*>(level->mInGameMenu);
        if (panel && panel->mState == VuOptionsWidget::kOpen && location == "Hall")
            return true;
        *why = "no options panel fully open over the Hall";
        return false;
    }
    static const std::map<std::string, std::string> locations = {
        {"hall", "Hall"},
        {"workshop", "Workshop"},
        {"observatory", "Observatory"},
        {"gallery", "Sluice Gallery"},
        {kPresentRow, "Hall"},
        {kCursorsRow, "Hall"},
        {kPartRow, "Hall"},
    };
    const auto want = locations.find(row);
    if (want == locations.end())
    {
        *why = "no such scene";
        return false;
    }
    if (level->mState == XeLevelPlayData::kStatePlay && location == want->second)
        return true;
    *why = "the level shows '" + location + "' in state " + std::to_string(level->mState) +
           ", not '" + want->second + "' in play";
    return false;
}

// ---- drawing a frame -------------------------------------------------------------------

// One frame as the game draws it: the frame step (no time passes, so the
// scene stays where it is) and every widget redrawn into the screen image.
bool DrawFrame()
{
    FrameworkX::WidgetManager& wm = *gGobj->mWidgetManager;
    wm.RunUpdatePassF(0.0f);
    wm.InvalidateTree();
    return wm.RenderDirty();
}

bool ReadScreen(std::vector<uint32_t>& out)
{
    auto* screen = dynamic_cast<FrameworkX::DDImage*>(gGobj->mWidgetManager->mScreenImage);
    if (!screen || screen->GetWidth() != kScreenW || screen->GetHeight() != kScreenH)
        return false;
    out.resize(size_t(kScreenW) * kScreenH);
    return screen->ReadSurfaceBits(out.data());
}

// Whether a frame drew the screen: filled with a marker colour first, then
// drawn, most of it must have changed. The reason when not.
bool FrameDraws(std::string* why)
{
    FrameworkX::Image* screen = gGobj->mWidgetManager->mScreenImage;
    if (!screen)
    {
        *why = "no screen image";
        return false;
    }
    {
        Graphics g(screen);
        g.SetColor(FrameworkX::Color(255, 0, 255));
        g.FillRect(0, 0, screen->GetWidth(), screen->GetHeight());
    }
    std::vector<uint32_t> before, after;
    if (!ReadScreen(before))
    {
        *why = "the screen image cannot be read";
        return false;
    }
    if (!DrawFrame())
    {
        *why = "the frame drew no widget";
        return false;
    }
    if (!ReadScreen(after))
    {
        *why = "the screen image cannot be read";
        return false;
    }
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    if (changed * 2 < before.size())
    {
        *why = "the frame drew " + std::to_string(changed) + " pixels of " +
               std::to_string(before.size());
        return false;
    }
    return true;
}

// ---- the rows -----------------------------------------------------------------------------

struct Child
{
    Road mRoad;
    std::string mWork;
    std::string mFramesDir;
    std::string mRenderer;
    std::set<std::string> mReached;
};
Child gChild;

// The memcpy every ratio is taken against.
void TimeMemcpy(benchmark::State& state)
{
    static std::vector<uint32_t> from(size_t(kScreenW) * kScreenH, 0x80402010u);
    static std::vector<uint32_t> to(size_t(kScreenW) * kScreenH, 0);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size() * 4));
}

void SaveFrame(const std::string& row)
{
    std::vector<uint32_t> pixels;
    if (gChild.mFramesDir.empty() || !ReadScreen(pixels))
        return;
    const std::string file = gChild.mFramesDir + "/" + row + "-" +
                             (FrameworkX::simd::ProcessorHasAvx2() ? "avx2" : "sse2") + ".png";
    FrameworkX::ImageLib::Image image;
    image.mWidth = kScreenW;
    image.mHeight = kScreenH;
    image.mBits = FrameworkX::ImageLib::NewPixelBlock(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        image.mBits[i] = pixels[i] | 0xFF000000u;
    std::string error;
    if (!FrameworkX::ImageLib::WritePng(file, &image, &error))
        std::fprintf(stderr, "%s\n", error.c_str());
}

void TimeScene(benchmark::State& state, const std::string& row)
{
    std::string why;
    if (!AtScene(row, gChild.mRoad.mMenuVariant, &why) || !FrameDraws(&why))
    {
        state.SkipWithError(why.c_str());
        return;
    }
    SaveFrame(row);
    for (auto _ : state)
    {
        DrawFrame();
        benchmark::ClobberMemory();
    }
    // Nothing the timing did may have moved the game off its scene.
    if (!AtScene(row, gChild.mRoad.mMenuVariant, &why) || !FrameDraws(&why))
        state.SkipWithError(("after timing: " + why).c_str());
}

// The renderer presenting the frames, for the table's heading.
std::string RendererName()
{
    std::string name = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no video";
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id))
        {
            SDL_RendererInfo info;
            if (SDL_Renderer* r = SDL_GetRenderer(window); r && SDL_GetRendererInfo(r, &info) == 0)
                return name + " video, " + info.name + " renderer";
        }
    return name + " video";
}

// The X server's pid when the game's window is on one: DISPLAY's number
// names its lock file, which holds it; "" when there is none or SDL does
// not present through X.
std::string XServerPid()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* display = std::getenv("DISPLAY");
    if (!driver || std::strcmp(driver, "x11") != 0 || !display || display[0] != ':')
        return std::string();
    std::ifstream lock("/tmp/.X" + std::to_string(std::atoi(display + 1)) + "-lock");
    long pid = 0;
    lock >> pid;
    return pid > 0 ? std::to_string(pid) : std::string();
}

// The game's own present of frames unlike the one before, with the game's
// cursors as asked (the present draws them into its copy), of the whole frame
// or only of the part drawn. In a window, the X server's processor time over
// the timing goes into the counter "x_cpu", seconds an iteration.
void TimePresent(benchmark::State& state, bool cursors, bool part)
{
    std::string why;
    FrameworkX::DDInterface* display = gGobj->mDDInterface.get();
    if (!display || !display->mInitialized)
    {
        state.SkipWithError("no display");
        return;
    }
    if (!AtScene(kPresentRow, -1, &why) || !FrameDraws(&why))
    {
        state.SkipWithError(why.c_str());
        return;
    }
    gChild.mRenderer = RendererName();
    const bool cursorsBefore = gGobj->mCustomCursors;
    gGobj->UseCustomCursors(cursors);
    const uint64_t before = display->mDD ? display->mDD->PresentCount() : 0;
    const std::string server = XServerPid();
    const double serverBefore = server.empty() ? -1 : xebench::ProcessCpuSeconds(server);
    // Each present shows a frame unlike the one before it (two marker
    // colours by turns, filled outside the timing): a present of an
    // unchanged frame costs only a compare of its rows.
    FrameworkX::Image* screen = gGobj->mWidgetManager->mScreenImage;
    // A part of the frame the size of a large sprite, away from the cursor.
    const FrameworkX::Rect drawn =
        part ? FrameworkX::Rect(screen->GetWidth() / 2, screen->GetHeight() / 4, 256, 128)
             : FrameworkX::Rect(0, 0, screen->GetWidth(), screen->GetHeight());
    int64_t presents = 0;
    bool failed = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            Graphics g(screen);
            g.SetColor(presents % 2 ? FrameworkX::Color(255, 0, 255)
                                    : FrameworkX::Color(0, 255, 0));
            g.FillRect(drawn.mX, drawn.mY, drawn.mWidth, drawn.mHeight);
        }
        state.ResumeTiming();
        if (!display->Redraw(part ? &drawn : nullptr))
        {
            failed = true;
            break;
        }
        ++presents;
    }
    const double serverAfter = server.empty() ? -1 : xebench::ProcessCpuSeconds(server);
    gGobj->UseCustomCursors(cursorsBefore);
    if (failed)
    {
        state.SkipWithError("the present failed");
        return;
    }
    if (serverBefore >= 0 && serverAfter >= 0)
        state.counters["x_cpu"] =
            benchmark::Counter(serverAfter - serverBefore, benchmark::Counter::kAvgIterations);
    // Every iteration showed a frame: a present that skipped the frame
    // would be timed as a fast one.
    const uint64_t after = display->mDD ? display->mDD->PresentCount() : 0;
    if (after - before < uint64_t(presents))
        state.SkipWithError(("the display showed " + std::to_string(after - before) + " of " +
                             std::to_string(presents) + " frames")
                                .c_str());
}

// Keeps each row's fastest repetition (seconds an iteration, wall and
// processor) or its error; the console shows each row once (its median when
// repeated) and the machine description only at the first checkpoint.
class SceneReporter : public benchmark::ConsoleReporter
{
public:
    struct Result
    {
        double mReal = 0;
        double mCpu = 0;
        // The X server's processor seconds an iteration, when counted.
        double mXCpu = 0;
        std::string mError;
    };

    bool ReportContext(const Context& context) override
    {
        if (mContextShown)
            return true;
        mContextShown = true;
        return ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs)
            if (runs.size() == 1 || run.aggregate_name == "median" || run.error_occurred)
                shown.push_back(run);
        ConsoleReporter::ReportRuns(shown);
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration)
                continue;
            Result& r = mResults[run.run_name.function_name];
            if (run.error_occurred)
            {
                r.mError = run.error_message;
                continue;
            }
            if (run.iterations <= 0)
                continue;
            const double real = run.real_accumulated_time / double(run.iterations);
            const double cpu = run.cpu_accumulated_time / double(run.iterations);
            if (r.mReal == 0 || real < r.mReal)
            {
                r.mReal = real;
                r.mCpu = cpu;
                const auto x = run.counters.find("x_cpu");
                r.mXCpu = x == run.counters.end() ? 0 : double(x->second);
            }
        }
    }

    std::map<std::string, Result> mResults;

private:
    bool mContextShown = false;
};

SceneReporter* gReporter = nullptr;

// Times the rows of one checkpoint, with a memcpy among them.
void RunCheckpoint(const std::vector<std::string>& rows)
{
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark(kMemcpyRow, TimeMemcpy)->Unit(benchmark::kMicrosecond);
    for (const std::string& row : rows)
    {
        if (row == kPresentRow || row == kCursorsRow || row == kPartRow)
            benchmark::RegisterBenchmark(
                row.c_str(), [row](benchmark::State& state)
                { TimePresent(state, row != kPresentRow, row == kPartRow); })
                ->Unit(benchmark::kMicrosecond)
                ->MeasureProcessCPUTime();
        else
            benchmark::RegisterBenchmark(row.c_str(),
                                         [row](benchmark::State& state) { TimeScene(state, row); })
                ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks(gReporter);
    benchmark::ClearRegisteredBenchmarks();
}

// The driver's check hook: the rows of the check's label, when the game
// is at their scene; a label this program does not time passes.
bool CheckHook(const std::string& label, std::string* why)
{
    std::vector<std::string> rows;
    const std::vector<std::string> owed = RoadRows(gChild.mRoad);
    if (label == "menu" && gChild.mRoad.mMenuVariant >= 0)
        rows = {MenuRow(gChild.mRoad.mMenuVariant)};
    else if (label == "hall")
        rows = {"hall", kPresentRow, kCursorsRow, kPartRow};
    else if (std::find(owed.begin(), owed.end(), label) != owed.end())
        rows = {label};
    else
        return true;
    for (const std::string& row : rows)
        if (!AtScene(row, gChild.mRoad.mMenuVariant, why))
        {
            *why = row + ": " + *why;
            return false;
        }
    for (const std::string& row : rows)
        gChild.mReached.insert(row);
    RunCheckpoint(rows);
    return true;
}

// ---- a copy running one road --------------------------------------------------------------

XeGobj* CreateGameUnderDriver();
std::unique_ptr<FrameworkX::XeTestDriver> gDriver;

XeGobj* CreateGameUnderDriver()
{
    auto* gobj = new XeGobj();
    gobj->StartTestDriver(std::move(gDriver));
    return gobj;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    return bool(out.flush());
}

int RunRoad(const std::string& roadName, const std::string& resultsPath, int argc, char** argv)
{
    for (const Road& road : AllRoads())
        if (road.mName == roadName)
            gChild.mRoad = road;
    if (gChild.mRoad.mName.empty())
    {
        std::fprintf(stderr, "no road %s\n", roadName.c_str());
        return 2;
    }
    const std::string work = gChild.mWork;
    if (work.empty())
    {
        std::fprintf(stderr, "%s names no folder for the run\n", kWorkFlag);
        return 2;
    }
    const std::string user = work + "/xdg/Xenthora/MorvessaTn";
    platform::MakeDirectories(user);
    if (gChild.mRoad.mMenuVariant >= 0)
        WriteFile(user + "/cfg.xml",
                  "<XE_GAME_CONFIG>\n    <FirstRun Value=\"0\" />\n    <MenuState Value=\"" +
                      std::to_string(gChild.mRoad.mMenuVariant) + "\" />\n</XE_GAME_CONFIG>\n");
    setenv("XDG_DATA_HOME", (work + "/xdg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work + "/xdg").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XE_NONINTERACTIVE", "1", 1);
    for (const char* name :
         {"XE_TEST_SCRIPT", "XE_TEST_RECORD", "XE_TEST_USER", "XE_TEST_LOCALTIME"})
        unsetenv(name);

    std::string script, error;
    if (gChild.mRoad.mMenuVariant >= 0)
        script = MenuRoadScript(gChild.mRoad.mMenuVariant);
    else if (!LevelRoadScript(&script, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const std::string scriptPath = work + "/road.txt";
    const std::string tracePath = work + "/driver.txt";
    WriteFile(scriptPath, script);
    FILE* trace = std::fopen(tracePath.c_str(), "w");

    FrameworkX::XeTestDriver::Options options;
    options.mScriptPath = scriptPath;
    options.mUser = "Ash";
    options.mTraceOut = trace;
    options.mCheck = CheckHook;
    // Until the title screen's room is up with the loading done; until a
    // zoom transition is half done.
    options.mOwnCommands = {{"title_loaded", 0, 0}, {kZoomWait, 0, 0}};
    options.mOwnCommand = [](const FrameworkX::ScriptStep& step)
    {
        FrameworkX::ScriptHost::OwnWait wait;
        wait.mTimeout = FrameworkX::kDefaultWaitTimeout;
        if (step.command == kZoomWait)
        {
            wait.mName = "a zoom transition mid-way";
            wait.mUntil = []
            {
                XeLevelPlayData* level = Level();
                return level && ZoomMidway(*level);
            };
            return wait;
        }
        wait.mName = "the loaded title screen";
        wait.mUntil = []
        {
            XeCoordinator* c = gGobj ? gGobj->mCoordinator : nullptr;
            const XeTitleScreen* t =
                c && c->mState == XeCoordinator::kTitle ? c->mTitleScreen : nullptr;
            return t && t->mState >= XeTitleScreen::kLoaded &&
                   t->mState <= XeTitleScreen::kHideCaption;
        };
        return wait;
    };
    gDriver = std::make_unique<FrameworkX::XeTestDriver>(std::move(options));
    if (!gDriver->Load(&error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    SceneReporter reporter;
    gReporter = &reporter;
    std::printf("\n== %s, %s: %s\n", gChild.mRoad.mName.c_str(), xebench::OurVectors(),
                gChild.mRoad.mMenuVariant >= 0 ? "the menu" : "the level road");
    std::fflush(stdout);

    XeGameMainHooks hooks;
    hooks.mCreate = &CreateGameUnderDriver;
    hooks.mShowBox = [](const std::string& text, const std::string&, uint32_t)
    { std::fprintf(stderr, "%s\n", text.c_str()); };
    const int code = XeGameMain(hooks);
    benchmark::Shutdown();
    if (trace)
        std::fclose(trace);

    // A road that ended early, or never came to a scene, times nothing
    // there: that is an error of the rows it owes.
    std::ostringstream results;
    for (const std::string& row : RoadRows(gChild.mRoad))
    {
        SceneReporter::Result r;
        const auto timed = reporter.mResults.find(row);
        if (timed != reporter.mResults.end())
            r = timed->second;
        else if (!gChild.mReached.count(row))
            r.mError = "the game never came to this scene (exit " + std::to_string(code) +
                       "; see " + tracePath + ")";
        else
            continue; // filtered out
        results << row << "\t" << r.mReal << "\t" << r.mCpu << "\t" << r.mError << "\t" << r.mXCpu
                << "\n";
    }
    const auto memcpyTime = reporter.mResults.find(kMemcpyRow);
    if (memcpyTime != reporter.mResults.end())
        results << kMemcpyRow << "\t" << memcpyTime->second.mReal << "\t" << memcpyTime->second.mCpu
                << "\t" << memcpyTime->second.mError << "\n";
    results << "#vectors\t" << xebench::OurVectors() << "\n";
    if (!gChild.mRenderer.empty())
        results << "#renderer\t" << gChild.mRenderer << "\n";
    WriteFile(resultsPath, results.str());
    if (code != 0)
        std::fprintf(stderr, "the game's run failed (exit %d); see %s\n", code, tracePath.c_str());
    return code;
}

// ---- the program that starts the copies ----------------------------------------------------

struct Setting
{
    const char* mName;
    const char* mNoAvx2; // XE_NO_AVX2's value; null leaves it unset
};

std::string SelfPath()
{
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), size_t(n)) : std::string();
}

// Runs a copy of this program with the arguments and XE_NO_AVX2 as the
// setting says; its exit code (-1 when it could not start).
int RunCopy(const std::vector<std::string>& args, const Setting& setting)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XE_NO_AVX2=", 11) != 0)
            env.push_back(*e);
    if (setting.mNoAvx2)
        env.push_back(std::string("XE_NO_AVX2=") + setting.mNoAvx2);
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Column
{
    std::string mVectors;
    std::string mRenderer;
    std::map<std::string, SceneReporter::Result> mRows;
    // The fastest memcpy over the setting's copies (each row's ratio is
    // taken against its own copy's memcpy).
    std::map<std::string, double> mMemcpyOfRow;
};

void ReadResults(const std::string& path, Column& column)
{
    std::ifstream in(path);
    std::string line;
    std::map<std::string, SceneReporter::Result> rows;
    double memcpyTime = 0;
    while (std::getline(in, line))
    {
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string part;
        while (std::getline(s, part, '\t'))
            f.push_back(part);
        if (f.size() >= 2 && f[0] == "#vectors")
        {
            column.mVectors = f[1];
            continue;
        }
        if (f.size() >= 2 && f[0] == "#renderer")
        {
            column.mRenderer = f[1];
            continue;
        }
        if (f.size() < 3)
            continue;
        SceneReporter::Result r;
        r.mReal = std::atof(f[1].c_str());
        r.mCpu = std::atof(f[2].c_str());
        if (f.size() > 3)
            r.mError = f[3];
        if (f.size() > 4)
            r.mXCpu = std::atof(f[4].c_str());
        if (f[0] == kMemcpyRow)
            memcpyTime = r.mError.empty() ? r.mReal : 0;
        else
            rows[f[0]] = r;
    }
    for (auto& [name, r] : rows)
    {
        column.mRows[name] = r;
        column.mMemcpyOfRow[name] = memcpyTime;
    }
    if (memcpyTime > 0 &&
        (column.mRows.count(kMemcpyRow) == 0 || memcpyTime < column.mRows[kMemcpyRow].mReal))
    {
        column.mRows[kMemcpyRow].mReal = memcpyTime;
        column.mMemcpyOfRow[kMemcpyRow] = memcpyTime;
    }
}

// Which time of a row a cell shows: wall, the process's processor time, the
// X server's, or the two added up.
enum class Time
{
    kWall,
    kCpu,
    kServer,
    kCpuAndServer
};

std::string Cell(const Column& column, const std::string& row, Time time)
{
    const auto r = column.mRows.find(row);
    if (r == column.mRows.end())
        return "not run";
    if (!r->second.mError.empty())
        return "ERROR";
    if ((time == Time::kServer || time == Time::kCpuAndServer) && r->second.mXCpu <= 0)
        return "no X server counted";
    const double memcpyTime = column.mMemcpyOfRow.at(row);
    const double t = time == Time::kWall     ? r->second.mReal
                     : time == Time::kCpu    ? r->second.mCpu
                     : time == Time::kServer ? r->second.mXCpu
                                             : r->second.mCpu + r->second.mXCpu;
    char text[64];
    if (memcpyTime > 0)
        std::snprintf(text, sizeof text, "%8.3f ms %7.1fx", t * 1e3, t / memcpyTime);
    else
        std::snprintf(text, sizeof text, "%8.3f ms    (no memcpy)", t * 1e3);
    return text;
}

int RunAll(int argc, char** argv)
{
    std::vector<std::string> passOn;
    std::string vectors = "both", roads, frames;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a.compare(0, std::strlen(kVectorsFlag), kVectorsFlag) == 0)
            vectors = a.substr(std::strlen(kVectorsFlag));
        else if (a.compare(0, std::strlen(kRoadsFlag), kRoadsFlag) == 0)
            roads = a.substr(std::strlen(kRoadsFlag));
        else if (a.compare(0, std::strlen(kFramesFlag), kFramesFlag) == 0)
            frames = a.substr(std::strlen(kFramesFlag));
        else
            passOn.push_back(a);
    }
    std::vector<Setting> settings;
    if (vectors == "both" || vectors == "avx2")
        settings.push_back({"AVX2", "0"});
    if (vectors == "both" || vectors == "sse2")
        settings.push_back({"SSE2", "1"});
    if (settings.empty())
    {
        std::fprintf(stderr, "--scenes_vectors takes both, avx2 or sse2\n");
        return 2;
    }
    // Three repetitions, interleaved, unless the command line says otherwise.
    auto given = [&](const char* flag)
    {
        return std::any_of(passOn.begin(), passOn.end(),
                           [flag](const std::string& a)
                           { return a.compare(0, std::strlen(flag), flag) == 0; });
    };
    if (!given("--benchmark_repetitions"))
        passOn.push_back("--benchmark_repetitions=3");
    if (!given("--benchmark_enable_random_interleaving"))
        passOn.push_back("--benchmark_enable_random_interleaving=true");

    const std::string self = SelfPath();
    const std::string root = benchlevel::TempRoot("bench_scenes");
    std::vector<Column> columns;
    bool failed = false;
    for (const Setting& setting : settings)
    {
        Column column;
        for (const Road& road : AllRoads())
        {
            if (!roads.empty() &&
                ("," + roads + ",").find("," + road.mName + ",") == std::string::npos)
                continue;
            const std::string work = root + "/" + setting.mName + "-" + road.mName;
            platform::RemoveTree(work);
            platform::MakeDirectories(work);
            const std::string results = work + "/results.txt";
            std::vector<std::string> args = {self, kRoadFlag + road.mName, kResultsFlag + results,
                                             kWorkFlag + work};
            if (!frames.empty())
                args.push_back(kFramesFlag + frames);
            args.insert(args.end(), passOn.begin(), passOn.end());
            const int code = RunCopy(args, setting);
            if (code != 0)
            {
                std::fprintf(stderr, "%s, %s: the copy ended with %d\n", setting.mName,
                             road.mName.c_str(), code);
                failed = true;
            }
            ReadResults(results, column);
            for (const std::string& row : RoadRows(road))
                if (!column.mRows.count(row) && code != 0)
                    column.mRows[row].mError = "the copy ended with " + std::to_string(code);
        }
        if (column.mVectors.empty())
            column.mVectors = setting.mName;
        columns.push_back(column);
    }

    std::printf("\nOne frame of each scene as the game draws it, and one present, against a "
                "full-frame memcpy\n(1024 x 768 x 4 bytes) timed in the same process; fastest "
                "repetition. Goals: every\nscene within 5x, the present within 3x in processor "
                "time over all threads and,\nin a window, the X server's.\n\n");
    std::printf("  %-50s", "");
    for (const Column& c : columns)
        std::printf("  %-26s", c.mVectors.substr(0, 26).c_str());
    std::printf("\n");
    auto line = [&](const char* title, const std::string& row, Time time)
    {
        std::printf("  %-50s", title);
        for (const Column& c : columns)
            std::printf("  %-26s", Cell(c, row, time).c_str());
        std::printf("\n");
    };
    line("full-frame memcpy (fastest)", kMemcpyRow, Time::kWall);
    for (const RowName& r : kRows)
        line(r.mTitle, r.mRow, Time::kWall);
    for (const auto& [row, what] :
         {std::pair(kPresentRow, "present"), std::pair(kCursorsRow, "present, game's cursors"),
          std::pair(kPartRow, "present of a part, cursors")})
    {
        line((std::string(what) + ", wall time").c_str(), row, Time::kWall);
        line((std::string(what) + ", processor time").c_str(), row, Time::kCpu);
        line((std::string(what) + ", X server's processor").c_str(), row, Time::kServer);
        line((std::string(what) + ", processor + X server").c_str(), row, Time::kCpuAndServer);
    }
    for (const Column& c : columns)
        if (!c.mRenderer.empty())
            std::printf("  %s: presented through SDL's %s\n", c.mVectors.c_str(),
                        c.mRenderer.c_str());
    for (const Column& c : columns)
        for (const auto& [row, r] : c.mRows)
            if (!r.mError.empty())
            {
                std::printf("  %s, %s: %s\n", c.mVectors.c_str(), row.c_str(), r.mError.c_str());
                failed = true;
            }
    if (failed)
        std::printf("\nThe copies' folders are kept under %s.\n", root.c_str());
    else
        platform::RemoveTree(root);
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string road, results;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a.compare(0, std::strlen(kRoadFlag), kRoadFlag) == 0)
            road = a.substr(std::strlen(kRoadFlag));
        else if (a.compare(0, std::strlen(kResultsFlag), kResultsFlag) == 0)
            results = a.substr(std::strlen(kResultsFlag));
        else if (a.compare(0, std::strlen(kWorkFlag), kWorkFlag) == 0)
            gChild.mWork = a.substr(std::strlen(kWorkFlag));
        else if (a.compare(0, std::strlen(kFramesFlag), kFramesFlag) == 0)
            gChild.mFramesDir = a.substr(std::strlen(kFramesFlag));
        else
            rest.push_back(argv[i]);
    }
    if (road.empty())
        return RunAll(argc, argv);
    int restCount = int(rest.size());
    rest.push_back(nullptr);
    return RunRoad(road, results, restCount, rest.data());
}
