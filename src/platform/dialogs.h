#pragma once
// System message boxes. Boxes are shown on the main thread
// only and block until answered. Where no one can answer them (XE_NONINTERACTIVE
// set to 1, or no usable display) a box is written to standard error instead
// and answered with its default button. Texts are cp1252 bytes.

#include <cstdint>
#include <string>

namespace platform
{

class Window;

// Box flags and answers, with the values Windows gives them.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The answer of the box's default button: its first button unless a
// MB_DEFBUTTON flag names another.
int DefaultAnswer(uint32_t flags);

// No one can answer a box: XE_NONINTERACTIVE is "1", or the video system is
// missing or draws nowhere visible.
bool IsNonInteractive();

// Shows the box over owner (may be null) and returns the answer. Without
// someone to answer it, writes "<caption>: <text>" to standard error and
// returns DefaultAnswer; *shown (when given) tells which happened.
int ShowMessageBox(Window* owner, const std::string& text, const std::string& caption,
                   uint32_t flags, bool* shown = nullptr);

} // namespace platform
