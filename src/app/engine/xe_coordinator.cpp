/*
 * Runs the screen state machine. Update dispatches on mState to a handler that polls the current
 * screen; once that screen is finished, the handler moves it to mOutgoing and calls a switch that
 * builds the next screen. The title switch shows its screen directly. Every other switch passes
 * the new screen and its trigger to BeginFade, makes a fader from it to mOutgoing and starts it,
 * which leaves mState at kFading. FadeStep then puts the incoming screen behind the veil at the
 * fader's midpoint. When the fader finishes, FadeStep adopts mNextState, retires the outgoing
 * screen, triggers the incoming one and deletes the fader.
 */
#include "app/engine/xe_coordinator.h"

#include "app/core/xe_log.h"
#include "app/engine/mv_res_loader.h"
#include "app/engine/xe_fader_widget.h"
#include "app/engine/xe_gobj.h"
#include "app/engine/xe_title_screen.h"
#include "gamedata/xe_xml_data.h"
#include "level/xe_level_play_data.h"
#include "screens/mv_cine_credits.h"
#include "screens/mv_cut_scene.h"
#include "screens/mv_menu.h"
#include "widgets/xe_widget_manager.h"

#include <new>
#include <stdexcept>

using FrameworkX::Widget;
using FrameworkX::WidgetManager;

namespace
{

// Name texts that lead each switch's log lines and exception messages; those without a trailing ":
// " are only used through a "%s: " format.
const char kTitleName[] = "XeCoordinator :: switch_to_titlescreen_state()";
const char kMenuName[] = "XeCoordinator :: switch_to_menu_state(): ";
const char kCutSceneName[] = "XeCoordinator :: switch_to_cutscene_state(): ";
const char kResLoaderName[] = "XeCoordinator :: switch_to_res_loader_state(): ";
const char kGameName[] = "XeCoordinator :: switch_to_game_state()";
const char kCreditsName[] = "XeCoordinator :: switch_to_credits_state(): ";
const char kAddFaderName[] = "XeCoordinator :: AddFader(): ";

// Handler names for LogLine; each already ends in ": ", so the message follows directly.
const char kHandleTitle[] = "XeCoordinator :: handle_titlescreen_state(): ";
const char kHandleMenu[] = "XeCoordinator :: handle_menu_state(): ";
const char kHandleCutScene[] = "XeCoordinator :: handle_cutscene_state(): ";
const char kHandleCredits[] = "XeCoordinator :: handle_credits_state(): ";
const char kHandleGame[] = "XeCoordinator :: handle_game_state(): ";
const char kHandleResLoader[] = "XeCoordinator :: handle_res_loader_state(): ";

// An out-of-memory error that says where it happened.
class OutOfMemory : public std::bad_alloc
{
public:
    explicit OutOfMemory(std::string text) : mText(std::move(text)) {}
    // what() hands back the stored text, so a catch of std::bad_alloc further up sees which switch
    // ran out.
    const char* what() const noexcept override { return mText.c_str(); }

private:
    std::string mText;
};

// value starts at 0 and get_int's return is ignored, so a missing profile, or a key get_int does
// not fill, reads as 0.
int ProfileInt(TiXmlDocument* profile, const char* key)
{
    int value = 0;
    if (profile)
        XeXmlData::get_int(*profile, key, value);
    return value;
}

} // namespace

XeCoordinator::XeCoordinator(XeGobj* gobj) : mGobj(gobj) {}

XeCoordinator::~XeCoordinator()
{
    // The states go back to kStart, so an Update reaching this object during teardown would only
    // try to rebuild the title.
    mState = mNextState = mPrevState = kStart;
    if (mGobj)
    {
        // The manager may be null; the screens are then deleted without being removed from any
        // tree.
        WidgetManager* manager = mGobj->GetWidgetManager();
        auto drop = [manager](auto*& screen)
        {
            if (!screen)
                return;
            if (manager)
                manager->RemoveChild(screen);
            delete screen;
            screen = nullptr;
        };
        // The title screen is also published as mGobj->mTscr; that pointer is cleared first so the
        // application is not left pointing at the deleted screen.
        if (mTitleScreen && mGobj->mTscr == mTitleScreen)
            mGobj->mTscr = nullptr;
        // Each held screen is removed from the tree, deleted and nulled; null fields are skipped.
        // mOutgoing is included because the menu's exit path leaves it in the tree.
        drop(mTitleScreen);
        drop(mFader);
        drop(mPlayWidget);
        drop(mMenu);
        drop(mResLoader);
        drop(mCutScene);
        drop(mCredits);
        drop(mOutgoing);
    }
    // mIncoming and mIncomingTrigger only alias screens deleted above, so they are just cleared.
    mGobj = nullptr;
    mIncoming = nullptr;
    mIncomingTrigger = nullptr;
}

// One step of the state machine per call. While a fade runs, the screens' own handlers are not
// polled.
void XeCoordinator::Update()
{
    switch (mState)
    {
    // The first update builds the title screen; this is the only way out of kStart.
    case kStart:
        mPrevState = kStart;
        switch_to_titlescreen_state();
        break;
    case kTitle:
        handle_titlescreen_state();
        break;
    case kMenu:
        handle_menu_state();
        break;
    case kCutScene:
        handle_cutscene_state();
        break;
    case kCredits:
        handle_credits_state();
        break;
    case kLevel:
        handle_game_state();
        break;
    case kResLoader:
        handle_res_loader_state();
        break;
    case kFading:
        FadeStep();
        break;
    case kQuit:
        // Harmless once shutdown has begun.
        mGobj->CloseApp();
        break;
    // States outside the constants above are only logged, with both the current and the next state
    // number.
    default:
        mGobj->mLog.WriteFormat("%s: Incorrect State!: %s %d, %s %d\n", "XeCoordinator :: Update()",
                                "Current State: ", mState, "Next State: ", mNextState);
        break;
    }
}

// --- Log and errors -----------------------------------------------------------

void XeCoordinator::LogLine(const char* nameText, const std::string& message)
{
    // The name text carries its own separator, so the three pieces form one line.
    mGobj->mLog.WriteString(nameText).WriteString(message).WriteChars("\n");
}

void XeCoordinator::Fail(const char* nameText, const std::string& detail)
{
    // The same text goes to the log and into the exception, so a caller that only sees what() gets
    // the log line without its break.
    LogLine(nameText, detail);
    throw std::runtime_error(std::string(nameText) + detail);
}

// The bad_alloc catch must come before std::exception because bad_alloc derives from it. Every
// catch ends in Fail, which never returns, so no value is needed after the try. For field
// "mCutScene", an allocation failure becomes "Out of memory: No memory for mCutScene: " followed
// by what().
template <typename Screen, typename Make>
Screen* XeCoordinator::BuildScreen(const char* nameText, const char* field, Make make)
{
    try
    {
        return make();
    }
    catch (const std::bad_alloc& e)
    {
        Fail(nameText, std::string("Out of memory: No memory for ") + field + ": " + e.what());
    }
    catch (const std::exception& e)
    {
        Fail(nameText, std::string("Runtime error: ") + e.what());
    }
    catch (...)
    {
        Fail(nameText, "Unknown error: ");
    }
}

TiXmlDocument* XeCoordinator::CurrentProfile()
{
    return mGobj->mProfileManager.get_current_profile();
}

// --- Fades ------------------------------------------------------------------------

XeFader* XeCoordinator::AddFader(Widget* incoming, int width, int height)
{
    // The shown XeFader constructor throws only a runtime_error for a null application; Fail
    // rethrows every failure as a runtime_error, so callers only need to catch that type.
    XeFader* fader = nullptr;
    try
    {
        fader = new XeFader(mGobj, this, incoming, mOutgoing);
    }
    catch (const std::bad_alloc& e)
    {
        Fail(kAddFaderName, std::string("Out of memory: ") + e.what());
    }
    catch (const std::exception& e)
    {
        Fail(kAddFaderName, std::string("Runtime error: ") + e.what());
    }
    catch (...)
    {
        Fail(kAddFaderName, "Unknown error: ");
    }
    fader->Resize(0, 0, width, height);
    return fader;
}

void XeCoordinator::BeginFade(Widget* screen, XeTriggerable* trigger, int nextState)
{
    // The incoming pointers are kept until FadeStep inserts and triggers the screen; mNextState
    // takes effect only when the fader finishes.
    mIncoming = screen;
    mIncomingTrigger = trigger;
    mState = kFading;
    mNextState = nextState;
}

void XeCoordinator::StartFader(XeFader* fader)
{
    mFader = fader;
    // Start is called before the fader enters the tree, so its first Update already sees
    // kStartDarken.
    fader->Start();
    WidgetManager* manager = mGobj->GetWidgetManager();
    manager->AddChild(fader);
    // On top, the veil covers both the outgoing screen and everything else in the tree.
    manager->MoveChildToTop(fader);
}

void XeCoordinator::FadeStep()
{
    WidgetManager* manager = mGobj->GetWidgetManager();
    // The fader raises mMidpoint once it starts brightening. Clearing the flag here makes the
    // insertion happen only once per fade.
    if (mFader->mMidpoint)
    {
        // The screen is black: the new screen goes in behind the veil.
        manager->AddChild(mIncoming);
        mIncoming->Resize(0, 0, mWidth, mHeight);
        mIncoming->Invalidate();
        // Behind the fader, the new screen stays hidden while the veil still covers it, and
        // appears as the veil brightens.
        manager->MoveChildBehind(mIncoming, mFader);
        mFader->mMidpoint = false;
    }
    if (!mFader->mFinished)
    {
        // Above anything either screen added meanwhile.
        manager->MoveChildToTop(mFader);
        return;
    }
    // Beyond this point the fade is over.
    mState = mNextState;
    manager->MoveChildToTop(mIncoming);
    // Focus moves to the new screen so its input is not left with the departing one.
    manager->SetFocusWidget(mIncoming);
    // The old screen leaves before the new one starts (see the file comment).
    if (mOutgoing)
    {
        manager->RemoveChild(mOutgoing);
        // Only queued for deletion; it cannot be deleted now because the update pass may still
        // reach it.
        mGobj->DeferWidgetDelete(mOutgoing);
        mOutgoing = nullptr;
    }
    // The last level's pictures would otherwise stay through the menu: a
    // stage is loaded again on the way back into a level.
    if (mState == kMenu)
        mGobj->UnloadLoadedStage();
    // The trigger starts the new screen only now, after the outgoing screen left the tree.
    mIncomingTrigger->Trigger();
    mIncoming->Move(0, 0);
    // The fader and the incoming pointers are all cleared, so the next switch starts from nothing
    // in flight.
    manager->RemoveChild(mFader);
    delete mFader;
    mFader = nullptr;
    mIncoming = nullptr;
    mIncomingTrigger = nullptr;
}

// --- Switches -----------------------------------------------------------------------

void XeCoordinator::switch_to_titlescreen_state()
{
    try
    {
        // The title is the only screen shown without a fade. Any failure is logged and the same
        // exception rethrown.
        mTitleScreen = new XeTitleScreen(mGobj);
    }
    catch (const std::exception& e)
    {
        mGobj->mLog.WriteFormat("%s: %s: %s\n", kTitleName,
                                "Adding TitleScreen Failed, Runtime Error", e.what());
        throw;
    }
    catch (...)
    {
        mGobj->mLog.WriteFormat("%s: %s\n", kTitleName,
                                "Adding TitleScreen Failed, Reason Unknown");
        throw;
    }
    WidgetManager* manager = mGobj->GetWidgetManager();
    // Sized from the application's dimensions; the faded screens use the coordinator's own mWidth
    // and mHeight instead.
    mTitleScreen->Resize(0, 0, mGobj->mWidth, mGobj->mHeight);
    manager->AddChild(mTitleScreen);
    manager->MoveChildToTop(mTitleScreen);
    mTitleScreen->Invalidate();
    mGobj->mTscr = mTitleScreen;
    // Both states are set, because the kTitle handler is entered directly without FadeStep
    // adopting mNextState.
    mState = mNextState = kTitle;
    mIncoming = nullptr;
    mIncomingTrigger = nullptr;
    mGobj->mLog.WriteFormat("%s: %s\n", "XeCoordinator :: switch_to_titlescreen_state()",
                            "TitleScreen Added.");
}

void XeCoordinator::switch_to_menu_state()
{
    try
    {
        mMenu = new MvMenu(mGobj);
    }
    catch (const std::bad_alloc&)
    {
        mMenu = nullptr;
        // Not logged; the name text travels only in the OutOfMemory's what().
        throw OutOfMemory(std::string(kMenuName) + "Out of memory");
    }
    catch (const std::exception& e)
    {
        // The reason names the missing picture, font, sound or emitter.
        mMenu = nullptr;
        Fail(kMenuName, std::string("Runtime error in creating MvMenu: ") + e.what());
    }
    catch (...)
    {
        mMenu = nullptr;
        Fail(kMenuName, "Unknown error in initalizing menu!");
    }
    // BeginFade runs before the fader exists; the menu serves as both the widget and the trigger.
    BeginFade(mMenu, mMenu, kMenu);
    XeFader* fader = new XeFader(mGobj, this, mMenu, mOutgoing);
    fader->Resize(0, 0, mWidth, mHeight);
    StartFader(fader);
    // Coming from the title, the clock is already steady.
    if (mPrevState != kTitle)
        mGobj->ResetUpdateClock();
}

void XeCoordinator::switch_to_cutscene_state()
{
    mCutScene = BuildScreen<MvCutScene>(kCutSceneName, "mCutScene",
                                        [this] { return new MvCutScene(mGobj, false); });
    // The movie starts with kMovieFade updates of its own fade, using the path from the current
    // profile.
    mCutScene->StartMovie(kMovieFade, MoviePath(CurrentProfile()));
    BeginFade(mCutScene, mCutScene, kCutScene);
    XeFader* fader = nullptr;
    try
    {
        // If the fader cannot be made, the new cut scene is deleted and the incoming pointers are
        // cleared before Fail, so nothing points at the freed screen.
        fader = AddFader(mCutScene, mWidth, mHeight);
    }
    catch (const std::runtime_error& e)
    {
        delete mCutScene;
        mCutScene = nullptr;
        mIncoming = nullptr;
        mIncomingTrigger = nullptr;
        Fail(kCutSceneName, std::string("Could not create XeFader: Runtime error: ") + e.what());
    }
    // The clock is reset after the movie and the fader setup and before the fader starts.
    mGobj->ResetUpdateClock();
    StartFader(fader);
}

void XeCoordinator::switch_to_res_loader_state()
{
    // Built with the same wrapped error handling as the cut scene, and unwound the same way if its
    // fader fails.
    mResLoader = BuildScreen<MvResLoader>(kResLoaderName, "mResLoader",
                                          [this] { return new MvResLoader(mGobj); });
    BeginFade(mResLoader, mResLoader, kResLoader);
    XeFader* fader = nullptr;
    try
    {
        fader = AddFader(mResLoader, mWidth, mHeight);
    }
    catch (const std::runtime_error& e)
    {
        delete mResLoader;
        mResLoader = nullptr;
        mIncoming = nullptr;
        mIncomingTrigger = nullptr;
        Fail(kResLoaderName, std::string("Could not create XeFader: Runtime error: ") + e.what());
    }
    mGobj->ResetUpdateClock();
    StartFader(fader);
}

void XeCoordinator::switch_to_game_state()
{
    try
    {
        // Failures are logged with the switch's name and rethrown unchanged.
        mPlayWidget = new XeLevelPlayData(mGobj);
    }
    catch (const std::exception& e)
    {
        mGobj->mLog.WriteFormat("%s: %s: %s\n", kGameName, "Exception", e.what());
        throw;
    }
    catch (...)
    {
        mGobj->mLog.WriteFormat("%s: %s: %s\n", kGameName, "Unable to alloc memory for mPlayWidget",
                                "Unknown Error");
        throw;
    }
    BeginFade(mPlayWidget, mPlayWidget, kLevel);
    XeFader* fader = new XeFader(mGobj, this, mPlayWidget, mOutgoing);
    fader->Resize(0, 0, mWidth, mHeight);
    StartFader(fader);
}

void XeCoordinator::switch_to_credits_state()
{
    // Unlike the cut scene and the loader, no clock reset follows this fade.
    mCredits = BuildScreen<MvCineCredits>(kCreditsName, "mCredits",
                                          [this] { return new MvCineCredits(mGobj); });
    BeginFade(mCredits, mCredits, kCredits);
    XeFader* fader = nullptr;
    try
    {
        fader = AddFader(mCredits, mWidth, mHeight);
    }
    catch (const std::runtime_error& e)
    {
        delete mCredits;
        mCredits = nullptr;
        mIncoming = nullptr;
        mIncomingTrigger = nullptr;
        Fail(kCreditsName, std::string("Could not create XeFader: Runtime error: ") + e.what());
    }
    StartFader(fader);
}

std::string XeCoordinator::MoviePath(TiXmlDocument* profile)
{
    // Default id when there is no profile; get_string may overwrite it from CurrentCutSceneId. The
    // id is a property key, not a file name: the path is the MvMoviesDir property text, a
    // backslash, then the id's property text.
    std::string id = "CsIntro";
    if (profile)
        XeXmlData::get_string(*profile, "CurrentCutSceneId", id);
    return mGobj->GetPropertyText("MvMoviesDir") + "\\" + mGobj->GetPropertyText(id);
}

// --- Handlers ---------------------------------------------------------------------

void XeCoordinator::handle_titlescreen_state()
{
    // Polled every update until the screen reports finished.
    if (!mTitleScreen->IsFinished())
        return;
    // The finished screen becomes the fader's outgoing widget and is deleted only after the fade.
    mOutgoing = mTitleScreen;
    mTitleScreen = nullptr;
    mPrevState = kTitle;
    mGobj->mTscr = nullptr;
    int stage = 0;
    // A LoadStage entry that reads from the configuration skips the menu and fades the music over
    // kDirectStartMusicFade before the loader.
    if (XeXmlData::get_int(mGobj->mCfg, "LoadStage", stage) == XeXmlData::kRead)
    {
        LogLine(kHandleTitle, "CFG_FILE: Directly starting level");
        mGobj->mSoundPlayer.ClearMusic(kDirectStartMusicFade);
        switch_to_res_loader_state();
    }
    else
    {
        switch_to_menu_state();
    }
}

void XeCoordinator::handle_menu_state()
{
    if (!mMenu->IsFinished())
        return;
    MvMenu* menu = mMenu;
    mOutgoing = menu;
    mMenu = nullptr;
    mPrevState = kMenu;
    // The menu stays as mOutgoing; it is deleted only by the destructor.
    if (menu->mExitRequested)
    {
        LogLine(kHandleMenu, "Exit Request");
        // No fade: the menu stays in the tree until the coordinator goes.
        mState = kQuit;
        return;
    }
    LogLine(kHandleMenu, "Play Request");
    DecidePlay(CurrentProfile());
}

void XeCoordinator::DecidePlay(TiXmlDocument* profile)
{
    // Both flags are read before any reset, so the reset below does not change this call's choice.
    const int newGame = ProfileInt(profile, "NewGame");
    const int gameFinished = ProfileInt(profile, "GameFinished");
    // With NewGame 0 and GameFinished 1, the profile is reset and the cut scene plays.
    if (gameFinished && profile)
        ResetProfileForNewGame(*profile);
    if (newGame || gameFinished)
    {
        LogLine(kHandleMenu, "Switching to cutscene.");
        switch_to_cutscene_state();
        return;
    }
    // With both flags 0, InLocation 1 resumes through the stage loader; InLocation 0 plays the cut
    // scene.
    if (ProfileInt(profile, "InLocation"))
        switch_to_res_loader_state();
    else
        switch_to_cutscene_state();
}

void XeCoordinator::handle_cutscene_state()
{
    if (!mCutScene->IsFinished())
        return;
    mOutgoing = mCutScene;
    mCutScene = nullptr;
    mPrevState = kCutScene;
    LogLine(kHandleCutScene, "Cut scene end");
    TiXmlDocument* profile = CurrentProfile();
    // A finished game goes from the cut scene to the credits; otherwise the stage loader follows.
    if (ProfileInt(profile, "GameFinished"))
    {
        switch_to_credits_state();
        return;
    }
    LogLine(kHandleCutScene, "Switch to res_loader.");
    switch_to_res_loader_state();
}

void XeCoordinator::handle_credits_state()
{
    if (!mCredits->IsFinished())
        return;
    mOutgoing = mCredits;
    mCredits = nullptr;
    mPrevState = kCredits;
    LogLine(kHandleCredits, "Credits end");
    CurrentProfile();
    switch_to_menu_state();
}

void XeCoordinator::handle_game_state()
{
    if (!mPlayWidget->IsFinished())
        return;
    mOutgoing = mPlayWidget;
    mPlayWidget = nullptr;
    mPrevState = kLevel;
    LogLine(kHandleGame, "Stage end.");
    TiXmlDocument* profile = CurrentProfile();
    // With no profile or no SwitchTo entry the text stays empty, which leads to the stage loader.
    std::string switchTo;
    if (profile)
        XeXmlData::get_string(*profile, "SwitchTo", switchTo);
    if (switchTo == "SwitchToMenu")
        switch_to_menu_state();
    else if (switchTo == "SwitchToCutscene")
        switch_to_cutscene_state();
    else
        switch_to_res_loader_state();
}

void XeCoordinator::handle_res_loader_state()
{
    if (!mResLoader->IsFinished())
        return;
    mOutgoing = mResLoader;
    mResLoader = nullptr;
    mPrevState = kResLoader;
    LogLine(kHandleResLoader, "Resource Loader Finished");
    CurrentProfile();
    // The stage loader's end is the only way into a level.
    switch_to_game_state();
}
