// The script reader and the recorder's lines, and the runner on a host that
// only notes what it was asked to do and when.

#include "app/framework/xe_input_script.h"
#include "app/framework/xe_script_runner.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace FrameworkX;
using namespace platform;

namespace
{

// Returns an empty list whenever ParseScript fails, so tests check for failure with empty(). When
// the caller passes no error string, the message goes to a local string instead. "s.txt" is the
// file name that every expected message starts with.
std::vector<ScriptStep> Parse(const std::string& text, std::string* error = nullptr)
{
    std::vector<ScriptStep> steps;
    std::string ignored;
    if (!ParseScript(text, "s.txt", steps, error ? error : &ignored))
        steps.clear();
    return steps;
}

TEST(InputScript, ErrorsNameTheLineAndWhatIsWrong)
{
    struct Case
    {
        const char* line;
        const char* message;
    } cases[] = {
        {"jump 3 4", "s.txt:2: unknown command 'jump'"},
        {"click 3", "s.txt:2: 'click' takes 2 numbers"},
        {"click 3 x", "s.txt:2: 'click' takes 2 numbers"},
        {"wait 99999999999999999999", "s.txt:2: 'wait' takes 0 to 100000 updates"},
        {"wait -1", "s.txt:2: 'wait' takes 0 to 100000 updates"},
        {"wait log \"never closed", "s.txt:2: unterminated quote"},
        {"wait log unquoted", "s.txt:2: 'wait log' takes a quoted text"},
        {"wait coord three", "s.txt:2: 'wait coord' takes a state number"},
        {"wait level 4 0", "s.txt:2: 'wait level' takes a timeout from 1 to"},
        {"+x click 1 1", "s.txt:2: '+x' is no update count"},
        {"@-3", "s.txt:2: '@-3' is no update count"},
        {"fast 0", "s.txt:2: 'fast' takes one frame per K updates, K from 1 to 10000"},
        {"seed -1", "s.txt:2: 'seed' takes a seed from 0 to 4294967295"},
        {"check", "s.txt:2: 'check' takes one label"},
        {"key ctrl+WIBBLE", "s.txt:2: unknown key 'WIBBLE'"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_TRUE(Parse(std::string("move 1 1\n") + c.line + "\nmove 2 2\n", &error).empty())
            << c.line;
        // rfind with position 0 is a starts-with test, so a message may carry more text after the
        // expected part, such as the upper bound cut off in the 'wait level' case.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.line << " gave: " << error;
    }
}

// A quoted argument keeps a '#' inside its quotes, and a '#' after the closing quote starts a
// comment. The number after the quote is read as the wait's timeout.
TEST(InputScript, DriverLinesReadTheirArguments)
{
    const std::vector<ScriptStep> steps = Parse("wait log \"tiles # loaded\" 20 # a comment\n"
                                                "wait coord 3\n"
                                                "+5 click 10 20\n"
                                                "@400\n"
                                                "text say \"hi # cut here\n"
                                                "check saved\n"
                                                "fast 10\n"
                                                "frame shown.png\n");
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].action, ScriptAction::WaitLog);
    EXPECT_EQ(steps[0].argument, "tiles # loaded");
    EXPECT_EQ(steps[0].timeout, 20);
    EXPECT_EQ(steps[0].updates, 0);
    // A wait with no timeout gets kDefaultWaitTimeout.
    EXPECT_EQ(steps[1].action, ScriptAction::WaitCoord);
    EXPECT_EQ(steps[1].numbers[0], 3);
    EXPECT_EQ(steps[1].timeout, kDefaultWaitTimeout);
    EXPECT_EQ(steps[2].timing, ScriptTiming::AfterWait);
    EXPECT_EQ(steps[2].time, 5);
    EXPECT_EQ(steps[2].updates, 0) << "a timed line adds no update";
    // The two records are the button press and release that the recorder test below expects for a
    // click.
    EXPECT_EQ(steps[2].records.size(), 2u);
    EXPECT_EQ(steps[3].timing, ScriptTiming::AtUpdate);
    EXPECT_EQ(steps[3].time, 400);
    // A time with no command carries no records. The runner test shows it holds back the lines
    // that follow.
    EXPECT_TRUE(steps[3].records.empty());
    // A typed text is the rest of the line up to its first '#', without the
    // spaces before it.
    EXPECT_EQ(steps[4].records.size(), std::string("say \"hi").size());
    EXPECT_EQ(steps[5].action, ScriptAction::Check);
    EXPECT_EQ(steps[5].argument, "saved");
    EXPECT_EQ(steps[6].action, ScriptAction::Fast);
    EXPECT_EQ(steps[7].action, ScriptAction::Frame);
    EXPECT_EQ(steps[7].argument, "shown.png");
    EXPECT_EQ(steps[7].updates, 0);
}

// What a person's records become: the readable line where one makes exactly
// these records, else raw records; every line reads back to the records.
TEST(InputScript, RecordedLinesReadBackToTheSameRecords)
{
    // Packs x into the low word and y into the high word of lParam. For example, xy(9, 9) is 9 *
    // 65536 + 9 = 589833, which shows up in the raw "msg 512 1 589833" line.
    const auto xy = [](int x, int y) { return MakeLParam(x, y); };
    std::vector<MessageRecord> ctrlS;
    AddKeyPress(ctrlS, 'S', true, false);
    struct Case
    {
        const char* what;
        std::vector<MessageRecord> records;
        std::vector<std::string> lines;
    } cases[] = {
        {"a click",
         {{WM_LBUTTONDOWN, MK_LBUTTON, xy(5, 6)}, {WM_LBUTTONUP, 0, xy(5, 6)}},
         {"+7 click 5 6"}},
        {"a double click",
         {{WM_LBUTTONDOWN, MK_LBUTTON, xy(5, 6)},
          {WM_LBUTTONUP, 0, xy(5, 6)},
          {WM_LBUTTONDBLCLK, MK_LBUTTON, xy(5, 6)},
          {WM_LBUTTONUP, 0, xy(5, 6)}},
         {"+7 dblclick 5 6"}},
        {"a press held over the update",
         {{WM_LBUTTONDOWN, MK_LBUTTON, xy(-3, 700)}},
         {"+7 down -3 700"}},
        {"a move while held", {{WM_MOUSEMOVE, MK_LBUTTON, xy(9, 9)}}, {"+7 msg 512 1 589833"}},
        {"ctrl+S", ctrlS, {"+7 key ctrl+S"}},
        {"a key held down", {{WM_KEYDOWN, VK_LEFT, 1}}, {"+7 msg 256 37 1"}},
        {"typed text with a trailing space and a hash",
         {{WM_CHAR, 'a', 1},
          {WM_CHAR, ' ', 1},
          {WM_CHAR, 'b', 1},
          {WM_CHAR, ' ', 1},
          {WM_CHAR, '#', 1}},
         {"+7 text a b", "+7 msg 258 32 1", "+7 msg 258 35 1"}},
        {"a wheel notch",
         {{WM_MOUSEWHEEL, uintptr_t(uint16_t(-WHEEL_DELTA)) << 16, 0}},
         {"+7 wheel -1"}},
        {"the close button", {{WM_CLOSE, 0, 0}}, {"+7 close"}},
    };
    for (const Case& c : cases)
    {
        // Every line gets the "+7 " prefix. Typed text that would end in a space or contain '#'
        // cannot read back exactly, so those characters fall back to raw WM_CHAR lines: 258 with
        // 32 for the space and 35 for '#'.
        const std::vector<std::string> lines = ScriptLinesFor(c.records, "+7 ");
        EXPECT_EQ(lines, c.lines) << c.what;
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        std::vector<MessageRecord> back;
        // Parses the lines back and joins the records of all steps. Each step must keep the +7
        // timing, and the joined records must equal the originals field by field.
        for (const ScriptStep& step : Parse(text))
        {
            EXPECT_EQ(step.timing, ScriptTiming::AfterWait) << c.what;
            EXPECT_EQ(step.time, 7) << c.what;
            back.insert(back.end(), step.records.begin(), step.records.end());
        }
        ASSERT_EQ(back.size(), c.records.size()) << c.what;
        for (size_t i = 0; i < back.size(); ++i)
        {
            EXPECT_EQ(back[i].message, c.records[i].message) << c.what << " #" << i;
            EXPECT_EQ(back[i].wParam, c.records[i].wParam) << c.what << " #" << i;
            EXPECT_EQ(back[i].lParam, c.records[i].lParam) << c.what << " #" << i;
        }
    }
}

// Notes at which update each record was posted and what else was asked.
class NotingHost : public ScriptHost
{
public:
    // Stores the update of the line being run. PostRecord and SaveScreenshot tag their entries
    // with it.
    void ScriptLine(const ScriptStep&, int update) override { mUpdate = update; }
    void PostRecord(const MessageRecord& record) override
    {
        // Keeps x as a signed low word so that a negative coordinate such as -3 survives.
        mPosts.push_back({mUpdate, SignedLowWord(uintptr_t(record.lParam))});
    }
    bool SaveScreenshot(const std::string& file, std::string*) override
    {
        mEvents.push_back("shot " + file + " at " + std::to_string(mUpdate));
        return true;
    }
    void Reseed(uint32_t seed) override { mEvents.push_back("seed " + std::to_string(seed)); }
    void PresentEvery(int) override {}
    // Every label except "bad" passes. The fixed reason appears in the expected "check bad failed:
    // the file is missing".
    bool Check(const std::string& label, std::string* why) override
    {
        *why = "the file is missing";
        return label != "bad";
    }
    // Run raises mCoord from 1 to 3 at update mCoordAt. Returning false stands for a program that
    // reports no states.
    bool CoordinatorState(int* state) override
    {
        *state = mCoord;
        return mHasStates;
    }
    // The level is always -1, so a level wait can never be met. With mHasStates false the runner
    // fails at once instead of waiting.
    bool LevelState(int* state) override
    {
        *state = -1;
        return mHasStates;
    }
    bool TakeLogLine(const std::string& text) override
    {
        auto it = mLog.find(text);
        // A text counts only once its logged update has come. Only its first taking succeeds,
        // because a second insert into mTaken fails, so one logged line meets just one wait.
        return it != mLog.end() && mNow >= it->second && mTaken.insert({text, mNow}).second;
    }
    // True through mLoadingUntil inclusive. The default of -1 means the host is never loading.
    bool Loading() override { return mNow <= mLoadingUntil; }
    void ScriptFailed(const std::string& why) override { mFailure = why; }
    void ScriptEnded() override { mEndedAt = mNow; }

    // Runs the script for up to `updates` updates.
    void Run(const std::string& text, int updates)
    {
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(ParseScript(text, "s", steps, &error)) << error;
        ScriptRunner runner(steps, *this);
        // Updates 0 to `updates` inclusive, stopping early once the runner finishes or fails.
        // Afterwards mNow is one past the last update stepped.
        for (mNow = 0; mNow <= updates && !runner.Finished() && !runner.Failed(); ++mNow)
        {
            // The state changes before Step runs at that update, so a coord wait sees 3 from
            // update mCoordAt onward.
            if (mCoordAt >= 0 && mNow >= mCoordAt)
                mCoord = 3;
            runner.Step(mNow);
        }
    }

    int mNow = 0;
    int mUpdate = -1;
    std::vector<std::pair<int, int>> mPosts; // update, x of the record
    std::vector<std::string> mEvents;
    std::map<std::string, int> mLog; // text -> the update it is logged at
    std::map<std::string, int> mTaken;
    int mCoord = 1;
    // -1 keeps the coordinator state at 1 for the whole run.
    int mCoordAt = -1;
    int mLoadingUntil = -1; // the last update run while loading
    bool mHasStates = true;
    std::string mFailure;
    int mEndedAt = -1;
};

TEST(ScriptRunner, TimedLinesCountFromTheLastWaitOrFromTheStart)
{
    using Posts = std::vector<std::pair<int, int>>;
    struct Case
    {
        const char* script;
        Posts posts; // update and x of each record
    } cases[] = {
        // Plain lines: records, then one update each.
        {"move 1 0\nmove 2 0\nwait 3\nmove 3 0\n", {{0, 1}, {1, 2}, {5, 3}}},
        // The log line comes at update 10.
        {"wait log \"go\"\n+5 move 1 0\n@5 move 2 0\n@20 move 3 0\n", {{15, 1}, {15, 2}, {20, 3}}},
        {"wait log \"go\"\n@12 move 1 0\n+5 move 2 0\n", {{12, 1}, {15, 2}}},
        // Timed lines share an update; a plain line after one adds its update.
        {"+4 move 1 0\n+4 move 2 0\nmove 3 0\nmove 4 0\n", {{4, 1}, {4, 2}, {4, 3}, {5, 4}}},
        // A time alone holds what follows; "wait N" is a wait too.
        {"@6\nmove 1 0\nwait 2\n+3 move 2 0\n", {{6, 1}, {12, 2}}},
        // A state wait met at once takes no update.
        {"wait coord 1\nmove 1 0\n", {{0, 1}}},
    };
    // Tracing the first case: move 1 posts at update 0 and move 2 at update 1. "wait 3" fills
    // updates 2 to 4, so move 3 posts at 5. In the log cases "go" arrives at 10, so "+5" means
    // update 15, and "@5", already past by then, also posts at 15.
    for (const Case& c : cases)
    {
        NotingHost host;
        host.mLog["go"] = 10;
        host.Run(c.script, 100);
        EXPECT_EQ(host.mPosts, c.posts) << c.script;
        EXPECT_EQ(host.mFailure, "") << c.script;
    }
}

TEST(ScriptRunner, ATimedOutWaitFailsTheRunNamingTheWait)
{
    struct Case
    {
        const char* script;
        bool states;
        int failsAt;
        const char* failure;
        int loadingUntil = -1;
    } cases[] = {
        {"move 1 0\nwait log \"never\" 30\nmove 2 0\n", true, 31,
         "'wait log \"never\" 30' (line 2) timed out after 30 updates"},
        // Updates run while the program loads are not the wait's.
        {"move 1 0\nwait log \"never\" 30\nmove 2 0\n", true, 131,
         "'wait log \"never\" 30' (line 2) timed out after 30 updates (and 100 more while "
         "loading)",
         101},
        {"wait coord 7 12\n", true, 12,
         "'wait coord 7 12' (line 1) timed out after 12 updates (the state stayed 3)"},
        {"wait level 4\n", false, 0, "'wait level 4' (line 1): the program tells no level state"},
        {"check good\ncheck bad\nmove 2 0\n", true, 0, "check bad failed: the file is missing"},
    };
    for (const Case& c : cases)
    {
        // mCoordAt 5 turns the state to 3 at update 5. That is why the coord case reports the
        // state stayed 3 when it times out at update 12.
        NotingHost host;
        host.mCoordAt = 5;
        host.mHasStates = c.states;
        host.mLoadingUntil = c.loadingUntil;
        host.Run(c.script, 10000);
        EXPECT_EQ(host.mFailure, c.failure) << c.script;
        // mNow - 1 is the update the failure happened at. Cases that fail without waiting (no
        // level state, a failed check) fail at update 0.
        EXPECT_EQ(host.mNow - 1, c.failsAt) << c.script;
        for (const auto& post : host.mPosts)
            EXPECT_NE(post.second, 2) << c.script << ": nothing after the failure runs";
        // ScriptEnded must not be called for a run that failed.
        EXPECT_EQ(host.mEndedAt, -1) << c.script;
    }
}

TEST(ScriptRunner, LogWaitsTakeEachLineOnceAndControlLinesTakeNoUpdate)
{
    NotingHost host;
    host.mLog["a"] = 3;
    // "a" is logged at update 3, so the first wait is met there. Seed and screenshot take no
    // update, so the shot is tagged with update 3.
    host.Run("wait log \"a\"\nseed 9\nscreenshot x.png\nwait log \"a\" 5\nmove 1 0\n", 100);
    EXPECT_EQ(host.mEvents, (std::vector<std::string>{"seed 9", "shot x.png at 3"}));
    // The second wait for "a" finds no second line.
    EXPECT_EQ(host.mFailure, "'wait log \"a\" 5' (line 4) timed out after 5 updates");
}

} // namespace
