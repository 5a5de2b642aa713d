#pragma once
// The program's entry: makes the application object, runs its start-up and
// main loop, turns every error that escapes them into the "Critical Error!"
// box and a last log line, writes the play time and deletes the object, which
// saves the configuration and the profiles.

#include <cstdint>
#include <string>

class XeGobj;

struct XeGameMainHooks
{
    // Makes the application object (new XeGobj by default).
    XeGobj* (*mCreate)() = nullptr;
    // Shows the box (the platform's message box by default).
    void (*mShowBox)(const std::string& text, const std::string& caption, uint32_t flags) = nullptr;
};

// The text of the box and of the CRITICAL line for the error in flight;
// call only inside a catch block.
std::string XeCriticalErrorText();

// Runs the game and returns the process's exit code: 0 after an orderly run,
// 1 when the start-up failed, an error escaped, the object could not be made
// or the test driver's run failed.
int XeGameMain(const XeGameMainHooks& hooks = XeGameMainHooks());
