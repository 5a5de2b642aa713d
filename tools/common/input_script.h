#pragma once
// The input scripts the developer tools replay into a window: each line
// becomes the window message records a user would cause, then a number of
// updates. Lines ('#' starts a comment):
//   move X Y | click X Y | dblclick X Y | rclick X Y | down X Y | up X Y
//   drag X1 Y1 X2 Y2 [steps] | wheel NOTCHES
//   key [ctrl+][shift+][alt+]NAME  (a letter, a digit or a name of KeyByName)
//   text WORDS...             (typed byte by byte)
//   msg MESSAGE WPARAM LPARAM (a raw record; numbers may be hexadecimal)
//   close                     (WM_CLOSE, as the window's close button sends it)
//   wait UPDATES | screenshot FILE
// A program adds commands of its own that take numbers; their steps carry the
// command's name and numbers and no records.

#include "platform/window.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace xetool
{

// One line of the script: its records, then a number of updates.
struct ScriptStep
{
    std::vector<platform::MessageRecord> records;
    int updates = 1;
    std::string screenshot;
    // A program's own command ("" for none) and its numbers.
    std::string command;
    std::vector<long long> numbers;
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

inline bool ParseScriptNumber(const std::string& s, long long* out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    *out = std::strtoll(s.c_str(), &end, 0);
    return end && *end == '\0';
}

// The virtual key of a script key name; 0 when unknown. Letters and digits
// stand for themselves.
inline int KeyByName(const std::string& name)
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
    if (name.size() == 1 &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return name[0];
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return name[0] - 'a' + 'A';
    // F1 .. F24
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    {
        const int n = std::atoi(name.c_str() + 1);
        return n >= 1 && n <= 24 ? VK_F1 + n - 1 : 0;
    }
    auto it = keys.find(name);
    return it == keys.end() ? 0 : it->second;
}

inline platform::MessageRecord MouseRecord(uint32_t message, int x, int y, uintptr_t buttons)
{
    return {message, buttons, platform::MakeLParam(x, y)};
}

// A key press as the window reports it, with the characters Windows types
// for control keys. While Alt is held every key is a system key and types
// nothing.
inline void AddKeyPress(std::vector<platform::MessageRecord>& out, int vk, bool ctrl, bool shift,
                        bool alt = false)
{
    using namespace platform;
    const intptr_t altBit = intptr_t(1) << 29;
    const intptr_t down = alt ? 1 | altBit : 1;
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

// Reads the script; false with a message naming the file and line. extra
// lists the program's own commands.
inline bool LoadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string* error,
                       const std::vector<ScriptCommand>& extra = {})
{
    using namespace platform;
    std::ifstream in(path);
    if (!in)
    {
        *error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line))
    {
        ++lineNo;
        const std::string where = path + ":" + std::to_string(lineNo) + ": ";
        const size_t hash = line.find('#');
        std::string body = hash == std::string::npos ? line : line.substr(0, hash);
        while (!body.empty() && (body.back() == ' ' || body.back() == '\r' || body.back() == '\t'))
            body.pop_back();
        std::istringstream words(body);
        std::string cmd;
        if (!(words >> cmd))
            continue;
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);
        std::vector<long long> n;
        bool numeric = true;
        for (const std::string& a : args)
        {
            long long v = 0;
            numeric = numeric && ParseScriptNumber(a, &v);
            n.push_back(v);
        }
        auto needs = [&](size_t lo, size_t hi)
        {
            if (args.size() < lo || args.size() > hi || !numeric)
            {
                *error = where + "'" + cmd + "' takes " + std::to_string(lo) +
                         (hi > lo ? " to " + std::to_string(hi) : std::string()) + " numbers";
                return false;
            }
            return true;
        };
        ScriptStep step;
        step.text = body;
        auto& r = step.records;
        const auto own = std::find_if(extra.begin(), extra.end(),
                                      [&](const ScriptCommand& c) { return c.name == cmd; });
        if (own != extra.end())
        {
            if (!needs(own->minNumbers, own->maxNumbers))
                return false;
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
            const int count = n.size() > 4 ? std::max(1, int(n[4])) : 8;
            r.push_back(MouseRecord(WM_LBUTTONDOWN, int(n[0]), int(n[1]), MK_LBUTTON));
            steps.push_back(step);
            for (int i = 1; i <= count; ++i)
            {
                ScriptStep moveStep;
                const int x = int(n[0] + (n[2] - n[0]) * i / count);
                const int y = int(n[1] + (n[3] - n[1]) * i / count);
                moveStep.records.push_back(MouseRecord(WM_MOUSEMOVE, x, y, MK_LBUTTON));
                if (i == count)
                    moveStep.records.push_back(MouseRecord(WM_LBUTTONUP, x, y, 0));
                steps.push_back(moveStep);
            }
            continue;
        }
        else if (cmd == "wheel")
        {
            if (!needs(1, 1))
                return false;
            const uint16_t delta = uint16_t(int16_t(n[0] * WHEEL_DELTA));
            r.push_back({WM_MOUSEWHEEL, uintptr_t(delta) << 16, 0});
        }
        else if (cmd == "key")
        {
            if (args.size() != 1)
            {
                *error = where + "'key' takes one key name";
                return false;
            }
            std::string name = args[0];
            bool ctrl = false, shift = false, alt = false;
            for (;;)
            {
                if (name.rfind("ctrl+", 0) == 0)
                    ctrl = true, name = name.substr(5);
                else if (name.rfind("shift+", 0) == 0)
                    shift = true, name = name.substr(6);
                else if (name.rfind("alt+", 0) == 0)
                    alt = true, name = name.substr(4);
                else
                    break;
            }
            const int vk = KeyByName(name);
            if (!vk)
            {
                *error = where + "unknown key '" + name + "'";
                return false;
            }
            AddKeyPress(r, vk, ctrl, shift, alt);
        }
        else if (cmd == "text")
        {
            const size_t at = body.find("text") + 4;
            const std::string typed = at < body.size() ? body.substr(at + 1) : std::string();
            for (unsigned char c : typed)
                r.push_back({WM_CHAR, uintptr_t(c), 1});
        }
        else if (cmd == "msg")
        {
            if (!needs(3, 3))
                return false;
            r.push_back({uint32_t(n[0]), uintptr_t(n[1]), intptr_t(n[2])});
        }
        else if (cmd == "close")
        {
            if (!needs(0, 0))
                return false;
            r.push_back({WM_CLOSE, 0, 0});
        }
        else if (cmd == "wait")
        {
            if (!needs(1, 1) || n[0] < 0 || n[0] > 100000)
            {
                *error = where + "'wait' takes 0 to 100000 updates";
                return false;
            }
            step.updates = int(n[0]);
        }
        else if (cmd == "screenshot")
        {
            if (args.size() != 1)
            {
                *error = where + "'screenshot' takes one file name";
                return false;
            }
            step.screenshot = args[0];
            step.updates = 0;
        }
        else
        {
            *error = where + "unknown command '" + cmd + "'";
            return false;
        }
        steps.push_back(step);
    }
    return true;
}

} // namespace xetool
