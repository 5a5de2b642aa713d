/*
 * Shows Windows-style message boxes through SDL's message box, or answers them when no user can
 * see one. ButtonsOf turns the box's type flags into buttons, and DefaultIndex picks the button
 * that Return chooses. DefaultAnswer and the fallback path use that same choice, so an unattended
 * box answers as pressing Return would. IsNonInteractive decides whether a box can be seen at all,
 * from an environment variable and the video driver. Text and caption are converted from CP-1252
 * to UTF-8, both for SDL and for standard error.
 */
#include "platform/dialogs.h"
#include "platform/crash.h"

#include "platform/sdl/window_messages.h"
#include "platform/sdl/window_sdl.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform
{

namespace
{

struct Button
{
    int mAnswer;
    const char* mLabel;
};

// The buttons of a box, in the order Windows shows them.
int ButtonsOf(uint32_t flags, Button (&out)[3])
{
    // Only the low four bits choose the button set. Any other value gives a single OK.
    switch (flags & 0xF)
    {
    case MB_OKCANCEL:
        out[0] = {IDOK, "OK"};
        out[1] = {IDCANCEL, "Cancel"};
        return 2;
    case MB_YESNOCANCEL:
        out[0] = {IDYES, "Yes"};
        out[1] = {IDNO, "No"};
        out[2] = {IDCANCEL, "Cancel"};
        return 3;
    case MB_YESNO:
        out[0] = {IDYES, "Yes"};
        out[1] = {IDNO, "No"};
        return 2;
    default:
        out[0] = {IDOK, "OK"};
        return 1;
    }
}

// The third button is checked before the second. A default beyond the buttons falls back to the
// first: MB_YESNO with MB_DEFBUTTON3 gives index 2, which is not below 2, so Yes.
int DefaultIndex(uint32_t flags, int count)
{
    int index = 0;
    if (flags & MB_DEFBUTTON3)
        index = 2;
    else if (flags & MB_DEFBUTTON2)
        index = 1;
    return index < count ? index : 0;
}

const char* AnswerLabel(int answer)
{
    switch (answer)
    {
    case IDYES:
        return "Yes";
    case IDNO:
        return "No";
    case IDCANCEL:
        return "Cancel";
    // Any other answer, IDOK included, prints as OK.
    default:
        return "OK";
    }
}

} // namespace

int DefaultAnswer(uint32_t flags)
{
    Button buttons[3];
    const int count = ButtonsOf(flags, buttons);
    return buttons[DefaultIndex(flags, count)].mAnswer;
}

bool IsNonInteractive()
{
    // Only the exact value "1" counts. Any other value still lets a box try to show.
    const char* env = std::getenv("XE_NONINTERACTIVE");
    if (env && std::strcmp(env, "1") == 0)
        return true;
    // If video cannot start, no box can be seen, so the box answers on its own.
    if (!StartVideo(nullptr))
        return true;
    // Drivers that draw into memory only: nobody sees the box.
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

int ShowMessageBox(Window* owner, const std::string& text, const std::string& caption,
                   uint32_t flags, bool* shown)
{
    Button buttons[3];
    const int count = ButtonsOf(flags, buttons);
    const int defaultIndex = DefaultIndex(flags, count);
    if (shown)
        *shown = false;
    if (!IsNonInteractive())
    {
        SDL_MessageBoxButtonData data[3];
        for (int i = 0; i < count; ++i)
        {
            data[i].flags = 0;
            if (i == defaultIndex)
                data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            // Escape picks Cancel or No, or the only button.
            if (buttons[i].mAnswer == IDCANCEL || (count == 2 && buttons[i].mAnswer == IDNO) ||
                count == 1)
                data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            data[i].buttonid = buttons[i].mAnswer;
            data[i].text = buttons[i].mLabel;
        }
        Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
        // Only the icon bits are examined. Anything other than error or warning shows as
        // information.
        switch (flags & 0xF0)
        {
        case MB_ICONERROR:
            kind = SDL_MESSAGEBOX_ERROR;
            break;
        case MB_ICONWARNING:
            kind = SDL_MESSAGEBOX_WARNING;
            break;
        default:
            break;
        }
        const std::string title = Cp1252ToUtf8(caption);
        const std::string message = Cp1252ToUtf8(text);
        SDL_MessageBoxData box{};
        box.flags = kind | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        box.window = owner && owner->Native() ? owner->Native()->mWindow : nullptr;
        box.title = title.c_str();
        box.message = message.c_str();
        box.numbuttons = count;
        box.buttons = data;
        int answer = 0;
        // A failed call or a non-positive answer leaves *shown false and falls to the default
        // answer below.
        if (SDL_ShowMessageBox(&box, &answer) == 0 && answer > 0)
        {
            if (shown)
                *shown = true;
            return answer;
        }
        // A box that cannot be shown falls through to standard error.
    }
    // The answer printed and returned is the default button's, the same one DefaultAnswer gives.
    const int answer = buttons[defaultIndex].mAnswer;
    std::fprintf(stderr, "[message box] %s: %s [%s]\n", Cp1252ToUtf8(caption).c_str(),
                 Cp1252ToUtf8(text).c_str(), AnswerLabel(answer));
    return answer;
}

// The library linked at run time, named in the crash report.
std::string MediaLibraryVersion()
{
    SDL_version version;
    SDL_GetVersion(&version);
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.patch);
}

} // namespace platform
