// The SDL back end's translation of events into message records, fed with
// made-up SDL events.
#include "platform/sdl/window_messages.h"

#include "platform/clock.h"
#include "platform/sdl/window_sdl.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace platform;

namespace platform
{

// Found by argument lookup from the comparisons and printers of the tests.
bool operator==(const MessageRecord& a, const MessageRecord& b)
{
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

void PrintTo(const MessageRecord& r, std::ostream* os)
{
    *os << "{0x" << std::hex << r.message << ", 0x" << r.wParam << ", 0x" << r.lParam << "}";
}

} // namespace platform

namespace
{

using Records = std::vector<MessageRecord>;

SDL_Event KeyEvent(bool down, SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false,
                   SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event ButtonEvent(bool down, Uint8 button, Uint8 clicks, int x, int y)
{
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event WindowEvent(Uint8 kind, int data1 = 0, int data2 = 0)
{
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

Records Translate(const std::vector<SDL_Event>& events)
{
    MessageTranslator t;
    Records out;
    for (const SDL_Event& e : events)
        t.Translate(e, out);
    return out;
}

constexpr intptr_t kDown = 1;               // repeat count 1
constexpr intptr_t kRepeat = 1 | (1 << 30); // the key was already down
constexpr intptr_t kUp = 1 | (1 << 30) | (1u << 31);
constexpr intptr_t kAltDown = 1 | (1 << 29);

TEST(WindowMessages, KeysBecomeVirtualKeysAndTypedControlCharacters)
{
    struct Case
    {
        const char* name;
        SDL_Event event;
        Records expected;
    };
    const Case cases[] = {
        {"letter", KeyEvent(true, SDLK_a), {{WM_KEYDOWN, 'A', kDown}}},
        {"letter up", KeyEvent(false, SDLK_z), {{WM_KEYUP, 'Z', kUp}}},
        {"digit", KeyEvent(true, SDLK_7), {{WM_KEYDOWN, '7', kDown}}},
        {"left shift", KeyEvent(true, SDLK_LSHIFT, KMOD_LSHIFT), {{WM_KEYDOWN, VK_SHIFT, kDown}}},
        {"right shift", KeyEvent(true, SDLK_RSHIFT, KMOD_RSHIFT), {{WM_KEYDOWN, 0x10, kDown}}},
        {"right ctrl", KeyEvent(false, SDLK_RCTRL), {{WM_KEYUP, VK_CONTROL, kUp}}},
        {"alt is a system key",
         KeyEvent(true, SDLK_LALT, KMOD_LALT),
         {{WM_SYSKEYDOWN, VK_MENU, kAltDown}}},
        {"alt up", KeyEvent(false, SDLK_RALT), {{WM_SYSKEYUP, 0x12, kUp}}},
        {"arrows", KeyEvent(true, SDLK_LEFT), {{WM_KEYDOWN, 0x25, kDown}}},
        {"arrow down", KeyEvent(true, SDLK_DOWN), {{WM_KEYDOWN, 0x28, kDown}}},
        {"F1", KeyEvent(true, SDLK_F1), {{WM_KEYDOWN, 0x70, kDown}}},
        {"F12", KeyEvent(true, SDLK_F12), {{WM_KEYDOWN, 0x7B, kDown}}},
        {"F10 is a system key", KeyEvent(true, SDLK_F10), {{WM_SYSKEYDOWN, 0x79, kDown}}},
        {"alt+F4", KeyEvent(true, SDLK_F4, KMOD_LALT), {{WM_SYSKEYDOWN, VK_F4, kAltDown}}},
        {"print screen", KeyEvent(false, SDLK_PRINTSCREEN), {{WM_KEYUP, 0x2C, kUp}}},
        {"pause", KeyEvent(true, SDLK_PAUSE), {{WM_KEYDOWN, 0x13, kDown}}},
        {"numpad 0", KeyEvent(true, SDLK_KP_0), {{WM_KEYDOWN, 0x60, kDown}}},
        {"numpad 9", KeyEvent(true, SDLK_KP_9), {{WM_KEYDOWN, 0x69, kDown}}},
        {"space", KeyEvent(true, SDLK_SPACE), {{WM_KEYDOWN, 0x20, kDown}}},
        {"home", KeyEvent(true, SDLK_HOME), {{WM_KEYDOWN, 0x24, kDown}}},
        {"end", KeyEvent(true, SDLK_END), {{WM_KEYDOWN, 0x23, kDown}}},
        {"page down", KeyEvent(true, SDLK_PAGEDOWN), {{WM_KEYDOWN, 0x22, kDown}}},
        {"delete", KeyEvent(true, SDLK_DELETE), {{WM_KEYDOWN, 0x2E, kDown}}},
        {"insert", KeyEvent(true, SDLK_INSERT), {{WM_KEYDOWN, 0x2D, kDown}}},
        {"punctuation by position",
         KeyEvent(true, SDLK_ASTERISK, KMOD_NONE, false, SDL_SCANCODE_RIGHTBRACKET),
         {{WM_KEYDOWN, 0xDD, kDown}}},
        {"unknown key", KeyEvent(true, SDLK_MUTE), {}},
        // Characters Windows types and SDL sends no text for.
        {"backspace",
         KeyEvent(true, SDLK_BACKSPACE),
         {{WM_KEYDOWN, 8, kDown}, {WM_CHAR, 8, kDown}}},
        {"tab", KeyEvent(true, SDLK_TAB), {{WM_KEYDOWN, 9, kDown}, {WM_CHAR, 9, kDown}}},
        {"ctrl+tab",
         KeyEvent(true, SDLK_TAB, KMOD_LCTRL),
         {{WM_KEYDOWN, 9, kDown}, {WM_CHAR, 9, kDown}}},
        {"enter", KeyEvent(true, SDLK_RETURN), {{WM_KEYDOWN, 13, kDown}, {WM_CHAR, 13, kDown}}},
        {"keypad enter",
         KeyEvent(true, SDLK_KP_ENTER),
         {{WM_KEYDOWN, 13, kDown}, {WM_CHAR, 13, kDown}}},
        {"escape", KeyEvent(true, SDLK_ESCAPE), {{WM_KEYDOWN, 27, kDown}, {WM_CHAR, 27, kDown}}},
        {"ctrl+a",
         KeyEvent(true, SDLK_a, KMOD_LCTRL),
         {{WM_KEYDOWN, 'A', kDown}, {WM_CHAR, 1, kDown}}},
        {"ctrl+c",
         KeyEvent(true, SDLK_c, KMOD_RCTRL),
         {{WM_KEYDOWN, 'C', kDown}, {WM_CHAR, 3, kDown}}},
        {"ctrl+v",
         KeyEvent(true, SDLK_v, KMOD_LCTRL),
         {{WM_KEYDOWN, 'V', kDown}, {WM_CHAR, 22, kDown}}},
        {"ctrl+x",
         KeyEvent(true, SDLK_x, KMOD_LCTRL),
         {{WM_KEYDOWN, 'X', kDown}, {WM_CHAR, 24, kDown}}},
        {"ctrl+z",
         KeyEvent(true, SDLK_z, KMOD_LCTRL),
         {{WM_KEYDOWN, 'Z', kDown}, {WM_CHAR, 26, kDown}}},
        {"repeats type again",
         KeyEvent(true, SDLK_BACKSPACE, KMOD_NONE, true),
         {{WM_KEYDOWN, 8, kRepeat}, {WM_CHAR, 8, kRepeat}}},
        {"ctrl+digit types nothing",
         KeyEvent(true, SDLK_1, KMOD_LCTRL),
         {{WM_KEYDOWN, '1', kDown}}},
        // Alt combinations type system characters instead.
        {"alt+letter",
         KeyEvent(true, SDLK_x, KMOD_LALT),
         {{WM_SYSKEYDOWN, 'X', kAltDown}, {WM_SYSCHAR, 'x', kAltDown}}},
        {"alt+shift+letter",
         KeyEvent(true, SDLK_r, KMOD_RALT | KMOD_LSHIFT),
         {{WM_SYSKEYDOWN, 'R', kAltDown}, {WM_SYSCHAR, 'R', kAltDown}}},
        {"alt+enter",
         KeyEvent(true, SDLK_RETURN, KMOD_LALT),
         {{WM_SYSKEYDOWN, VK_RETURN, kAltDown}, {WM_SYSCHAR, 13, kAltDown}}},
        {"alt+digit",
         KeyEvent(true, SDLK_3, KMOD_LALT),
         {{WM_SYSKEYDOWN, '3', kAltDown}, {WM_SYSCHAR, '3', kAltDown}}},
        {"alt+F4 types nothing",
         KeyEvent(true, SDLK_F4, KMOD_LALT),
         {{WM_SYSKEYDOWN, VK_F4, kAltDown}}},
        {"ctrl+alt types nothing",
         KeyEvent(true, SDLK_d, KMOD_LALT | KMOD_LCTRL),
         {{WM_SYSKEYDOWN, 'D', kAltDown}}},
        {"key up types nothing", KeyEvent(false, SDLK_RETURN), {{WM_KEYUP, 13, kUp}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Translate({c.event}), c.expected);
    }
}

TEST(WindowMessages, TextBecomesCp1252Bytes)
{
    struct Case
    {
        const char* utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"a", "a"},
        {"\xC3\xA9", "\xE9"},     // e acute
        {"\xE2\x82\xAC", "\x80"}, // euro sign
        {"\xE2\x80\x9C"
         "x",
         "\x93x"}, // left double quote
        {"a\xCE\xB2"
         "b",
         "ab"},                   // beta has no byte: dropped
        {"\xF0\x9F\x98\x80", ""}, // outside the BMP
        {"\t", ""},               // control characters come from key events
        {"\xC2\x81", ""},         // C1 control
        {"\xC3", ""},             // truncated sequence
        {"\x80"
         "a",
         "a"}, // stray continuation byte
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, c.utf8, sizeof e.text.text);
        Records expected;
        for (char b : c.bytes)
            expected.push_back({WM_CHAR, static_cast<unsigned char>(b), 1});
        EXPECT_EQ(Translate({e}), expected);
    }
    // The text the video system sends for an Alt combination is not typed;
    // the next key's is.
    SDL_Event text = {};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "r", sizeof text.text.text);
    EXPECT_EQ(
        Translate({KeyEvent(true, SDLK_r, KMOD_LALT), text, KeyEvent(false, SDLK_r, KMOD_LALT),
                   KeyEvent(false, SDLK_LALT), KeyEvent(true, SDLK_r), text}),
        (Records{{WM_SYSKEYDOWN, 'R', kAltDown},
                 {WM_SYSCHAR, 'r', kAltDown},
                 {WM_SYSKEYUP, 'R', kUp | (1 << 29)},
                 {WM_SYSKEYUP, VK_MENU, kUp},
                 {WM_KEYDOWN, 'R', kDown},
                 {WM_CHAR, 'r', 1}}));
    // Every assigned byte survives the trip to UTF-8 and back.
    std::string all;
    for (int b = 0x20; b < 0x100; ++b)
        if (b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all).c_str()), all);
}

TEST(WindowMessages, ClicksFollowWindowsDoubleClickCounting)
{
    const Records got = Translate({
        ButtonEvent(true, SDL_BUTTON_LEFT, 1, 10, 20),
        ButtonEvent(false, SDL_BUTTON_LEFT, 1, 10, 20),
        ButtonEvent(true, SDL_BUTTON_LEFT, 2, 10, 20),
        ButtonEvent(false, SDL_BUTTON_LEFT, 2, 10, 20),
        ButtonEvent(true, SDL_BUTTON_LEFT, 3, 10, 20), // a third click is a plain press
        ButtonEvent(true, SDL_BUTTON_RIGHT, 4, 10, 20),
        ButtonEvent(false, SDL_BUTTON_RIGHT, 4, 10, 20),
        ButtonEvent(false, SDL_BUTTON_LEFT, 3, 10, 20),
        ButtonEvent(true, SDL_BUTTON_MIDDLE, 2, -5, 7), // no middle double click
        ButtonEvent(false, SDL_BUTTON_MIDDLE, 2, -5, 7),
        ButtonEvent(true, SDL_BUTTON_X1, 1, 0, 0), // not a Windows button of ours
    });
    const intptr_t at = MakeLParam(10, 20);
    const Records expected = {
        {WM_LBUTTONDOWN, MK_LBUTTON, at},
        {WM_LBUTTONUP, 0, at},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, at},
        {WM_LBUTTONUP, 0, at},
        {WM_LBUTTONDOWN, MK_LBUTTON, at},
        {WM_RBUTTONDBLCLK, MK_LBUTTON | MK_RBUTTON, at},
        {WM_RBUTTONUP, MK_LBUTTON, at},
        {WM_LBUTTONUP, 0, at},
        {WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(-5, 7)},
        {WM_MBUTTONUP, 0, MakeLParam(-5, 7)},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(SignedLowWord(static_cast<uintptr_t>(MakeLParam(-5, 7))), -5);
    EXPECT_EQ(SignedHighWord(static_cast<uintptr_t>(MakeLParam(-5, -7))), -7);
}

TEST(WindowMessages, WheelNotchesAndMotion)
{
    struct Case
    {
        int y;
        Uint32 direction;
        int delta; // 0: no record
    };
    const Case cases[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, 120},   {2, SDL_MOUSEWHEEL_NORMAL, 240},
        {-1, SDL_MOUSEWHEEL_NORMAL, -120}, {1, SDL_MOUSEWHEEL_FLIPPED, -120},
        {0, SDL_MOUSEWHEEL_NORMAL, 0},     {1000, SDL_MOUSEWHEEL_NORMAL, 32760},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.y);
        SDL_Event e = {};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = c.y;
        e.wheel.direction = c.direction;
        e.wheel.mouseX = 3;
        e.wheel.mouseY = 4;
        const Records got = Translate({e});
        if (c.delta == 0)
        {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].message, WM_MOUSEWHEEL);
        EXPECT_EQ(SignedHighWord(got[0].wParam), c.delta);
        EXPECT_EQ(got[0].lParam, MakeLParam(3, 4));
    }
    SDL_Event m = {};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 640;
    m.motion.y = 480;
    m.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
    EXPECT_EQ(Translate({m}),
              (Records{{WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, MakeLParam(640, 480)}}));
}

TEST(WindowMessages, WindowEvents)
{
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_Event terminating = {};
    terminating.type = SDL_APP_TERMINATING;
    const Records got = Translate({
        WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
        WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
        WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
        WindowEvent(SDL_WINDOWEVENT_MOVED, 64, -8),
        WindowEvent(SDL_WINDOWEVENT_EXPOSED),
        WindowEvent(SDL_WINDOWEVENT_CLOSE),
        WindowEvent(SDL_WINDOWEVENT_ENTER), // the mouse-in-window test polls instead
        quit,
        terminating,
    });
    const Records expected = {
        {WM_ACTIVATEAPP, 1, 0},
        {WM_ACTIVATEAPP, 0, 0},
        {WM_SIZE, SIZE_MINIMIZED, 0},
        {WM_MOVE, 0, MakeLParam(64, -8)},
        {WM_PAINT, 0, 0},
        {WM_CLOSE, 0, 0},
        {WM_CLOSE, 0, 0},
        {WM_ENDSESSION, 1, 0},
    };
    EXPECT_EQ(got, expected);
}

// A real (offscreen) window: queued SDL events, the coalesced timer and the
// end of the session.
TEST(WindowMessages, PollingAWindow)
{
    std::string error;
    std::unique_ptr<Window> window = Window::Create("Test", 64, 48, false, &error);
    if (!window)
        GTEST_SKIP() << error;
    ManualClock clock;
    SetClockSource(&clock);
    Records out;
    window->PollMessages(out); // whatever the window system had to say
    window->SetTimer(100, 10);

    out.clear();
    SDL_Event key = KeyEvent(true, SDLK_RETURN);
    SDL_PushEvent(&key);
    clock.AdvanceMs(35); // three periods late: one timer message
    window->PollMessages(out);
    EXPECT_EQ(out, (Records{{WM_KEYDOWN, 13, kDown}, {WM_CHAR, 13, kDown}, {WM_TIMER, 100, 0}}));

    out.clear();
    clock.AdvanceMs(5);
    window->PollMessages(out);
    EXPECT_TRUE(out.empty());

    std::raise(SIGTERM);
    clock.AdvanceMs(10);
    window->PollMessages(out);
    EXPECT_EQ(out, (Records{{WM_ENDSESSION, 1, 0}, {WM_TIMER, 100, 0}}));
    SetClockSource(nullptr);
}

// The main thread's questions about the mouse follow a posted pointer too
// (automation never moves the real one), until a real mouse event comes.
TEST(WindowMessages, APostedPointerIsTheMouseUntilTheRealOneMoves)
{
    std::string error;
    std::unique_ptr<Window> window = Window::Create("Test", 64, 48, false, &error);
    if (!window)
        GTEST_SKIP() << error;
    Records out;
    window->PollMessages(out);
    int x = -1, y = -1;

    window->PostMessage({WM_MOUSEMOVE, 0, MakeLParam(7, 8)});
    EXPECT_TRUE(window->IsMouseInside());
    window->GetMousePosition(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    window->PostMessage({WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(70, 8)});
    EXPECT_FALSE(window->IsMouseInside()) << "right of the 64-pixel client area";

    window_test::MovePointer(*window, 30, 40);
    out.clear();
    window->PollMessages(out);
    window->GetMousePosition(&x, &y);
    EXPECT_NE(std::make_pair(x, y), std::make_pair(70, 8));
}

// Posted input finds the window active, as a user's click would leave it,
// whether or not the window system gave it the focus; once is enough.
TEST(WindowMessages, PostedInputComesToAnActiveWindow)
{
    std::string error;
    std::unique_ptr<Window> window = Window::Create("Test", 64, 48, false, &error);
    if (!window)
        GTEST_SKIP() << error;
    Records out;
    window->PollMessages(out);
    const bool focused = window->HasInputFocus();
    const MessageRecord down{WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 6)};
    const MessageRecord up{WM_LBUTTONUP, 0, MakeLParam(5, 6)};
    window->PostMessage(down);
    window->PostMessage(up);
    window->PostMessage({WM_TIMER, 100, 0});
    out.clear();
    window->PollMessages(out);
    Records expected;
    if (!focused)
        expected.push_back({WM_ACTIVATEAPP, 1, 0});
    expected.push_back(down);
    expected.push_back(up);
    expected.push_back({WM_TIMER, 100, 0});
    EXPECT_EQ(out, expected);
}

} // namespace

namespace
{

TEST(WindowPointer, FullScreenPositionsMapIntoTheScaledClientArea)
{
    struct Case
    {
        int wx, wy, ww, wh; // window position and size
        int x, y;           // client position of a 1024x768 client area
    };
    const Case cases[] = {
        {10, 20, 1024, 768, 10, 20},      // windowed: as it is
        {960, 540, 1920, 1080, 512, 384}, // 16:9: bars left and right
        {240, 0, 1920, 1080, 0, 0},       // the left edge of the picture
        {0, 0, 1920, 1080, -170, 0},      // in the bar: outside the client area
        {640, 512, 1280, 1024, 512, 384}, // 5:4: bars above and below
        {0, 32, 1280, 1024, 0, 0},
        {800, 600, 1600, 1200, 512, 384}, // the same shape, twice the size
        {5, 6, 0, 0, 5, 6},               // size not known yet
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.wx << "," << c.wy << " in " << c.ww << "x" << c.wh);
        int x = 0, y = 0;
        MapPointerToClient(c.wx, c.wy, c.ww, c.wh, 1024, 768, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// The frame's place in the window's real drawable, and the same transform
// for the mouse: a 1024x768 frame in the 1280x1024 desktop (bars above and
// below), in a window left at 1024x768 by a full-screen request nobody
// carried out, and in shapes wider and narrower than its own.
TEST(WindowPointer, TheFrameFitsTheRealDrawableAndTheMouseFollowsIt)
{
    struct Case
    {
        int dw, dh;       // the real drawable
        FrameView view;   // where the 1024x768 frame shows
        int wx, wy, x, y; // a window position and its frame position
    };
    const Case cases[] = {
        {1024, 768, {0, 0, 1024, 768}, 1023, 767, 1023, 767},
        {1280, 1024, {0, 32, 1280, 960}, 640, 32 + 480, 512, 384},
        {1280, 1024, {0, 32, 1280, 960}, 1279, 991, 1023, 767},
        {1920, 1080, {240, 0, 1440, 1080}, 240, 0, 0, 0},
        {800, 600, {0, 0, 800, 600}, 400, 300, 512, 384},
        {1025, 768, {0, 0, 1024, 768}, 1023, 767, 1023, 767},
        {0, 0, {0, 0, 1024, 768}, 5, 6, 5, 6}, // not read yet: as it is
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dw << "x" << c.dh);
        const FrameView v = FitFrame(c.dw, c.dh, 1024, 768);
        EXPECT_EQ(std::make_tuple(v.mLeft, v.mTop, v.mWidth, v.mHeight),
                  std::make_tuple(c.view.mLeft, c.view.mTop, c.view.mWidth, c.view.mHeight));
        int x = -1, y = -1;
        MapPointerToClient(c.wx, c.wy, c.dw, c.dh, 1024, 768, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);

        // The window's messages carry the same positions.
        MessageTranslator t;
        t.SetView(c.dw, c.dh, 1024, 768);
        SDL_Event motion = {};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = c.wx;
        motion.motion.y = c.wy;
        Records out;
        t.Translate(motion, out);
        t.Translate(ButtonEvent(true, SDL_BUTTON_LEFT, 1, c.wx, c.wy), out);
        EXPECT_EQ(out, (Records{{WM_MOUSEMOVE, 0, MakeLParam(c.x, c.y)},
                                {WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(c.x, c.y)}}));
    }

    // The real window in the renderer's output, which SDL sized for the whole
    // desktop: GL counts from the bottom, where the real window is.
    const SDL_Rect gl = RealArea(1024, 768, 1024, true);
    EXPECT_EQ(std::make_tuple(gl.x, gl.y, gl.w, gl.h), std::make_tuple(0, 256, 1024, 768));
    const SDL_Rect top = RealArea(1024, 768, 1024, false);
    EXPECT_EQ(std::make_tuple(top.x, top.y, top.w, top.h), std::make_tuple(0, 0, 1024, 768));
    const SDL_Rect same = RealArea(1280, 1024, 1024, true);
    EXPECT_EQ(std::make_tuple(same.x, same.y, same.w, same.h), std::make_tuple(0, 0, 1280, 1024));
}

// The pointer is known on another thread although the main thread pumps
// nothing: on X11 the X server tells (the motion event of the warp is never
// read here); elsewhere the motion the video system queues.
TEST(WindowPointer, AnotherThreadReadsThePointerWithoutTheMainThread)
{
    std::string error;
    std::unique_ptr<Window> window = Window::Create("Pointer", 64, 48, false, &error);
    if (!window)
        GTEST_SKIP() << error;
    window->Show();
    Records out;
    window->PollMessages(out);
    // On X11 the pointer is moved past SDL, which hears of it only through
    // events nobody pumps.
    const auto move = [&](int x, int y)
    {
        const bool warped = window_test::WarpXPointer(*window, x, y);
        if (!warped)
            window_test::MovePointer(*window, x, y);
    };
    const auto readElsewhere = [](int* x, int* y)
    {
        bool known = false;
        std::thread reader([&] { known = ReadPointer(x, y); });
        reader.join();
        return known;
    };
    int x = -1, y = -1;
    move(21, 13);
    ASSERT_TRUE(readElsewhere(&x, &y)) << SDL_GetCurrentVideoDriver();
    EXPECT_EQ(x, 21);
    EXPECT_EQ(y, 13);

    // A record posted as input is the pointer until the real one moves.
    window->PostMessage({WM_MOUSEMOVE, 0, MakeLParam(7, 8)});
    ASSERT_TRUE(readElsewhere(&x, &y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    move(30, 40);
    ASSERT_TRUE(readElsewhere(&x, &y));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);

    // Without a window nothing is known.
    window.reset();
    EXPECT_FALSE(readElsewhere(&x, &y));
}

} // namespace
