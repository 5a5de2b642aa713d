/*
 * RecordingResources stands in for the resource manager: images and fonts registered by id are
 * served from memory, other ids go to the base lookup, click sounds and group loads and unloads
 * are recorded, and loading-thread steps wait at a gate a test can shut. RecordingFont and
 * RecordingMusic record draws, fades and music ids. ScreenGobj counts close requests and error
 * popups. GameHarness builds a ScreenGobj, installs these recorders in it and as the handle
 * resource manager, registers the content the screens ask for, and steps it as the main loop
 * would. Its destructor opens the gate before destroying the object, so a loading thread held
 * there is not left waiting.
 */
#pragma once
// An application object for in-process tests of the coordinator and its
// screens, without window, display or loading thread: resources come from a
// recording resource manager of in-memory images and fonts, music from a
// recording music interface, the log goes to a file the test reads back,
// and one update is the main loop's update step (with the hand-over of a
// finished loading thread), a smooth step of one update and the deferred
// deletes.

#include "app/core/xe_log.h"
#include "app/core/xe_string.h"
#include "app/engine/xe_gobj.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_shared_image.h"
#include "resources/xe_music_interface.h"
#include "resources/xe_resource_manager.h"
#include "support/xe_test_support.h"

#include "../../screens/menu_content.h"
#include "widgets/xe_toolkit_services.h"
#include "widgets/xe_widget_manager.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace xetest
{

class RecordingResources : public FrameworkX::ResourceManager
{
public:
    explicit RecordingResources(FrameworkX::ImageRegistryHost* host) : ResourceManager(host) {}

    FrameworkX::SharedImageHandle GetImageOrThrow(const std::string& id) override
    {
        // An id that was not registered goes to the base class's lookup.
        auto it = mImages.find(id);
        if (it == mImages.end())
            return ResourceManager::GetImageOrThrow(id);
        FrameworkX::SharedImageHandle handle;
        // The handle refers to the image the map still owns.
        handle = it->second.get();
        return handle;
    }
    FrameworkX::Font* GetFontOrThrow(const std::string& id) override
    {
        auto it = mFonts.find(id);
        return it == mFonts.end() ? ResourceManager::GetFontOrThrow(id) : it->second.get();
    }
    // The screens' click sounds, recorded by name.
    int GetSoundOrThrow(const std::string& id) override
    {
        // rfind(prefix, 0) == 0 tests "starts with". The id handed back is the position in
        // mSoundsAsked, so the first sound asked for gets 0, and asking again adds a new entry
        // with a new id.
        if (id.rfind("MvSFX_", 0) != 0)
            return ResourceManager::GetSoundOrThrow(id);
        mSoundsAsked.push_back(id);
        return int(mSoundsAsked.size()) - 1;
    }
    bool LoadGroup(const std::string& group) override
    {
        mCalls.push_back("load " + group);
        // Every load is recorded; a group listed in mFailingGroups reports failure.
        return mFailingGroups.count(group) == 0;
    }
    void UnloadGroup(const std::string& group) override
    {
        mCalls.push_back("unload " + group);
        // Lets a test act at the moment a group is unloaded.
        if (mOnUnload)
            mOnUnload(group);
    }
    // The loading thread's steps: held while the gate is shut, failing for
    // a failing group.
    void StartGroup(const std::string& group) override
    {
        // Kept so LoadNextInGroup, running on the loading thread, knows whether the current group
        // should fail.
        mThreadGroup = group;
        ResourceManager::StartGroup(group);
    }
    bool LoadNextInGroup() override
    {
        {
            std::unique_lock<std::mutex> lock(mGateLock);
            // Waits on the loading thread until the gate opens. The predicate also covers a
            // SetGate(true) that came before the wait and any spurious wake-up.
            mGateChanged.wait(lock, [this] { return mGateOpen; });
        }
        if (mFailingGroups.count(mThreadGroup))
            return RecordError("Failed to load image: images/" + mThreadGroup + ".png");
        return ResourceManager::LoadNextInGroup();
    }
    void SetGate(bool open)
    {
        std::lock_guard<std::mutex> lock(mGateLock);
        mGateOpen = open;
        // Notified under the lock; each waiter checks mGateOpen again before going on.
        mGateChanged.notify_all();
    }

    FrameworkX::MemoryImage* AddImage(const std::string& id, int w, int h)
    {
        auto image = std::make_unique<FrameworkX::MemoryImage>();
        // The map owns the image, and replacing an id destroys the earlier one. The raw pointer
        // lets the caller set fields such as mCols.
        image->Allocate(w, h);
        FrameworkX::MemoryImage* raw = image.get();
        mImages[id] = std::move(image);
        return raw;
    }

    std::map<std::string, std::unique_ptr<FrameworkX::MemoryImage>> mImages;
    std::map<std::string, std::unique_ptr<FrameworkX::Font>> mFonts;
    std::vector<std::string> mSoundsAsked;
    std::set<std::string> mFailingGroups;
    std::vector<std::string> mCalls;
    std::function<void(const std::string&)> mOnUnload;
    std::string mThreadGroup;

private:
    std::mutex mGateLock;
    std::condition_variable mGateChanged;
    // Open at first, so loading goes on unless a test shuts the gate.
    bool mGateOpen = true;
};

// Eight pixels a character; records what it draws as "<text>@<x>,<y>".
class RecordingFont : public FrameworkX::Font
{
public:
    RecordingFont()
    {
        // Fixed metrics so a test can work out where text is drawn.
        mAboveBaseline = 14;
        mLineHeight = 18;
    }
    int StringWidth(const std::string& text) override { return 8 * int(text.size()); }
    void DrawString(FrameworkX::Graphics*, int x, int y, const std::string& text,
                    const FrameworkX::Color& color, const FrameworkX::Rect&) override
    {
        mDrawn.push_back(text + "@" + std::to_string(x) + "," + std::to_string(y));
        mColors.push_back(color);
    }
    // The copy carries the lists recorded so far.
    FrameworkX::Font* Clone() override { return new RecordingFont(*this); }

    std::vector<std::string> mDrawn;
    std::vector<FrameworkX::Color> mColors;
};

// Every track plays; fades are recorded as "fadeout <id> <speed>".
class RecordingMusic : public FrameworkX::MusicInterface, public XeMusicIdSource
{
public:
    bool IsTrackPlaying(int) override { return true; }
    void FadeOutTrack(int id, bool, double speed) override
    {
        mCalls.push_back("fadeout " + std::to_string(id) + " " + std::to_string(speed));
    }
    int GetMusicId(const std::string& name) override
    {
        auto it = mIds.find(name);
        if (it != mIds.end())
            return it->second;
        // A new name gets the next id, counting from 0 in the order names are first asked for; a
        // name asked again keeps its id.
        const int id = int(mIds.size());
        mIds[name] = id;
        return id;
    }

    std::map<std::string, int> mIds;
    std::vector<std::string> mCalls;
};

class ScreenGobj : public XeGobj
{
public:
    void CloseApp() override
    {
        ++mCloseCalls;
        // Counted, then passed on, so the normal close still runs.
        XeGobj::CloseApp();
    }
    // Error boxes asked for, and whether on the main thread.
    void ShowErrorPopup(const std::string& text) override
    {
        {
            std::lock_guard<std::mutex> lock(mPopupLock);
            // Locked because a popup may be asked for from the loading thread, which is also why
            // the thread is recorded.
            mErrorPopups.emplace_back(text, IsMainThread());
        }
        XeGobj::ShowErrorPopup(text);
    }
    int mCloseCalls = 0;
    std::mutex mPopupLock;
    std::vector<std::pair<std::string, bool>> mErrorPopups;
};

class GameHarness
{
public:
    GameHarness()
    {
        mApp = std::make_unique<ScreenGobj>();
        mApp->mAutoStartLoadingThread = false;
        // Makes the test's own thread count as the primary one.
        mApp->mPrimaryThreadId = std::this_thread::get_id();
        // The same 1024×768 rectangle on both sides, so widget coordinates equal screen
        // coordinates.
        mApp->mWidgetManager->SetCoordinateMapping(FrameworkX::Rect(0, 0, 1024, 768),
                                                   FrameworkX::Rect(0, 0, 1024, 768));
        // What the object saves when it goes stays in the test's folder.
        mApp->fpath.cfg_file_path = XeUtf8ToWide(mDir / "cfg.xml");
        mApp->fpath.profile_dir = XeUtf8ToWide(mDir.Path());
        mApp->mLog.Open(XeUtf8ToWide(mDir / "log.txt"), true, false);
        // The base class's log pointer goes to the same log, so every layer writes the one file
        // the test reads.
        mApp->FrameworkX::LumoAppBase::mLog = &mApp->mLog;

        // The object's mResourceManager owns this from the next line on; the harness keeps only a
        // raw pointer. Handle lookups go to it too until the destructor clears them.
        mResources = new RecordingResources(mApp.get());
        mApp->mResourceManager.reset(mResources);
        SetHandleResourceManager(mResources);
        mResources->AddImage("MV_IMG_TSCR_XENTHORA_LOGO", 400, 200);
        mResources->AddImage("MV_IMG_TSCR_MORVESSA", 420, 240);
        mResources->AddImage("MV_IMG_TSCR_LOADING_BAR_BASE", 600, 40);
        mResources->AddImage("MV_IMG_TSCR_LOADING_BAR", 580, 24);
        mResources->AddImage("MV_IMG_TSCR_LOADING_TEXT", 200, 30);
        mResources->AddImage("MV_IMG_TSCR_LOADING_ROOM", 1024, 768);
        mResources->AddImage("MV_IMG_LLDR_LOADING_BAR_BASE", 600, 40);
        mResources->AddImage("MV_IMG_LLDR_LOADING_BAR", 584, 24);
        mResources->AddImage("MV_IMG_LLDR_LOADING_TEXT", 200, 30);
        mFont = new RecordingFont;
        // The map owns the font; mFont keeps a pointer so tests can read what was drawn.
        mResources->mFonts["MV_FONT_LINE_INFO_TEXT"].reset(mFont);
        AddMenuContent();

        XeSoundServices services;
        services.mMusic = &mMusic;
        services.mMusicIds = &mMusic;
        // mMusic serves both as the music interface and as the source of music ids.
        mApp->mSoundPlayer.SetServices(services);
    }
    ~GameHarness()
    {
        mResources->SetGate(true);
        mApp->mWidgetManager->RemoveAllChildren(false, true);
        // Destroyed here in the body, while mMusic, which the sound player points at, still
        // exists. Members are destroyed in reverse order, so mMusic would otherwise go before the
        // object.
        mApp.reset();
        // Cleared only after the object is gone.
        SetHandleResourceManager(nullptr);
    }
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // The main menu's pictures, fonts and emitters, so that the coordinator
    // can build it.
    void AddMenuContent()
    {
        for (const menutest::Picture& p : menutest::MenuPictures())
            mResources->AddImage(p.id, p.celW * p.cols, p.celH)->mCols = p.cols;
        mResources->mFonts["MV_FONT_PLAYER_NAME"] = std::make_unique<RecordingFont>();
        menutest::LoadMenuEmitters(mApp->mDataManager, mDir.Path());
    }

    // A current player "Ash" with these profile values.
    TiXmlDocument& AddProfile(const std::map<std::string, std::string>& values = {})
    {
        // Creates and selects "Ash", then writes each value into that profile's document.
        mApp->mProfileManager.create_profile("Ash", true);
        mApp->mProfileManager.select_profile("Ash");
        TiXmlDocument* profile = mApp->mProfileManager.get_current_profile();
        for (const auto& [key, value] : values)
            XeXmlData::set_string(*profile, key, value);
        return *profile;
    }
    void SetCfg(const std::string& key, int value)
    {
        // An empty config gets its root element first, so set_int has somewhere to write.
        if (!mApp->mCfg.FirstChild())
            mApp->mCfg.Parse("<XE_GAME_CONFIG/>");
        XeXmlData::set_int(mApp->mCfg, key, value);
    }

    // One update as the main loop runs it.
    void Update(int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            mApp->StepUpdate();
            mApp->mWidgetManager->RunUpdatePassF(1);
            // Deletes deferred during this update happen before the next one.
            mApp->ProcessDeferredDeletes();
        }
    }
    // Updates until the predicate holds (at most limit); how many it took.
    int UpdateUntil(const std::function<bool()>& done, int limit = 5000)
    {
        int n = 0;
        // The predicate is checked before each update, so the result is 0 if it already holds and
        // limit if it never does.
        while (!done() && n < limit)
        {
            Update();
            ++n;
        }
        return n;
    }

    std::vector<std::string> LogLines()
    {
        mApp->mLog.flush();
        std::vector<std::string> lines;
        std::string text = ReadFileBytes(mDir / "log.txt");
        size_t start = 0;
        // Only lines ending in '\n' are taken; "a\nb" gives just "a".
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    bool Logged(const std::string& line)
    {
        for (const std::string& l : LogLines())
            if (l == line)
                return true;
        return false;
    }

    TempDir mDir;
    std::unique_ptr<ScreenGobj> mApp;
    RecordingResources* mResources = nullptr;
    RecordingFont* mFont = nullptr;
    RecordingMusic mMusic;
};

} // namespace xetest
