/*
 * Base of the application: the constructor installs the process-wide hooks (test driver, image
 * registry, widget host, crash host, font, toolkit and music error handlers) and creates the
 * managers, Initialize brings up the display check, settings, archive, single-instance lock,
 * window, sound and music, and the destructor takes these down again after asking about hardware
 * acceleration. In between it runs the resource loading thread and reports its progress, keeps the
 * cursor state, routes sound levels through a mute count, registers images with the display and
 * holds log lines until a log is attached. Several members check IsMainThread because the loading
 * and crash paths call in from other threads.
 */
#include "app/framework/xe_app_base.h"

#include "app/core/xe_common.h"
#include "app/core/xe_log.h"
#include "app/framework/xe_test_driver.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_font.h"
#include "graphics/xe_font_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_shared_image.h"
#include "platform/audio_mixer.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/crash.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/instance.h"
#include "platform/settings_store.h"
#include "resources/xe_bass_music_interface.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_font_loader.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_music_interface.h"
#include "resources/xe_pak.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_dialog.h"
#include "widgets/xe_toolkit_services.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace FrameworkX
{

// Set by the constructor and cleared by the destructor only while it still points at that
// application; the free handlers below do nothing while it is null.
LumoAppBase* gAppBase = nullptr;

namespace
{
// What the crash handler asks of the application.
class AppCrashHost : public platform::CrashReportHost
{
public:
    explicit AppCrashHost(LumoAppBase& app) : mApp(app) {}

    void AppendCrashReportLines(platform::CrashText& out, bool safeOnly) override
    {
        // With safeOnly the description is written straight into the given text; otherwise it goes
        // through the std::string that DescribeForCrashReport builds.
        if (safeOnly)
            mApp.AppendCrashDescription(out);
        else
            out.Append(mApp.DescribeForCrashReport().c_str());
    }
    void HideForCrash() override { mApp.HideApp(); }
    bool CopyCrashReport(const std::string& report) override
    {
        // The clipboard belongs to the main thread.
        if (!mApp.IsMainThread())
            return false;
        mApp.CopyTextToClipboard(report);
        return true;
    }

private:
    LumoAppBase& mApp;
};
} // namespace

namespace
{
// Font descriptors are read on the loading thread too: ShowErrorPopup queues
// what it is given there for the main thread's next message step.
void ReportFontDescriptorError(const std::string& text)
{
    // Nothing is reported while no application exists.
    if (gAppBase)
        gAppBase->ShowErrorPopup(text);
}

// The toolkit's warnings (emitter descriptions it had to mend) go to the run log.
void LogToolkitLine(const std::string& line)
{
    if (gAppBase)
        gAppBase->LogLine(line);
}

// A missing or incomplete music module: the box comes before the program
// ends with code 1. Only the main thread may show it; elsewhere the log and
// standard error have to do, since nothing would be left to show a queued box.
void ShowMusicLibraryError(const std::string& caption, const std::string& text)
{
    // On the main thread EndProcess calls std::exit and never returns, so the lines below run only
    // off the main thread or without an application.
    if (gAppBase && gAppBase->IsMainThread())
    {
        gAppBase->ShowMessageBox(text, caption, platform::MB_OK | platform::MB_ICONERROR);
        gAppBase->EndProcess(1); // the log is flushed on the way out
    }
    if (gAppBase)
        gAppBase->LogLine(caption + ": " + text);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}
} // namespace

LumoAppBase::LumoAppBase() : mImageRegistry(*this)
{
    // Before anything reads the clock, which the driver replaces.
    std::string driverError;
    // A non-empty error ends the process with code 2 before anything else is set up; a null driver
    // with no error leaves the test driver off.
    std::unique_ptr<XeTestDriver> driver = XeTestDriver::FromEnvironment(&driverError);
    if (!driverError.empty())
    {
        std::fprintf(stderr, "xetest: %s\n", driverError.c_str());
        std::exit(2);
    }
    if (driver)
    {
        mTestDriverFromEnvironment = true;
        StartTestDriver(std::move(driver));
    }

    // Set before the hooks and handlers below, which reach the application through it.
    gAppBase = this;
    // Images made from here on register with this application.
    SetImageRegistryHost(this);
    SetWidgetAppHost(this);

    // The program is known by its folder.
    mProgramDir = platform::ProgramFolder();
    mProductVersion = ReadProductVersion(mProgramDir);
    mTimeLoaded = platform::TimeMs();
    mLastPresentTime = mTimeLoaded;
    mNextDrawTime = mTimeLoaded;
    // The crash host refers back to this object, so the destructor unregisters it first.
    mCrashHost = std::make_unique<AppCrashHost>(*this);
    platform::SetCrashReportHost(mCrashHost.get());

    mSharedImages = std::make_unique<SharedImageMap>(*this);
    // Shared images load through LoadImageFile without committing.
    mSharedImages->SetFileLoader([this](const std::string& file) -> MemoryImage*
                                 { return LoadImageFile(file, false); });
    mWidgetManager = std::make_unique<WidgetManager>(this);
    mResourceManager = std::make_unique<ResourceManager>(this);
    mFontLoader = std::make_unique<FontLoader>(this);
    mResourceManager->SetFontHost(mFontLoader.get());
    // Script handles and particle images look ids up here.
    SetHandleResourceManager(mResourceManager.get());
    SetToolkitLogSink(&LogToolkitLine);
    FontData::SetErrorReporter(&ReportFontDescriptorError);
    SetMusicFatalHandler(&ShowMusicLibraryError);
}

LumoAppBase::~LumoAppBase()
{
    // A crash from here on reports no application.
    platform::SetCrashReportHost(nullptr);
    FontData::SetErrorReporter(nullptr);
    SetMusicFatalHandler(nullptr);
    // CloseApp runs before any member goes away, and the loading thread is stopped next so nothing
    // works on the managers while they are freed.
    CloseApp();
    // The loading thread may still be working on the managers freed below.
    StopLoadingThread();
    JoinScreenshotWriter();

    bool asked = false;
    if (m3DChangedThisSession && mDDInterface)
    {
        bool stored = false;
        // The current choice is written back when the registry already had one or the 3D test
        // passed; otherwise a session that switched 3D on asks the player, Yes storing true and No
        // turning 3D off without storing anything.
        const bool known = ReadRegBool("Is3D", stored);
        if (known || Is3DTestClean())
            WriteRegBool("Is3D", mDDInterface->mIs3D);
        else if (mDDInterface->mIs3D)
        {
            const std::string text = GetPropertyTextOr(
                "HARDWARE_ACCEL_SWITCHED_ON",
                "Hardware Acceleration was switched on during this session.\r\nIf this "
                "resulted in slower performance, it should be switched off.\r\nWould you like to "
                "keep Hardware Acceleration switched on?");
            const std::string caption =
                " " + GetPropertyTextOr("HARDWARE_ACCEL_CONFIRMATION",
                                        "Hardware Acceleration Confirmation");
            const int answer = platform::ShowMessageBox(
                nullptr, text, caption, platform::MB_YESNO | platform::MB_ICONQUESTION);
            LogLine("LumoAppBase :: ~LumoAppBase(): " + caption + ": " +
                    (answer == platform::IDYES ? "Yes" : "No"));
            mDDInterface->mIs3D = answer == platform::IDYES;
            if (answer == platform::IDYES)
                WriteRegBool("Is3D", true);
            asked = true;
        }
    }
    // Skipped when the player was already asked; here any answer but Yes stores 3D off.
    if (!asked && gRenderTargetFailed)
    {
        const std::string text = GetPropertyTextOr(
            "HARDWARE_ACCEL_NOT_WORKING",
            "Hardware Acceleration may not have been working correctly during this "
            "session.\r\nIf you noticed graphics problems, you may want to turn off Hardware "
            "Acceleration.\r\nWould you like to keep Hardware Acceleration switched on?");
        const std::string caption =
            " " + GetPropertyTextOr("HARDWARE_ACCEL_CONFIRMATION",
                                    "Hardware Acceleration Confirmation");
        const int answer = platform::ShowMessageBox(
            nullptr, text, caption, platform::MB_YESNO | platform::MB_ICONQUESTION);
        if (answer != platform::IDYES)
            WriteRegBool("Is3D", false);
    }

    // Open dialogs go with the tree; widgets still waiting for deletion too.
    for (const auto& entry : mDialogs)
    {
        // Each open dialog is detached from the tree and queued, and the deferred deletes below
        // free them together with widgets queued earlier.
        mWidgetManager->RemoveChild(entry.second);
        DeferWidgetDelete(entry.second);
    }
    mDialogs.clear();
    mDialogList.clear();
    mStepDepth = 0;
    ProcessDeferredDeletes();

    // The handle resource manager hook is cleared only when it still points at this application's
    // manager, before that manager is freed.
    mWidgetManager.reset();
    if (GetHandleResourceManager() == mResourceManager.get())
        SetHandleResourceManager(nullptr);
    SetToolkitLogSink(nullptr);
    mResourceManager.reset();
    mFontLoader.reset();
    mSoundLoader.reset();
    mOverlayFonts[0].reset();
    mOverlayFonts[1].reset();
    mOverlayImage.reset();
    mSharedImages.reset();

    mMenuCommandSound.reset();
    mCursors.DestroyCursors();
    mDDInterface.reset();
    mMusicInterface.reset();
    mSoundManager.reset();
    mHWnd.reset();

    // Each global is cleared only while it still points here, so an application registered since
    // is left in place.
    if (GetImageRegistryHost() == this)
        SetImageRegistryHost(nullptr);
    if (GetWidgetAppHost() == this)
        SetWidgetAppHost(nullptr);
    if (gAppBase == this)
        gAppBase = nullptr;
    mMutex.reset();

    // Last: the clock and the hooks go back to the system's.
    const bool failedUnasked =
        mTestDriver && mTestDriverFromEnvironment && mTestDriver->Failed() && !mTestExitCodeAsked;
    // failedUnasked was read before this reset frees the driver; a failed run started from the
    // environment whose TestExitCode was never read ends with code 1 after all streams are
    // flushed.
    mTestDriver.reset();
    if (failedUnasked)
    {
        std::fflush(nullptr);
        std::exit(1);
    }
}

void LumoAppBase::StartTestDriver(std::unique_ptr<XeTestDriver> driver)
{
    // A null driver is accepted and leaves the test driver off.
    mTestDriver = std::move(driver);
    if (!mTestDriver)
        return;
    mTestDriver->Start(this);
    // Times taken so far came from the clock just replaced.
    mTimeLoaded = platform::TimeMs();
    mLastPresentTime = mTimeLoaded;
    mNextDrawTime = mTimeLoaded;
}

int LumoAppBase::TestExitCode()
{
    // Reading the code marks it asked, which keeps the destructor from ending the process with 1
    // itself.
    mTestExitCodeAsked = true;
    return mTestDriver && mTestDriver->Failed() ? 1 : 0;
}

// --- Start-up ----------------------------------------------------------------

void LumoAppBase::Initialize()
{
    // Recorded before the shutdown check, so IsMainThread answers by thread from here on even when
    // Initialize returns early.
    mPrimaryThreadId = std::this_thread::get_id();
    mPrimaryThreadNumber = platform::CurrentThreadId();
    if (mShutdown)
        return;

    std::string videoError;
    // Without video the process ends with code 0 after the message box.
    if (!platform::Window::VideoAvailable(&videoError))
    {
        const std::string text =
            GetPropertyTextOr("APP_REQUIRES_DIRECTX",
                              "This application requires a graphical display to run.  Start it "
                              "from a desktop session (SDL video: ") +
            videoError + ")";
        const std::string caption = GetPropertyTextOr("YOU_NEED_DIRECTX", "You need a display");
        LogLine("LumoAppBase :: Initialize(): " + caption + ": " + text);
        platform::ShowMessageBox(nullptr, text, caption, platform::MB_ICONERROR);
        EndProcess(0);
    }

    BeforeInitHook();
    LoadRegistrySettings();

    const std::string dataFolder = platform::UserDataFolder();
    if (!dataFolder.empty())
    {
        // The trailing slash is stripped before joining, so the directory is the data folder, then
        // the company and product names, each followed by one slash.
        SetAppDataDirectory(StripTrailingSlash(dataFolder) + "/" + mCompanyName + "/" + mProdName +
                            "/");
        // A program folder that cannot take the crash report sends it here.
        platform::SetCrashReportFolders(std::string(),
                                        StripTrailingSlash(AppDataDirectory()));
    }

    if (!mCmdLineParsed)
        ReadCommandLine();

    // Changes to the program folder unless VetoDirectoryChange returns true or the folder is
    // empty.
    if (!VetoDirectoryChange(mProgramDir) && !mProgramDir.empty())
        platform::SetCurrentDirectory(mProgramDir);

    // main.pak is mounted only when it exists; a failed mount or one that left error text is
    // logged, and start-up goes on either way.
    if (PakInterface* pak = FindPakInterface())
    {
        // The text also names records refused by a mount that succeeded.
        if (platform::FileExists("main.pak") &&
            (!pak->MountArchive("main.pak") || !pak->ErrorText().empty()))
            LogLine("LumoAppBase :: Initialize(): " + pak->ErrorText());
    }

    mNotifyMessage = platform::WM_INSTANCE_NOTIFY;
    mMutex = std::make_unique<platform::InstanceLock>();
    // When another instance holds the lock, HandOverToRunningInstance ends this process only if a
    // single copy is allowed; otherwise start-up continues.
    if (!mMutex->Acquire(mProdName + "Mutex"))
        HandOverToRunningInstance();

    SeedRandom(platform::TimeMs());

    std::string cursorError;
    if (!mCursors.CreateBuiltInCursors(&cursorError))
        LogLine("LumoAppBase :: Initialize(): " + cursorError);

    BeforeWindowHook();
    // Window and drawing coordinates start one-to-one, both from (0, 0) to mWidth by mHeight.
    mWidgetManager->SetCoordinateMapping(Rect(0, 0, mWidth, mHeight), Rect(0, 0, mWidth, mHeight));
    BuildWindow();

    // An existing sound manager is kept as it is; a missing device is only logged and start-up
    // goes on.
    if (!mSoundManager)
    {
        mSoundManager = std::make_unique<DSoundManager>(true, mUseFmod);
        if (!mSoundManager->IsReady())
            LogLine("LumoAppBase :: Initialize(): no sound device, running silent: " +
                    mSoundManager->DeviceError());
        mSoundLoader = std::make_unique<SoundResourceLoader>(*mSoundManager);
        mResourceManager->SetSoundHost(mSoundLoader.get());
    }
    // Levels are applied after the back ends exist, since the setters skip a missing sound manager
    // or music interface.
    SetEffectsLevel(mSfxVolume);
    mMusicInterface = CreateMusicInterface();
    // Under test the music interface is wrapped by the driver's tracer before any level is set on
    // it.
    if (mTestDriver)
        mMusicInterface = mTestDriver->TraceMusic(std::move(mMusicInterface));
    SetMusicLevel(mMusicVolume);

    InitHook();
    mInitialized = true;
}

std::unique_ptr<MusicInterface> LumoAppBase::CreateMusicInterface()
{
    // Without a sound device the music plays into no mixer and stays silent.
    platform::AudioMixer* mixer = mSoundManager ? mSoundManager->DirectSound() : nullptr;
    return NewMusicInterface(true, mUseFmod, mixer);
}

void LumoAppBase::HandOverToRunningInstance()
{
    if (!mOnlyAllowOneCopyToRun)
        return;
    // The running copy is notified only when the notify message is set and the lock exists.
    if (mNotifyMessage != 0 && mMutex)
        mMutex->NotifyFirst(mProdName + "Notify");
    LogLine("LumoAppBase :: Initialize(): another copy is running; handed over to it");
    EndProcess(0);
}

void LumoAppBase::CloseApp()
{
    // Off the main thread, once that thread is known, closing only sets mCloseRequested for the
    // main thread to act on; after the first full close further calls return at once.
    if (mPrimaryThreadId != std::thread::id() && !IsMainThread())
    {
        mCloseRequested = true;
        return;
    }
    if (mShutdown)
        return;
    mExitLoops = true;
    mShutdown = true;
    // A loading thread still waiting to be released returns at once.
    mLoadingEvent.Set();
    ShutdownHook();
    // The cursor thread takes the display lock: never wait for it holding it.
    mCursors.StopCursorThread();
    if (mMusicInterface)
        mMusicInterface->StopAllTracks();
    // A full-screen display mode is restored before the window is hidden.
    if (!mWindowedNow && mDDInterface && mDDInterface->mDD)
        mDDInterface->mDD->RestoreDisplayMode();
    if (mHWnd)
        mHWnd->Hide();
    // Settings are saved only when they were loaded, so defaults never overwrite the stored
    // values.
    if (mRegistryLoaded)
        SaveRegistrySettings();
}

void LumoAppBase::ReadCommandLine()
{
    mCmdLineParsed = true;
    SplitCommandLine(mCommandLine);
}

void LumoAppBase::SplitCommandLine(const std::string& line)
{
    // Parameters are separated by spaces; double quotes keep spaces inside
    // one. "name=value" hands the two parts apart.
    std::vector<std::string> params;
    std::string current;
    bool quoted = false;
    bool any = false;
    // For the line a "b c" d=e the parameters are a, b c and d=e, handled as (a, empty), (b c,
    // empty) and (d, e); a lone pair of quotes yields one empty parameter, and repeated spaces
    // yield none.
    for (char c : line)
    {
        if (c == '"')
        {
            quoted = !quoted;
            any = true;
        }
        else if (c == ' ' && !quoted)
        {
            if (any)
                params.push_back(current);
            current.clear();
            any = false;
        }
        else
        {
            current += c;
            any = true;
        }
    }
    if (any)
        params.push_back(current);
    for (const std::string& p : params)
    {
        // Only the first = splits: x=1=2 gives name x and value 1=2.
        const size_t eq = p.find('=');
        if (eq == std::string::npos)
            HandleCommandLineParam(p, std::string());
        else
            HandleCommandLineParam(p.substr(0, eq), p.substr(eq + 1));
    }
}

// The base handler ignores every parameter.
void LumoAppBase::HandleCommandLineParam(const std::string&, const std::string&) {}

std::string LumoAppBase::ReadProductVersion(const std::string& path)
{
    // Programs carry no version resource here: this program's version is the
    // one it was built with, and other files tell none.
    if (!path.empty() && path == platform::ProgramFolder())
        return XE_PRODUCT_VERSION;
    return std::string();
}

void LumoAppBase::HideApp()
{
    // The flag is set on any thread; the sound, window and cursor are touched only on the main
    // thread.
    mHidden = true;
    // The window, the cursor and the sound belong to the main thread, which
    // may be in the middle of a call into them.
    if (!IsMainThread())
        return;
    mMusicVolume = 0;
    // The crash may have struck inside the mixer: never wait for its lock.
    if (platform::AudioMixer* mixer = GetVideoSoundMixer())
        mixer->TrySilence();
    if (mHWnd)
        mHWnd->Hide();
    // With try_to_lock, if the display lock is held elsewhere the cursor is left as it is rather
    // than waiting.
    std::unique_lock<DisplayLock> lock(GetDisplayLock(), std::try_to_lock);
    if (lock.owns_lock())
        ApplyCursor();
}

std::string LumoAppBase::DescribeForCrashReport()
{
    char buffer[2048];
    // The description is built in a fixed 2048-byte buffer and copied out as a string.
    platform::CrashText text(buffer, sizeof(buffer));
    AppendCrashDescription(text);
    return std::string(text.Data(), text.Size());
}

void LumoAppBase::AppendCrashDescription(platform::CrashText& out)
{
    out.Append("Product: ");
    out.Append(mProdName.c_str());
    out.Append("\r\nVersion: ");
    out.Append(mProductVersion.c_str());
    out.Append("\r\nTime Loaded: ");
    // Whole seconds since loading: 125400 ms gives 125.
    platform::AppendElapsedTime(out, (platform::TimeMs() - mTimeLoaded) / 1000);
    out.Append("\r\nFullscreen: ");
    out.Append(mIsWindowed ? "No" : "Yes");
    out.Append("\r\nPrimary ThreadId: ");
    out.AppendHex(mPrimaryThreadNumber, 1);
    out.Append("\r\n");
}

// --- Loading thread ------------------------------------------------------------

void LumoAppBase::RestartLoadingThread()
{
    // A second call while a thread is started does nothing; the started flag is set before the new
    // thread begins.
    if (mLoadingThreadStarted)
        return;
    mLoadingInProgress = true;
    // The priority call applies to the calling thread.
    platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
    mLoadingThreadStarted = true;
    // The thread of an earlier queue has finished; collect it first.
    mLoadingThread.Join();
    mLoadingThread.Start(
        [this]
        {
            LoadingThreadProc();
            DebugPrintf("Resource Loading Time: %d\r\n", int(platform::TimeMs() - mTimeLoaded));
            // Set last, after the timing line, and polled by WaitForLoadingThread.
            mLoadingThreadDone = true;
        });
}

// Polls every 20 ms; returns at once when no thread was started.
void LumoAppBase::WaitForLoadingThread()
{
    while (mLoadingThreadStarted && !mLoadingThreadDone)
        platform::SleepMs(20);
}

void LumoAppBase::StopLoadingThread()
{
    // CloseApp sets mShutdown, which LoadResourceGroups checks, and sets the event so a thread
    // still waiting for release carries on; the join then waits for it to return.
    CloseApp();
    mLoadingEvent.Set();
    mLoadingThread.Join();
}

void LumoAppBase::CountLoadingTasks(const std::vector<std::string>& groups)
{
    // Groups of 40 and 80 resources give 120 tasks; the completed count restarts at 0.
    int total = 0;
    for (const std::string& group : groups)
        total += mResourceManager->CountGroupResources(group);
    mNumLoadingThreadTasks = total;
    mCompletedLoadingThreadTasks = 0;
}

bool LumoAppBase::LoadResourceGroups(const std::vector<std::string>& groups)
{
    for (const std::string& group : groups)
    {
        // mShutdown is checked before each group, after each resource and after each group, so a
        // close is noticed within one resource load.
        if (mShutdown)
            return false;
        LogLine("LumoAppBase :: LoadResourceGroups(): Starting to Load " + group);
        mResourceManager->StartGroup(group);
        while (mResourceManager->LoadNextInGroup())
        {
            ++mCompletedLoadingThreadTasks;
            if (mShutdown)
                return false;
        }
        // A failed group ends the list, and the groups after it are never started.
        if (mResourceManager->HasFailed())
        {
            std::string dump;
            mResourceManager->DumpGroup(dump);
            LogLine("LumoAppBase :: LoadResourceGroups(): Resource Loading Failed! Resgroup "
                    "Dump:\n" +
                    dump + "\n");
            // Queued for the main thread, which shows it before closing.
            ShowResourceError(false);
            mCloseRequested = true;
            return false;
        }
        if (mShutdown)
            return false;
        LogLine("LumoAppBase :: LoadResourceGroups(): " + group + " Resource Loaded");
    }
    return true;
}

double LumoAppBase::LoadingProgressFraction()
{
    // Once completion is handled the bar shows full; before the thread starts or with no tasks it
    // shows empty; 30 of 120 gives 0.25, and a count beyond the total is held to 1.
    if (mLoadingCompletionHandled)
        return 1.0;
    if (!mLoadingThreadStarted || mNumLoadingThreadTasks == 0)
        return 0.0;
    return std::min(1.0, double(mCompletedLoadingThreadTasks) / double(mNumLoadingThreadTasks));
}

// --- Cursors -------------------------------------------------------------------

void LumoAppBase::ApplyCursor()
{
    // A snapshot of the cursor fields goes to the cursor set; mCursorChanged is only set here,
    // when Apply reports a change, never cleared.
    CursorState state;
    state.mNumber = mCursorNum;
    state.mHidden = mHidden;
    state.mMouseInWindow = mMouseInWindow;
    state.mCustomCursors = mCustomCursors;
    state.mImages = mCursorImages;
    if (mCursors.Apply(mDDInterface.get(), state))
        mCursorChanged = true;
}

void LumoAppBase::StartCursorThread()
{
    // The cursor thread gets pointers to these members, so they must outlive it; CloseApp stops
    // it.
    mCursors.StartCursorThread(
        {&mShutdown, &mDrawCount, &mNextDrawTime, &mCursorThreadRunning, mDDInterface.get()});
}

void LumoAppBase::ChangeCursor(int cursor)
{
    mCursorNum = cursor;
    ApplyCursor();
}

void LumoAppBase::UseCustomCursors(bool on)
{
    mCustomCursors = on;
    ApplyCursor();
}

void LumoAppBase::SetCursorImage(int number, Image* image)
{
    // Numbers outside 0 to kCursorImageSlots - 1 are ignored.
    if (number < 0 || number >= kCursorImageSlots)
        return;
    mCursorImages[number] = image;
    ApplyCursor();
}

// --- Clipboard -------------------------------------------------------------------

void LumoAppBase::CopyTextToClipboard(const std::string& text)
{
    platform::SetClipboardText(text);
}

std::string LumoAppBase::PasteTextFromClipboard()
{
    return platform::GetClipboardText();
}

// --- Sound services ----------------------------------------------------------------
// Whenever a level or the mute count changes, the back ends get the stored
// level, or 0 while silenced. Stored levels are not clamped (the settings keep
// what they hold), the back ends get them clamped to 0..1.

namespace
{

double BackEndLevel(double level)
{
    // 1.5 gives 1, -0.2 gives 0, and NaN gives 0 since the comparison fails.
    if (!(level > 0))
        return 0;
    return level > 1 ? 1 : level;
}

} // namespace

void LumoAppBase::PlaySoundById(int id)
{
    PlaySoundPanned(id, 0);
}

void LumoAppBase::PlaySoundPanned(int id, int pan)
{
    if (!mSoundManager)
        return;
    // An id with no instance plays nothing; pan 0 leaves the instance's pan untouched.
    SoundInstance* instance = mSoundManager->CreateInstance(id);
    if (!instance)
        return;
    if (pan != 0)
        instance->SetPan(pan);
    instance->Play(false, true);
}

double LumoAppBase::GetSystemVolume()
{
    // Reads 0 without a sound manager.
    return mSoundManager ? mSoundManager->GetSystemVolume() : 0;
}

double LumoAppBase::GetMusicLevel()
{
    return mMusicVolume;
}

platform::AudioMixer* LumoAppBase::GetVideoSoundMixer()
{
    return mSoundManager ? mSoundManager->DirectSound() : nullptr;
}

double LumoAppBase::GetEffectsLevel()
{
    return mSfxVolume;
}

bool LumoAppBase::IsSilenced()
{
    return mMuteCount > 0;
}

void LumoAppBase::SetSystemVolume(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager)
        mSoundManager->SetSystemVolume(BackEndLevel(volume));
}

void LumoAppBase::SetMusicLevel(double volume)
{
    // While muted the back end gets 0 but mMusicVolume keeps the stored level, so unmuting brings
    // it back.
    mMusicVolume = volume;
    if (mMusicInterface)
        mMusicInterface->SetMasterVolume(IsSilenced() ? 0 : BackEndLevel(volume));
}

void LumoAppBase::SetEffectsLevel(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager)
        mSoundManager->SetAppVolume(IsSilenced() ? 0 : BackEndLevel(volume));
}

void LumoAppBase::Silence(bool automatic)
{
    // Each Silence needs a matching Unsilence; re-applying the levels sends 0 while the count is
    // above 0.
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    SetMusicLevel(mMusicVolume);
    SetEffectsLevel(mSfxVolume);
}

void LumoAppBase::Unsilence(bool automatic)
{
    // With 2 mutes of which 1 is automatic, an automatic Unsilence leaves 1 and 0, a second
    // automatic one changes nothing, and only a manual one clears the last.
    if (mMuteCount > 0)
    {
        // An automatic request only takes back an automatic mute, so that it
        // can never eat the player's own.
        if (!automatic)
            --mMuteCount;
        else if (mAutoMuteCount > 0)
        {
            --mMuteCount;
            --mAutoMuteCount;
        }
    }
    SetMusicLevel(mMusicVolume);
    SetEffectsLevel(mSfxVolume);
}

// --- Images ---------------------------------------------------------------------------

DDImage* LumoAppBase::LoadImageFile(const std::string& path, bool commit)
{
    // A file that fails to decode gives nullptr; the decoded image is freed on return, after
    // SetBits, and the caller owns the new DDImage.
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::LoadImageFile(path, true));
    if (!decoded)
        return nullptr;
    DDImage* image = new DDImage(mDDInterface.get(), this);
    image->mFilePath = path;
    image->SetBits(decoded->GetBits(), decoded->GetWidth(), decoded->GetHeight(), commit);
    return image;
}

DDImage* LumoAppBase::DuplicateImageRect(Image* source, const Rect& rect)
{
    DDImage* image = new DDImage(mDDInterface.get(), this);
    image->Allocate(rect.mWidth, rect.mHeight);
    Graphics g(image);
    // Drawing at (-x, -y) puts the rect's top-left corner at the new image's origin: for a rect at
    // (10, 20) the source pixel (10, 20) becomes (0, 0).
    g.DrawImage(source, -rect.mX, -rect.mY);
    image->CopyCelLayout(*source);
    return image;
}

DDImage* LumoAppBase::DuplicateImage(Image* source)
{
    return DuplicateImageRect(source, Rect(0, 0, source->GetWidth(), source->GetHeight()));
}

SharedImageHandle LumoAppBase::AcquireSharedImage(const std::string& file,
                                                  const std::string& variant, bool* created)
{
    return mSharedImages->Acquire(file, variant, created);
}

void LumoAppBase::PurgeUnusedSharedImages()
{
    if (mSharedImages)
        mSharedImages->PurgeUnused();
}

void LumoAppBase::RegisterImage(MemoryImage* image)
{
    mImageRegistry.Insert(image);
}

void LumoAppBase::UnregisterImage(MemoryImage* image)
{
    // Besides leaving the registry, the image loses its textures and is cleared from the display's
    // cursor and from every cursor slot that holds it.
    mImageRegistry.Erase(image);
    DropImageTextures(image);
    // An image going away must not stay the cursor.
    Image* asImage = image;
    if (mDDInterface)
        mDDInterface->ForgetCursorImage(asImage);
    for (Image*& slot : mCursorImages)
        if (slot == asImage)
            slot = nullptr;
}

void LumoAppBase::DropImageTextures(MemoryImage* image)
{
    if (mDDInterface)
        mDDInterface->Remove3DData(image);
}

void LumoAppBase::Hardware3DTested()
{
    EraseRegValue("Is3D");
    Hardware3DTestedHook();
}

bool LumoAppBase::Is3DActive()
{
    // False until the display interface exists.
    return mDDInterface && mDDInterface->mIs3D;
}

NativeDisplay* LumoAppBase::GetNativeDisplay()
{
    // Null until the display exists and is initialized.
    return mDDInterface && mDDInterface->mInitialized ? mDDInterface.get() : nullptr;
}

DisplayLock& LumoAppBase::GetDisplayLock()
{
    // The display's own lock once it exists: it guards the registry, the
    // shared images and the display together.
    return mDDInterface ? mDDInterface->mDisplayLock : mOwnDisplayLock;
}

void LumoAppBase::FreeAllImageExtras()
{
    mImageRegistry.ForEach([](MemoryImage* image) { image->DeleteNativeAlpha(); });
}

void LumoAppBase::FreeAllImageSurfaces()
{
    std::lock_guard<DisplayLock> lock(GetDisplayLock());
    mImageRegistry.ForEach([](MemoryImage* image) { image->DeleteDerivedData(); });
}

void LumoAppBase::ReinitAllImages()
{
    mImageRegistry.ForEach([](MemoryImage* image) { image->Restore(); });
}

// --- Misc --------------------------------------------------------------------------------

void LumoAppBase::LogLine(const std::string& line)
{
    std::string text = line;
    // A newline is added only when missing; an empty line becomes a lone newline.
    if (text.empty() || text.back() != '\n')
        text += '\n';
    // Once a log is attached lines go only to it; before that they go to the debug output and the
    // notify sink and are kept, up to kEarlyLogLines, for AttachLog to replay, the rest only
    // counted.
    if (mLog)
    {
        mLog->WriteString(text);
        return;
    }
    DebugPrintf("%s", text.c_str());
    XeNotifyLogSink(text);
    std::lock_guard<std::mutex> lock(mEarlyLogLock);
    if (mLogAttached)
        return;
    if (mEarlyLogLines.size() < kEarlyLogLines)
        mEarlyLogLines.push_back(text);
    else
        ++mEarlyLogLinesDropped;
}

void LumoAppBase::AttachLog(XeLog* log)
{
    std::lock_guard<std::mutex> lock(mEarlyLogLock);
    mLog = log;
    // The replay happens once: a null log or a second attach only sets mLog.
    if (!log || mLogAttached)
        return;
    mLogAttached = true;
    // The sink heard these lines when they were logged.
    for (const std::string& line : mEarlyLogLines)
        log->WriteUnheard(line);
    if (mEarlyLogLinesDropped > 0)
        log->WriteUnheard(FormatString("(%zu more lines logged before the log opened are left "
                                       "out)\n",
                                       mEarlyLogLinesDropped));
    mEarlyLogLines.clear();
    mEarlyLogLines.shrink_to_fit();
    mEarlyLogLinesDropped = 0;
}

bool LumoAppBase::IsMainThread() const
{
    // Before Initialize records the primary thread, every thread counts as main.
    return mPrimaryThreadId == std::thread::id() || std::this_thread::get_id() == mPrimaryThreadId;
}

void LumoAppBase::EndProcess(int exitCode)
{
    // The log is flushed before std::exit, which never returns.
    if (mLog)
        mLog->flush();
    std::exit(exitCode);
}

} // namespace FrameworkX
