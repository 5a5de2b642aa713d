// Developer tool: reads a resource manifest and loads named groups the way the
// game's loading thread does, one entry per call on a second thread, printing
// the progress and the id of every resource loaded.
//
//   resload [-C <folder>] [-m <manifest>] <group>...
//
// The folder (default: the current one) is the game folder: "main.pak" in it
// is mounted when present, so archived files shadow loose ones. The manifest
// defaults to the folder's "properties/resources.xml"; one named with -m is
// the user's own file, taken from where the command runs (the game's file
// layer opens no name that climbs out of the game folder). Until the game has
// a manifest, tools/resload/bundled.xml lists the bundled content.
// Fonts are built and sounds decoded as the game does, the sounds into a
// mixer of our own so that no sound device is needed; sounds converted on the
// way are cached in a folder of the run's own, removed at the end. Exit status 0 when
// every group loaded, 1 when the manifest or a group failed, 2 for a usage
// error.

#include "app/core/xe_common.h"
#include "platform/audio_mixer.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/sanitizer_excuses.h"
#include "platform/threads.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_font_loader.h"
#include "resources/xe_pak.h"
#include "resources/xe_resource_manager.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: resload [-C <folder>] [-m <manifest>] <group>...\n");
    return 2;
}

// Remembers the id of the entry each successful call loaded.
class ReportingManager : public ResourceManager
{
public:
    void OnResourceLoaded(BaseRes* res) override { mLastId = res->mId; }
    std::string mLastId;
};

// Loads the group on its own thread; false when it failed.
bool LoadGroupOnThread(ReportingManager& manager, const std::string& group)
{
    // Counted like the loading bar counts: entries declared by a group of
    // exactly this name, program entries left out.
    const int total = manager.CountGroupResources(group);
    std::printf("%s: %d resources\n", group.c_str(), total);
    std::fflush(stdout);
    int loaded = 0;
    bool failed = false;
    platform::Thread thread;
    thread.Start(
        [&]
        {
            manager.StartGroup(group);
            while (manager.LoadNextInGroup())
            {
                ++loaded;
                std::printf("  %d/%d %s\n", loaded, total, manager.mLastId.c_str());
                std::fflush(stdout);
            }
            failed = manager.HasFailed();
        });
    thread.Join();
    if (failed)
    {
        // The manager's group dump is written for the game's log; here the
        // failure and where names were looked for say it all.
        std::fprintf(stderr,
                     "resload: group %s failed after %d of %d: %s (names are taken in %s; -C "
                     "names the game folder)\n",
                     group.c_str(), loaded, total, manager.ErrorText().c_str(),
                     platform::CurrentDirectory().c_str());
        return false;
    }
    std::printf("%s: loaded %d\n", group.c_str(), loaded);
    return true;
}

// The application's data folder for the run (converted sounds are cached
// there), so nothing is left in the game folder or the user's.
class ScratchDataFolder
{
public:
    ScratchDataFolder()
    {
        std::string base = platform::RuntimeFolder();
        if (base.empty())
        {
            const char* tmp = std::getenv("TMPDIR");
            base = tmp && *tmp ? tmp : "/tmp";
        }
        mPath = base + "/resload-" + std::to_string(platform::ProcessId());
        SetAppDataDirectory(mPath);
    }
    ~ScratchDataFolder()
    {
        if (platform::IsDirectory(mPath))
            platform::RemoveTree(mPath);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

private:
    std::string mPath;
};

} // namespace

int main(int argc, char** argv)
{
    std::string folder;
    std::string manifest = "properties/resources.xml";
    bool manifestGiven = false;
    std::vector<std::string> groups;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if ((arg == "-C" || arg == "-m") && i + 1 < argc)
        {
            manifestGiven |= arg == "-m";
            (arg == "-C" ? folder : manifest) = argv[++i];
        }
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else
            groups.push_back(arg);
    }
    if (groups.empty())
        return Usage();
    if (manifestGiven && !manifest.empty() && manifest[0] != '/')
        manifest = platform::CurrentDirectory() + "/" + manifest;
    if (!folder.empty() && !platform::SetCurrentDirectory(folder))
    {
        std::fprintf(stderr, "resload: cannot enter the folder %s\n", folder.c_str());
        return 1;
    }
    if (platform::FileExists("main.pak"))
    {
        if (!gPakInterface.MountArchive("main.pak"))
        {
            std::fprintf(stderr, "resload: %s\n", gPakInterface.ErrorText().c_str());
            return 1;
        }
        std::printf("mounted main.pak\n");
    }

    ScratchDataFolder scratch;
    FontLoader fonts;
    platform::AudioMixer mixer(44100);
    DSoundManager sounds(mixer);
    SoundResourceLoader soundLoader(sounds);
    ReportingManager manager;
    manager.SetFontHost(&fonts);
    manager.SetSoundHost(&soundLoader);
    if (!manager.ParseManifest(manifest))
    {
        std::fprintf(stderr, "resload: %s\n", manager.ErrorText().c_str());
        return 1;
    }
    for (const std::string& group : groups)
        if (!LoadGroupOnThread(manager, group))
            return 1;
    return 0;
}
