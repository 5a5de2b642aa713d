#pragma once
// The desktop's screen saver and monitor power saving: how the desktop is set,
// whether its screen saver shows now, how long the user has left every
// program alone, and whether this program lets the desktop start them.
// Main thread only.

#include <cstdint>

namespace platform
{

struct ScreenSaverSettings
{
    bool mActive = false;
    // Seconds without input before the screen saver starts.
    uint32_t mTimeoutSeconds = 0;
};

// The desktop's settings; false, and not active, when it cannot tell (no X
// server, no screen-saver extension).
bool ReadScreenSaverSettings(ScreenSaverSettings& out);
// The screen saver shows now.
bool IsScreenSaverRunning();
// Milliseconds since the last keyboard or mouse input to any program of the
// desktop; false when it cannot tell.
bool ReadDesktopIdleMs(uint32_t* ms);

// Lets the desktop start its screen saver and power the monitor down, or
// keeps them off. The video system has one switch for both, so each is let
// only while both are; the video system keeps both off from its start.
void AllowScreenSaver(bool screenSaver, bool monitorPower);
// The last switch made: the desktop may start them.
bool IsScreenSaverAllowed();

namespace screen_saver_test
{
// Pretends the desktop is set so, idle for idleMs, its screen saver running
// or not. Reset goes back to the real desktop.
void Override(bool active, uint32_t timeoutSeconds, uint32_t idleMs, bool running);
void Reset();
} // namespace screen_saver_test

} // namespace platform
