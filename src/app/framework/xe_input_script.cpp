// The script reader: one pass over the lines, each turned into steps with the
// records the platform layer would deliver for that input. The records are
// made by the same functions the recorder checks its lines against, so a
// recorded line always reads back to the records it stands for.

#include "app/framework/xe_input_script.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace FrameworkX
{

namespace
{

// The script names of keys other than letters, digits and F1 to F24, built once on first use.
// KeyByName looks names up here, and KeyName searches it by value to turn a code back into its
// name.
const std::map<std::string, int>& NamedKeys()
{
    using namespace platform;
    static const std::map<std::string, int> keys = {
        {"BACK", VK_BACK},     {"TAB", VK_TAB},
        {"RETURN", VK_RETURN}, {"ESCAPE", VK_ESCAPE},
        {"SPACE", VK_SPACE},   {"END", VK_END},
        {"HOME", VK_HOME},     {"LEFT", VK_LEFT},
        {"UP", VK_UP},         {"RIGHT", VK_RIGHT},
        {"DOWN", VK_DOWN},     {"DELETE", VK_DELETE},
        {"INSERT", VK_INSERT}, {"PRIOR", VK_PRIOR},
        {"NEXT", VK_NEXT},     {"PAUSE", VK_PAUSE},
        {"SHIFT", VK_SHIFT},   {"CTRL", VK_CONTROL},
        {"ALT", VK_MENU},      {"PRINTSCREEN", VK_SNAPSHOT}};
    return keys;
}

// A line split into words; a word in double quotes may hold spaces and '#'.
// False when a quote is left open.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted)
{
    size_t i = 0;
    // Blanks, including the carriage return a CRLF file leaves, only separate words. A '#' outside
    // quotes ends the line, so `a#b` yields the single word `a`.
    while (i < line.size())
    {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        if (c == '"')
        {
            // A quoted word runs to the next quote, with no escapes, and drops both quotes. `"a b"
            // c` gives `a b` (quoted) and `c`, and `""` gives an empty quoted word.
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            words.push_back(line.substr(i + 1, end - i - 1));
            quoted.push_back(true);
            i = end + 1;
            continue;
        }
        // An unquoted word ends at a blank or a '#', so it is never empty; ParseScript relies on
        // this when it reads words[0][0].
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
               line[end] != '#')
            ++end;
        words.push_back(line.substr(i, end - i));
        quoted.push_back(false);
        i = end;
    }
    return true;
}

// The mark must be '+' or '@' followed only by decimal digits. "+40" gives 40, while "+", "+-4"
// and "+0x10" fail before the number is read.
bool ParseTime(const std::string& word, long long* out)
{
    return word.size() > 1 &&
           std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           ParseScriptNumber(word.substr(1), out);
}

// The upper bound for a timing mark and a conditional wait's timeout. Both are later cast to int,
// and this value fits one.
constexpr long long kMaxUpdates = 10000000;

} // namespace

// Base 0 lets strtoll read "0x1F" as hexadecimal and a leading 0 as octal, and a sign is accepted.
// The whole string must be consumed and fit a long long, so "12px" and out-of-range values fail;
// *out may still have been written.
bool ParseScriptNumber(const std::string& s, long long* out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    *out = std::strtoll(s.c_str(), &end, 0);
    return end && *end == '\0' && errno == 0;
}

int KeyByName(const std::string& name)
{
    using namespace platform;
    // Letters and digits are their own virtual key codes. A lower-case letter maps to the
    // upper-case code, so "a" and "A" both give 'A'.
    if (name.size() == 1 &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return name[0];
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return name[0] - 'a' + 'A';
    // F1 .. F24
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    {
        // Only two- or three-character names reach here. "F7" gives VK_F1 + 6, "F0" and "F25" give
        // 0, and "F100" is looked up in the table and fails there.
        const int n = std::atoi(name.c_str() + 1);
        return n >= 1 && n <= 24 ? VK_F1 + n - 1 : 0;
    }
    auto it = NamedKeys().find(name);
    return it == NamedKeys().end() ? 0 : it->second;
}

std::string KeyName(int vk)
{
    using namespace platform;
    // The inverse of KeyByName. A letter always comes back upper-case, and any F key from F1 to
    // F24 is rebuilt from its offset.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return std::string(1, char(vk));
    if (vk >= VK_F1 && vk < VK_F1 + 24)
        return "F" + std::to_string(vk - VK_F1 + 1);
    for (const auto& entry : NamedKeys())
        if (entry.second == vk)
            return entry.first;
    // A code that is neither computed nor in the table yields an empty name, which Candidates
    // treats as no key line.
    return std::string();
}

platform::MessageRecord MouseRecord(uint32_t message, int x, int y, uintptr_t buttons)
{
    // wParam carries the button flags and lParam the point packed by MakeLParam. Matches compares
    // these exact values, so recorded mouse records must use the same packing.
    return {message, buttons, platform::MakeLParam(x, y)};
}

// Modifiers go down in the order Ctrl, Shift, Alt, then the key, and are released in reverse.
// ctrl+shift+A gives Ctrl down, Shift down, A down, WM_CHAR 1, A up, Shift up, Ctrl up. Candidates
// assumes this order when it reads the key after the modifiers.
void AddKeyPress(std::vector<platform::MessageRecord>& out, int vk, bool ctrl, bool shift, bool alt)
{
    using namespace platform;
    // Bit 29 is the flag key messages carry while Alt is held. A key-down's lParam is a repeat
    // count of 1, with that bit added under Alt.
    const intptr_t altBit = intptr_t(1) << 29;
    const intptr_t down = alt ? 1 | altBit : 1;
    // The release lParam is a repeat count of 1 plus the two high bits Windows sets on a key-up.
    const intptr_t released = intptr_t(0xC0000001u);
    const intptr_t up = alt ? released | altBit : released;
    if (ctrl)
        out.push_back({WM_KEYDOWN, uintptr_t(VK_CONTROL), 1});
    if (shift)
        out.push_back({WM_KEYDOWN, uintptr_t(VK_SHIFT), 1});
    if (alt)
        out.push_back({WM_SYSKEYDOWN, uintptr_t(VK_MENU), down});
    out.push_back({alt ? WM_SYSKEYDOWN : WM_KEYDOWN, uintptr_t(vk), down});
    int c = 0;
    // Backspace, Tab, Enter and Escape have virtual key codes equal to their character codes, so
    // they type themselves. Ctrl with a letter types its control code, e.g. ctrl+C gives 3. Every
    // other key, plain letters included, gets no WM_CHAR here.
    if (!alt && (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE))
        c = vk;
    else if (!alt && ctrl && vk >= 'A' && vk <= 'Z')
        c = vk - 'A' + 1;
    if (c)
        out.push_back({WM_CHAR, uintptr_t(c), 1});
    out.push_back({alt ? WM_SYSKEYUP : WM_KEYUP, uintptr_t(vk), up});
    if (alt)
        out.push_back({WM_SYSKEYUP, uintptr_t(VK_MENU), released});
    if (shift)
        out.push_back({WM_KEYUP, uintptr_t(VK_SHIFT), released});
    if (ctrl)
        out.push_back({WM_KEYUP, uintptr_t(VK_CONTROL), released});
}

// Steps are appended, never cleared. The first bad line stops parsing with false and "name:line:
// why" in *error, and steps from earlier lines stay in the vector.
bool ParseScript(const std::string& source, const std::string& name, std::vector<ScriptStep>& steps,
                 std::string* error, const std::vector<ScriptCommand>& extra)
{
    using namespace platform;
    std::istringstream in(source);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line))
    {
        ++lineNo;
        const std::string where = name + ":" + std::to_string(lineNo) + ": ";
        const auto fail = [&](const std::string& why)
        {
            *error = where + why;
            return false;
        };
        std::vector<std::string> words;
        std::vector<bool> quoted;
        const bool closed = SplitWords(line, words, quoted);
        // A typed text is taken as it stands, quotes and all.
        size_t first = 0;
        long long time = 0;
        ScriptTiming timing = ScriptTiming::Next;
        // A leading unquoted word starting with '+' or '@' is the timing mark. In "+40 click 5 5"
        // timing is AfterWait, time is 40, and the command is the second word.
        if (!words.empty() && !quoted[0] && (words[0][0] == '+' || words[0][0] == '@'))
        {
            if (!ParseTime(words[0], &time) || time > kMaxUpdates)
                return fail("'" + words[0] + "' is no update count (+N or @N, N from 0 to " +
                            std::to_string(kMaxUpdates) + ")");
            timing = words[0][0] == '+' ? ScriptTiming::AfterWait : ScriptTiming::AtUpdate;
            first = 1;
        }
        // A text line tolerates an unclosed quote, because its characters are cut from the raw
        // line rather than taken from the split words.
        const bool typed = words.size() > first && words[first] == "text" && !quoted[first];
        if (!closed && !typed)
            return fail("unterminated quote");
        if (words.size() <= first)
        {
            // A blank or comment-only line makes no step. A timing mark alone makes a step with no
            // records and no updates, whose text is the mark itself.
            if (timing == ScriptTiming::Next)
                continue;
            // A time on its own: what follows waits for it.
            ScriptStep step;
            step.updates = 0;
            step.timing = timing;
            step.time = int(time);
            step.line = lineNo;
            step.text = words[0];
            steps.push_back(step);
            continue;
        }

        // For a text line the body stops at the first '#', quoted or not, so typed text can never
        // contain '#'.
        std::string body = line.substr(0, line.find('#'));
        if (!typed)
        {
            // The comment starts at the first '#' outside quotes.
            bool inQuote = false;
            size_t cut = line.size();
            for (size_t i = 0; i < line.size(); ++i)
            {
                if (line[i] == '"')
                    inQuote = !inQuote;
                else if (line[i] == '#' && !inQuote)
                {
                    cut = i;
                    break;
                }
            }
            body = line.substr(0, cut);
        }
        // Trailing blanks are trimmed, so typed text can never end in a space; Candidates mirrors
        // this.
        while (!body.empty() && (body.back() == ' ' || body.back() == '\r' || body.back() == '\t'))
            body.pop_back();

        const std::string cmd = words[first];
        const std::vector<std::string> args(words.begin() + long(first) + 1, words.end());
        std::vector<long long> n;
        // numeric turns false for good once any argument fails to read. n still gets a 0 in that
        // slot, so only a needs() check keeps such values out.
        bool numeric = true;
        for (const std::string& a : args)
        {
            long long v = 0;
            numeric = numeric && ParseScriptNumber(a, &v);
            n.push_back(v);
        }
        // Checks both the argument count and that every argument is a number. "drag" with 3
        // numbers fails as "'drag' takes 4 to 5 numbers".
        auto needs = [&](size_t lo, size_t hi)
        {
            if (args.size() < lo || args.size() > hi || !numeric)
                return fail("'" + cmd + "' takes " + std::to_string(lo) +
                            (hi > lo ? " to " + std::to_string(hi) : std::string()) + " numbers");
            return true;
        };
        // A number in lo..hi, or the named failure.
        auto inRange = [&](long long v, long long lo, long long hi, const std::string& what)
        {
            if (v < lo || v > hi)
                return fail("'" + cmd + "' takes " + what + " from " + std::to_string(lo) + " to " +
                            std::to_string(hi));
            return true;
        };

        ScriptStep step;
        step.text = body;
        step.line = lineNo;
        step.timing = timing;
        step.time = int(time);
        auto& r = step.records;
        // A program's own commands are matched before the built-in ones, so one named like a
        // built-in command takes its place.
        const auto own = std::find_if(extra.begin(), extra.end(),
                                      [&](const ScriptCommand& c) { return c.name == cmd; });
        if (own != extra.end())
        {
            if (!needs(own->minNumbers, own->maxNumbers))
                return false;
            step.action = ScriptAction::Own;
            step.command = cmd;
            step.numbers = n;
        }
        else if (cmd == "move" || cmd == "click" || cmd == "dblclick" || cmd == "rclick" ||
                 cmd == "down" || cmd == "up")
        {
            if (!needs(2, 2))
                return false;
            const int x = int(n[0]), y = int(n[1]);
            if (cmd == "move")
                r.push_back(MouseRecord(WM_MOUSEMOVE, x, y, 0));
            else if (cmd == "down")
                r.push_back(MouseRecord(WM_LBUTTONDOWN, x, y, MK_LBUTTON));
            else if (cmd == "up")
                r.push_back(MouseRecord(WM_LBUTTONUP, x, y, 0));
            else if (cmd == "rclick")
            {
                r.push_back(MouseRecord(WM_RBUTTONDOWN, x, y, MK_RBUTTON));
                r.push_back(MouseRecord(WM_RBUTTONUP, x, y, 0));
            }
            else
            {
                // A click is down then up. A double click adds WM_LBUTTONDBLCLK and a second up,
                // the sequence Windows reports for one.
                r.push_back(MouseRecord(WM_LBUTTONDOWN, x, y, MK_LBUTTON));
                r.push_back(MouseRecord(WM_LBUTTONUP, x, y, 0));
                if (cmd == "dblclick")
                {
                    r.push_back(MouseRecord(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON));
                    r.push_back(MouseRecord(WM_LBUTTONUP, x, y, 0));
                }
            }
        }
        else if (cmd == "drag")
        {
            if (!needs(4, 5))
                return false;
            // The default is 8 moves, and a count of 0 or less becomes 1. The first step keeps the
            // line's timing and its one update; each move is an untimed step of one update, so a
            // drag spans count+1 updates.
            const int count = n.size() > 4 ? std::max(1, int(n[4])) : 8;
            r.push_back(MouseRecord(WM_LBUTTONDOWN, int(n[0]), int(n[1]), MK_LBUTTON));
            steps.push_back(step);
            for (int i = 1; i <= count; ++i)
            {
                ScriptStep moveStep;
                moveStep.line = lineNo;
                // Move i lies i/count of the way, with integer division. From (0,0) to (80,40) in
                // 8 moves, move 1 is (10,5) and move 8 ends at (80,40), where the button is
                // released.
                const int x = int(n[0] + (n[2] - n[0]) * i / count);
                const int y = int(n[1] + (n[3] - n[1]) * i / count);
                moveStep.records.push_back(MouseRecord(WM_MOUSEMOVE, x, y, MK_LBUTTON));
                if (i == count)
                    moveStep.records.push_back(MouseRecord(WM_LBUTTONUP, x, y, 0));
                steps.push_back(moveStep);
            }
            // The drag's moves stay one update apart, timed or not.
            continue;
        }
        else if (cmd == "wheel")
        {
            if (!needs(1, 1))
                return false;
            // Notches times WHEEL_DELTA is stored as a signed 16-bit value in bits 16 to 31 of
            // wParam. -1 gives -120, i.e. 0xFF88 shifted up, and lParam stays 0.
            const uint16_t delta = uint16_t(int16_t(n[0] * WHEEL_DELTA));
            r.push_back({WM_MOUSEWHEEL, uintptr_t(delta) << 16, 0});
        }
        else if (cmd == "key")
        {
            if (args.size() != 1)
                return fail("'key' takes one key name");
            std::string key = args[0];
            bool ctrl = false, shift = false, alt = false;
            for (;;)
            {
                // Modifier prefixes may come in any order and may repeat: "shift+ctrl+A" and
                // "ctrl+ctrl+A" are both accepted.
                if (key.rfind("ctrl+", 0) == 0)
                    ctrl = true, key = key.substr(5);
                else if (key.rfind("shift+", 0) == 0)
                    shift = true, key = key.substr(6);
                else if (key.rfind("alt+", 0) == 0)
                    alt = true, key = key.substr(4);
                else
                    break;
            }
            const int vk = KeyByName(key);
            if (!vk)
                return fail("unknown key '" + key + "'");
            AddKeyPress(r, vk, ctrl, shift, alt);
        }
        else if (cmd == "text")
        {
            // find("text") locates the command word even after a timing mark. Exactly one
            // separator after it is skipped, so "text  hi" types " hi", and a bare "text" types
            // nothing.
            const size_t at = body.find("text") + 4;
            const std::string chars = at < body.size() ? body.substr(at + 1) : std::string();
            // Each byte becomes one WM_CHAR with lParam 1. Going through unsigned char keeps bytes
            // above 127 from turning negative.
            for (unsigned char c : chars)
                r.push_back({WM_CHAR, uintptr_t(c), 1});
        }
        else if (cmd == "msg")
        {
            if (!needs(3, 3))
                return false;
            // A raw record: each number is converted to its field type, so hexadecimal such as
            // "msg 0x0100 65 1" works.
            r.push_back({uint32_t(n[0]), uintptr_t(n[1]), intptr_t(n[2])});
        }
        else if (cmd == "close")
        {
            if (!needs(0, 0))
                return false;
            r.push_back({WM_CLOSE, 0, 0});
        }
        else if (cmd == "wait" && !args.empty() &&
                 (args[0] == "coord" || args[0] == "level" || args[0] == "log"))
        {
            const std::string kind = args[0];
            const std::string what = "'wait " + kind + "' takes " +
                                     (kind == "log" ? "a quoted text" : "a state number") +
                                     " and an optional timeout in updates";
            if (args.size() < 2 || args.size() > 3)
                return fail(what);
            long long value = 0, timeout = kDefaultWaitTimeout;
            // For log, the text is the word after "log", words[first+2], which is args[1]; it must
            // have been quoted. For coord and level, args[1] must read as a number.
            if (kind == "log" ? !quoted[first + 2] : !ParseScriptNumber(args[1], &value))
                return fail(what);
            if (args.size() == 3 &&
                (!ParseScriptNumber(args[2], &timeout) || timeout < 1 || timeout > kMaxUpdates))
                return fail("'wait " + kind + "' takes a timeout from 1 to " +
                            std::to_string(kMaxUpdates) + " updates");
            step.action = kind == "coord"   ? ScriptAction::WaitCoord
                          : kind == "level" ? ScriptAction::WaitLevel
                                            : ScriptAction::WaitLog;
            step.numbers = {value};
            step.argument = kind == "log" ? args[1] : std::string();
            step.timeout = int(timeout);
            step.updates = 0;
        }
        else if (cmd == "wait")
        {
            // A plain wait accepts 0 to 100000 updates; 0 makes a step that takes no update.
            if (!needs(1, 1) || n[0] < 0 || n[0] > 100000)
                return fail("'wait' takes 0 to 100000 updates");
            step.action = ScriptAction::Wait;
            step.updates = int(n[0]);
        }
        else if (cmd == "screenshot")
        {
            if (args.size() != 1)
                return fail("'screenshot' takes one file name");
            step.action = ScriptAction::Screenshot;
            step.screenshot = args[0];
            step.argument = args[0];
            step.updates = 0;
        }
        else if (cmd == "frame")
        {
            if (args.size() != 1)
                return fail("'frame' takes one file name");
            step.action = ScriptAction::Frame;
            step.argument = args[0];
            step.updates = 0;
        }
        else if (cmd == "seed")
        {
            // The seed must fit an unsigned 32-bit value.
            if (!needs(1, 1) || !inRange(n[0], 0, 4294967295LL, "a seed"))
                return false;
            step.action = ScriptAction::Seed;
            step.numbers = n;
            step.updates = 0;
        }
        else if (cmd == "fast")
        {
            if (!needs(1, 1) || !inRange(n[0], 1, 10000, "one frame per K updates, K"))
                return false;
            step.action = ScriptAction::Fast;
            step.numbers = n;
            step.updates = 0;
        }
        else if (cmd == "check")
        {
            if (args.size() != 1)
                return fail("'check' takes one label");
            step.action = ScriptAction::Check;
            step.argument = args[0];
            step.updates = 0;
        }
        else
            return fail("unknown command '" + cmd + "'");
        // A timed input line delivers its records at its time and adds no
        // update of its own, so that several lines can share an update.
        if (timing != ScriptTiming::Next && step.action == ScriptAction::Input)
            step.updates = 0;
        steps.push_back(step);
    }
    return true;
}

// The file is read whole, in binary, so carriage returns reach SplitWords and the trimming, which
// drop them. The path names the file in error messages.
bool LoadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string* error,
                const std::vector<ScriptCommand>& extra)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        *error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScript(text.str(), path, steps, error, extra);
}

bool IsRecordedInput(uint32_t message)
{
    using namespace platform;
    // Covers the keyboard message range from WM_KEYDOWN to WM_SYSCHAR, the mouse range up to the
    // wheel, and WM_CLOSE; any other message is not recorded.
    return (message >= WM_KEYDOWN && message <= WM_SYSCHAR) ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) || message == WM_CLOSE;
}

namespace
{

bool SameRecord(const platform::MessageRecord& a, const platform::MessageRecord& b)
{
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

// How many records from `at` the line stands for; 0 when it stands for
// something else.
size_t Matches(const std::string& line, const std::vector<platform::MessageRecord>& records,
               size_t at)
{
    std::vector<ScriptStep> steps;
    std::string error;
    // The candidate is parsed alone, with no program commands. A line that fails, or makes more
    // than one step as a drag does, never matches.
    if (!ParseScript(line, "", steps, &error) || steps.size() != 1)
        return 0;
    const std::vector<platform::MessageRecord>& made = steps[0].records;
    // A line that makes no records, such as a wait, never matches, and neither does one whose
    // records would run past the end.
    if (made.empty() || at + made.size() > records.size())
        return 0;
    for (size_t i = 0; i < made.size(); ++i)
        if (!SameRecord(made[i], records[at + i]))
            return 0;
    return made.size();
}

// Proposes lines that might make the records starting at `at`; Matches then proves or rejects each
// one. A "msg" line comes last and covers any single record whose numbers read back.
std::vector<std::string> Candidates(const std::vector<platform::MessageRecord>& records, size_t at)
{
    using namespace platform;
    const MessageRecord& r = records[at];
    const std::string xy = std::to_string(SignedLowWord(uintptr_t(r.lParam))) + " " +
                           std::to_string(SignedHighWord(uintptr_t(r.lParam)));
    std::vector<std::string> out;
    switch (r.message)
    {
    case WM_MOUSEMOVE:
        out.push_back("move " + xy);
        break;
    case WM_LBUTTONDOWN:
        // Three readings of a left down: a full double click covers 4 records, a click 2 and a
        // down 1. ScriptLinesFor keeps the candidate covering the most records.
        out = {"dblclick " + xy, "click " + xy, "down " + xy};
        break;
    case WM_LBUTTONUP:
        out.push_back("up " + xy);
        break;
    case WM_RBUTTONDOWN:
        // A right down is only proposed as rclick; a lone right down or up ends up as a msg line.
        out.push_back("rclick " + xy);
        break;
    case WM_MOUSEWHEEL:
        // The record's delta is divided by WHEEL_DELTA, rounding toward zero. A delta that is not
        // a whole number of notches then makes a different record, fails Matches, and is written
        // as msg.
        out.push_back("wheel " + std::to_string(SignedHighWord(r.wParam) / WHEEL_DELTA));
        break;
    case WM_CLOSE:
        out.push_back("close");
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Each of the 8 modifier combinations reads the key just after that many modifier downs,
        // following AddKeyPress's order. Mods 3 (Ctrl and Shift) reads the key at at+2, and
        // Matches keeps only the combination whose whole sequence agrees.
        for (int mods = 0; mods < 8; ++mods)
        {
            const bool ctrl = mods & 1, shift = mods & 2, alt = mods & 4;
            const size_t key = at + size_t(ctrl) + size_t(shift) + size_t(alt);
            if (key >= records.size())
                continue;
            const std::string name = KeyName(int(records[key].wParam));
            if (!name.empty())
                out.push_back(std::string("key ") + (ctrl ? "ctrl+" : "") +
                              (shift ? "shift+" : "") + (alt ? "alt+" : "") + name);
        }
        break;
    case WM_CHAR:
    {
        // A run of plain characters; spaces at its end would be lost.
        std::string chars;
        for (size_t i = at; i < records.size(); ++i)
        {
            const MessageRecord& c = records[i];
            // Only printable ASCII other than '#', with lParam 1, forms a run; this is exactly
            // what a text line can make. Any other record ends the run.
            if (c.message != WM_CHAR || c.lParam != 1 || c.wParam < 32 || c.wParam > 126 ||
                c.wParam == '#')
                break;
            chars += char(c.wParam);
        }
        // Trailing spaces are dropped because ParseScript would trim them anyway. They then come
        // out on later rounds as msg lines.
        while (!chars.empty() && chars.back() == ' ')
            chars.pop_back();
        if (!chars.empty())
            out.push_back("text " + chars);
        break;
    }
    default:
        break;
    }
    out.push_back("msg " + std::to_string(r.message) + " " + std::to_string(r.wParam) + " " +
                  std::to_string(r.lParam));
    return out;
}

} // namespace

// Walks the records greedily: at each position the candidate covering the most records wins, and
// ties go to the earlier candidate. The prefix is only prepended to the output; candidates are
// matched without it.
std::vector<std::string> ScriptLinesFor(const std::vector<platform::MessageRecord>& records,
                                        const std::string& prefix)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < records.size())
    {
        std::string best;
        size_t bestCount = 0;
        for (const std::string& line : Candidates(records, at))
        {
            const size_t count = Matches(line, records, at);
            if (count > bestCount)
            {
                best = line;
                bestCount = count;
            }
        }
        if (bestCount == 0)
        {
            // A record no line can make (a wParam beyond the numbers a line
            // reads): skipped rather than written wrong.
            ++at;
            continue;
        }
        lines.push_back(prefix + best);
        at += bestCount;
    }
    return lines;
}

} // namespace FrameworkX
