/*
 * Turns SDL events into Windows-style message records so that Windows-style message handling can
 * drive an SDL window. Window::PollMessages is the entry point. It first hands out records queued
 * by PostMessage, then pumps SDL and refreshes the translator's view sizes. It then drains this
 * window's SDL events through MessageTranslator, which carries the held-button mask and an Alt
 * flag from one event to the next. Afterwards it appends a session-end record raised by the signal
 * handler, an instance notification and any timer tick that is due. Posted pointer positions stand
 * in for the real mouse until a real motion, enter or leave event arrives, and text crosses
 * between UTF-8 and cp1252 in both directions.
 */
#include "platform/sdl/window_messages.h"

#include "platform/clock.h"
#include "platform/instance.h"
#include "platform/sdl/window_sdl.h"

#include <atomic>
#include <signal.h>

namespace platform
{

namespace
{

// cp1252 code points of bytes 0x80..0x9F (0 = unassigned).
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The cp1252 byte of a code point; 0 when it has none or is a control.
unsigned char Cp1252FromCodePoint(uint32_t cp)
{
    // Printable ASCII and the Latin-1 range keep their own byte value; the C0 and C1 control
    // ranges fall through to the table search and come back 0.
    if ((cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    // A linear search is enough for 32 entries; zero entries are skipped so that code point 0
    // never matches an unassigned slot.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// Set from signal context and consumed by PollMessages with exchange(false), so several signals
// between two polls yield one end-session record.
std::atomic<bool> gSessionEnded{false};

extern "C" void OnSessionEndSignal(int)
{
    gSessionEnded.store(true);
}

// Key message bits: repeat count 1, Alt held (29), key was down (30), key
// going up (31).
intptr_t KeyLParam(bool down, bool repeat, bool alt)
{
    // Bit 0 is a repeat count of 1. A plain key down gives 1, and a key release gives 0xC0000001
    // because bits 30 and 31 are both set.
    uint32_t bits = 1;
    if (alt)
        bits |= 1u << 29;
    // A repeat is reported as a key that was already down, as is every release.
    if (!down || repeat)
        bits |= 1u << 30;
    if (!down)
        bits |= 1u << 31;
    return static_cast<intptr_t>(bits);
}

uintptr_t ButtonsFromSdlState(uint32_t state)
{
    // Maps SDL's held-button mask to MK_ flags for the mouse-move wParam; any buttons beyond the
    // three are not reported.
    uintptr_t mk = 0;
    if (state & SDL_BUTTON_LMASK)
        mk |= MK_LBUTTON;
    if (state & SDL_BUTTON_RMASK)
        mk |= MK_RBUTTON;
    if (state & SDL_BUTTON_MMASK)
        mk |= MK_MBUTTON;
    return mk;
}

} // namespace

std::string Cp1252ToUtf8(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
    {
        // Bytes below 0x80 and from 0xA0 up are their own code point, so only 0x80..0x9F need the
        // table; an unassigned entry becomes '?'.
        uint32_t cp = c;
        if (c >= 0x80 && c < 0xA0)
            cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : '?';
        // Every code point here is at most 0xFFFF, so at most three UTF-8 bytes are needed. For
        // example, byte 0xE9 gives 0xC3 0xA9.
        if (cp < 0x80)
            out += char(cp);
        else if (cp < 0x800)
        {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        }
        else
        {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string Utf8ToCp1252(const char* text)
{
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // Reads up to the NUL terminator. Characters that cp1252 cannot hold, and controls, are
    // dropped rather than replaced.
    while (*p)
    {
        uint32_t cp = 0;
        int extra = 0;
        // The lead byte sets how many continuation bytes follow and supplies the top bits of the
        // code point.
        if (*p < 0x80)
            cp = *p;
        else if ((*p & 0xE0) == 0xC0)
        {
            cp = *p & 0x1F;
            extra = 1;
        }
        else if ((*p & 0xF0) == 0xE0)
        {
            cp = *p & 0x0F;
            extra = 2;
        }
        else if ((*p & 0xF8) == 0xF0)
        {
            cp = *p & 0x07;
            extra = 3;
        }
        else
        {
            ++p; // stray continuation or invalid lead byte
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i)
        {
            // A bad continuation byte is not consumed, so the next pass reads it again as a
            // possible lead byte; a NUL ends the sequence and the outer loop then stops on it.
            if ((*p & 0xC0) != 0x80)
            {
                ok = false; // also stops at the terminator
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (!ok)
            continue;
        if (unsigned char b = Cp1252FromCodePoint(cp))
            out += char(b);
    }
    return out;
}

int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode)
{
    // SDL letter keycodes are lowercase ASCII, while virtual keys use the uppercase letter; digit
    // keycodes already equal their virtual-key numbers.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return key;
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + (key - SDLK_F1);
    // F13..F24 continue directly after F12 in the virtual-key numbering, hence the offset of 12.
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return VK_F1 + 12 + (key - SDLK_F13);
    // Only keypad 1..9 are in this range; keypad 0 is mapped in the switch below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
    switch (key)
    {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LGUI:
        return VK_LWIN;
    case SDLK_RGUI:
        return VK_RWIN;
    case SDLK_APPLICATION:
        return VK_APPS;
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
    case SDLK_KP_DECIMAL:
        return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    // Keys not matched by keycode fall through to the position-based punctuation table; anything
    // left returns 0, and TranslateKey drops it.
    default:
        break;
    }
    // Punctuation keys by position, so layouts whose keys carry other
    // characters still get the key's number.
    switch (scancode)
    {
    case SDL_SCANCODE_SEMICOLON:
        return VK_OEM_1;
    case SDL_SCANCODE_EQUALS:
        return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA:
        return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS:
        return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD:
        return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
        return VK_OEM_2;
    case SDL_SCANCODE_GRAVE:
        return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET:
        return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH:
        return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET:
        return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE:
        return VK_OEM_7;
    default:
        return 0;
    }
}

void MessageTranslator::TranslateKey(const SDL_KeyboardEvent& key, std::vector<MessageRecord>& out)
{
    // mAltKey is written only on key down, so the flag from a press still holds for that press's
    // release and its SDL_TEXTINPUT event.
    const bool down = key.type == SDL_KEYDOWN;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    // Alt together with Ctrl does not count, so such a press produces neither a system character
    // nor a key character, and its SDL text passes through.
    if (down)
        mAltKey = alt && !ctrl;
    const int vk = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (vk == 0)
        return;
    // Windows sends Alt combinations, Alt itself and F10 as system keys.
    const bool sys = alt || vk == VK_MENU || vk == VK_F10;
    // The same bits are reused for any character record that follows, as the character shares the
    // key's repeat and Alt state.
    const intptr_t bits = KeyLParam(down, key.repeat != 0, alt);
    uint32_t message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    out.push_back({message, static_cast<uintptr_t>(vk), bits});
    // Releases produce only the key-up record and never a character.
    if (!down)
        return;
    if (mAltKey)
    {
        // Windows hands the character of an Alt combination to the window
        // as a system character (menu mnemonics), never as typed text.
        int c = 0;
        const SDL_Keycode sym = key.keysym.sym;
        if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
            c = vk;
        else if (sym >= SDLK_a && sym <= SDLK_z)
        {
            // Shift and Caps Lock cancel each other. For example, Alt+Shift+F gives 'F', while
            // Alt+Shift+F with Caps Lock on gives 'f'.
            const bool upper =
                ((key.keysym.mod & KMOD_SHIFT) != 0) != ((key.keysym.mod & KMOD_CAPS) != 0);
            c = upper ? 'A' + (sym - SDLK_a) : int(sym);
        }
        else if (sym >= 0x20 && sym < 0x7F)
            c = int(sym);
        if (c)
            out.push_back({WM_SYSCHAR, static_cast<uintptr_t>(c), bits});
        return;
    }
    if (alt)
        return;
    // The characters Windows types for keys that SDL sends no text for.
    int c = 0;
    switch (vk)
    {
    case VK_BACK:
        c = 8;
        break;
    case VK_TAB:
        c = 9;
        break;
    case VK_RETURN:
        c = 13;
        break;
    case VK_ESCAPE:
        c = 27;
        break;
    default:
        // Ctrl+letter gives control codes 1..26, for example Ctrl+C has vk 'C' and so c is 3.
        if (ctrl && vk >= 'A' && vk <= 'Z')
            c = vk - 'A' + 1;
        break;
    }
    if (c)
        out.push_back({WM_CHAR, static_cast<uintptr_t>(c), bits});
}

// These sizes are read by MousePosition; PollMessages refreshes them after every pump, before any
// event is translated.
void MessageTranslator::SetView(int drawableWidth, int drawableHeight, int frameWidth,
                                int frameHeight)
{
    mDrawableWidth = drawableWidth;
    mDrawableHeight = drawableHeight;
    mFrameWidth = frameWidth;
    mFrameHeight = frameHeight;
}

intptr_t MessageTranslator::MousePosition(int x, int y) const
{
    int cx = x;
    int cy = y;
    // cx and cy start at the raw position before the mapping; the result is packed as a Windows
    // position word.
    MapPointerToClient(x, y, mDrawableWidth, mDrawableHeight, mFrameWidth, mFrameHeight, &cx, &cy);
    return MakeLParam(cx, cy);
}

void MessageTranslator::TranslateButton(const SDL_MouseButtonEvent& button,
                                        std::vector<MessageRecord>& out)
{
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    // Windows counts down, up, double click, up: every second click of a
    // run is a double click.
    const bool doubled = down && button.clicks >= 2 && button.clicks % 2 == 0;
    uint32_t message = 0;
    uintptr_t bit = 0;
    switch (button.button)
    {
    case SDL_BUTTON_LEFT:
        bit = MK_LBUTTON;
        message = down ? (doubled ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        bit = MK_RBUTTON;
        message = down ? (doubled ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        // The middle button has no double click: each press is a press.
        bit = MK_MBUTTON;
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    // Other buttons return before mButtons changes, so they never show in the held-button mask.
    default:
        return;
    }
    // The mask is updated before the record is pushed, so a down record's wParam includes its own
    // button and an up record's wParam no longer does.
    if (down)
        mButtons |= bit;
    else
        mButtons &= ~bit;
    out.push_back({message, mButtons, MousePosition(button.x, button.y)});
}

void MessageTranslator::Translate(const SDL_Event& event, std::vector<MessageRecord>& out)
{
    switch (event.type)
    {
    case SDL_QUIT:
        out.push_back({WM_CLOSE, 0, 0});
        break;
    // wParam 1 says the session is really ending, the same value PollMessages sends when SIGTERM
    // or SIGHUP arrives.
    case SDL_APP_TERMINATING:
        // The system ends the program: the session's end, as SIGTERM.
        out.push_back({WM_ENDSESSION, 1, 0});
        break;
    case SDL_WINDOWEVENT:
    {
        const SDL_WindowEvent& w = event.window;
        switch (w.event)
        {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.push_back({WM_ACTIVATEAPP, 1, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.push_back({WM_ACTIVATEAPP, 0, 0});
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            out.push_back({WM_SIZE, SIZE_MINIMIZED, 0});
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        {
            // If the window cannot be found, the size record carries 0 by 0.
            SDL_Window* window = SDL_GetWindowFromID(w.windowID);
            int width = 0;
            int height = 0;
            if (window)
                SDL_GetWindowSize(window, &width, &height);
            const uintptr_t kind =
                w.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED;
            out.push_back({WM_SIZE, kind, MakeLParam(width, height)});
            break;
        }
        case SDL_WINDOWEVENT_MOVED:
            // data1 and data2 hold the window's new position for this event.
            out.push_back({WM_MOVE, 0, MakeLParam(w.data1, w.data2)});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.push_back({WM_CLOSE, 0, 0});
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            out.push_back({WM_PAINT, 0, 0});
            break;
        default:
            break;
        }
        break;
    }
    case SDL_DISPLAYEVENT:
        out.push_back({WM_DISPLAYCHANGE, 0, 0});
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key, out);
        break;
    case SDL_TEXTINPUT:
        // Control characters come from the key events above, never twice;
        // the text of an Alt combination came as its system character.
        if (mAltKey)
            break;
        for (char c : Utf8ToCp1252(event.text.text))
            out.push_back({WM_CHAR, static_cast<unsigned char>(c), 1});
        break;
    case SDL_MOUSEMOTION:
        out.push_back({WM_MOUSEMOVE, ButtonsFromSdlState(event.motion.state),
                       MousePosition(event.motion.x, event.motion.y)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button, out);
        break;
    case SDL_MOUSEWHEEL:
    {
        long notches = event.wheel.y;
        // With flipped scrolling the sign is reversed so that the delta matches the physical
        // direction.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches == 0)
            break;
        // The delta travels in a signed 16-bit word.
        long delta = notches * WHEEL_DELTA;
        // The clamp stays on a whole number of notches. With WHEEL_DELTA at 120, 300 notches give
        // 36000, which becomes 32760, and the low end becomes -32760.
        if (delta > 32767)
            delta = 32767 / WHEEL_DELTA * WHEEL_DELTA;
        if (delta < -32768)
            delta = -32768 / WHEEL_DELTA * WHEEL_DELTA;
        // The delta goes in the high word and the held-button mask in the low word, so -120
        // appears as 0xFF88 in the high word.
        const uintptr_t wParam =
            (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) | mButtons;
        out.push_back(
            {WM_MOUSEWHEEL, wParam, MousePosition(event.wheel.mouseX, event.wheel.mouseY)});
        break;
    }
    default:
        break;
    }
}

void WatchSessionEnd()
{
    // The static flag installs the handlers only once, however many windows call this.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction action = {};
    action.sa_handler = OnSessionEndSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART restarts system calls interrupted by the signal instead of failing them.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void Window::PollMessages(std::vector<MessageRecord>& out)
{
    // Input state is created lazily by whichever call arrives first; PostMessage, SetTimer and
    // WatchInstance do the same.
    if (!mInput)
        mInput.reset(new Input());
    const uint32_t ownId = mNative && mNative->mWindow ? SDL_GetWindowID(mNative->mWindow) : 0;
    // Posted records go ahead of this poll's system events.
    out.insert(out.end(), mInput->mPosted.begin(), mInput->mPosted.end());
    mInput->mPosted.clear();
    SDL_PumpEvents();
    // After the pump: a size change it brought counts for its own events.
    if (mNative && mNative->mWindow)
    {
        RefreshPointerWindow(*mNative);
        mInput->mTranslator.SetView(mNative->mDrawableWidth, mNative->mDrawableHeight,
                                    mNative->mFrameWidth, mNative->mFrameHeight);
    }
    // User events are left in the queue for whoever posted them.
    SDL_Event events[32];
    for (;;)
    {
        // Up to 32 events are taken at a time until the queue is empty; a negative count, meaning
        // an error, also ends the loop.
        const int n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_USEREVENT - 1);
        if (n <= 0)
            break;
        for (int i = 0; i < n; ++i)
        {
            const SDL_Event& e = events[i];
            // Events of other windows (message boxes) are not ours.
            uint32_t id = 0;
            switch (e.type)
            {
            case SDL_WINDOWEVENT:
                id = e.window.windowID;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                id = e.key.windowID;
                break;
            case SDL_TEXTINPUT:
                id = e.text.windowID;
                break;
            case SDL_MOUSEMOTION:
                id = e.motion.windowID;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                id = e.button.windowID;
                break;
            case SDL_MOUSEWHEEL:
                id = e.wheel.windowID;
                break;
            default:
                // Event types that carry no window ID are treated as belonging to this window.
                id = ownId;
                break;
            }
            // A render-device reset is acted on whatever window it names.
            if (e.type == SDL_RENDER_DEVICE_RESET)
                MarkSurfacesLost();
            // An ID of 0 means no window, as with keyboard events sent while no window has focus,
            // and is accepted too. When no native window exists, ownId is 0 as well.
            if (id == ownId || id == 0)
            {
                // Keeps PostMessage from inventing an activation once the system has already
                // reported focus.
                if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                                  e.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
                    mInput->mActiveSeen = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                // The real mouse takes over from a posted pointer.
                if (e.type == SDL_MOUSEMOTION ||
                    (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_ENTER ||
                                                   e.window.event == SDL_WINDOWEVENT_LEAVE)))
                    mInput->mPointerPosted = false;
                mInput->mTranslator.Translate(e, out);
            }
        }
    }
    if (gSessionEnded.exchange(false))
        out.push_back({WM_ENDSESSION, 1, 0});
    if (mInput->mInstance && mInput->mInstance->PollNotify(mInput->mNotifyText))
        out.push_back({WM_INSTANCE_NOTIFY, 0, 0});
    // A period of 0 turns the timer off.
    if (mInput->mTimerPeriod != 0)
    {
        const uint32_t now = TimeMs();
        // Unsigned subtraction survives wraparound of TimeMs: with last at 4294967000 and now at
        // 200, the difference is 496. At most one tick is sent per poll, however late the poll is,
        // and the next period is counted from now.
        if (now - mInput->mTimerLast >= mInput->mTimerPeriod)
        {
            mInput->mTimerLast = now;
            out.push_back({WM_TIMER, mInput->mTimerId, 0});
        }
    }
}

bool IsInputMessage(uint32_t message)
{
    // Both ranges rely on Windows message numbering: the first covers key down through system key
    // up, including the character messages, and the second covers mouse move through the vertical
    // wheel.
    return (message >= WM_KEYDOWN && message <= WM_SYSKEYUP) ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
}

void Window::PostMessage(const MessageRecord& record)
{
    if (!mInput)
        mInput.reset(new Input());
    // Input comes to an active window, as a user's click would make it:
    // automation's window may never get the system's focus (an offscreen
    // display), and inactive, its buttons would not take clicks.
    if (IsInputMessage(record.message) && !mInput->mActiveSeen && !HasInputFocus())
    {
        // One activation record is queued ahead of the first posted input, and mActiveSeen stops
        // it from being queued again.
        mInput->mPosted.push_back({WM_ACTIVATEAPP, 1, 0});
        mInput->mActiveSeen = true;
    }
    mInput->mPosted.push_back(record);
    // Automation's pointer: followed as a user's would be.
    if (record.message >= WM_MOUSEMOVE && record.message <= WM_MBUTTONUP)
    {
        mInput->mPointerPosted = true;
        // The position words are read as signed so that points left of or above the window stay
        // negative.
        mInput->mPostedX = SignedLowWord(uintptr_t(record.lParam));
        mInput->mPostedY = SignedHighWord(uintptr_t(record.lParam));
        NotePostedPointer(mInput->mPostedX, mInput->mPostedY);
    }
}

void Window::DiscardInput()
{
    if (mInput)
    {
        // Posted records that are not input, such as activation, are kept in their order.
        std::vector<MessageRecord>& posted = mInput->mPosted;
        std::vector<MessageRecord> kept;
        for (const MessageRecord& r : posted)
            if (!IsInputMessage(r.message))
                kept.push_back(r);
        posted.swap(kept);
    }
    // The pump first brings pending device input into the queue, so the flushes below also remove
    // it.
    SDL_PumpEvents();
    // SDL_KEYDOWN through SDL_TEXTINPUT also covers text editing events, and SDL_MOUSEMOTION
    // through SDL_MOUSEWHEEL covers all button events.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
}

void Window::SetTimer(uintptr_t id, uint32_t periodMs)
{
    if (!mInput)
        mInput.reset(new Input());
    mInput->mTimerId = id;
    mInput->mTimerPeriod = periodMs;
    // The first tick comes one full period after this call.
    mInput->mTimerLast = TimeMs();
}

void Window::WatchInstance(InstanceLock* lock, const std::string& message)
{
    if (!mInput)
        mInput.reset(new Input());
    // PollMessages queries this lock each poll and sends WM_INSTANCE_NOTIFY when it reports a
    // notification.
    mInput->mInstance = lock;
    mInput->mNotifyText = message;
}

void Window::SetCapture(bool capture)
{
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool Window::IsMouseInside() const
{
    if (mInput && mInput->mPointerPosted)
    {
        // Posted positions are the frame's.
        const int w = mNative ? mNative->mFrameWidth : 0;
        const int h = mNative ? mNative->mFrameHeight : 0;
        // When there is no native window, the width and height are 0, so no posted point counts as
        // inside.
        return mInput->mPostedX >= 0 && mInput->mPostedY >= 0 && mInput->mPostedX < w &&
               mInput->mPostedY < h;
    }
    // Without a posted pointer, the window must hold SDL's mouse focus.
    return mNative && mNative->mWindow && SDL_GetMouseFocus() == mNative->mWindow;
}

void Window::GetMousePosition(int* x, int* y) const
{
    int px = 0;
    int py = 0;
    if (mInput && mInput->mPointerPosted)
    {
        px = mInput->mPostedX;
        py = mInput->mPostedY;
    }
    else
    {
        int wx = 0;
        int wy = 0;
        // SDL reports the position in window coordinates, which are then mapped to client
        // coordinates in the same way as event positions.
        SDL_GetMouseState(&wx, &wy);
        px = wx;
        py = wy;
        if (mNative)
            MapPointerToClient(wx, wy, mNative->mDrawableWidth, mNative->mDrawableHeight,
                               mNative->mFrameWidth, mNative->mFrameHeight, &px, &py);
    }
    // Either output pointer may be null, and only the non-null ones are written.
    if (x)
        *x = px;
    if (y)
        *y = py;
}

} // namespace platform
