#pragma once
// A program folder for the game object in a temporary folder: the demo
// game's properties, data and scripts copied (tests change them freely), a
// small resource manifest whose images are the demo's particle picture, and
// per-user folders of its own. TestGobj keeps the test's current folder,
// runs without a second-copy lock or a music library and records screen-mode
// requests instead of rebuilding the window.

#include "app/engine/xe_gobj.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"
#include "resources/xe_music_interface.h"
#include "support/xe_test_support.h"
#include "widgets/xe_widget_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace xetest
{

inline const char* const kCursorIds[] = {"POINTER",      "HAND",       "TEXT",      "ZOOM",
                                         "MOVE_FORWARD", "MOVE_RIGHT", "MOVE_BACK", "MOVE_LEFT",
                                         "MOVE_DOWN",    "MOVE_UP",    "GRAB"};

// A manifest with every group the start-up names, one picture in each queued
// group; skipCursor leaves that cursor id out of "Init".
inline std::string GameManifest(const std::string& skipCursor = "")
{
    std::string xml = "<ResourceManifest>\n  <Resources id=\"Init\">\n"
                      "    <SetDefaults path=\"images/effects\" idprefix=\"XE_IMG_MOUSE_\"/>\n";
    for (const char* id : kCursorIds)
        if (skipCursor != id)
            xml += std::string("    <Image id=\"") + id + "\" path=\"particle_sparkle01\"/>\n";
    xml += "  </Resources>\n";
    for (const char* group : {"TitleScreen", "Effects", "Fonts", "Interface", "Menu", "MenuDay",
                              "MenuNight", "SoundEffects", "Common"})
        xml += std::string("  <Resources id=\"") + group +
               "\">\n    <SetDefaults path=\"images/effects\" idprefix=\"" + group +
               "_\"/>\n    <Image id=\"PIC\" path=\"particle_sparkle01\"/>\n  </Resources>\n";
    xml += "</ResourceManifest>\n";
    return xml;
}

// The machine's clock but for the local time of day, which is set: the
// start-up queues the menu's pictures of the hour.
class LocalTimeClock : public platform::ClockSource
{
public:
    LocalTimeClock(int hour, int minute) : mTime{hour, minute} {}
    uint32_t TimeMs() override { return uint32_t(Ns() / 1000000) + 1000000; }
    uint64_t PerfCounter() override { return Ns(); }
    uint64_t PerfFrequency() override { return 1000000000ull; }
    void SleepMs(uint32_t ms) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    platform::TimeOfDay LocalTime() override { return mTime; }
    void SetLocalTime(int hour, int minute) { mTime = {hour, minute}; }

private:
    static uint64_t Ns()
    {
        return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    }
    platform::TimeOfDay mTime;
};

// At 10:15 unless the test sets the clock's local time before the game
// starts.
class GameFolder
{
public:
    GameFolder()
    {
        platform::SetClockSource(&mClock);
        namespace fs = std::filesystem;
        const fs::path game = fs::path(XE_TEST_DATA_DIR) / ".." / "game";
        for (const char* part : {"data", "scripts", "images", "properties"})
            fs::copy(game / part, fs::path(mDir.Path()) / part, fs::copy_options::recursive);
        Write("properties/resources.xml", GameManifest());
        mOldDir = platform::CurrentDirectory();
        platform::SetCurrentDirectory(mDir.Path());
    }
    ~GameFolder()
    {
        platform::SetCurrentDirectory(mOldDir);
        platform::SetClockSource(nullptr);
    }

    void Write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(WriteFileBytes(mDir / name, text)) << name;
    }
    void Remove(const std::string& name) { std::filesystem::remove(mDir / name); }

    // The game's per-user folder.
    std::string UserDir() const { return mFolders.Root() / "XDG_DATA_HOME/Xenthora/MorvessaTn"; }
    std::string Log() const { return ReadFileBytes(UserDir() + "/log.txt"); }
    std::string Cfg() const { return ReadFileBytes(UserDir() + "/cfg.xml"); }

    LocalTimeClock mClock{10, 15};
    ScopedUserFolders mFolders;
    TempDir mDir;
    std::string mOldDir;
};

// Plays nothing; records the files opened ahead, from any thread.
class PreparedMusicLog : public FrameworkX::MusicInterface
{
public:
    void PrepareTrack(const std::string& file) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mPrepared.push_back(file);
    }
    std::vector<std::string> Prepared()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mPrepared;
    }

private:
    std::mutex mLock;
    std::vector<std::string> mPrepared;
};

class TestGobj : public XeGobj
{
public:
    TestGobj()
    {
        mOnlyAllowOneCopyToRun = false;
        mAutoStartLoadingThread = false;
        mIsWindowed = true;
    }
    ~TestGobj() override { mWidgetManager->RemoveAllChildren(false, true); }

    bool VetoDirectoryChange(const std::string&) override { return true; }
    std::unique_ptr<FrameworkX::MusicInterface> CreateMusicInterface() override
    {
        auto music = std::make_unique<PreparedMusicLog>();
        mMusic = music.get();
        return music;
    }
    void LoadRegistrySettings() override
    {
        FrameworkX::LumoAppBase::LoadRegistrySettings();
        mIsWindowed = true;
    }
    void ChangeScreenMode(bool windowed, bool, bool) override
    {
        mModeRequests.push_back(windowed);
        mIsWindowed = windowed;
    }

    std::vector<bool> mModeRequests;
    PreparedMusicLog* mMusic = nullptr;
};

// Needs a video system (the offscreen one serves).
inline bool VideoAvailable(std::string* why)
{
    return platform::Window::VideoAvailable(why);
}

// The lines of text, in order, without their ends.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace xetest
