#pragma once
// The level controller: the screen that runs while the player plays a stage.
// It owns its copy of the stage, the carried objects and the effects, runs a
// thirteen-state machine one step per fixed update (plus a smooth step per
// drawn frame) and calls its objects' operations at fixed moments; the
// objects carry the behaviour of a level through their scripts.
//
// The coordinator builds it, triggers it when the fade into it has ended and
// polls IsFinished; it then reads the profile's "SwitchTo" (written here)
// and deletes it. Everything runs on the main thread, and scripts call back
// into the controller from inside its own passes, which is why the passes
// read their list sizes again after every call.
//
// The bodies are split by concern: xe_level_play_data.cpp (state machine,
// pause, completion, Compact), xe_level_stage.cpp (stage entry, level change,
// saves, look-ups) and xe_level_draw.cpp (drawing).

#include "gamedata/xe_custom_data.h"
#include "gamedata/xe_stage.h"
#include "level/mv_obj_info_box.h"
#include "level/mv_object_bar.h"
#include "level/mv_show_info.h"
#include "level/mv_under_dialog.h"
#include "level/xe_level_tunnel.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_particle_tav.h"
#include "widgets/xe_triggerable.h"
#include "widgets/xe_widget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MorvessaObject;
class MvGameObject;
class XeEffect;
class XeGobj;
class MvPlayMenuBtn;
class XeLevelHost;
class XeThreeWayDialog;

// The play record: where the player is and how the level is to end.
struct XeLevelPlayState
{
    unsigned int mGameMode = 0;
    unsigned int mCurLevel = 0;
    int mNextLevel = 0; // not saved
    bool mFirstTime = false;
    bool mLevelDone = false;
    bool mPlayerWon = false;
    bool mPlayerLost = false;
    bool mPlayerExit = false;
    bool mStageDone = false;
    bool mSaveOnExit = true; // not saved
    int mTransition = 0;     // the tunnel mode of the next level change; not saved
};

// The running figures of the level: mouse, play time, shake, pause, zoom.
struct XeLevelPlayStats
{
    int mMouseOldX = 0;
    int mMouseOldY = 0;
    unsigned int mLPlayTime = 0; // updates played in this level
    unsigned int mTPlayTime = 0; // updates played since built or restored
    bool mDoShake = false;
    bool mShakeSign = false;
    bool mDrawPause = false;
    bool mLevelFade = false;
    XeAutoNumChgr aLFAlpha;
    double mOrigVolume = 0;
    XeAutoNumChgr mShakeAmplitude;
    int mMouseObjIdx = -1;
    int mMousePolyIdx = -1;
    int mSparkleLayer = -1;
    XeParticleSystem mSparkle;
    XeAutoNumChgr mZoom{1.0f};
    int mZoomCenterX = 0;
    int mZoomCenterY = 0;

    // The per-frame step of the sparkle and the three changers.
    void Move(float pScaleFactor);
    // What a level change clears: the mouse indexes, the level's play time,
    // shake and pause; the sparkle stops emitting and its particles live on.
    void ResetForLevel();
};

class XeLevelPlayData : public FrameworkX::Widget,
                        public FrameworkX::ButtonListener,
                        public FrameworkX::DialogListener,
                        public XeTriggerable
{
public:
    enum State : unsigned int
    {
        kStateStart = 0,
        kStateInit = 1,
        kStateWaitTrigger = 2,
        kStateUnused = 3,
        kStatePlay = 4,
        kStatePaused = 5,
        kStateLevelDone = 6,
        kStateLeaveLevel = 7,
        kStateTunnelStart = 8,
        kStateTunnel = 9,
        kStateBeforeLeave = 10,
        kStateLeaveStage = 11,
        kStateFinished = 12,
    };
    // Tunnel phases in updates: the short cross-fades and the long tunnel.
    static constexpr int kTunnelUpdates = 60;
    static constexpr int kLongTunnelUpdates = 542;
    static constexpr int kReservedObjects = 128;

    // Script constants.
    static constexpr int XE_LPDCW_MENUBUTTON_ID = 0;
    // A button of this id with the level as its listener opens the journal.
    static constexpr int kJournalButtonId = 1;
    static constexpr unsigned XE_LPIDM_NORMAL_INFO = 0;
    static constexpr unsigned XE_LPIDM_NORMAL_INFO_FULL_STAY = 1;
    static constexpr unsigned XE_LPIDM_NORMAL_INFO_OVERLAY = 2;
    // The info line that tells the player a save failed, followed by the
    // system's reason, and how long it stays.
    static constexpr const char* kSaveFailedText = "The game could not be saved: ";
    static constexpr int kSaveFailedShowTime = 500;
    // The message an exit to the menu whose save failed shows before the
    // level goes: this header over the system's reason, one OK button.
    static constexpr const char* kSaveFailedHeader = "The game could not be saved";
    static constexpr int kSaveFailedDialogId = 16;

    XeLevelHost* mGobj = nullptr;
    unsigned int mState = kStateInit;
    unsigned int mPrevState = kStateInit;
    int mAnimTimer = 0;
    XeAutoNumChgr mNumba; // the pause screen's alpha, 0..255
    XeLevelPlayState mPstate;
    XeLevelPlayStats mLpStats;
    std::vector<XeEffect*> mEffects;         // owned
    std::vector<MorvessaObject*> mObjs;      // the carried objects, owned
    std::vector<MorvessaObject*> mLevelObjs; // mObjs then the location's objects; not owned
    std::unique_ptr<MvStage> mStage;
    MvObjectBar mBar;
    MorvessaObject* mMousedObj = nullptr; // held at the mouse; not owned
    MvCustomData mCsData;
    XeEffect* mInfoText = nullptr; // owned
    XeEffect* mHelp = nullptr;     // owned
    MvShowInfo mInfo;
    MvObjInfoBox mObjInfo;
    // The object the pointer last entered, and the one the name label was
    // shown for: the label stays while the pointer stays on its object and
    // leaves with it. Compared only, never followed.
    const MorvessaObject* mHoverObj = nullptr;
    const MorvessaObject* mObjInfoOwner = nullptr;
    // The level-to-level transition, and the level as it sees it.
    XeLevelTunnelView mTunnelView{this};
    MvTeleportTunnel mTunnel;
    // The in-game menu button, a child of the level; null while it has none.
    MvPlayMenuBtn* mMenuBtn = nullptr;
    // The in-game menu last opened; only compared with the children, since
    // the panel removes and deletes itself.
    FrameworkX::Widget* mInGameMenu = nullptr;
    MvUnderDialog mUnder;
    // The menu button was faded out by a widget over the level (the info
    // overlay) or by a script: the level's own enabling (the trigger, the
    // tunnel's end, an unpause, a resumed save) leaves it out until it is
    // faded in or shown again.
    bool mMenuButtonHidden = false;
    // Off, every frame of a short tunnel draws the frozen level afresh
    // rather than putting down the copy of its last picture.
    bool mReuseFrozenScene = true;
    // The picture of the frozen scene on the screen and the calls that drew
    // it; mOff once it stopped matching, until the next tunnel.
    struct FrozenScene
    {
        MvScreenCopy mCopy;
        std::vector<uint8_t> mCalls;
        std::vector<uint8_t> mScratch; // the next frame's calls
        bool mOff = false;
        void Reset();
    };
    FrozenScene mFrozen;

    explicit XeLevelPlayData(XeLevelHost* gobj);
    // The script constructor: the application object's level services.
    // Defined with the script registration, where the application is known.
    explicit XeLevelPlayData(XeGobj& gobj);
    ~XeLevelPlayData() override;

    // --- Widget ---------------------------------------------------------------
    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    // Paused under the in-game menu the level stands still: once the menu's
    // backdrop has settled, the level beneath is redrawn only every few
    // frames and shown from a copy in between.
    void DrawTree(FrameworkX::LayerFlags* flags, FrameworkX::Graphics* g) override;
    void DrawOverlay(FrameworkX::Graphics* g) override;
    void KeyDown(int key) override;
    void AddChild(FrameworkX::Widget* widget) override;
    void RemoveChild(FrameworkX::Widget* widget) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int pClickCount) override;
    void MouseDrag(int x, int y) override;

    // --- ButtonListener ----------------------------------------------------------
    void ButtonClicked(int id) override;

    // --- DialogListener: the failed save's message ---------------------------------
    void DialogButtonClicked(int dialogId, int buttonId) override;

    // --- XeTriggerable ---------------------------------------------------------
    void Trigger() override;
    // Finished, and the message of a failed exit save (when one is open) was
    // answered.
    bool IsFinished() override;

    // --- Controller ------------------------------------------------------------
    void PauseLevel(bool drawPause);
    void UnpauseLevel();
    void LevelComplete(bool stageDone, int transition);
    void SetNextLevel(int level);
    void ExitToMenu(bool save);
    bool IsLevelFinished() const;
    bool IsPlaying() const;
    int GetCurrentLevel() const;
    int GetNextLevel() const;
    int GetLevelTimeSec() const;
    void SetupCutScene(int cutScene);
    void Compact();

    // --- In-game menu button (xe_level_menu_button.cpp) -------------------------
    // Builds the button when the level's services have its picture; a level
    // without them (a script's level, most tests) has none.
    void CreateMenuButton();
    // Pauses the level under a new options panel, its child. Only a level in
    // play opens it.
    void OpenInGameMenu();
    // The journal over the level, through the host; a journal that cannot
    // be made is logged and the level plays on.
    void OpenJournal();
    // These do nothing while the level has no menu button.
    void FadeInMenuButton(int time);
    void FadeOutMenuButton(int time);
    // Fades over 100 updates and sets the flag without the widget's
    // notifications; asked twice, the second does nothing. Hidden, the
    // button stays out until shown again, also when the level had disabled
    // it for a while (before its trigger, in a tunnel, paused).
    void SetMenuButtonVisibility(bool visible);
    // The in-game menu is still a child of the level.
    bool IsInGameMenuOpen();
    // A child open over the level (a puzzle) holds the level's pause and
    // menu keys (XeLevelKeyCover).
    bool IsKeyCovered();
    // A child over the level hides every pixel the level would draw on g.
    bool IsHiddenByCover(const FrameworkX::Graphics& g);
    // The message box (a puzzle's help) that the screen draws right after
    // the level while a puzzle covers its keys; null otherwise. Standing
    // still, the level beneath it is drawn from a copy between redraws.
    XeThreeWayDialog* MessageBoxOverPuzzle();
    // A cover of the keys or the in-game menu is open over the level: the
    // level then finds no object under the mouse, as while paused.
    bool IsPointerCovered();

    // --- Stage entry, level change, saves ---------------------------------------
    void NewStage();
    void LoadSaveGame();
    void ChangeLevel();
    // Why the save could not be written (logged with the file), or empty.
    // Queued, the file is handed to the save writer's thread: the answer is
    // empty and a failed write is logged and told at a later update
    // (ShowQueuedSaveFailures).
    std::string SaveGame(bool queued = false);
    // The window is closing while the level runs (its close button, Alt+F4,
    // the session's end): in play, paused, or already on its way out to the
    // menu, the level is saved and the player's profiles written as the
    // in-game Exit does, and the level is finished. In any other state
    // (starting, in a tunnel, lost, finished) nothing is written. A failure,
    // a script's included, is logged with its reason: the game closes anyway.
    void SaveOnClose();
    void PartialReset();
    void Reset();
    void MarkInLocation();
    void AddPlayTime();
    void AddKeyObject(const std::string& name, float x, float y);
    MorvessaObject* FindObjectByName(const std::string& name);
    bool IfObjectExists(const std::string& name);
    MorvessaObject* FindObjectWset(const std::string& name);
    MvGameObject* FindGameObjectWset(const std::string& name);

    // --- Info and help boxes (xe_level_info.cpp) ------------------------------------
    void ShowImportantInfo(const std::string& text);
    void ShowCurLevelInfo();
    void ShowCurLevelInfo(const std::string& voiceOverId);
    void ShowObjInfo(const std::string& text, const XeVector2d& pos);
    void ShowHelp(const std::string& text, const XeVector2d& pos, bool flip, bool below);
    void ShowInfo(const std::string& text, unsigned flags, int showTime);

    // --- Input ------------------------------------------------------------------
    // The index in mLevelObjs of the object under the mouse, or -1; poly is
    // the polygon hit, or -1.
    int FindObjectUnderMouse(int& poly, bool acceptBox);
    void MouseTheObject(MorvessaObject* obj);
    void UnMouseObject();
    bool IsMoused() const;
    // Throws for null: a script asking about nil is a script error.
    bool IsObjectMoused(const MorvessaObject* obj) const;
    void UpdateMouseSparkle();
    // A help box that is shown starts fading out.
    void DismissHelp();

    // --- The bar as scripts steer it ---------------------------------------------
    // The bar is shown: neither sliding nor hidden.
    bool ObjectBarState() const;
    // Hides a bar that is shown or showing, shows one that is hiding or
    // hidden; a bar already on its way there is left alone.
    void HideObjectBar(bool hide);

    // --- Drawing ---------------------------------------------------------------
    void SetupScreenShake(float amplitude, int frames);
    void SetupZoom(float from, float to, int mode, int frames, bool centre);

    // The seconds of a counter of updates at the application's frame time.
    unsigned int PlaySeconds(unsigned int updates) const;

private:
    friend class XeLevelTunnelView; // draws the scene into the tunnel's snapshot
    void UpdateInit();
    void UpdatePlay();
    void UpdatePaused();
    void UpdateLevelDone();
    void UpdateLeaveLevel();
    void UpdateTunnelStart();
    void UpdateTunnel();
    void UpdateBeforeLeave();
    void UpdateLeaveStage();

    void DrawScene(FrameworkX::Graphics* g);
    // The scene during a short tunnel, where the level stands still: drawn
    // once and then put down from a copy while it would draw exactly the
    // same calls again. False, drawing nothing, where it does not apply.
    // The copy is left for the tunnel's frame to put down (PutFrozenScene
    // otherwise) when *beneath comes back set.
    bool DrawFrozenScene(FrameworkX::Graphics* g, bool* beneath);
    // The copy DrawFrozenScene left put down, or the scene drawn afresh
    // where it no longer can be.
    void PutFrozenScene(FrameworkX::Graphics* g);
    void DrawPauseScreen(FrameworkX::Graphics* g);

    // The level save of the current profile, through the save file's reader
    // and writer.
    // False when the level could not be resumed on the save, which was set
    // aside: the reader refused it, or the level did not start on it.
    bool ResumeSave();
    // The rest of a resume once the save is read: its content checked, the
    // lists rebuilt and the objects' OnLoad and OnLevelLoad; throws
    // std::runtime_error with the reason when the level cannot start on it.
    void StartOnSave();
    // Throws when an object of the save (carried, in any location, or a
    // template) names a script table or a picture the game does not have.
    void CheckSaveContent();
    // A failed write is logged with its reason, which is returned without
    // the writer's prefix; the old save stays whole.
    std::string WriteSave(bool queued);
    std::string SaveFailed(const std::string& path, std::string reason);
    // The queued saves whose write failed since the last look, logged and
    // told on the info line as a failed save is.
    void ShowQueuedSaveFailures();
    // What the in-game Exit does to the objects, the profile and the save
    // file: their OnLevelExit, "InLocation" and "NewGame", and the save when
    // the exit keeps one. The save's failure, or empty.
    std::string SaveForExit();
    // The info line of a save that failed as the player goes on.
    void ShowSaveFailed(const std::string& reason);
    // The message of an exit save that failed. Once it is open the level
    // waits for its OK before it counts as finished; one that cannot be
    // made is logged and the level leaves.
    void TellSaveFailedOnExit(const std::string& reason);
    bool mSaveFailedOpen = false;
    // Back to the level as it was built, for a fresh start after a save that
    // could not be resumed; widgets opened over it meanwhile are removed.
    void StartAfresh();
    // Runs each handler over the level's objects as they stand: the first over
    // all of them, then the second.
    void CallLevelObjects(void (MorvessaObject::*first)(), void (MorvessaObject::*second)());
    // The bar's slots find their objects in mLevelObjs again.
    void RelinkBar();
    // Sorts mLevelObjs into hit order: the object tested first comes first.
    void SortHitOrder();
    // The indexes of the objects that are not items, kept between hit tests.
    std::vector<size_t> mHitOthers;

    // Every object of mLevelObjs, the size read again after each call.
    void UpdateLevelObjects();
    void CallOnLevelExit();
    // Forgets a carried object that is about to be deleted.
    void ForgetObject(MorvessaObject* obj);
    // The object's small image, by which carried objects are placed; null
    // when it has none or the image is not loaded.
    static FrameworkX::Image* SmallImage(const MorvessaObject& obj);
    // Places the held object at the stored mouse position, less its grip.
    void MouseTheObjectAt(MorvessaObject* obj);
    // The keyboard to the level, unless a widget open over it (an overlay a
    // script opened as the level loaded, a puzzle, a conversation) holds it;
    // an open cover (XeLevelKeyCover) that lost it gets it back.
    void SetFocusToSelf();
    void Log(const std::string& text);
    // The button takes clicks only while the level plays: enabling is
    // skipped in any other state, and while the button is hidden.
    void EnableMenuButton();
    void DisableMenuButton();
};
