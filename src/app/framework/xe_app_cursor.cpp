/*
 * Chooses and shows the app's mouse cursor. A cursor number and some state flags select one of
 * four things: a system cursor, one of two built-in hand cursors made from ASCII art, a cursor
 * loaded from a file, or an image that the display draws itself. AppCursors owns the built-in and
 * file cursors, and Apply resolves the choice through ChooseCursor and hands it to the platform
 * and the DDInterface. A background thread, started by StartCursorThread and ended by
 * StopCursorThread or the shared shutdown flag, polls the pointer every kCursorPassMs. On each
 * pass it either moves the drawn cursor at once or leaves the new position for the next present.
 */
#include "app/framework/xe_app_cursor.h"

#include "graphics/xe_dd_interface.h"
#include "platform/clock.h"
#include "platform/window.h"

#include <cstring>

namespace FrameworkX
{

namespace
{

// The built-in cursors, 32 by 32: '#' black, 'o' white, '.' the screen.
const char* const kHandArt[32] = {
    "................................", "................................",
    "................................", "................................",
    "...........##...................", "..........#oo#..................",
    "..........#oo#..................", "..........#oo#..................",
    "..........#oo#..................", "..........#oo###................",
    "..........#oo#oo###.............", "..........#oo#oo#oo##...........",
    "..........#oo#oo#oo#o#..........", ".......##.#oo#oo#oo#oo#.........",
    ".......#o##oooooooooooo#........", ".......#oo#ooooooooooooo#.......",
    "........#o#ooooooooooooo#.......", "........#ooooooooooooooo#.......",
    ".........#oooooooooooooo#.......", ".........#ooooooooooooo#........",
    "..........#oooooooooooo#........", "..........#ooooooooooo#.........",
    "...........#oooooooooo#.........", "...........#oooooooooo#.........",
    "...........############.........", "................................",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
};

// Used as the dragging cursor; every row must hold at least 32 characters, because PlanesFromArt
// reads each column.
const char* const kOpenHandArt[32] = {
    "................................", "................................",
    "................................", "..............##................",
    "..........##.#oo###.............", ".........#oo##oo#oo#............",
    ".........#oo##oo#oo#............", ".........#oo##oo#oo#.##.........",
    "..........#oo#oo#oo##oo#........", "..........#oo#oo#oo#oo#.........",
    "..........#ooooooooooo#.........", "..........#ooooooooooo#.........",
    ".......##.#oooooooooo#..........", ".......#o##ooooooooooo#.........",
    ".......#ooooooooooooo#..........", "........#oooooooooooo#..........",
    "........#ooooooooooo#...........", ".........#oooooooooo#...........",
    ".........#ooooooooo#............", "..........#oooooooo#............",
    "..........#oooooooo#............", "..........##########............",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
};

constexpr int kBuiltInSize = 32;
// 32 rows of 32 one-bit pixels is 4 bytes a row, so the stride MonochromeStride gives for 32 must
// not exceed 4 or the indexing below runs past the planes.
constexpr size_t kPlaneBytes = 128;

// The AND and XOR planes of a picture, as the system's monochrome cursors
// take them.
void PlanesFromArt(const char* const (&art)[32], uint8_t (&andPlane)[kPlaneBytes],
                   uint8_t (&xorPlane)[kPlaneBytes])
{
    const size_t stride = platform::MonochromeStride(kBuiltInSize);
    // Zeroed planes make '#' come out as AND 0, XOR 0 (black); '.' sets only the AND bit (screen
    // shows through) and 'o' sets only the XOR bit (white).
    std::memset(andPlane, 0, kPlaneBytes);
    std::memset(xorPlane, 0, kPlaneBytes);
    for (int y = 0; y < kBuiltInSize; ++y)
        for (int x = 0; x < kBuiltInSize; ++x)
        {
            // With a stride of 4, pixel x=13, y=5 lands in byte 5*4+13/8 = 21 with bit 0x80>>5 =
            // 0x04, the leftmost pixel taking the high bit.
            const size_t byte = size_t(y) * stride + size_t(x) / 8;
            const uint8_t bit = uint8_t(0x80u >> (x % 8));
            const char c = art[y][x];
            if (c == '.')
                andPlane[byte] |= bit;
            else if (c == 'o')
                xorPlane[byte] |= bit;
        }
}

// Gives back whatever CreateMonochrome returns, so a null result and any message in error come
// from that call.
std::unique_ptr<platform::Cursor> MakeBuiltIn(const char* const (&art)[32], int hotX, int hotY,
                                              std::string* error)
{
    uint8_t andPlane[kPlaneBytes];
    uint8_t xorPlane[kPlaneBytes];
    PlanesFromArt(art, andPlane, xorPlane);
    return platform::Cursor::CreateMonochrome(andPlane, xorPlane, kBuiltInSize, kBuiltInSize, hotX,
                                              hotY, error);
}

// Leaves mKind at its default, so Apply shows mSystem only if that default is CursorKind::System.
CursorChoice SystemChoice(platform::SystemCursor which)
{
    CursorChoice c;
    c.mSystem = which;
    return c;
}

CursorChoice KindChoice(CursorKind kind)
{
    CursorChoice c;
    c.mKind = kind;
    return c;
}

} // namespace

// Number 0, negatives and anything above 11 all fall to the arrow; 11 gives CursorKind::None,
// which shows no platform cursor and draws no image.
CursorChoice SystemCursorFor(int number)
{
    using platform::SystemCursor;
    switch (number)
    {
    case 1:
        return KindChoice(CursorKind::HandBuiltIn);
    case 2:
        return KindChoice(CursorKind::DragBuiltIn);
    case 3:
        return SystemChoice(SystemCursor::IBeam);
    case 4:
        return SystemChoice(SystemCursor::No);
    case 5:
        return SystemChoice(SystemCursor::SizeAll);
    case 6:
        return SystemChoice(SystemCursor::SizeNESW);
    case 7:
        return SystemChoice(SystemCursor::SizeNS);
    case 8:
        return SystemChoice(SystemCursor::SizeNWSE);
    case 9:
        return SystemChoice(SystemCursor::SizeWE);
    case 10:
        return SystemChoice(SystemCursor::Wait);
    case 11:
        return KindChoice(CursorKind::None);
    default:
        return SystemChoice(SystemCursor::Arrow);
    }
}

// Order matters: a hidden cursor or a pointer outside the window always gets the arrow, even when
// a file or image exists. When a slot has both, a file wins with customCursors off and an image
// wins with it on. With customCursors on and no image, a loaded file is ignored.
CursorChoice ChooseCursor(int number, bool hidden, bool mouseInWindow, bool customCursors,
                          bool hasFile, bool hasImage)
{
    if (hidden || !mouseInWindow)
        return SystemChoice(platform::SystemCursor::Arrow);
    if (hasFile && !customCursors)
        return KindChoice(CursorKind::File);
    if (hasImage && customCursors)
        return KindChoice(CursorKind::Image);
    return SystemCursorFor(number);
}

bool MoveCursorAtOnce(uint32_t now, uint32_t nextDrawTime, unsigned millisPerFrame)
{
    // Example: with 16 ms frames and a draw due at 1000, now 1022 gives 22 > 21 and moves at once,
    // while now 1021 waits for the present.
    return now - nextDrawTime > millisPerFrame + 5u;
}

AppCursors::AppCursors() = default;

AppCursors::~AppCursors()
{
    // ThreadBody captures this, so the thread must be joined before the members go away.
    StopCursorThread();
}

bool AppCursors::CreateBuiltInCursors(std::string* error)
{
    // The hotspot (11,4) is the top of the fingertip in kHandArt; (15,10) below falls inside the
    // open palm.
    mHandCursor = MakeBuiltIn(kHandArt, 11, 4, error);
    if (!mHandCursor)
        return false;
    // If the hand fails, the dragging cursor is never tried; if only this one fails, mHandCursor
    // stays loaded.
    mDraggingCursor = MakeBuiltIn(kOpenHandArt, 15, 10, error);
    return mDraggingCursor != nullptr;
}

bool AppCursors::LoadCursorFile(int number, const std::string& path, std::string* error)
{
    std::unique_ptr<platform::Cursor> cursor = platform::Cursor::FromFile(path, error);
    const bool ok = cursor != nullptr;
    if (ok)
        mCursorFiles[number] = std::move(cursor);
    else
        mCursorFiles.erase(number);
    return ok;
}

bool AppCursors::HasCursorFile(int number) const
{
    return mCursorFiles.count(number) != 0;
}

void AppCursors::DestroyCursors()
{
    mHandCursor.reset();
    mDraggingCursor.reset();
    // After this, Apply falls back to the arrow for the built-in kinds.
    mCursorFiles.clear();
}

bool AppCursors::Apply(DDInterface* display, const CursorState& state)
{
    if (!display)
        return false;
    const int n = state.mNumber;
    // Out-of-range numbers or a null image table give no image, so ChooseCursor cannot pick
    // CursorKind::Image for them.
    Image* image = n >= 0 && n < kCursorImageSlots && state.mImages ? state.mImages[n] : nullptr;
    const CursorChoice choice =
        ChooseCursor(n, state.mHidden, state.mMouseInWindow, state.mCustomCursors, HasCursorFile(n),
                     image != nullptr);

    const platform::Cursor* arrow = platform::Cursor::System(platform::SystemCursor::Arrow);
    const platform::Cursor* shown = nullptr;
    Image* drawn = nullptr;
    switch (choice.mKind)
    {
    case CursorKind::System:
        shown = platform::Cursor::System(choice.mSystem);
        break;
    case CursorKind::HandBuiltIn:
        shown = mHandCursor ? mHandCursor.get() : arrow;
        break;
    case CursorKind::DragBuiltIn:
        shown = mDraggingCursor ? mDraggingCursor.get() : arrow;
        break;
    case CursorKind::File:
        // at cannot throw here: File is chosen only when HasCursorFile(n) held just above.
        shown = mCursorFiles.at(n).get();
        break;
    case CursorKind::Image:
        drawn = image;
        break;
    case CursorKind::None:
        break;
    }
    // shown stays null for Image and None, so the platform is given no cursor while the display
    // draws the image or nothing.
    platform::ShowCursor(shown);
    const bool changed = display->SetCursorImage(drawn);
    // A drawn cursor appears where the pointer is, not where it was last
    // drawn; the cursor thread takes it from there.
    int x = 0;
    int y = 0;
    if (changed && drawn && platform::ReadPointer(&x, &y))
    {
        display->mCursorX = x;
        display->mCursorY = y;
    }
    return changed;
}

bool AppCursors::StartCursorThread(const CursorThreadLinks& links)
{
    if (!links.mShutdown || !links.mDrawCount || !links.mNextDrawTime || !links.mRunning)
        return false;
    // exchange returns the earlier value, so a second start while a thread runs returns false and
    // leaves mThread alone.
    if (links.mRunning->exchange(true))
        return false;
    // A thread that ended by itself is still to be joined.
    mThread.Join();
    // Cleared only after the join; a stop flag left set would end the new thread on its first
    // check.
    mStop = false;
    platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
    // links is copied into the lambda, but its pointers still refer to the caller's shared state,
    // which must outlive the thread.
    mThread.Start([this, links] { ThreadBody(links); });
    return true;
}

void AppCursors::StopCursorThread()
{
    // Does not clear mRunning; ThreadBody does that itself as it returns.
    mStop = true;
    mThread.Join();
}

void AppCursors::CursorPass(const CursorThreadLinks& links, uint32_t now, int& knownX, int& knownY)
{
    DDInterface* display = links.mDisplay;
    if (!display)
        return;
    // Asked of the platform, never of the main thread's last message: the
    // cursor follows the pointer however long the main thread is away.
    int x = 0;
    int y = 0;
    if (!platform::ReadPointer(&x, &y))
        return;
    // Once the display has drawn, the comparison is against where the cursor really is on screen,
    // not the last position this pass set.
    if (*links.mDrawCount > 0)
    {
        knownX = display->mCursorDrawnX;
        knownY = display->mCursorDrawnY;
    }
    if (x == knownX && y == knownY)
        return;
    if (MoveCursorAtOnce(now, *links.mNextDrawTime, display->mMillisPerFrame))
    {
        display->SetCursorPos(x, y);
        knownX = x;
        knownY = y;
    }
    else
    {
        // The next present draws it there.
        display->mCursorX = x;
        display->mCursorY = y;
    }
}

void AppCursors::ThreadBody(CursorThreadLinks links)
{
    platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
    int knownX = 0;
    int knownY = 0;
    while (!mStop && !*links.mShutdown)
    {
        CursorPass(links, platform::TimeMs(), knownX, knownY);
        platform::SleepMs(kCursorPassMs);
    }
    *links.mRunning = false;
}

} // namespace FrameworkX
