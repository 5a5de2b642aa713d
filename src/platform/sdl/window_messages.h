#pragma once
// SDL events turned into the window's message records. The translation is a
// plain function of the event and a little state, so tests feed it made-up
// events without a window.

#include "platform/window.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace platform
{

// cp1252 bytes to UTF-8; unassigned bytes become '?'.
std::string Cp1252ToUtf8(const std::string& text);
// UTF-8 text to cp1252 bytes; characters cp1252 lacks, control characters
// and malformed sequences are dropped.
std::string Utf8ToCp1252(const char* text);

// The Windows virtual key of an SDL key; 0 when it has none.
int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);

class MessageTranslator
{
public:
    // Appends the records of one event (none for events the window ignores).
    void Translate(const SDL_Event& event, std::vector<MessageRecord>& out);
    // Mouse positions arrive in window coordinates and go out in those of the
    // frame shown in the window (MapPointerToClient); until this is called
    // they pass as they are.
    void SetView(int drawableWidth, int drawableHeight, int frameWidth, int frameHeight);

private:
    int mDrawableWidth = 0;
    int mDrawableHeight = 0;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    // MK_* bits of the buttons held, as the button events left them.
    uintptr_t mButtons = 0;
    // The last key went down with Alt (and without Ctrl): its character came
    // as WM_SYSCHAR, and the text the video system sends for it is dropped.
    bool mAltKey = false;

    void TranslateKey(const SDL_KeyboardEvent& key, std::vector<MessageRecord>& out);
    void TranslateButton(const SDL_MouseButtonEvent& button, std::vector<MessageRecord>& out);
    intptr_t MousePosition(int x, int y) const;
};

struct Window::Input
{
    MessageTranslator mTranslator;
    uintptr_t mTimerId = 0;
    uint32_t mTimerPeriod = 0;
    uint32_t mTimerLast = 0;
    InstanceLock* mInstance = nullptr;
    std::string mNotifyText;
    std::vector<MessageRecord> mPosted;
    // The pointer of the last mouse record posted as input: it stands for
    // the real one (which automation never moves) until a real mouse event
    // for this window arrives.
    bool mPointerPosted = false;
    int mPostedX = 0;
    int mPostedY = 0;
    // Whether the window was last told it is active, by a real focus event
    // or by an activation posted before automation's first input.
    bool mActiveSeen = false;
};

// Keyboard, mouse and text input records.
bool IsInputMessage(uint32_t message);

// SIGTERM and SIGHUP end the session through a WM_ENDSESSION record instead
// of killing the process; installed once, with the first window.
void WatchSessionEnd();

} // namespace platform
