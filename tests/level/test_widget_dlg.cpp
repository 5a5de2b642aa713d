// The conversation dialog: its layout, the option actions now and after the
// close, the switch to the next dialog, the voice-over and the close button.

#include "level/mv_widget_dlg.h"

#include "level/xe_level_play_data.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"
#include "widgets/xe_widget_manager.h"

#include "box_services_fixture.h"
#include "game_object_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using boxtest::BoxTest;
using FrameworkX::Color;
using FrameworkX::Rect;

// Picture, close-button picture and font names that the fixture registers with the fake services;
// MissingPictureOrFontIsAnErrorNamingIt swaps each in turn for an unregistered name.
const char* const kBox = "MV_IMG_CMN_dialogbox";
const char* const kClose = "MV_IMG_CMN_PUZZLE_DIALOG_CLOSE";
const char* const kFont = "MV_FONT_DLG_TXT";
// Size registered for the box picture: a box whose mWidth and mHeight stay at 500 by 200 is
// unstretched, and the layout tests measure widening and growth from these.
constexpr int kBoxW = 500;
constexpr int kBoxH = 200;

using Actions = std::vector<std::pair<std::string, std::string>>;

// One option as a test writes it: its label and its ordered (key, value) action pairs, where an
// empty list makes an option with no action at all.
struct Opt
{
    std::string text;
    Actions actions;
};

// A record built the way scripts and the dialogs file build one.
MvDialogData Dialog(const std::string& text, const std::vector<Opt>& options,
                    const std::string& speaker = "", const std::string& voice = "")
{
    MvDialogData data;
    data.mText = text;
    data.mSpeakerName = speaker;
    data.mVoiceOverId = voice;
    for (size_t i = 0; i < options.size(); ++i)
    {
        // Options are named Option0, Option1 and so on by index, so the AddAction calls below find
        // the option that AddOption created under the same name.
        const std::string name = "Option" + std::to_string(i);
        const Actions& actions = options[i].actions;
        // AddOption needs a first action, so an option without actions is pushed straight into
        // mOptions with a default Color and an empty action list.
        if (actions.empty())
        {
            data.mOptions.push_back({options[i].text, name, Color(), {}});
            continue;
        }
        // The first pair goes through AddOption and the rest are appended by name in order, so the
        // record keeps the actions in the test's order.
        data.AddOption(name, options[i].text, actions[0].first, actions[0].second);
        for (size_t a = 1; a < actions.size(); ++a)
            data.AddAction(name, actions[a].first, actions[a].second);
    }
    return data;
}

// n characters of words "abcd ".
std::string Words(size_t n)
{
    // The five-character unit is repeated and cut to n, spaces included, e.g. n = 7 gives "abcd
    // ab", so the text has a break point at every fifth character.
    std::string text;
    while (text.size() < n)
        text += "abcd ";
    return text.substr(0, n);
}

class WidgetDlg : public BoxTest
{
protected:
    // The level is built without a parent, and the services get the pictures and font that the
    // dialog loads; the first, fourth and fifth colours come back in the hover test as the normal,
    // lit and pressed option text.
    WidgetDlg() : mLevel(nullptr)
    {
        mServices.AddImage(kBox, kBoxW, kBoxH);
        mServices.AddImage(kClose, 30, 30);
        mServices.AddFont(kFont, 20, 15);
        mServices.mColors = {Color(234, 181, 89), Color(1, 1, 1), Color(2, 2, 2),
                             Color(255, 209, 128), Color(46, 29, 0)};
        // The 1024 by 768 level is what the box is centred in, e.g. a 500-wide box sits at x (1024
        // - 500) / 2 = 262.
        mLevel.Resize(0, 0, 1024, 768);
        mLua.Init();
        mLua.RegisterFunctions();
        // The object host shares the test's Lua state, so object Lua actions run in the same state
        // that Calls() reads.
        mObjects.mL = mLua.mLuaState;
        SetGameObjectHost(&mObjects);
        // Each function appends a marker to the global calls, so the string shows both which ones
        // ran and in what order.
        mLua.RunScript("calls = '' T = {} "
                       "function T.FnNow(o) calls = calls .. 'now;' end "
                       "function T.FnLate(o) calls = calls .. 'late;' end");
        // mNpc is the default opener, and its script tag T names the table whose functions FnNow
        // and FnLate the ExecuteObjLuaFunc actions reach.
        mNpc.mName = "npc";
        mNpc.mScriptTag = "T";
        // A scene object of the level the box is opened over.
        mLevel.mLevelObjs.push_back(&mNpc);
    }
    ~WidgetDlg() override
    {
        mLevel.mLevelObjs.clear();
        // Closed boxes wait in the deferred list; open ones go with the level.
        FrameworkX::GetDefaultWidgetAppHost().FlushDeferredDeletes();
        // The host is unhooked here, before the fixture's mObjects member is destroyed.
        SetGameObjectHost(nullptr);
    }

    // As the script opener does it.
    MvWidgetDlg* Open(const MvDialogData& data, bool closeButton, MorvessaObject* object)
    {
        // The dialog is created on the heap and handed to the level as a child; it is never
        // deleted here, and a closed one waits in the deferred list that the destructor flushes.
        auto* dlg = new MvWidgetDlg(nullptr, &mLevel, object, kBox, kClose, kFont,
                                    FrameworkX::Margins{30, 30, 30, 30}, closeButton);
        dlg->Resize(0, 0, 1024, 768);
        mLevel.AddChild(dlg);
        // SetData comes before Layout because the rects, widths and flags checked by the tests are
        // computed from the data; the shrink test calls the same pair again on an open box.
        dlg->SetData(data);
        dlg->Layout();
        return dlg;
    }
    MvWidgetDlg* Open(const MvDialogData& data, bool closeButton = true)
    {
        return Open(data, closeButton, &mNpc);
    }
    // Fixed updates, each with one drawn frame.
    static void Step(MvWidgetDlg* dlg, int times = 1)
    {
        // Test counts are in these steps: the opening lasts 25, so a voice starts on step 26, and
        // a closing box leaves the level on the 25th step after the close.
        for (int i = 0; i < times; ++i)
        {
            dlg->Update();
            dlg->UpdateF(1.0f);
        }
    }
    static void Click(MvWidgetDlg* dlg, size_t option, int clickCount = 1)
    {
        // at() throws for an index past the laid-out options, which turns a bad index into a test
        // failure instead of a stray read.
        const Rect& r = dlg->mOptionRects.at(option);
        // The press goes to the rect's centre with integer halving, e.g. a rect at x 300 that is
        // 101 wide is pressed at x 350.
        dlg->MouseDown(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2, clickCount);
    }
    // A box is removed from the level's children when its close fade ends, so child membership
    // tells open from closed.
    bool IsOpen(MvWidgetDlg* dlg) { return mLevel.HasChild(dlg); }
    std::string Calls()
    {
        // FnNow appends "now;" and FnLate appends "late;", so e.g. "now;late;" means both ran, in
        // that order.
        lua_getglobal(mLua.mLuaState, "calls");
        std::string out = lua_tostring(mLua.mLuaState, -1);
        lua_pop(mLua.mLuaState, 1);
        return out;
    }
    bool Logged(const std::string& part)
    {
        return std::any_of(mServices.mLog.begin(), mServices.mLog.end(),
                           [&](const std::string& line)
                           { return line.find(part) != std::string::npos; });
    }
    // Entries look like "play 5", where the number is the id that the services' sound tables give
    // the voice-over.
    bool Sound(const std::string& what)
    {
        return std::count(mServices.mSounds.begin(), mServices.mSounds.end(), what) > 0;
    }
    // The box picture is blitted once for a plain box and several times when the box is stretched,
    // so a count above one marks a stretched box.
    int BoxBlits()
    {
        FrameworkX::Image* box = mServices.BoxImage(kBox);
        return static_cast<int>(std::count_if(mTarget.mCalls.begin(), mTarget.mCalls.end(),
                                              [&](const auto& c) { return c.mSource == box; }));
    }

    XeLevelPlayData mLevel;
    MvLua mLua;
    leveltest::FakeObjectHost mObjects;
    // The member initialiser takes &mLevel, which works because mLevel is declared, and so
    // constructed, before this member.
    MvGameObject mNpc{nullptr, &mLevel};
};

TEST_F(WidgetDlg, SpeakerNameTakesAColonAndAColumnOnlyWhenGiven)
{
    struct Case
    {
        std::string name;
        std::string shown;
        int column;
    };
    // With a name, "Tobb:" is five characters at 10 pixels, a 50-pixel column; the text then
    // starts at boxX + 30 margin + 50 + 20 gap = boxX + 100, and without a name both the column
    // and the gap are 0.
    for (const Case& c : {Case{"Tobb", "Tobb:", 50}, Case{"", "", 0}})
    {
        SCOPED_TRACE(c.name);
        // The fake font appends every string it draws, so each round starts from an empty log.
        mServices.mTexts.clear();
        MvWidgetDlg* dlg = Open(Dialog("Hello", {{"Yes", {{"Exit", ""}}}}, c.name));
        EXPECT_EQ(dlg->mData.mSpeakerName, c.shown);
        EXPECT_EQ(dlg->mSpeakerRect.mWidth, c.column);
        // The float box position is rounded to the nearest pixel before it is compared with the
        // integer rects.
        const int boxX = static_cast<int>(dlg->GetBoxPos().x + 0.5f);
        EXPECT_EQ(dlg->mTextRect.mX, boxX + 30 + c.column + (c.column ? 20 : 0));

        // After 25 steps the opening is over, so every text is expected at full alpha 255.
        Step(dlg, 25);
        dlg->Draw(&mG);
        std::vector<std::string> drawn;
        for (const auto& t : mServices.mTexts)
        {
            drawn.push_back(t.text);
            EXPECT_EQ(t.alpha, 255) << t.text;
        }
        // Draw order: the speaker label when present, then the text, the option number " 1." and
        // the option label.
        std::vector<std::string> expected = {"Hello", " 1.", "Yes"};
        if (!c.shown.empty())
            expected.insert(expected.begin(), c.shown);
        EXPECT_EQ(drawn, expected);
        // The number is the second-to-last string and sits at mNumberX, while the label starts at
        // its option rect's x.
        EXPECT_EQ(mServices.mTexts.at(drawn.size() - 2).x, dlg->mNumberX);
        EXPECT_EQ(mServices.mTexts.back().x, dlg->mOptionRects[0].mX);
    }
}

TEST_F(WidgetDlg, SpeakerPictureSetsTheColumnWhenWiderAndSitsBelowTheName)
{
    mServices.AddImage("FACE", 70, 60);
    struct Case
    {
        std::string name;
        std::string face;
        int column;
        int header;
        bool drawn;
    };
    // The picture is 70 by 60: with no name the column is 70 and the header 60 + 4 = 64, while
    // "Brass Tobb:" is 11 characters, 110 wide, so the name sets the column and the header is its
    // 20-high line plus 64.
    const Case cases[] = {
        {"", "FACE", 70, 64, true},
        {"Brass Tobb", "FACE", 110, 20 + 64, true}, // the name, with ":", is wider
        // A missing picture is logged and leaves the column to the name.
        {"Tobb", "NO_FACE", 50, 20, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name + "/" + c.face);
        MvDialogData data = Dialog("Hello", {{"Yes", {{"Exit", ""}}}}, c.name);
        data.mSpeakerImg = c.face;
        MvWidgetDlg* dlg = Open(data);
        EXPECT_EQ(dlg->mSpeakerRect.mWidth, c.column);
        EXPECT_EQ(dlg->mSpeakerRect.mHeight, c.header);
        EXPECT_EQ(Logged("speaker picture NO_FACE"), !c.drawn);
        Step(dlg, 25);
        mTarget.mCalls.clear();
        dlg->Draw(&mG);
        FrameworkX::Image* face = mServices.BoxImage("FACE");
        std::vector<std::string> blits;
        for (const auto& call : mTarget.mCalls)
            if (call.mSource == face)
                blits.push_back(std::to_string(int(call.mX)) + "," + std::to_string(int(call.mY)) +
                                " a" + std::to_string(call.mColor.mAlpha));
        const Rect& col = dlg->mSpeakerRect;
        // The picture is centred in the column, 4 pixels below the name line, e.g. for "Brass
        // Tobb" at x col.mX + (110 - 70) / 2 = col.mX + 20 and y col.mY + 24.
        const int below = col.mY + (c.name.empty() ? 0 : 20) + 4;
        const std::vector<std::string> expected = {std::to_string(col.mX + (c.column - 70) / 2) +
                                                   "," + std::to_string(below) + " a255"};
        // A picture that failed to load is not drawn at all.
        EXPECT_EQ(blits, c.drawn ? expected : std::vector<std::string>{});
    }
}

TEST_F(WidgetDlg, LongTextWidensTheBoxAtMostThreeTimesThenWraps)
{
    // 10 pixels a character, margins 30, close button 30 wide: the text
    // fits while it is at most twice the room beside the speaker column.
    struct Case
    {
        bool close;
        size_t textChars;
        size_t optionChars;
        int width;
        bool stretched;
    };
    // The room beside the text is 500 - 2 x 30 = 440, so 88 characters (880) fit and 89 add a step
    // of 50; with the close button it is 410, so 82 is the limit; 300 characters stop at three
    // steps, 500 + 3 x 50 = 650.
    const Case cases[] = {
        {false, 88, 3, 500, false}, // 880 = 2 x 440
        {false, 89, 3, 550, true},
        {true, 82, 3, 500, false}, // the close button takes 30
        {true, 83, 3, 550, true},
        {false, 300, 3, 650, true}, // three tenths, no more
        // An option wider than the room right of the numbers sets the width
        // while that leaves 200 of the level free; a wider one wraps.
        {false, 10, 50, 610, true},
        {false, 10, 80, 500, false},
    };
    // The 300-character box is kept because it is the one that reaches the cap, and the wrap
    // checks after the loop use it.
    MvWidgetDlg* wrapped = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.textChars) + "/" + std::to_string(c.optionChars));
        mTarget.mCalls.clear();
        MvWidgetDlg* dlg =
            Open(Dialog(Words(c.textChars), {{Words(c.optionChars), {{"Exit", ""}}}}), c.close);
        EXPECT_EQ(dlg->mWidth, c.width);
        EXPECT_EQ(dlg->mStretched, c.stretched);
        EXPECT_FLOAT_EQ(dlg->GetBoxPos().x, (1024 - c.width) * 0.5f);
        // The text never reaches the right margin of 30, nor the 30-wide close button when one is
        // shown.
        EXPECT_LE(dlg->mTextRect.mX + dlg->mTextRect.mWidth,
                  static_cast<int>(dlg->GetBoxPos().x + 0.5f) + c.width - 30 - (c.close ? 30 : 0));
        dlg->Draw(&mG);
        // A stretched box is drawn as a nine-part box, else as the picture.
        EXPECT_EQ(BoxBlits() > 1, c.stretched);
        if (c.textChars == 300)
            wrapped = dlg;
    }
    ASSERT_NE(wrapped, nullptr);
    // The capped box wraps its text to 650 less both 30 margins, which is 590, over more than
    // three 20-high lines.
    EXPECT_EQ(wrapped->mTextRect.mWidth, 650 - 60);
    EXPECT_GT(wrapped->mTextRect.mHeight, 3 * 20);
}

TEST_F(WidgetDlg, TallContentGrowsTheBoxUpwardsAndAShorterDialogShrinksItBack)
{
    std::vector<Opt> options;
    // Six options under 300 characters of text and a speaker name make content taller than the
    // 200-pixel picture.
    for (int i = 0; i < 6; ++i)
        options.push_back({"Answer " + std::to_string(i), {{"Exit", ""}}});
    MvWidgetDlg* dlg = Open(Dialog(Words(300), options, "Tobb"));
    EXPECT_GT(dlg->mHeight, kBoxH);
    EXPECT_TRUE(dlg->mStretched);
    const float top = dlg->GetBoxPos().y;
    // Growth goes upwards: the bottom edge stays 80 pixels above the level's bottom at 768.
    EXPECT_FLOAT_EQ(top + static_cast<float>(dlg->mHeight), 768.0f - 80.0f);
    // Every option lies inside the box, below the text, in order.
    int below = dlg->mTextRect.mY + dlg->mTextRect.mHeight;
    for (const Rect& r : dlg->mOptionRects)
    {
        EXPECT_GE(r.mY, below);
        below = r.mY + r.mHeight;
    }
    // The last option still ends above the box's bottom margin of 30.
    EXPECT_LE(below, static_cast<int>(top + 0.5f) + dlg->mHeight - 30);
    // The close button sits on the top-right corner.
    EXPECT_EQ(dlg->mCloseButton->mX, static_cast<int>(dlg->GetBoxPos().x) + dlg->mWidth - 30);
    EXPECT_EQ(dlg->mCloseButton->mY, static_cast<int>(top));

    // The same box re-laid with short data goes back to the picture's 200 height, unstretched,
    // with its top at 768 - 200 - 80 = 488.
    dlg->SetData(Dialog("Short", {{"Bye", {{"Exit", ""}}}}));
    dlg->Layout();
    EXPECT_EQ(dlg->mHeight, kBoxH);
    EXPECT_FALSE(dlg->mStretched);
    EXPECT_FLOAT_EQ(dlg->GetBoxPos().y, 768.0f - kBoxH - 80.0f);
}

TEST_F(WidgetDlg, AFlagOnlyOptionKeepsTheDialogOpenAndTakesNoFurtherOption)
{
    MvWidgetDlg* dlg = Open(Dialog("Hm", {{"Note it", {{"SetGlobalBoolFlagNow", "met"}}},
                                          {"Leave", {{"Exit", ""}}},
                                          {"Next", {{"LoadNextDialog", "no such dialog"}}}}));
    // Thirty steps finish the opening before any click, and later tests do the same.
    Step(dlg, 30);
    Click(dlg, 0);
    // A global flag action writes to the level's mCsData.
    EXPECT_TRUE(mLevel.mCsData.GetBool("met"));
    // An option has already been chosen, so the Exit of "Leave" and the switch of "Next" are
    // ignored and the box stays kShown.
    Click(dlg, 1);
    Click(dlg, 2);
    Step(dlg, 60);
    EXPECT_EQ(dlg->mState, MvWidgetDlg::kShown);
    EXPECT_TRUE(IsOpen(dlg));

    // Only the close button ends it now.
    dlg->ButtonClicked(MvWidgetDlg::kCloseButtonId);
    Step(dlg, 25);
    EXPECT_FALSE(IsOpen(dlg));

    // An unknown next dialog leaves the box showing, unswitched.
    dlg = Open(Dialog("Hm", {{"Next", {{"LoadNextDialog", "no such dialog"}}}}));
    Step(dlg, 30);
    Click(dlg, 0);
    Step(dlg, 30);
    EXPECT_EQ(dlg->mState, MvWidgetDlg::kShown);
    EXPECT_EQ(dlg->mData.mText, "Hm");
}

TEST_F(WidgetDlg, LateActionsRunOnlyWhenTheCloseFadeEnds)
{
    MvWidgetDlg* dlg = Open(Dialog("Deal?", {{"Deal",
                                              {{"SetGlobalBoolFlagNow", "now"},
                                               {"SetGlobalBoolFlagLate", "late"},
                                               {"SetObjBoolFlagNow", "objNow"},
                                               {"SetObjBoolFlagLate", "objLate"},
                                               {"ExecuteObjLuaFuncNow", "FnNow"},
                                               {"ExecuteObjLuaFuncLate", "FnLate"},
                                               {"Exit", ""}}}}));
    Step(dlg, 30);
    // The click runs the Now actions at once, in order (level flag, opener flag, T.FnNow), and
    // Exit starts the close.
    Click(dlg, 0);
    EXPECT_EQ(dlg->mState, MvWidgetDlg::kClosing);
    EXPECT_TRUE(mLevel.mCsData.GetBool("now"));
    EXPECT_TRUE(mNpc.mCsData.GetBool("objNow"));
    EXPECT_EQ(Calls(), "now;");

    // After 24 of the 25 close steps no late action has run yet and the box is still a child of
    // the level.
    Step(dlg, 24);
    EXPECT_FALSE(mLevel.mCsData.GetBool("late"));
    EXPECT_FALSE(mNpc.mCsData.GetBool("objLate"));
    EXPECT_EQ(Calls(), "now;");
    EXPECT_TRUE(IsOpen(dlg));

    // The 25th step runs the late actions, sets kGone, takes the box out of the level and puts it
    // in the deferred delete list.
    Step(dlg, 1);
    EXPECT_TRUE(mLevel.mCsData.GetBool("late"));
    EXPECT_TRUE(mNpc.mCsData.GetBool("objLate"));
    EXPECT_EQ(Calls(), "now;late;");
    EXPECT_EQ(dlg->mState, MvWidgetDlg::kGone);
    EXPECT_FALSE(IsOpen(dlg));
    const auto& deferred = FrameworkX::GetDefaultWidgetAppHost().mDeferred;
    EXPECT_NE(std::find(deferred.begin(), deferred.end(), dlg), deferred.end());
}

TEST_F(WidgetDlg, ObjectActionsNeedAGameObject)
{
    MorvessaObject plain;
    // The opener is a plain MorvessaObject, not an MvGameObject, so object flags, the unknown-key
    // integer and both Lua calls are skipped, while the level flag and Exit still take effect.
    MvWidgetDlg* dlg = Open(Dialog("?", {{"Go",
                                          {{"SetObjBoolFlagNow", "flag"},
                                           {"ExecuteObjLuaFuncNow", "FnNow"},
                                           {"Coins", "5"},
                                           {"ExecuteObjLuaFuncLate", "FnLate"},
                                           {"SetGlobalBoolFlagNow", "level"},
                                           {"Exit", ""}}}}),
                            true, &plain);
    Step(dlg, 30);
    Click(dlg, 0);
    Step(dlg, 25);
    EXPECT_FALSE(IsOpen(dlg));
    EXPECT_FALSE(plain.mCsData.IfExistsBool("flag"));
    EXPECT_FALSE(plain.mCsData.IfExistsInt("Coins"));
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(mLevel.mCsData.GetBool("level"));
}

// A carried item whose script opened the conversation is used up (done,
// then deleted by the level's Compact) while the box is open: the late
// actions at the close skip it, the level's own still run.
TEST_F(WidgetDlg, AnOpenerGoneFromTheLevelIsLeftAlone)
{
    auto* item = new MvGameObject(nullptr, &mLevel);
    item->mName = "coin";
    item->mScriptTag = "T";
    // The item is both in mObjs, which Compact clears of done objects, and in mLevelObjs, the list
    // the object actions are checked against.
    mLevel.mObjs.push_back(item);
    mLevel.mLevelObjs.push_back(item);
    MvWidgetDlg* dlg = Open(Dialog("Pay?", {{"Pay",
                                             {{"ExecuteObjLuaFuncLate", "FnLate"},
                                              {"SetObjBoolFlagLate", "paid"},
                                              {"SetGlobalBoolFlagLate", "sold"},
                                              {"Exit", ""}}}}),
                            true, item);
    Step(dlg, 30);
    Click(dlg, 0);
    // The item is marked done and compacted away after the click, so at the close its late Lua
    // call and flag are skipped (calls stays empty) while the level flag "sold" is still set.
    item->mIsDone = true;
    mLevel.Compact();
    ASSERT_TRUE(mLevel.mObjs.empty());
    Step(dlg, 25);
    EXPECT_FALSE(IsOpen(dlg));
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(mLevel.mCsData.GetBool("sold"));

    // A scene object of a level the player has left meanwhile.
    dlg = Open(Dialog("Bye?", {{"Bye", {{"ExecuteObjLuaFuncNow", "FnNow"}, {"Exit", ""}}}}));
    Step(dlg, 30);
    // With mLevelObjs cleared, mNpc no longer belongs to the level, so even the Now Lua call is
    // skipped.
    mLevel.mLevelObjs.clear();
    Click(dlg, 0);
    EXPECT_EQ(Calls(), "");
}

TEST_F(WidgetDlg, AnUnknownActionKeyStoresItsLeadingIntegerOnTheObject)
{
    struct Case
    {
        std::string value;
        int stored;
    };
    // The parse skips leading spaces, takes a sign, stops at the first non-digit and gives 0 with
    // no digits; the key is stored even when its value is 0.
    const Case cases[] = {
        {"12", 12}, {"abc", 0}, {" 42 apples", 42},
        {"-7", -7}, {"", 0},    {"99999999999", INT_MAX}, // held to the int range
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        MvWidgetDlg* dlg = Open(Dialog("?", {{"Pay", {{"Coins", c.value}}}}));
        Step(dlg, 30);
        Click(dlg, 0);
        EXPECT_TRUE(mNpc.mCsData.IfExistsInt("Coins"));
        EXPECT_EQ(mNpc.mCsData.GetInt("Coins"), c.stored);
    }
}

TEST_F(WidgetDlg, LoadNextDialogFlashesSwitchesAfterTwentyUpdatesAndThenSpeaks)
{
    // Ids 5 and 6 are the numbers the fake logs for the two voice-overs, e.g. "play 5".
    mServices.mLoadedSounds = {{"MvSFX_VO_1", 5}, {"MvSFX_VO_2", 6}};
    // The next dialog is looked up by its id in the services' dialog table.
    mServices.mDialogs["second"] =
        Dialog("Second", {{"Thanks", {{"ExecuteObjLuaFuncLate", "FnLate"}, {"Exit", ""}}}}, "Orv",
               "MvSFX_VO_2");
    MvWidgetDlg* dlg = Open(
        Dialog("First", {{"More", {{"SetGlobalBoolFlagLate", "a"}, {"LoadNextDialog", "second"}}}},
               "Tobb", "MvSFX_VO_1"));
    // The first voice starts on step 26, one step after the 25-step opening.
    Step(dlg, 25);
    EXPECT_FALSE(Sound("play 5"));
    Step(dlg, 1);
    EXPECT_TRUE(Sound("play 5"));

    // Choosing the option stops and discards the playing voice and puts the box in kSwitching.
    Click(dlg, 0);
    EXPECT_TRUE(Sound("stop 5"));
    EXPECT_TRUE(Sound("discard 5"));
    EXPECT_EQ(dlg->mState, MvWidgetDlg::kSwitching);
    // The click flash lasts 16 steps, and the new data is applied 4 steps later, on the 20th step
    // after the click (15 + 1 + 3 + 1).
    Step(dlg, 15);
    EXPECT_TRUE(dlg->mClickFlash.IsChanging());
    Step(dlg, 1);
    EXPECT_FALSE(dlg->mClickFlash.IsChanging());
    Step(dlg, 3);
    EXPECT_EQ(dlg->mData.mText, "First");
    Step(dlg, 1);
    EXPECT_EQ(dlg->mData.mText, "Second");
    EXPECT_EQ(dlg->mData.mSpeakerName, "Orv:");
    EXPECT_EQ(dlg->mState, MvWidgetDlg::kShown);
    EXPECT_FALSE(dlg->mOptionChosen);
    // No fade: the box stays fully visible through the switch.
    EXPECT_FLOAT_EQ(dlg->mAlpha.GetVal(), 1.0f);
    EXPECT_FALSE(Sound("play 6"));
    // The second voice starts one step after the switch, with no second opening.
    Step(dlg, 1);
    EXPECT_TRUE(Sound("play 6"));

    // The late actions of both dialogs run once, at the final close.
    Click(dlg, 0);
    EXPECT_FALSE(mLevel.mCsData.GetBool("a"));
    Step(dlg, 25);
    EXPECT_TRUE(mLevel.mCsData.GetBool("a"));
    EXPECT_EQ(Calls(), "late;");
}

TEST_F(WidgetDlg, CloseButtonFollowsTheOpenersFlag)
{
    // The flag set by the opener shows or hides the button and enables or disables it, and both
    // stay the same through the opening.
    for (bool close : {true, false})
    {
        SCOPED_TRACE(close);
        MvWidgetDlg* dlg = Open(Dialog("Hi", {{"Bye", {{"Exit", ""}}}}), close);
        EXPECT_EQ(dlg->mCloseButton->mVisible, close);
        EXPECT_EQ(dlg->mCloseButton->mDisabled, !close);
        Step(dlg, 30);
        EXPECT_EQ(dlg->mCloseButton->mVisible, close);
        EXPECT_EQ(dlg->mCloseButton->mDisabled, !close);
    }
    // Closing disables it but keeps its normal look while it fades.
    MvWidgetDlg* dlg = Open(Dialog("Hi", {{"Bye", {{"Exit", ""}}}}));
    Step(dlg, 30);
    dlg->ButtonClicked(MvWidgetDlg::kCloseButtonId);
    EXPECT_TRUE(dlg->mCloseButton->mDisabled);
    EXPECT_EQ(dlg->mCloseButton->mDisabledCel, dlg->mCloseButton->mNormalCel);
    EXPECT_EQ(dlg->mState, MvWidgetDlg::kClosing);
}

TEST_F(WidgetDlg, AConversationWithoutOptionsIsLoggedAndShowsItsCloseButton)
{
    // What an unknown dialog id gives the opener.
    MvWidgetDlg* dlg = Open(MvDialogData(), false);
    EXPECT_TRUE(Logged("no option"));
    EXPECT_TRUE(dlg->mHasCloseButton);
    EXPECT_TRUE(dlg->mCloseButton->mVisible);
    EXPECT_FALSE(dlg->mCloseButton->mDisabled);
    Step(dlg, 30);
    dlg->ButtonClicked(MvWidgetDlg::kCloseButtonId);
    Step(dlg, 25);
    EXPECT_FALSE(IsOpen(dlg));
}

TEST_F(WidgetDlg, IgnoredClicks)
{
    MvWidgetDlg* dlg = Open(Dialog("?", {{"Hit", {{"SetGlobalBoolFlagNow", "hit"}}}}));
    Step(dlg, 30);
    // A double click is ignored, as are presses one pixel left of the rect and at y + height,
    // which lies outside the rect.
    Click(dlg, 0, 2); // a double click
    const Rect& r = dlg->mOptionRects[0];
    dlg->MouseDown(r.mX - 1, r.mY, 1);
    dlg->MouseDown(r.mX, r.mY + r.mHeight, 1);
    EXPECT_FALSE(mLevel.mCsData.GetBool("hit"));
    EXPECT_FALSE(dlg->mOptionChosen);
    // Once closing, an option would bring back a fading box.
    dlg->ButtonClicked(MvWidgetDlg::kCloseButtonId);
    Click(dlg, 0);
    EXPECT_FALSE(mLevel.mCsData.GetBool("hit"));
}

TEST_F(WidgetDlg, VoiceOvers)
{
    // A sound in mLoadableSounds is loaded when asked for, which logs "load MvSFX_VO_3" before
    // "play 9".
    mServices.mLoadableSounds = {{"MvSFX_VO_3", 9}};
    // A missing voice file: silent, logged, the dialog goes on.
    MvWidgetDlg* silent = Open(Dialog("...", {{"Bye", {{"Exit", ""}}}}, "", "MvSFX_gone"));
    Step(silent, 30);
    EXPECT_TRUE(Logged("no voice-over MvSFX_gone"));
    Click(silent, 0);
    Step(silent, 25);
    EXPECT_FALSE(IsOpen(silent));

    // The close button leaves the voice playing through the fade; it ends,
    // and the sound loaded for it is freed, with the box.
    mServices.mSounds.clear();
    MvWidgetDlg* dlg = Open(Dialog("Listen", {{"Bye", {{"Exit", ""}}}}, "", "MvSFX_VO_3"));
    // Twenty-six steps cover the opening plus the step that starts the voice.
    Step(dlg, 26);
    EXPECT_EQ(mServices.mSounds, (std::vector<std::string>{"load MvSFX_VO_3", "play 9"}));
    // The close button does not stop the voice: after the 25-step fade only the load and play
    // entries are logged.
    dlg->ButtonClicked(MvWidgetDlg::kCloseButtonId);
    Step(dlg, 25);
    EXPECT_FALSE(IsOpen(dlg));
    EXPECT_EQ(mServices.mSounds.size(), 2u);
    // Stop, discard and free are logged only when the deferred delete destroys the box.
    FrameworkX::GetDefaultWidgetAppHost().FlushDeferredDeletes();
    EXPECT_EQ(mServices.mSounds, (std::vector<std::string>{"load MvSFX_VO_3", "play 9", "stop 9",
                                                           "discard 9", "free 9"}));
}

// Records each text with its colour and draw mode.
class ColorFont : public boxtest::FakeFont
{
public:
    // Same 20 by 15 size as the stock fake font; each draw is also logged as "text r,g,b,a", with
    // "+" added for additive draws.
    ColorFont(std::vector<boxtest::TextCall>& log, std::vector<std::string>& colors)
        : FakeFont(20, 15, log), mColors(&colors)
    {
    }
    void DrawString(FrameworkX::Graphics* g, int x, int y, const std::string& text,
                    const Color& color, const Rect& clip) override
    {
        // Only draws onto a non-empty image are recorded in the colour list, though every call
        // still reaches the base font.
        if (!FrameworkX::Graphics::IsEmptyImage(g->mImage))
            mColors->push_back(text + " " + std::to_string(color.mRed) + "," +
                               std::to_string(color.mGreen) + "," + std::to_string(color.mBlue) +
                               "," + std::to_string(color.mAlpha) +
                               (g->GetDrawMode() == FrameworkX::DRAWMODE_ADDITIVE ? "+" : ""));
        FakeFont::DrawString(g, x, y, text, color, clip);
    }
    std::vector<std::string>* mColors;
};

TEST_F(WidgetDlg, HoveredOptionIsLitThenDarkWhileClickedOrClosing)
{
    std::vector<std::string> colors;
    // The font is replaced before Open, so the dialog built there uses the recording font.
    mServices.mFonts[kFont] = std::make_unique<ColorFont>(mServices.mTexts, colors);
    // A WidgetManager over the level gives the dialog a mouse position to test for hover; the
    // level is taken out of it at the end.
    FrameworkX::WidgetManager manager;
    manager.AddChild(&mLevel);
    MvWidgetDlg* dlg = Open(Dialog("", {{"A", {{"SetGlobalBoolFlagNow", "a"}}}, {"B", {}}}));
    Step(dlg, 25);
    const Rect a = dlg->mOptionRects[0];
    manager.mLastMouseX = a.mX;
    manager.mLastMouseY = a.mY;
    auto drawn = [&]
    {
        colors.clear();
        dlg->Draw(&mG);
        return colors;
    };
    // The hovered option's number and label use the fourth colour, and a second additive draw of
    // the label in 80,80,80 at alpha 100 lights it; option B keeps the first colour.
    const std::vector<std::string> lit = {" 1. 255,209,128,255", "A 255,209,128,255",
                                          "A 80,80,80,100+", " 2. 234,181,89,255",
                                          "B 234,181,89,255"};
    EXPECT_EQ(drawn(), lit);

    const std::vector<std::string> dark = {" 1. 46,29,0,255", "A 46,29,0,255", "A 80,80,80,100+",
                                           " 2. 234,181,89,255", "B 234,181,89,255"};
    // For the 15 steps after the click the pressed option is drawn in the fifth colour, on the
    // 16th it is lit again, and a close turns it dark once more.
    Click(dlg, 0);
    Step(dlg, 15);
    EXPECT_EQ(drawn(), dark);
    Step(dlg, 1);
    EXPECT_EQ(drawn(), lit);
    dlg->ButtonClicked(MvWidgetDlg::kCloseButtonId);
    EXPECT_EQ(drawn(), dark);
    manager.RemoveChild(&mLevel);
}

TEST_F(WidgetDlg, MissingPictureOrFontIsAnErrorNamingIt)
{
    for (const char* missing : {kBox, kClose, kFont})
    {
        SCOPED_TRACE(missing);
        const std::string box = missing == kBox ? "NO_BOX" : kBox;
        const std::string close = missing == kClose ? "NO_CLOSE" : kClose;
        const std::string font = missing == kFont ? "NO_FONT" : kFont;
        try
        {
            // The constructor itself throws a std::runtime_error whose message names the missing
            // picture or font, as each round swaps one of the three for a "NO_" name.
            MvWidgetDlg dlg(nullptr, &mLevel, &mNpc, box, close, font, {30, 30, 30, 30}, true);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE(std::string(e.what()).find("NO_"), std::string::npos) << e.what();
        }
    }
}

} // namespace
