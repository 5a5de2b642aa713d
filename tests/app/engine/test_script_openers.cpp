// The game's free script functions called from scripts on a level of the
// test application: what each opener lays over the level and how, the
// particle recolouring, the profile values, and nil arguments, which end
// as script errors. Pictures are known both to the resource manager (which
// the openers' image handles ask) and to the boxes' services (which the
// widgets ask); sounds only to the services.

#include "game_harness.h"

#include "../../gamedata/data_tree_fixture.h"
#include "../../level/box_services_fixture.h"

#include "app/core/xe_string.h"
#include "level/mv_frame_widget.h"
#include "level/mv_info_overlay.h"
#include "level/mv_show_widget.h"
#include "level/mv_widget_dlg.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "scripting/game/mv_lua.h"
#include "scripting/game/mv_openers.h"
#include "scripting/xe_lua_include.h"
#include "screens/vu_journal_widget.h"
#include "widgets/xe_widget_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace xetest;

namespace
{

class ScriptOpeners : public ::testing::Test
{
protected:
    ScriptOpeners()
    {
        XeGobj& app = *mHarness.mApp;
        // A small data folder: the emitter list "FLAME" has two emitters and
        // the conversation "D1" the speaker "Tobb".
        for (const auto& [id, value] : datatree::TreeProperties())
            app.SetPropertyText(id, XeUtf8ToWide(value));
        datatree::Write(mHarness.mDir.Path(), datatree::CompleteTree());
        {
            datatree::CurrentFolder here(mHarness.mDir.Path());
            app.mDataManager.LoadData("/");
        }
        app.mLua = new MvLua();
        app.mLua->Init();
        app.mLua->RegisterFunctions();
        app.ExposeGlobalsToScript();

        // The resource manager reports its first failed look-up ever after:
        // the pictures the level and the object look up are there.
        Picture("MV_IMG_CMN_OBJ_BAR", 800, 80);
        Picture("MV_IMG_CMN_ZOOM_BOX_CLOSE", 24, 24);
        mLevel = std::make_unique<XeLevelPlayData>(app);
        mLevel->Resize(0, 0, 1024, 768);
        mObj = std::make_unique<MvGameObject>(&app, mLevel.get());
        mObj->mName = "thing";
        luabind::globals(L())["level"] = mLevel.get();
        luabind::globals(L())["obj"] = mObj.get();

        SelectBoxServices(&mServices);
        for (const char* id : {"MV_FONT_LINE_INFO_TEXT", "MV_FONT_DLG_TXT"})
            mServices.AddFont(id, 18, 14);
        mServices.mStrings["TXT_1"] = "The tide turns.";
        mServices.mLoadedSounds["MvSFX_gen_CloseLook"] = 1;
        // The application's cursor before an opener runs.
        App().ChangeCursor(FrameworkX::CURSOR_HAND);
    }
    ~ScriptOpeners() override
    {
        mLevel->RemoveAllChildren(true, false);
        mObj.reset();
        mLevel.reset();
        SelectBoxServices(nullptr);
    }

    void Picture(const std::string& id, int w, int h)
    {
        mHarness.mResources->AddImage(id, w, h);
        mServices.AddImage(id, w, h);
    }
    void OverlayPictures()
    {
        Picture("MV_IMG_CMN_InfoOverlay", 1024, 768);
        Picture("MV_IMG_CMN_InfoOverlayTextStrip", 900, 120);
        Picture("MV_IMG_CMN_InfoOverlayMorvessa", 64, 64);
    }
    void DialogPictures()
    {
        Picture("MV_IMG_CMN_dialogbox", 500, 300);
        Picture("MV_IMG_CMN_PUZZLE_DIALOG_CLOSE", 30, 30);
    }

    // The level's children of that type, in order.
    template <class W> std::vector<W*> Children()
    {
        std::vector<W*> out;
        for (FrameworkX::Widget* w : mLevel->mChildren)
            if (auto* typed = dynamic_cast<W*>(w))
                out.push_back(typed);
        return out;
    }
    // The widget's own rectangle (a conversation box keeps a size of its own
    // beside it).
    static FrameworkX::Rect Bounds(FrameworkX::WidgetContainer& w)
    {
        return FrameworkX::Rect(w.mX, w.mY, w.mWidth, w.mHeight);
    }

    lua_State* L() { return mHarness.mApp->mLua->mLuaState; }
    XeGobj& App() { return *mHarness.mApp; }

    // Runs the text; "" when it ran, else the error.
    std::string Run(const std::string& text)
    {
        try
        {
            mHarness.mApp->mLua->RunScript(text);
            return "";
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
    }

    GameHarness mHarness;
    boxtest::FakeBoxServices mServices;
    std::unique_ptr<XeLevelPlayData> mLevel;
    std::unique_ptr<MvGameObject> mObj;
};

XeParticleInitInfo::ColorF Rgb(float r, float g, float b)
{
    return {r, g, b, 255.0f};
}

} // namespace

TEST_F(ScriptOpeners, TheInfoOverlayCoversTheLevelAndStartsOpening)
{
    OverlayPictures();
    ASSERT_EQ(Run("AddInfoOverlayWidget(level, 'SeenTide', 'TXT_1', 'VO_1')"), "");
    const auto overlays = Children<MvInfoOverlayWidget>();
    ASSERT_EQ(overlays.size(), 1u);
    const MvInfoOverlayWidget& o = *overlays[0];
    EXPECT_EQ(App().CurrentCursor(), FrameworkX::CURSOR_POINTER);
    EXPECT_EQ(Bounds(*overlays[0]), FrameworkX::Rect(0, 0, 1024, 768));
    EXPECT_EQ(o.mState, MvInfoOverlayWidget::kOpening); // started
    EXPECT_EQ(o.mKey, "SeenTide");
    EXPECT_EQ(o.mText, "The tide turns.");
    EXPECT_EQ(o.mVoiceId, "VO_1");
    EXPECT_EQ(o.mBgImageId, "MV_IMG_CMN_InfoOverlay");
    EXPECT_EQ(o.mStripImageId, "MV_IMG_CMN_InfoOverlayTextStrip");
    EXPECT_EQ(o.mEmblemImageId, "MV_IMG_CMN_InfoOverlayMorvessa");
    EXPECT_EQ(o.mFontId, "MV_FONT_LINE_INFO_TEXT");
    EXPECT_EQ(std::make_pair(o.mStripStart.x, o.mStripStart.y), std::make_pair(0.0f, 560.0f));
    EXPECT_EQ(std::make_pair(o.mEmblemPos.x, o.mEmblemPos.y), std::make_pair(50.0f, 20.0f));
}

TEST_F(ScriptOpeners, AnInfoOverlayWithoutItsEmblemOrStripMakesNothing)
{
    for (const char* missing :
         {"MV_IMG_CMN_InfoOverlayMorvessa", "MV_IMG_CMN_InfoOverlayTextStrip"})
    {
        SCOPED_TRACE(missing);
        OverlayPictures();
        mHarness.mResources->mImages.erase(missing);
        const std::string error = Run("AddInfoOverlayWidget(level, 'k', 'TXT_1', '')");
        // (The manager goes on reporting its first miss: the text names the
        // first test's picture.)
        EXPECT_NE(error.find("Image resource not found"), std::string::npos) << error;
        EXPECT_TRUE(mLevel->mChildren.empty()) << missing;
        EXPECT_EQ(App().CurrentCursor(), FrameworkX::CURSOR_HAND) << missing;
    }
}

TEST_F(ScriptOpeners, TheZoomFrameKeepsTheCursorAndTakesTheZoomBoxSizeAtXY)
{
    Picture("MV_IMG_CMN_ZOOM_BOX", 300, 220);
    // A game object serves as the scene object it is.
    ASSERT_EQ(Run("MakeFrameWidget(level, obj, 10, 15, 120, 40)"), "");
    const auto frames = Children<MvFrameWidget>();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(App().CurrentCursor(), FrameworkX::CURSOR_HAND);
    EXPECT_EQ(Bounds(*frames[0]), FrameworkX::Rect(120, 40, 300, 220));
    EXPECT_EQ(frames[0]->mObject, mObj.get());
    EXPECT_EQ(frames[0]->mTimer, 10);
    EXPECT_EQ(frames[0]->mCloseTime, 15);
}

TEST_F(ScriptOpeners, TheCloseLookShowsTheObjectsBigPictureWithItsCloseButtonUnderIt)
{
    Picture("BIG_LETTER", 400, 300);
    Picture("MV_IMG_CMN_BOOK_CLOSE", 40, 20);
    mObj->mBigImage = "BIG_LETTER";
    ASSERT_EQ(Run("AddShowWidget(level, obj, 'ReadLetter')"), "");
    const auto shows = Children<MvShowWidget>();
    ASSERT_EQ(shows.size(), 1u);
    MvShowWidget& show = *shows[0];
    EXPECT_EQ(App().CurrentCursor(), FrameworkX::CURSOR_POINTER);
    EXPECT_EQ(Bounds(show), FrameworkX::Rect(0, 0, 1024, 768));
    EXPECT_EQ(show.mKey, "ReadLetter");
    EXPECT_EQ(show.mPicId, "BIG_LETTER");
    EXPECT_EQ(show.mObject, mObj.get());
    // Three quarters of the button inside the picture's right edge, 6 below.
    ASSERT_NE(show.mCloseButton, nullptr);
    const FrameworkX::FRect& pic = show.mPicRect;
    EXPECT_EQ(show.mCloseButton->mX, int(pic.mX + pic.mWidth - 30.0f));
    EXPECT_EQ(show.mCloseButton->mY, int(pic.mY + pic.mHeight + 6.0f));

    // Without the close picture nothing is made.
    mLevel->RemoveAllChildren(true, false);
    mHarness.mResources->mImages.erase("MV_IMG_CMN_BOOK_CLOSE");
    EXPECT_NE(Run("AddShowWidget(level, obj, 'ReadLetter')"), "");
    EXPECT_TRUE(mLevel->mChildren.empty());
}

TEST_F(ScriptOpeners, TheConversationFormIsChosenByTheThirdArgumentsType)
{
    DialogPictures();
    struct Case
    {
        const char* script;
        const char* text;
        const char* speaker; // as the box shows it
        bool closable;
    } cases[] = {
        // A record made by the script: the box shows a copy.
        {"local d = MvDialogData() d.mText = 'Mind the step' d.mSpeakerName = 'Orla'"
         " d:AddOption('Thanks', '', '', '') AddDialogWidget(level, obj, d, true)"
         " assert(d.mSpeakerName == 'Orla')",
         "Mind the step", "Orla:", true},
        // No speaker: no lone colon.
        {"local d = MvDialogData() d.mText = 'Silence' d:AddOption('Go', '', '', '')"
         " AddDialogWidget(level, obj, d, false)",
         "Silence", "", false},
        // By id, from the data tables.
        {"AddDialogWidget(level, obj, 'D1', false)", "Hello", "Tobb:", false},
        // An unknown id opens the box empty.
        {"AddDialogWidget(level, obj, 'NO_SUCH', true)", "", "", true},
    };
    for (const Case& c : cases)
    {
        App().ChangeCursor(FrameworkX::CURSOR_HAND);
        ASSERT_EQ(Run(c.script), "") << c.script;
        const auto boxes = Children<MvWidgetDlg>();
        ASSERT_EQ(boxes.size(), 1u) << c.script;
        const MvWidgetDlg& box = *boxes[0];
        EXPECT_EQ(box.mData.mText, c.text) << c.script;
        EXPECT_EQ(box.mData.mSpeakerName, c.speaker) << c.script;
        EXPECT_EQ(box.mHasCloseButton, c.closable) << c.script;
        EXPECT_EQ(box.mObject, mObj.get()) << c.script;
        EXPECT_EQ(box.mPdata, mLevel.get()) << c.script;
        EXPECT_EQ(Bounds(*boxes[0]), FrameworkX::Rect(0, 0, 1024, 768)) << c.script;
        EXPECT_EQ(App().CurrentCursor(), FrameworkX::CURSOR_POINTER) << c.script;
        mLevel->RemoveAllChildren(true, false);
    }
    // Neither a record nor a text in third place matches no form.
    EXPECT_NE(Run("AddDialogWidget(level, obj, 5, true)"), "");
    EXPECT_NE(Run("AddDialogWidget(level, obj, MvBookPages(), true)"), "");
    EXPECT_TRUE(mLevel->mChildren.empty());
}

TEST_F(ScriptOpeners, ParticleColoursComeFromTheObjectsDataForNAndRecolourTheFirstEmitterOnly)
{
    const XeParticleInitInfo::ColorF white = {255, 255, 255, 255};
    // The keys of n = 2; those of n = 1 and 12 must not be read. Blue_e_2
    // is missing and reads 0.
    ASSERT_EQ(Run("local c = obj.mCsData"
                  " c:SetVal('Red_s_2', 10) c:SetVal('Green_s_2', 11) c:SetVal('Blue_s_2', 12)"
                  " c:SetVal('Red_m_2', 20) c:SetVal('Green_m_2', 21) c:SetVal('Blue_m_2', 22)"
                  " c:SetVal('Red_e_2', 30) c:SetVal('Green_e_2', 31)"
                  " c:SetVal('Red_s_1', 99) c:SetVal('Blue_e_12', 99)"
                  " ChangeParticleSystemColor(level, obj, 'FLAME', 2)"),
              "");
    ASSERT_EQ(mObj->mPsys.mEmitters.size(), 2u);
    const XeParticleInitInfo& first = mObj->mPsys.mEmitters[0]->mInfo;
    EXPECT_EQ(first.mName, "a");
    EXPECT_EQ(first.mStartColor, Rgb(10, 11, 12));
    EXPECT_EQ(first.mMidColor, Rgb(20, 21, 22));
    EXPECT_EQ(first.mEndColor, Rgb(30, 31, 0));
    EXPECT_FLOAT_EQ(first.mSpawnRate, 0.5f);
    const XeParticleInitInfo& second = mObj->mPsys.mEmitters[1]->mInfo;
    EXPECT_EQ(second.mStartColor, white);
    EXPECT_EQ(second.mMidColor, white);
    EXPECT_EQ(second.mEndColor, white);
    EXPECT_EQ(mObj->mPsysId, "FLAME");

    // A second call rebuilds the system: the old emitters are replaced.
    ASSERT_EQ(Run("ChangeParticleSystemColor(level, obj, 'FLAME', 7)"), "");
    ASSERT_EQ(mObj->mPsys.mEmitters.size(), 2u);
    EXPECT_EQ(mObj->mPsys.mEmitters[0]->mInfo.mStartColor, Rgb(0, 0, 0));
}

TEST_F(ScriptOpeners, AnUnknownEmitterIdIsAnErrorThatLeavesTheObjectAsItWas)
{
    mObj->SetupParticleSystem("FLAME");
    const XeParticleEmitter* before = mObj->mPsys.mEmitters[0].get();
    try
    {
        ChangeParticleSystemColor(mLevel.get(), mObj.get(), "SMOKE", 1);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(
            e.what(),
            "MvGameObject::SetupParticleSystem(): Could not find emitter info for Id SMOKE");
    }
    EXPECT_EQ(mObj->mPsysId, "FLAME");
    ASSERT_EQ(mObj->mPsys.mEmitters.size(), 2u);
    EXPECT_EQ(mObj->mPsys.mEmitters[0].get(), before);
    // From a script it is a script error carrying the same text.
    EXPECT_NE(Run("ChangeParticleSystemColor(level, obj, 'SMOKE', 1)")
                  .find("Could not find emitter info for Id SMOKE"),
              std::string::npos);
}

TEST_F(ScriptOpeners, ProfileValuesOfTheCurrentPlayer)
{
    // No player yet: nothing to read, nothing written.
    EXPECT_EQ(Run("assert(GetCurrentProfileDataBool(gGobj, 'Seen') == false)"
                  " SetCurrentProfileData(gGobj, 'Seen', '1')"),
              "");
    TiXmlDocument& profile = mHarness.AddProfile();
    EXPECT_EQ(Run("assert(GetCurrentProfileDataBool(gGobj, 'Seen') == false)"
                  " SetCurrentProfileData(gGobj, 'Seen', '1')"
                  " assert(GetCurrentProfileDataBool(gGobj, 'Seen') == true)"
                  " SetCurrentProfileData(gGobj, 'Seen', 'true')"
                  " assert(GetCurrentProfileDataBool(gGobj, 'Seen') == false)"
                  " SetCurrentProfileData(gGobj, 'Count', '-3')"
                  " assert(GetCurrentProfileDataBool(gGobj, 'Count') == true)"),
              "");
    std::string value;
    ASSERT_EQ(XeXmlData::get_string(profile, "Count", value), XeXmlData::kRead);
    EXPECT_EQ(value, "-3");
    // A key that cannot be an element name would make the profile unreadable.
    EXPECT_NE(Run("SetCurrentProfileData(gGobj, 'two words', '1')"), "");
}

TEST_F(ScriptOpeners, NilForTheLevelTheObjectOrTheApplicationIsAScriptError)
{
    OverlayPictures();
    DialogPictures();
    Picture("MV_IMG_CMN_ZOOM_BOX", 300, 220);
    Picture("MV_IMG_CMN_BOOK_CLOSE", 40, 20);
    for (const char* script : {
             "AddInfoOverlayWidget(nil, 'k', 'TXT_1', '')",
             "MakeFrameWidget(nil, obj, 10, 10, 0, 0)",
             "MakeFrameWidget(level, nil, 10, 10, 0, 0)",
             "AddShowWidget(nil, obj, 'k')",
             "AddShowWidget(level, nil, 'k')",
             "AddDialogWidget(nil, obj, 'D1', true)",
             "AddDialogWidget(level, nil, 'D1', true)",
             "AddDialogWidget(nil, obj, MvDialogData(), true)",
             "AddDialogWidget(level, nil, MvDialogData(), true)",
             "AddDialogWidget(level, obj, nil, true)",
             "ChangeParticleSystemColor(nil, obj, 'FLAME', 1)",
             "ChangeParticleSystemColor(level, nil, 'FLAME', 1)",
             "GetCurrentProfileDataBool(nil, 'k')",
             "SetCurrentProfileData(nil, 'k', 'v')",
         })
        EXPECT_NE(Run(script), "") << script;
    EXPECT_TRUE(mObj->mPsys.mEmitters.empty());
    EXPECT_TRUE(mLevel->mChildren.empty());
    // A level made without the application's services reaches nothing.
    XeLevelPlayData bare(static_cast<XeLevelHost*>(nullptr));
    luabind::globals(L())["bare"] = &bare;
    EXPECT_NE(Run("AddDialogWidget(bare, obj, 'D1', true)"), "");
    EXPECT_TRUE(bare.mChildren.empty());
}

// The game's one road to the journal: the level's button id 1 asks the
// application, which lays the journal over the level. Scripts have no
// journal opener of their own.
TEST_F(ScriptOpeners, TheLevelsJournalButtonOpensTheJournalThroughTheApplication)
{
    Picture("MV_IMG_CMN_JOURNAL", 640, 560);
    Picture("MV_IMG_CMN_PUZZLE_DIALOG_CLOSE", 30, 30);
    mServices.AddFont("MV_FONT_TEXT", 18, 14);
    mServices.mStrings["MV_JE_STG0_LV0"] = "The hall.";
    mLevel->ButtonClicked(XeLevelPlayData::kJournalButtonId);
    const auto journals = Children<VuJournalWidget>();
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(App().CurrentCursor(), FrameworkX::CURSOR_POINTER);
    EXPECT_EQ(Bounds(*journals[0]), FrameworkX::Rect(0, 0, 1024, 768));
    EXPECT_EQ(journals[0]->mEntry, "The hall.");
    EXPECT_EQ(journals[0]->mScenePicId, "MV_IMG_CMN_SCENE01");
    EXPECT_EQ(Run("assert(AddJournalWidget == nil)"), "");

    // Without its page nothing is made, and the level goes on.
    mLevel->RemoveAllChildren(true, false);
    mHarness.mResources->mImages.erase("MV_IMG_CMN_JOURNAL");
    mLevel->ButtonClicked(XeLevelPlayData::kJournalButtonId);
    EXPECT_TRUE(Children<VuJournalWidget>().empty());
}
