#pragma once
// The input scripts that the test driver and the developer tools replay into
// a window: each line becomes the window message records a user would cause,
// then a number of updates. Lines ('#' starts a comment outside quotes):
//   move X Y | click X Y | dblclick X Y | rclick X Y | down X Y | up X Y
//   drag X1 Y1 X2 Y2 [steps] | wheel NOTCHES
//   key [ctrl+][shift+][alt+]NAME  (a letter, a digit or a name of KeyByName)
//   text WORDS...             (the rest of the line, typed byte by byte)
//   msg MESSAGE WPARAM LPARAM (a raw record; numbers may be hexadecimal)
//   close                     (WM_CLOSE, as the window's close button sends it)
//   wait UPDATES | screenshot FILE
// The test driver's lines, which take no update of their own:
//   wait coord N [TIMEOUT] | wait level N [TIMEOUT] | wait log "TEXT" [TIMEOUT]
//                             (until the state is N or a log line holds TEXT;
//                             the run fails when TIMEOUT updates pass first)
//   seed N | fast K | check LABEL
//   frame FILE                (the frame last presented, as it was shown)
//   +N | @N                   (alone or before a command: what follows runs N
//                             updates after the last wait, or at update N; a
//                             timed input line adds no update of its own, so
//                             several lines can share one update)
// A program adds commands of its own that take numbers; their steps carry the
// command's name and numbers and no records.

#include "platform/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FrameworkX
{

enum class ScriptAction
{
    Input,      // records (maybe none), then `updates`
    Wait,       // `updates` updates
    Screenshot, // the file in `argument`
    WaitCoord,  // numbers[0], `timeout`
    WaitLevel,  // numbers[0], `timeout`
    WaitLog,    // the text in `argument`, `timeout`
    Seed,       // numbers[0]
    Fast,       // numbers[0]
    Check,      // the label in `argument`
    Frame,      // the file in `argument`
    Own,        // a program's command: `command` and `numbers`
};

enum class ScriptTiming
{
    Next,      // right after the line before
    AfterWait, // `time` updates after the last wait ended
    AtUpdate,  // once update `time` has run
};

// One line of the script (a drag makes several).
struct ScriptStep
{
    ScriptAction action = ScriptAction::Input;
    std::vector<platform::MessageRecord> records;
    int updates = 1;
    std::string screenshot; // the file of a Screenshot step
    std::string command;    // a program's own command
    std::vector<long long> numbers;
    std::string argument;
    int timeout = 0;
    ScriptTiming timing = ScriptTiming::Next;
    int time = 0;
    int line = 0;
    std::string text; // the line, for the trace
};

// A command a program adds to the script: its name and how many numbers it
// takes.
struct ScriptCommand
{
    std::string name;
    size_t minNumbers = 0;
    size_t maxNumbers = 0;
};

// Updates a conditional wait may take when its line names none.
constexpr int kDefaultWaitTimeout = 6000;

bool ParseScriptNumber(const std::string& s, long long* out);

// The virtual key of a script key name; 0 when unknown. Letters and digits
// stand for themselves.
int KeyByName(const std::string& name);
// The script name of a virtual key; "" for one that has none.
std::string KeyName(int vk);

platform::MessageRecord MouseRecord(uint32_t message, int x, int y, uintptr_t buttons);

// A key press as the window reports it, with the characters Windows types
// for control keys. While Alt is held every key is a system key and types
// nothing.
void AddKeyPress(std::vector<platform::MessageRecord>& out, int vk, bool ctrl, bool shift,
                 bool alt = false);

// Reads script text; false with a message "<name>:<line>: …". extra lists the
// program's own commands.
bool ParseScript(const std::string& source, const std::string& name, std::vector<ScriptStep>& steps,
                 std::string* error, const std::vector<ScriptCommand>& extra = {});
// The same for a file.
bool LoadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string* error,
                const std::vector<ScriptCommand>& extra = {});

// Keyboard, mouse and close records: what a recording keeps.
bool IsRecordedInput(uint32_t message);

// The script lines that deliver exactly these records in one update, each
// starting with `prefix` (say "+40 "): the shortest readable commands whose
// records are the same, else raw "msg" lines.
std::vector<std::string> ScriptLinesFor(const std::vector<platform::MessageRecord>& records,
                                        const std::string& prefix);

} // namespace FrameworkX
