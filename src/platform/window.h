#pragma once
// The main window: a client area of a given size, windowed or covering the
// desktop. Titles are cp1252 bytes. Create and use it on the main thread.
//
// Its input arrives as Windows-style message records: the message numbers,
// virtual-key numbers and parameter packing below are those of Windows, so
// the message step reads like a window procedure's.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

class InstanceLock;

struct MessageRecord
{
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Message numbers, with what the parameters carry:
// WM_MOVE: lParam client x, y. WM_SIZE: wParam SIZE_*, lParam client width,
// height. WM_ENDSESSION: wParam 1 (SIGTERM or SIGHUP arrived, or the system
// ends the program).
// WM_ACTIVATEAPP: wParam 1 activated, 0 deactivated. Key messages: wParam the
// virtual key, lParam the repeat count and state bits; the SYS forms while
// Alt is held, for Alt itself and for F10. WM_CHAR: wParam one cp1252 byte.
// WM_SYSCHAR: the character of a key pressed with Alt (and without Ctrl),
// wParam as WM_CHAR's; such keys type no WM_CHAR.
// WM_TIMER: wParam the timer id. Mouse messages: wParam the MK_* buttons,
// lParam client x, y. WM_MOUSEWHEEL: signed high word of wParam the delta,
// WHEEL_DELTA a notch. WM_INSTANCE_NOTIFY: the registered message a second
// instance sends the first (wParam 0, lParam 0).
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_ENDSESSION = 0x0016;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_INSTANCE_NOTIFY = 0xC000;

constexpr uintptr_t SIZE_RESTORED = 0;
constexpr uintptr_t SIZE_MINIMIZED = 1;
constexpr uintptr_t SIZE_MAXIMIZED = 2;

constexpr uintptr_t MK_LBUTTON = 0x01;
constexpr uintptr_t MK_RBUTTON = 0x02;
constexpr uintptr_t MK_MBUTTON = 0x10;

constexpr int WHEEL_DELTA = 120;

// Virtual keys. Letters are their upper-case ASCII codes and digits their
// ASCII digits; left and right modifier keys share one number.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60; // .. VK_NUMPAD9 0x69
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70; // .. VK_F24 0x87
constexpr int VK_F4 = 0x73;
constexpr int VK_F10 = 0x79;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_OEM_1 = 0xBA;    // ;
constexpr int VK_OEM_PLUS = 0xBB; // =
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF; // /
constexpr int VK_OEM_3 = 0xC0; // `
constexpr int VK_OEM_4 = 0xDB; // [
constexpr int VK_OEM_5 = 0xDC; // backslash
constexpr int VK_OEM_6 = 0xDD; // ]
constexpr int VK_OEM_7 = 0xDE; // '

// Two 16-bit halves, as Windows packs positions and sizes.
constexpr intptr_t MakeLParam(int low, int high)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(low) & 0xFFFFu) |
                                 ((static_cast<uint32_t>(high) & 0xFFFFu) << 16));
}
constexpr int SignedLowWord(uintptr_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFFu));
}
constexpr int SignedHighWord(uintptr_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>((value >> 16) & 0xFFFFu));
}

// The video system's objects behind a window; defined by the platform's own
// code. Shared, so that code holding it learns when the window is gone.
struct WindowNative;

class Window
{
public:
    // A hidden window; null with a reason in *error when the video system or
    // the window cannot be had.
    static std::unique_ptr<Window> Create(const std::string& title, int clientWidth,
                                          int clientHeight, bool fullScreen,
                                          std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The client size asked for at creation (what the game draws).
    int ClientWidth() const { return mClientWidth; }
    int ClientHeight() const { return mClientHeight; }
    bool IsFullScreen() const;

    void Show();
    void Hide();
    bool IsVisible() const;

    // Appends the records of the events waiting since the last call, oldest
    // first: window, keyboard and mouse events, at most one WM_TIMER when the
    // timer is due, a WM_INSTANCE_NOTIFY for each poll of the watched lock
    // that saw a request, and WM_ENDSESSION once SIGTERM or SIGHUP arrived.
    void PollMessages(std::vector<MessageRecord>& out);
    // WM_TIMER with the id every periodMs; a period of 0 stops it. Timer
    // messages do not pile up: a late poll gets one.
    void SetTimer(uintptr_t id, uint32_t periodMs);
    // Requests from second instances, polled with this message text.
    void WatchInstance(InstanceLock* lock, const std::string& message);
    // Keeps the mouse reporting to this window while outside it (held buttons).
    void SetCapture(bool capture);
    // The cursor is over the client area; (x, y) its client position. A mouse
    // record posted as input is the pointer until the real mouse moves.
    bool IsMouseInside() const;
    void GetMousePosition(int* x, int* y) const;

    // The video system can be started (windows can be had); false with the
    // reason in *error.
    static bool VideoAvailable(std::string* error = nullptr);
    // The desktop area not covered by panels, in screen pixels; false when
    // the video system cannot tell.
    static bool GetWorkArea(int* x, int* y, int* width, int* height);
    // The frame around the client area (0 where the video system cannot tell).
    void GetBorders(int* left, int* top, int* right, int* bottom) const;
    // Screen position of the frame's top-left corner.
    void SetFramePosition(int x, int y);
    void GetFramePosition(int* x, int* y) const;
    bool IsMinimized() const;
    bool IsMaximized() const;
    // The window has the keyboard focus (it is the active window).
    bool HasInputFocus() const;
    // Restores a minimised window and brings it to the front.
    void Raise();
    // Hands a record to the next PollMessages, before the events waiting
    // there (automation and tests).
    void PostMessage(const MessageRecord& record);
    // Drops the keyboard, mouse and text input waiting to be polled, posted
    // input records included.
    void DiscardInput();

    // The video system's objects, for the platform layer's own code.
    const std::shared_ptr<WindowNative>& Native() const { return mNative; }

private:
    Window() = default;
    std::shared_ptr<WindowNative> mNative;
    int mClientWidth = 0;
    int mClientHeight = 0;
    struct Input;
    std::unique_ptr<Input> mInput;
};

// The mouse pointer over the newest main window, in client coordinates as the
// mouse messages carry them; false while no window exists or nothing is known
// of the pointer yet. Any thread may call it: it is kept up to date without
// the main thread, so a thread that follows the pointer (the software
// cursor's) does not lag while the main thread sleeps or draws.
// - On X11 it asks the X server over a connection of its own made with xcb,
//   which is thread-safe; SDL's own connection is never touched off the main
//   thread.
// - Besides, an SDL event watch takes the position of every mouse event as it
//   is queued (on whichever thread queues it), and posted mouse records count
//   as the pointer too. A position asked of the X server wins only once the
//   pointer really moved there, so automation keeps its pointer until a user
//   moves the real one.
// Elsewhere (Wayland, the headless drivers) only the events tell, and those
// arrive as the main thread pumps them.
bool ReadPointer(int* x, int* y);

// Where a frame shows in a window's drawable: as large as fits with its
// shape kept, centred, black bars around it. The drawable is the window's
// real size, which in full screen is the screen's only when something
// carried the request out (a window manager); the frame is what the game
// draws. Sizes not known yet (0) give the frame as it is, at 0, 0.
struct FrameView
{
    int mLeft = 0;
    int mTop = 0;
    int mWidth = 0;
    int mHeight = 0;
};
FrameView FitFrame(int drawableWidth, int drawableHeight, int frameWidth, int frameHeight);

// A window position (its real drawable's size given) in the coordinates of
// the client frame shown in it by FitFrame: the same transform as the
// picture's, so the mouse points where the picture shows.
void MapPointerToClient(int windowX, int windowY, int windowWidth, int windowHeight,
                        int clientWidth, int clientHeight, int* x, int* y);

// Test hooks, process-wide.
namespace window_test
{
// Pretends the desktop's usable area is this rectangle; width 0 = the real one.
void OverrideWorkArea(int x, int y, int width, int height);
// Queues a mouse motion over the window as the video system reports one
// (window coordinates); any thread.
void MovePointer(const Window& window, int x, int y);
// On X11 moves the pointer over the window behind SDL's back, as another
// program would (window coordinates); false elsewhere. Main thread.
bool WarpXPointer(const Window& window, int x, int y);
// On X11 the window's pixels as the X server shows them (0x00RRGGBB, its
// real size); false elsewhere.
bool ReadScreenPixels(const Window& window, int* width, int* height, std::vector<uint32_t>& rgb);
// On X11 moves and resizes the window behind SDL's back, as a window
// manager would; false elsewhere. Main thread.
bool PlaceXWindow(const Window& window, int x, int y, int width, int height);
// Round trips made so far to ask the X server for a window's size.
uint64_t XWindowSizeQueries();
} // namespace window_test

} // namespace platform
