#pragma once
// The framework's application base: one object per process that owns the
// window, the display, the widget manager, the resource manager, the sound
// manager and the music interface, runs the fixed-rate main loop and carries
// the settings and state the window code, the registry code, the message
// boxes and the cursors share.
//
// Threads: everything runs on the main thread except the loading thread
// (LoadingThreadProc) and the short-lived screenshot writers. The flags the
// loading thread shares with the main thread are atomics; CloseApp and the
// message boxes called from another thread only leave a request behind.

#include "app/core/xe_event.h"
#include "app/core/xe_perf_timer.h"
#include "app/framework/xe_app_cursor.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_image_registry.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "resources/xe_properties.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget_app_host.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class XeLog;

namespace platform
{
class AudioMixer;
class CrashReportHost;
class CrashText;
class InstanceLock;
class SettingsStore;
class SoundBuffer;
} // namespace platform

namespace FrameworkX
{

class DDImage;
class Dialog;
class DSoundManager;
class Font;
class FontLoader;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SharedImageMap;
class SoundResourceLoader;
class Widget;
class WidgetManager;
class XeTestDriver;

class LumoAppBase;

// The one application object; null outside its lifetime.
extern LumoAppBase* gAppBase;

// The last present failed and the display is being restored.
extern std::atomic<bool> gDisplayLost;
// The user has been idle past the desktop's screen-saver time-out while the
// game runs in a window: no update runs and nothing is drawn.
extern std::atomic<bool> gScreenSaverIdle;
// The frame-rate overlay restarts its measurement.
extern std::atomic<bool> gFpsReset;

// Window placement on the desktop work area (left, top, width, height), for
// a window of the given outer size. preferredX -1 centres the window (38.2 %
// of the free height above it); a remembered position is pulled 4 pixels
// inside the work area's edges.
Point ComputeWindowPosition(const Rect& workArea, int windowWidth, int windowHeight, int preferredX,
                            int preferredY);

// What the desktop may do while the game runs: start its screen saver only
// once loading has completed and in a window, power the monitor down only
// once loading has completed.
struct PowerSavingAllowed
{
    bool mScreenSaver = false;
    bool mMonitorPower = false;
};
PowerSavingAllowed AllowedPowerSaving(bool loadingCompletionHandled, bool windowed);

// The idle time-out of the desktop's screen-saver setting: 2 s short of it,
// at least 1 s.
uint32_t ScreenSaverIdleTimeoutMs(uint32_t timeoutSeconds);

// One screen-saver idle check of a game in a window: whether the game now
// stands still behind the screen saver, and whether everything must be drawn
// afresh because it just stopped doing so. idle: it stood still until now;
// active: the desktop's screen saver is on; idleMs: time since the last
// input; running: the screen saver shows now.
struct ScreenSaverIdleStep
{
    bool mIdle = false;
    bool mRedraw = false;
};
ScreenSaverIdleStep DecideScreenSaverIdle(bool idle, bool active, uint32_t timeoutMs,
                                          uint32_t idleMs, bool running);

class LumoAppBase : public ButtonListener,
                    public DialogListener,
                    public DisplayHost,
                    public ImageRegistryHost,
                    public WidgetAppHost,
                    public PropertyStore
{
public:
    // --- Start-up and identity
    std::string mCompanyName;
    std::string mProdName = "Product";
    std::string mTitle = "LumoApp";
    std::string mRegistryPath;
    std::string mProgramDir;
    std::string mProductVersion;
    int mPreferredX = -1;
    int mPreferredY = -1;
    int mWidth = 640;
    int mHeight = 480;
    int mFullScreenBits = 16;
    double mMusicVolume = 0.85;
    double mSfxVolume = 0.85;
    bool mCmdLineParsed = false;
    // The text ReadCommandLine splits (the program hands over its arguments).
    std::string mCommandLine;
    std::unique_ptr<platform::InstanceLock> mMutex;
    bool mOnlyAllowOneCopyToRun = true;
    uint32_t mNotifyMessage = 0;
    std::unique_ptr<WidgetManager> mWidgetManager;
    // Open dialogs by id and in attach order; not owned (the widget tree and
    // the deferred-delete list own them).
    std::map<int, Dialog*> mDialogs;
    std::list<Dialog*> mDialogList;
    // Typed characters 128..255 are allowed in text fields.
    bool mAllowExtendedChars = true;
    std::thread::id mPrimaryThreadId;
    // The kernel's id of the main thread, as the crash report names threads.
    uint32_t mPrimaryThreadNumber = 0;
    bool mHidden = false;
    std::atomic<bool> mShutdown{false};
    std::atomic<bool> mExitLoops{false};
    bool mIsWindowed = false;
    bool mWindowedNow = true;
    bool mInitialized = false;
    uint32_t mTimeLoaded = 0;
    std::unique_ptr<platform::Window> mHWnd;
    // There is no second, invisible window on this platform; music and the
    // close handling do without it.
    platform::Window* mInvisHWnd = nullptr;
    bool mFullScreenPageFlip = true;
    bool mTabletPC = false;
    std::unique_ptr<DDInterface> mDDInterface;
    std::unique_ptr<MusicInterface> mMusicInterface;
    bool mRegistryLoaded = false;
    Image* mCursorImages[kCursorImageSlots] = {};
    AppCursors mCursors;
    int mCursorNum = 0;
    std::unique_ptr<DSoundManager> mSoundManager;
    // The alternative music back end, which also reads MP3 effects; the game
    // leaves it off.
    bool mUseFmod = false;
    int mCursorWidth = 96;
    int mCursorHeight = 96;
    int mFrameTime = 10;
    double mSpeed = 1.0;
    bool mAutoStartLoadingThread = true;
    std::atomic<bool> mLoadingThreadStarted{false};
    std::atomic<bool> mLoadingThreadDone{false};
    std::atomic<bool> mLoadingCompletionHandled{false};
    std::atomic<bool> mLoadingInProgress{false};
    std::atomic<bool> mCloseRequested{false};
    std::atomic<bool> mCursorThreadRunning{false};
    bool mCustomCursors = false;
    std::atomic<int> mNumLoadingThreadTasks{0};
    std::atomic<int> mCompletedLoadingThreadTasks{0};
    bool mManualShutdown = false;
    // The session's end (WM_ENDSESSION: SIGTERM, SIGHUP) started the shutdown.
    bool mSessionEnded = false;
    int mRefreshRate = 100;
    bool mVSyncUpdates = false;
    bool mWaitForVSync = false;
    bool m3DChangedThisSession = false;
    bool mAutoEnable3D = false;
    bool mTest3D = false;
    int mMinVidMem3D = 6;
    int mRecVidMem3D = 14;
    bool mMuteOnLostFocus = true;
    std::unique_ptr<ResourceManager> mResourceManager;

    // The run log, owned by the application built on this base; the framework
    // writes its own lines there (and to the debug output while it is null).
    XeLog* mLog = nullptr;

    // The whole-game test driver while one runs (XE_TEST_SCRIPT, or handed
    // over by a test).
    std::unique_ptr<XeTestDriver> mTestDriver;

    // --- Loading thread
    // Releases the loading thread's wait; also signalled by CloseApp so that
    // a thread still waiting when the program closes returns at once.
    XeEvent mLoadingEvent;
    platform::Thread mLoadingThread;

    // --- Sound
    int mMuteCount = 0;
    int mAutoMuteCount = 0;

    // --- Scheduler
    bool mVSyncBroken = false;
    double mUpdateTimeAccum = 0;
    double mUpdateFraction = 0;
    uint32_t mLastAccumTime = 0;
    int mStepState = 0;
    int mStepDepth = 0;
    int mUpdatesInRow = 0;
    bool mHasPendingDraw = true;
    bool mLastDrawSkipped = false;
    bool mInRenderDirty = false;
    // The part of the draw buffer drawn since the last present, which is
    // all the next present needs to send; mRedrawnAll: all of it.
    Rect mRedrawnArea;
    bool mRedrawnAll = true;
    uint32_t mLastPresentTime = 0;
    std::atomic<uint32_t> mNextDrawTime{0};
    bool mCursorChanged = false;
    int mSingleStepMode = 0;
    bool mShowOverlay = false;
    int mOverlayKind = 0;
    int mVSyncFastPeriods = 0;
    uint32_t mVSyncPeriodStart = 0;
    int mVSyncPeriodUpdates = 0;
    // Read by the cursor thread (the animated cursor's cel).
    std::atomic<int> mUpdateCount{0};
    std::atomic<int> mDrawCount{0};
    int mSleepCount = 0;
    int mDrawTime = 0;
    int mScreenBltTime = 0;
    std::list<std::pair<int, Widget*>> mDeferredDeletes;
    bool mInMainLoop = false;
    uint32_t mLastIdleCheck = 0;
    // The desktop's screen-saver setting as last read (every 10 s at most).
    uint32_t mLastScreenSaverRead = 0;
    bool mScreenSaverActive = false;
    uint32_t mScreenSaverTimeoutMs = 0;

    // --- Window
    std::deque<platform::MessageRecord> mMessageQueue;
    bool mActive = true;
    bool mMinimized = false;
    bool mMinimizedRaw = false;
    bool mHasFocus = true;
    bool mMouseInWindow = false;
    bool mCtrlDown = false;
    bool mAltDown = false;
    bool mDebugKeys = false;
    bool mWindowDisabled = false;
    bool mSystemPopupShown = false;
    bool mForcedFullscreen = false;
    bool mWindowedFallback = false;
    uint32_t mTimerTick = 0;
    uint32_t mLastInputTime = 0;
    Rect mMouseMapGame;

    // --- Properties
    std::map<std::string, std::wstring> mStringProperties;
    std::map<std::string, bool> mBoolProperties;
    std::map<std::string, int> mIntProperties;
    std::map<std::string, double> mDoubleProperties;
    std::map<std::string, std::vector<std::string>> mStringListProperties;

    LumoAppBase();
    LumoAppBase(const LumoAppBase&) = delete;
    LumoAppBase& operator=(const LumoAppBase&) = delete;

    // --- Virtual slots, in slot order --------------------------------------

    // One pass of the scheduler; false instead of sleeping when allowSleep is
    // false.
    virtual bool TickScheduler(bool allowSleep);
    virtual void FixedUpdate();
    // Runs one update unless updates are suspended; hands over the loading
    // thread's completion first.
    virtual bool StepUpdate();
    virtual void FractionalUpdate(float updatesPerFrame);
    // (Re)builds the main window and the display for the wanted mode.
    virtual void BuildWindow();
    // Shows the cursor of mCursorNum.
    virtual void ApplyCursor();
    virtual void ReinitAllImages();
    virtual void FreeAllImageExtras();
    virtual void FreeAllImageSurfaces();
    // On the main thread, once per loading thread, after it has finished.
    virtual void LoadingThreadCompleted() {}
    ~LumoAppBase() override;
    virtual std::unique_ptr<MusicInterface> CreateMusicInterface();
    virtual void InitHook() {}
    virtual void ShutdownHook() {}
    virtual void BeforeExitHook() {}
    // The loading thread's body.
    virtual void LoadingThreadProc() {}
    virtual void SaveRegistrySettings();
    virtual void LoadRegistrySettings();
    // A plain dialog of the framework's look, not attached; owned by the caller.
    virtual Dialog* MakeDialog(int id, bool modal, const std::string& header,
                               const std::string& lines, const std::string& footer, int buttonMode);
    virtual void BeforeWindowHook() {}
    virtual void PreparePopup();
    virtual void FinishPopup();
    virtual int ShowMessageBoxWide(const std::wstring& text, const std::wstring& caption,
                                   uint32_t flags);
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags);
    virtual void ShowErrorPopupWide(const std::wstring& text);
    virtual void ShowErrorPopup(const std::string& text);
    // Kept for applications built on the framework; nothing here calls it.
    virtual void LogErrorToFile(const std::string&) {}
    void DeferWidgetDelete(Widget* widget) override;
    // Kept for applications built on the framework; nothing here calls them.
    virtual void OnUrlOpenFailed(const std::string&) {}
    virtual void OnUrlOpened(const std::string&) {}
    virtual bool LaunchUrl(const std::string&) { return false; }
    // The product version of the program at path (its folder): the version
    // this program was built with for its own, "" for any other.
    virtual std::string ReadProductVersion(const std::string& path);
    // Hides the game for the crash box: on the main thread only, waiting
    // for no lock.
    virtual void HideApp();
    virtual std::string DescribeForCrashReport();
    // The same lines with no allocation and no lock, for the crash handler's
    // first copy of the report.
    void AppendCrashDescription(platform::CrashText& out);
    virtual void AddCrashReportFields() {}
    virtual void CloseApp();
    virtual void ReadCommandLine();
    virtual void SplitCommandLine(const std::string& line);
    virtual void HandleCommandLineParam(const std::string& name, const std::string& value);
    virtual void RaiseWindow(uintptr_t wParam, intptr_t lParam);
    virtual void HandOverToRunningInstance();
    virtual void Run();
    virtual void Initialize();
    virtual void BeforeDisplayInitHook() {}
    virtual void AfterDisplayInitHook() {}
    virtual bool VetoDirectoryChange(const std::string&) { return false; }
    virtual void PlaySoundPanned(int id, int pan);
    virtual void PlaySoundById(int id);
    virtual double GetSystemVolume();
    double GetMusicLevel() override;
    virtual double GetEffectsLevel();
    bool IsSilenced() override;
    // The sound manager's mixer, where a video's sound streams.
    platform::AudioMixer* GetVideoSoundMixer() override;
    virtual void SetSystemVolume(double volume);
    virtual void SetMusicLevel(double volume);
    virtual void SetEffectsLevel(double volume);
    virtual void Silence(bool automatic);
    virtual void Unsilence(bool automatic);
    virtual double LoadingProgressFraction();
    // A surface image of the file's pixels, owned by the caller; null when
    // the file cannot be read.
    virtual DDImage* LoadImageFile(const std::string& path, bool commit);
    // A surface image of the rectangle of source, with its cel layout and
    // animation; owned by the caller.
    virtual DDImage* DuplicateImageRect(Image* source, const Rect& rect);
    virtual DDImage* DuplicateImage(Image* source);
    SharedImageHandle AcquireSharedImage(const std::string& file, const std::string& variant,
                                         bool* created) override;
    virtual void ChangeScreenMode(bool windowed, bool use3D, bool force);
    virtual void SetWindowedMode(bool windowed);
    virtual void RebuildScreenMode();
    // The screen image always stays in system memory.
    virtual void UseVideoMemoryScreen() {}
    // Closes a dialog of the same id, makes a new one and attaches it.
    virtual Dialog* OpenDialog(int id, bool modal, const std::string& header,
                               const std::string& lines, const std::string& footer, int buttonMode);
    virtual Dialog* FindDialog(int id);
    virtual void AttachDialog(Dialog* dialog);
    // Replaces a dialog open under the id; an unsized dialog gets half the
    // screen's width, centred, a fifth of the height from the top.
    virtual void AttachDialogWithId(int id, Dialog* dialog);
    virtual void CloseDialog(Dialog* dialog);
    void CloseDialogById(int id) override;
    // False when no dialog has the id.
    virtual bool DismissDialog(int id, bool removeWidget, bool deleteWidget);
    virtual int DialogCount();
    virtual void ModalOpenedHook() {}
    virtual void ModalClosedHook() {}
    virtual void FocusGainedHook() {}
    virtual void FocusLostHook() {}
    virtual bool IsAltShortcutKey(int character);
    virtual bool HandleDebugKey(int key);
    virtual bool HandleDebugKeyAsync(int, bool, bool) { return false; }
    virtual void CloseRequestedHook() {}
    virtual void Hardware3DTestedHook() {}
    // Kept for applications built on the framework; nothing here calls them.
    virtual std::string GetCrashDemoFilePath() { return std::string(); }
    virtual bool SpareQueryHook(int, int) { return false; }
    virtual bool RenderFrame();
    // Presents the draw buffer (every caller passes null: the whole buffer).
    virtual void PresentScreen(const Rect* rect);
    virtual void BeforeInitHook() {}
    virtual void RunMainLoop();
    // One step of the step machine; false only when the loops must end.
    // Re-entrant: modal loops call it from inside an update.
    bool AdvanceStep(bool* updated) override;
    virtual bool AdvanceFrame();
    virtual bool CanRestoreWindow();

    // --- Listeners: dialog buttons 1000 and 1001 become the application's
    // own button ids dialog id + 2000 and + 3000.
    void DialogButtonPressed(int dialogId, int buttonId) override;
    void DialogButtonClicked(int dialogId, int buttonId) override;

    // --- Main loop helpers
    void ProcessDeferredDeletes();
    void AccumulateUpdateTime();
    // Forgets the time owed to updates: called after anything that blocked
    // the main loop for long, so no burst of catch-up updates follows.
    void ResetUpdateClock();

    // --- Loading thread
    void RestartLoadingThread();
    // Returns once a started loading thread has finished.
    void WaitForLoadingThread();
    // On the loading thread: loads the groups in order, one entry at a time,
    // adding each loaded entry to mCompletedLoadingThreadTasks. A shutdown
    // ends the pass after the entry in progress. A failure logs the group's
    // dump, leaves the error for the main thread to show and requests the
    // close. True when every group loaded.
    bool LoadResourceGroups(const std::vector<std::string>& groups);
    // On the main thread before the thread starts (or is released): the
    // number of entries the groups hold, into mNumLoadingThreadTasks.
    void CountLoadingTasks(const std::vector<std::string>& groups);
    // Closes, releases the loading thread's wait and joins it. An application
    // whose loading thread uses its own members calls this first in its
    // destructor, before those members go.
    void StopLoadingThread();

    // --- Window and messages
    // The display result (DDInterface::RESULT_*; 7 for a failed 3D start).
    int InitDisplay();
    // The window procedure: bookkeeping and queueing of one record. True
    // when it answered the message itself, false when the message is left to
    // the default handling (which has nothing to do on this platform).
    bool WindowProc(const platform::MessageRecord& record);
    // Takes every record waiting at the window and hands it to WindowProc.
    void PumpWindowMessages();
    // Hands the oldest queued message to the widget tree; true when more
    // are queued after it.
    bool ProcessNextMessage();
    void FocusStep();
    void ForgetHeldKeys();
    // The short confirmation sound of the developer-keys switch, played
    // through the effects mixer whatever the game's own volumes.
    void PlayMenuCommandSound();
    // Saves the screen as the next numbered PNG in the screenshots folder.
    void TakeScreenshot();
    // Waits until every screenshot taken so far is written; the writer
    // thread stays for the next.
    void WaitForScreenshots();
    // Writes what is queued, then ends the writer thread.
    void JoinScreenshotWriter();
    // F4: the box with the 3D state, the image and sound counts and the
    // texture memory per format.
    void ShowVideoStats();
    // F9: every image of the registry into "_dump" as a PNG and a JPEG
    // thumbnail, listed largest first in "_dump/imagelist.html".
    void DumpImages();

    // --- Screen modes and images
    void Switch3D(bool on, bool apply);
    bool Is3DTestPassed();
    bool Is3DTestClean();

    // --- Cursors
    void ChangeCursor(int cursor) override;
    int CurrentCursor() const { return mCursorNum; }
    void UseCustomCursors(bool on);
    // number 0..25.
    void SetCursorImage(int number, Image* image);
    void StartCursorThread();

    // --- Clipboard
    void CopyTextToClipboard(const std::string& text) override;
    std::string PasteTextFromClipboard() override;

    // --- Properties
    std::string GetPropertyText(const std::string& id);
    std::string GetPropertyTextOr(const std::string& id, const std::string& fallback);
    void SetPropertyText(const std::string& id, const std::wstring& text) override;
    void SetPropertyBool(const std::string& id, bool value) override;
    void SetPropertyInt(const std::string& id, int value) override;
    void SetPropertyDouble(const std::string& id, double value) override;
    std::map<std::string, std::vector<std::string>>& StringArrayProperties() override
    {
        return mStringListProperties;
    }
    bool LoadProperties(const std::string& path);
    bool LoadProperties();
    void LoadResourceManifest();
    // The resource manager's last error in the error box; ends the process
    // with exit code 1 when exitAfter is set (the program cannot start).
    void ShowResourceError(bool exitAfter);

    // --- Registry settings
    bool WriteRegData(const std::string& valueName, uint32_t type, const void* data, uint32_t size);
    bool WriteRegString(const std::string& valueName, const std::string& text);
    bool WriteRegInt(const std::string& valueName, int value);
    bool WriteRegBool(const std::string& valueName, bool value);
    void EraseRegValue(const std::string& valueName);
    bool ReadRegData(const std::string& valueName, uint32_t* type, void* buffer, uint32_t* size);
    bool ReadRegInt(const std::string& valueName, int& out);
    bool ReadRegBool(const std::string& valueName, bool& out);
    // The store behind the settings (made on first use).
    platform::SettingsStore& GetSettingsStore();
    // The settings as they stand, written while the run goes on (the options
    // panel closing), so a crash later keeps them: what SaveRegistrySettings
    // writes but the clean-shutdown mark. Nothing before the settings were
    // loaded, which would put the defaults over the stored values.
    void SaveRegistrySettingsNow();

    // --- Messages shown by another thread
    // Boxes asked for off the main thread wait here until the main thread's
    // next message step; true when one was shown.
    bool ShowQueuedPopups();

    // --- Hosts
    int GetDrawWidth() const override { return mWidth; }
    int GetDrawHeight() const override { return mHeight; }
    int GetFullScreenBits() const override { return mFullScreenBits; }
    int GetCursorAreaWidth() const override { return mCursorWidth; }
    int GetCursorAreaHeight() const override { return mCursorHeight; }
    bool IsFullScreenPageFlip() const override { return mFullScreenPageFlip; }
    bool IsSystemPopupShown() const override { return mSystemPopupShown; }
    void SetVSyncBroken() override { mVSyncBroken = true; }
    void SetMouseMapGame(const TRect<int>& rect) override { mMouseMapGame = rect; }
    int GetUpdateCount() const override { return mUpdateCount; }
    bool WriteSettingData(const std::string& name, uint32_t type, const void* data,
                          uint32_t size) override
    {
        return WriteRegData(name, type, data, size);
    }
    bool ReadSettingData(const std::string& name, uint32_t* type, void* buffer,
                         uint32_t* size) override
    {
        return ReadRegData(name, type, buffer, size);
    }
    bool IsWindowMinimized() const override { return mMinimizedRaw; }
    bool IsHardware3DTestWanted() const override { return mTest3D; }
    bool IsAutoEnable3D() const override { return mAutoEnable3D; }
    int GetMinVidMem3D() const override { return mMinVidMem3D; }
    int GetRecVidMem3D() const override { return mRecVidMem3D; }
    // A fresh test result: the 3D choice is made again at exit.
    void Hardware3DTested() override;
    void LogDisplayLine(const std::string& line) override { LogLine(line); }

    void RegisterImage(MemoryImage* image) override;
    void UnregisterImage(MemoryImage* image) override;
    void DropImageTextures(MemoryImage* image) override;
    bool ReadImageTextures(MemoryImage*, uint32_t*) override { return false; }
    bool Is3DActive() override;
    NativeDisplay* GetNativeDisplay() override;
    DisplayLock& GetDisplayLock() override;
    void PurgeUnusedSharedImages() override;
    ImageRegistry& GetImageRegistry() { return mImageRegistry; }
    WidgetManager* GetWidgetManager() override { return mWidgetManager.get(); }
    bool AllowsExtendedChars() override { return mAllowExtendedChars; }
    DialogListener* GetDialogListener() override { return this; }

    // A line of the framework's own in the run log (or the debug output).
    // Until the first log is attached the lines are also kept, at most
    // kEarlyLogLines of them, for that log.
    void LogLine(const std::string& line);
    // Makes log the run log (null: none). The first log attached receives
    // the lines logged before it, in order.
    void AttachLog(XeLog* log);
    static constexpr size_t kEarlyLogLines = 256;
    bool IsMainThread() const;
    // Ends the process (second instance, fatal display or resource errors).
    [[noreturn]] void EndProcess(int exitCode);

    // --- Test driver
    // Runs the application under the driver from now on; before Initialize.
    void StartTestDriver(std::unique_ptr<XeTestDriver> driver);
    // What the program should exit with as far as the driver is concerned:
    // 1 when its run failed, else 0. A program that never asks and whose
    // environment-made driver failed ends with 1 when this object goes.
    int TestExitCode();
    // Draws and presents the current state now, whatever the pacing of
    // frames would skip.
    void DrawFrameNow();
    // The drawn screen as a PNG file; false with the reason.
    bool SaveScreenImage(const std::string& path, std::string* error);

private:
    // Both saves; shutdown adds "InProgress" 0.
    void WriteRegistrySettings(bool shutdown);
    struct QueuedPopup
    {
        std::string mText;
        std::string mCaption;
        uint32_t mFlags = 0;
        bool mErrorPopup = false;
        bool mExitAfter = false;
    };

    // Sleeps in slices of one cursor pass, showing what the cursor thread
    // drew meanwhile after each.
    void SleepShowingCursor(uint32_t ms);
    void DrawOverlay();
    void RefreshOverlay();
    void ScreenSaverIdleCheck(uint32_t now);
    // Tells the desktop whether it may start its screen saver or power the
    // monitor down now.
    void UpdatePowerSaving();
    void RestoreDisplay();
    // The desktop's maximised client area no longer holds the game's size.
    bool DesktopTooSmallForWindow() const;
    void FinishBuildWindow();
    void ReleaseCaptureIfIdle(int buttonBit);
    void VSyncDetector(uint32_t now);
    int ShowSystemBox(const std::string& text, const std::string& caption, uint32_t flags);
    bool QueuePopup(const QueuedPopup& popup);

    DisplayLock mOwnDisplayLock;
    // The crash handler's view of this application while it exists.
    std::unique_ptr<platform::CrashReportHost> mCrashHost;
    ImageRegistry mImageRegistry;
    std::unique_ptr<SharedImageMap> mSharedImages;
    std::unique_ptr<platform::SettingsStore> mSettingsStore;
    // The resource manager's font and sound loaders.
    std::unique_ptr<FontLoader> mFontLoader;
    std::unique_ptr<SoundResourceLoader> mSoundLoader;

    std::mutex mPopupLock;
    std::vector<QueuedPopup> mQueuedPopups;

    // One frame's pixels as opaque 0xFFRRGGBB rows.
    struct ScreenPixels
    {
        int mWidth = 0;
        int mHeight = 0;
        std::vector<uint32_t> mPixels;
    };

    // Shots wait in a queue for one lasting writer thread, started by the
    // first shot: starting a thread per shot cost the main thread more than
    // the copy. One writer also means each file takes the next free number.
    struct QueuedScreenshot
    {
        std::unique_ptr<ScreenPixels> mPixels;
        std::string mFolder;
    };
    std::mutex mScreenshotLock; // everything below
    std::condition_variable mScreenshotChanged;
    std::deque<QueuedScreenshot> mScreenshotQueue;
    std::unique_ptr<platform::Thread> mScreenshotWriter;
    bool mScreenshotWriting = false;    // a shot taken off the queue, not yet written
    bool mScreenshotWriterStop = false; // finish the queue, then end
    void WriteScreenshots(); // the writer thread's body
    // The pixels of a screenshot already written, kept for the next shot: its
    // copy then lands in memory already mapped, and a frame-sized allocation
    // costs more in page faults than the copy itself. A shot still queued or
    // being written owns its pixels, so quick shots each get their own.
    std::unique_ptr<ScreenPixels> mSpareScreenPixels;

    // Frame-rate and mouse-position overlay.
    std::unique_ptr<DDImage> mOverlayImage;
    std::unique_ptr<Font> mOverlayFonts[2];
    HiResTimer mOverlayTimer;
    int mOverlayFrames = 0;
    int mOverlayRate = 0;
    // The overlay's first reading after F3 goes to the log as well.
    bool mOverlayLogPending = false;
    uint32_t mLastRestoreAttempt = 0;
    std::unique_ptr<platform::SoundBuffer> mMenuCommandSound;
    platform::AudioMixer* mMenuCommandMixer = nullptr;
    // What the desktop was last told: -1 nothing yet, else the two bits.
    int mPowerSavingTold = -1;

    // The screen's pixels, copied under the display lock into out (its
    // storage reused); false without a screen.
    bool CaptureScreen(ScreenPixels& out);

    // Lines logged before any log was attached: the display starts (and
    // tests 3D) before the application opens its log.
    std::mutex mEarlyLogLock;
    std::vector<std::string> mEarlyLogLines;
    size_t mEarlyLogLinesDropped = 0;
    bool mLogAttached = false;

    bool mForceDraw = false;
    bool mTestDriverFromEnvironment = false;
    bool mTestExitCodeAsked = false;
};

} // namespace FrameworkX
