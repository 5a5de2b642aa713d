// The music players over the music module. The call sequences and fades are
// checked against a fake module that records its calls; loading from the
// archive and playing are checked with the real module at the mixer.

#include "app/core/xe_common.h"
#include "platform/audio_mixer.h"
#include "platform/files.h"
#include "resources/xe_bass_music_interface.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_fmod_music_interface.h"
#include "resources/xe_pak.h"

#include "../fixtures/music_fixtures.h"
#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

using namespace FrameworkX;

namespace
{

// ---- against the recording fake --------------------------------------------------

class FakeModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mMusic = std::make_unique<BassMusicInterface>(nullptr, XE_MUSIC_FAKE_DIR);
        mLib = platform::SharedLibrary::Open(platform::MusicModulePath(XE_MUSIC_FAKE_DIR));
        ASSERT_TRUE(mLib);
        mLog = reinterpret_cast<const char* (*)()>(mLib->Symbol("FAKE_Log"));
        mClear = reinterpret_cast<void (*)()>(mLib->Symbol("FAKE_Clear"));
        ASSERT_TRUE(mLog && mClear);
        ASSERT_TRUE(xetest::WriteFileBytes(mDir / "loop.xm", "module bytes"));
    }

    // The recorded lines since the last call, then forgotten.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> lines;
        std::istringstream in(mLog());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        mClear();
        return lines;
    }

    // Channel volumes set by each of n Update calls (-1: none set).
    std::vector<int> VolumesOfUpdates(int n)
    {
        std::vector<int> volumes;
        Calls();
        for (int i = 0; i < n; ++i)
        {
            mMusic->Update();
            std::vector<std::string> calls = Calls();
            int v = -1;
            for (const std::string& c : calls)
            {
                unsigned h = 0;
                int rate = 0, volume = 0;
                if (std::sscanf(c.c_str(), "SetAttributes %u %d %d", &h, &rate, &volume) == 3)
                    v = volume;
            }
            volumes.push_back(v);
        }
        return volumes;
    }

    xetest::TempDir mDir;
    std::unique_ptr<BassMusicInterface> mMusic;
    std::unique_ptr<platform::SharedLibrary> mLib;
    const char* (*mLog)() = nullptr;
    void (*mClear)() = nullptr;
};

TEST_F(FakeModuleTest, FadeInSequences)
{
    ASSERT_TRUE(mMusic->LoadTrack(1, "a.ogg"));
    // The game's default speed is the single-precision 0.04.
    mMusic->FadeInTrack(1, -1, 0.04f, false);
    std::vector<int> expected;
    for (int v = 3; v <= 99; v += 4)
        expected.push_back(v);
    expected.push_back(100); // the 26th call
    expected.push_back(-1);  // the fade has ended
    EXPECT_EQ(VolumesOfUpdates(27), expected);

    ASSERT_TRUE(mMusic->LoadTrack(2, "b.ogg"));
    mMusic->FadeInTrack(2, -1, 0.25, false);
    // Landing exactly on the maximum keeps the step for one more call.
    EXPECT_EQ(VolumesOfUpdates(6), (std::vector<int>{25, 50, 75, 100, 100, -1}));
}

TEST_F(FakeModuleTest, FadeOutsAndCaps)
{
    ASSERT_TRUE(mMusic->LoadTrack(1, "a.ogg"));
    Calls();
    mMusic->FadeOutTrack(1, true, 0.1); // silent: nothing to fade
    EXPECT_EQ(VolumesOfUpdates(2), (std::vector<int>{-1, -1}));
    mMusic->FadeOutAllTracks(true, 0.1); // silent tracks too: stopped at once
    mMusic->Update();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Stop 1", "SetAttributes 1 -1 0 -101"}));

    mMusic->FadeInTrack(1, -1, 0.2, false);
    EXPECT_EQ(VolumesOfUpdates(2), (std::vector<int>{20, 40}));
    mMusic->SetTrackMaxVolume(1, 0.5);
    EXPECT_EQ(VolumesOfUpdates(3), (std::vector<int>{50, -1, -1}));

    mMusic->PlayTrack(1, 0, false);
    mMusic->FadeOutTrack(1, false, 0.25); // from the maximum 0.5
    EXPECT_EQ(VolumesOfUpdates(4), (std::vector<int>{25, 0, 0, -1}));
    EXPECT_TRUE(mMusic->IsTrackPlaying(1)); // not stopped at zero
}

TEST_F(FakeModuleTest, LoadingAndStartingCallSequences)
{
    // Streams by extension, any case, by path on disk; everything else is a
    // module read whole into memory.
    ASSERT_TRUE(mMusic->LoadTrack(1, "Music/THEME.MP3"));
    ASSERT_TRUE(mMusic->LoadTrack(2, mDir / "loop.xm"));
    EXPECT_FALSE(mMusic->LoadTrack(3, mDir / "missing.mod"));
    EXPECT_FALSE(mMusic->LoadTrack(3, mDir / "noext"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Init 44100", "SetConfig 0 2000",
                                                 "StreamCreateFile 0 Music/THEME.MP3",
                                                 "MusicLoad 1 12 0x204"}));
    // An id in use keeps its track; the second channel is let go.
    ASSERT_TRUE(mMusic->LoadTrack(1, "other.wav"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"StreamCreateFile 0 other.wav", "StreamFree 3"}));

    struct Case
    {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> calls;
    } cases[] = {
        {"stream from the start",
         [&] { mMusic->PlayTrack(1, 0, false); },
         {"SetAttributes 1 -1 100 -101", "Stop 1", "SetFlags 1 0x4", "Play 1 1"}},
        {"stream 44100 bytes in, once",
         [&] { mMusic->PlayTrack(1, 44100, true); },
         {"SetAttributes 1 -1 100 -101", "Stop 1", "SetFlags 1 0x0", "Play 1 1",
          "SetPosition 1 0xac44"}},
        {"stream continued",
         [&] { mMusic->FadeInTrack(1, -1, 0.1, false); },
         {"Stop 1", "SetAttributes 1 -1 100 -101", "SetFlags 1 0x4", "Play 1 0"}},
        {"module at order 2",
         [&] { mMusic->PlayTrack(2, 2, true); },
         {"SetAttributes 2 -1 100 -101", "Stop 2", "Stop 2", "SetPosition 2 0x80000002",
          "SetFlags 2 0x8200", "Play 2 0"}},
        {"module faded in where it stands",
         [&] { mMusic->FadeInTrack(2, -1, 0.1, false); },
         {"Stop 2", "SetAttributes 2 -1 100 -101", "Play 2 1"}},
        {"module faded in at order 1",
         [&] { mMusic->FadeInTrack(2, 1, 0.1, false); },
         {"Stop 2", "SetAttributes 2 -1 100 -101", "Stop 2", "SetPosition 2 0x80000001",
          "SetFlags 2 0x204", "Play 2 0"}},
        {"master volume",
         [&] { mMusic->SetMasterVolume(0.5); },
         {"SetConfig 6 50", "SetConfig 5 50"}},
        {"amplify", [&] { mMusic->SetTrackAmplify(2, 0.75); }, {"MusicSetAttribute 2 0 75"}},
        {"unknown id", [&] { mMusic->PlayTrack(9, 0, false); }, {}},
        {"unload", [&] { mMusic->UnloadTrack(2); }, {"Stop 2", "MusicFree 2"}},
    };
    for (const Case& c : cases)
    {
        Calls();
        c.call();
        EXPECT_EQ(Calls(), c.calls) << c.what;
    }
}

TEST_F(FakeModuleTest, PlayingStates)
{
    ASSERT_TRUE(mMusic->LoadTrack(1, "a.ogg"));
    ASSERT_TRUE(mMusic->LoadTrack(2, "b.ogg"));
    EXPECT_FALSE(mMusic->IsTrackPlaying(7));
    mMusic->PlayTrack(1, 0, false);
    mMusic->PlayTrack(2, 0, false);
    mMusic->PauseTrack(2);
    EXPECT_TRUE(mMusic->IsTrackPlaying(1));
    EXPECT_FALSE(mMusic->IsTrackPlaying(2));
    Calls();
    mMusic->PauseAllTracks();  // only the playing one
    mMusic->ResumeAllTracks(); // both paused now
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Pause 1", "Play 1 0", "Play 2 0"}));
    mMusic->UnloadAllTracks();
    EXPECT_FALSE(mMusic->IsTrackPlaying(1));
}

TEST_F(FakeModuleTest, PreparedTracksAreTakenOverByTheirLoad)
{
    Calls();
    // Opened on another thread; the load takes that channel over.
    std::thread([&] { mMusic->PrepareTrack(mDir / "loop.xm"); }).join();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"MusicLoad 1 12 0x204"}));
    ASSERT_TRUE(mMusic->LoadTrack(4, mDir / "loop.xm"));
    mMusic->PrepareTrack(mDir / "loop.xm"); // loaded: not opened again
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    mMusic->PlayTrack(4, 0, false);
    std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "Play 1 0");

    // A preparation that failed is tried again by the load.
    mMusic->PrepareTrack(mDir / "late.xm");
    ASSERT_TRUE(xetest::WriteFileBytes(mDir / "late.xm", "late module"));
    EXPECT_TRUE(mMusic->LoadTrack(5, mDir / "late.xm"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"MusicLoad 1 11 0x204"}));

    // One nobody took goes with the tracks; a later load opens the file anew.
    mMusic->PrepareTrack(mDir / "loop.xm");
    mMusic->PrepareTrack(mDir / "late.xm");
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    mMusic->UnloadTrack(5);
    mMusic->PrepareTrack(mDir / "late.xm");
    Calls();
    mMusic->UnloadAllTracks();
    calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MusicFree 1"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MusicFree 3"), 1);
    ASSERT_TRUE(mMusic->LoadTrack(6, mDir / "late.xm"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"MusicLoad 1 11 0x204"}));
}

TEST_F(FakeModuleTest, APreparationRacingItsLoadOpensTheFileOnce)
{
    for (int i = 0; i < 20; ++i)
    {
        Calls();
        std::thread preparing([&] { mMusic->PrepareTrack(mDir / "loop.xm"); });
        const bool loaded = mMusic->LoadTrack(1, mDir / "loop.xm");
        preparing.join();
        EXPECT_TRUE(loaded);
        std::vector<std::string> calls = Calls();
        EXPECT_EQ(calls.size(), 1u) << i;
        mMusic->UnloadTrack(1);
    }
}

// ---- fatal paths --------------------------------------------------------------------

TEST(MusicLibraryDeathTest, MissingLibraryOrFunctionEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    xetest::TempDir empty;
    EXPECT_EXIT(BassMusicInterface(nullptr, empty.Path()), ::testing::ExitedWithCode(1),
                "Error: Can't find libxemusic.so\\.");
    EXPECT_EXIT(BassMusicInterface(nullptr, XE_MUSIC_FAKE_MISSING_DIR),
                ::testing::ExitedWithCode(1),
                "Error: XM_ChannelPause function not found in libxemusic.so");
    // The alternative table is looked up whole; the fake has none of it.
    EXPECT_EXIT(FModMusicInterface(XE_MUSIC_FAKE_DIR), ::testing::ExitedWithCode(1),
                "Error: \"XMA_SetBufferSize\" function not found in libxemusic.so");
    EXPECT_EXIT(FModMusicInterface(empty.Path()), ::testing::ExitedWithCode(1),
                "Can't find libxemusic.so\\.");
    // The sound manager acquires the same table when its option is on.
    platform::AudioMixer mixer(44100);
    EXPECT_EXIT(DSoundManager(mixer, true, XE_MUSIC_FAKE_DIR), ::testing::ExitedWithCode(1),
                "Error: \"XMA_SetBufferSize\" function not found in libxemusic.so");
}

// ---- with the real module ------------------------------------------------------------

double Rms(const std::vector<int16_t>& s)
{
    double sum = 0;
    for (int16_t v : s)
        sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

class RealModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mMusic = std::make_unique<BassMusicInterface>(&mMixer, XE_MUSIC_DIR);
        ASSERT_EQ(mMusic->DeviceError(), "");
        // Decoding only when asked, so the output does not depend on timing.
        auto setConfig =
            reinterpret_cast<XM_SetConfigFn>(gBassInstance->mLibrary->Symbol("XM_SetConfig"));
        mUpdate = reinterpret_cast<XM_UpdateFn>(gBassInstance->mLibrary->Symbol("XM_Update"));
        ASSERT_TRUE(setConfig && mUpdate);
        ASSERT_TRUE(setConfig(XM_CONFIG_UPDATEPERIOD, 0));
    }

    std::vector<int16_t> Render(int ms)
    {
        std::vector<int16_t> out(size_t(ms) * 441 / 10 * 2);
        for (size_t at = 0; at < out.size(); at += 882)
        {
            mMusic->Update();
            mUpdate();
            mMixer.Mix(out.data() + at, 441);
        }
        return out;
    }

    xetest::TempDir mDir;
    platform::AudioMixer mMixer{44100};
    std::unique_ptr<BassMusicInterface> mMusic;
    XM_UpdateFn mUpdate = nullptr;
};

// A module inside the archive loads (it is read through the archive layer)
// and plays; a stream must lie on disk.
TEST_F(RealModuleTest, ModuleFromTheArchiveAndStreamFromDisk)
{
    std::vector<PakEntry> entries(1);
    entries[0].mName = "music\\packed_loop.mod";
    entries[0].mData = musictest::MakeMod(2);
    std::string pak, error;
    ASSERT_TRUE(BuildPakArchive(entries, pak, error)) << error;
    ASSERT_TRUE(xetest::WriteFileBytes(mDir / "music.pak", pak));
    ASSERT_TRUE(gPakInterface.MountArchive(mDir / "music.pak")) << gPakInterface.ErrorText();

    ASSERT_TRUE(mMusic->LoadTrack(1, "music\\packed_loop.mod"));
    mMusic->PlayTrack(1, 1, false);
    EXPECT_GT(Rms(Render(300)), 500);
    EXPECT_TRUE(mMusic->IsTrackPlaying(1));
    mMusic->PauseTrack(1);
    EXPECT_FALSE(mMusic->IsTrackPlaying(1));
    EXPECT_EQ(Rms(Render(50)), 0);
    mMusic->ResumeTrack(1);
    EXPECT_TRUE(mMusic->IsTrackPlaying(1));

    // A fade from silence starts quiet and grows.
    std::string ogg = musictest::EncodeOgg(musictest::Sine(44100, 2, 44100, 330), 2, 44100);
    ASSERT_TRUE(xetest::WriteFileBytes(mDir / "Theme.ogg", ogg));
    mMusic->StopTrack(1);
    ASSERT_TRUE(mMusic->LoadTrack(2, mDir / "theme.OGG")); // found whatever its case
    mMusic->FadeInTrack(2, 0, 0.04f, true);
    std::vector<int16_t> first = Render(50);
    std::vector<int16_t> later = Render(300);
    EXPECT_GT(Rms(later), 4 * Rms(first));
    Render(1000);
    EXPECT_FALSE(mMusic->IsTrackPlaying(2)); // a non-looping stream ends
}

// A module opened ahead on another thread plays as one opened at its load.
TEST_F(RealModuleTest, APreparedModulePlaysAsALoadedOne)
{
    ASSERT_TRUE(xetest::WriteFileBytes(mDir / "a.mod", musictest::MakeMod(2)));
    ASSERT_TRUE(xetest::WriteFileBytes(mDir / "b.mod", musictest::MakeMod(2)));
    std::thread([&] { mMusic->PrepareTrack(mDir / "b.mod"); }).join();
    ASSERT_TRUE(mMusic->LoadTrack(1, mDir / "a.mod"));
    ASSERT_TRUE(mMusic->LoadTrack(2, mDir / "b.mod"));
    mMusic->PlayTrack(1, 1, false);
    const std::vector<int16_t> loaded = Render(300);
    mMusic->StopTrack(1);
    mMusic->PlayTrack(2, 1, false);
    const std::vector<int16_t> prepared = Render(300);
    EXPECT_GT(Rms(loaded), 500);
    EXPECT_TRUE(prepared == loaded);
}

// The alternative back end over the real module. The sound manager, with its
// option on, sets the table up to play into its own mixer and closes it when
// it goes.
TEST(FModMusicTest, SetUpByTheSoundManagerSamplesSongsAndTheCache)
{
    platform::AudioMixer mixer(44100);
    xetest::TempDir dir;
    std::string oldAppData = AppDataDirectory();
    SetAppDataDirectory(dir / "shared");
    {
        auto sound = std::make_unique<DSoundManager>(mixer, true, XE_MUSIC_DIR);
        ASSERT_NE(gFmodInstance, nullptr);
        FModMusicInterface music(XE_MUSIC_DIR);

        auto sine = musictest::Sine(22050, 1, 22050, 200);
        ASSERT_TRUE(xetest::WriteFileBytes(dir / "wind.ogg", musictest::EncodeOgg(sine, 1, 22050)));
        ASSERT_TRUE(music.LoadTrackSample(4, dir / "wind", true));
        // The decoded sound is cached as a plain WAV and used from there on.
        std::string cached = xetest::ReadFileBytes(dir / "shared/cached/wind.wav");
        ASSERT_GT(cached.size(), 44u);
        EXPECT_EQ(cached.substr(0, 4), "RIFF");
        EXPECT_EQ(cached.size(), 44u + 22050 * 2);
        platform::RemoveFile(dir / "wind.ogg");
        EXPECT_TRUE(music.LoadTrackSample(5, dir / "wind", false));
        EXPECT_FALSE(music.LoadTrackSample(6, dir / "none", false));

        ASSERT_TRUE(
            xetest::WriteFileBytes(dir / "intro.ogg", musictest::EncodeOgg(sine, 1, 22050)));
        ASSERT_TRUE(music.LoadTrackPair(6, dir / "intro", dir / "wind", true));
        auto stereo = musictest::Sine(22050, 2, 22050, 200);
        ASSERT_TRUE(
            xetest::WriteFileBytes(dir / "wide.ogg", musictest::EncodeOgg(stereo, 2, 22050)));
        EXPECT_FALSE(music.LoadTrackPair(7, dir / "intro", dir / "wide", true)); // layouts differ

        // Heard in the manager's mixer: what a start decodes at once is enough.
        music.PlayTrack(6, 0, false);
        EXPECT_TRUE(music.IsTrackPlaying(6));
        std::vector<int16_t> out(4410 * 2);
        mixer.Mix(out.data(), 4410);
        EXPECT_GT(Rms(out), 500);
        music.PauseTrack(6);
        EXPECT_FALSE(music.IsTrackPlaying(6));
        music.ResumeTrack(6);
        EXPECT_TRUE(music.IsTrackPlaying(6));
        music.StopTrack(6);
        EXPECT_FALSE(music.IsTrackPlaying(6));

        ASSERT_TRUE(xetest::WriteFileBytes(dir / "song.mod", musictest::MakeMod(2)));
        ASSERT_TRUE(music.LoadTrack(8, dir / "song.mod"));
        EXPECT_FALSE(music.LoadTrack(9, dir / "missing.mod"));
        music.FadeInTrack(8, 1, 0.5, false);
        EXPECT_TRUE(music.IsTrackPlaying(8));
        music.FadeOutAllTracks(true, 0.5);
        for (int i = 0; i < 3; ++i)
            music.Update();
        EXPECT_FALSE(music.IsTrackPlaying(8)); // stopped at zero

        // The manager's end closes the table: nothing plays any more, while
        // the player's own use keeps the module loaded.
        music.PlayTrack(6, 0, false);
        EXPECT_TRUE(music.IsTrackPlaying(6));
        sound.reset();
        EXPECT_FALSE(music.IsTrackPlaying(6));
        EXPECT_EQ(mixer.PlayingCount(), 0);
        music.PlayTrack(6, 0, false);
        EXPECT_FALSE(music.IsTrackPlaying(6));
        EXPECT_NE(gFmodInstance, nullptr);
    }
    EXPECT_EQ(gFmodInstance, nullptr);
    SetAppDataDirectory(oldAppData);
}

// Without a device, or without the option, the manager leaves the table alone.
TEST(FModMusicTest, OnlyTheOptionWithADeviceSetsTheTableUp)
{
    platform::AudioMixer mixer(44100);
    {
        DSoundManager plain(mixer, false, XE_MUSIC_DIR);
        EXPECT_EQ(gFmodInstance, nullptr);
        DSoundManager silent(false, true, XE_MUSIC_DIR);
        EXPECT_EQ(gFmodInstance, nullptr);
    }
}

// With the option, a sound whose only file is an MP3 is decoded through the
// table and cached like an Ogg one; without it the MP3 is not looked at.
TEST(FModMusicTest, TheSoundSearchReadsMp3WithTheOption)
{
    platform::AudioMixer mixer(44100);
    xetest::TempDir dir;
    const std::string oldDir = platform::CurrentDirectory();
    const std::string oldAppData = AppDataDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(dir.Path()));
    SetAppDataDirectory(dir / "shared/");
    ASSERT_TRUE(platform::MakeDirectories(dir / "sfx"));
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "sfx/chime.mp3", musictest::MakeMpegLayer1(20)));
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "sfx/noise.mp3", std::string(3000, 'z')));
    {
        DSoundManager plain(mixer);
        EXPECT_FALSE(plain.LoadSoundAt(0, "sfx/chime"));
        EXPECT_NE(plain.LastLoadError().find("(.wav, .ogg, .au)"), std::string::npos)
            << plain.LastLoadError();
    }
    {
        DSoundManager sound(mixer, true, XE_MUSIC_DIR);
        ASSERT_TRUE(sound.LoadSoundAt(0, "sfx/chime")) << sound.LastLoadError();
        EXPECT_NEAR(double(sound.GetSoundByteLength(0)), 20 * 384 * 2, 2400);
        EXPECT_EQ(sound.GetSoundByteRate(0), 88200u); // mono 16-bit at 44100 Hz
        std::string cached = xetest::ReadFileBytes(dir / "shared/cached/sfx/chime.wav");
        EXPECT_NE(cached.find("sfx/chime.mp3"), std::string::npos) << "the dep chunk names it";
        EXPECT_EQ(cached.size(), 71u + 13 + sound.GetSoundByteLength(0));

        SoundInstance* inst = sound.CreateInstance(0);
        ASSERT_NE(inst, nullptr);
        ASSERT_TRUE(inst->Play(false, true));
        std::vector<int16_t> out(4410 * 2);
        mixer.Mix(out.data(), 4410);
        EXPECT_GT(Rms(out), 500);

        // A file that is no MPEG audio fails with its name.
        EXPECT_FALSE(sound.LoadSoundAt(2, "sfx/noise"));
        EXPECT_NE(sound.LastLoadError().find("sfx/noise.mp3"), std::string::npos)
            << sound.LastLoadError();
        EXPECT_FALSE(sound.LoadSoundAt(2, "sfx/none"));
        EXPECT_NE(sound.LastLoadError().find("(.wav, .mp3, .ogg, .au)"), std::string::npos)
            << sound.LastLoadError();
    }
    {
        // The cached copy is read from then on, with the option or without.
        DSoundManager plain(mixer);
        ASSERT_TRUE(plain.LoadSoundAt(0, "sfx/chime")) << plain.LastLoadError();
        EXPECT_NEAR(double(plain.GetSoundByteLength(0)), 20 * 384 * 2, 2400);
    }
    SetAppDataDirectory(oldAppData);
    platform::SetCurrentDirectory(oldDir);
}

TEST(MusicInterfaceChoice, ByTheOptions)
{
    auto off = NewMusicInterface(false, true, nullptr, XE_MUSIC_DIR);
    EXPECT_FALSE(off->LoadTrack(1, "a.ogg"));
    EXPECT_FALSE(dynamic_cast<BassMusicInterface*>(off.get()));
    EXPECT_FALSE(dynamic_cast<FModMusicInterface*>(off.get()));
    auto alt = NewMusicInterface(true, true, nullptr, XE_MUSIC_DIR);
    EXPECT_TRUE(dynamic_cast<FModMusicInterface*>(alt.get()));
    alt.reset();
    // Without a sound device the main player runs silent: nothing loads.
    auto main = NewMusicInterface(true, false, nullptr, XE_MUSIC_DIR);
    auto* bass = dynamic_cast<BassMusicInterface*>(main.get());
    ASSERT_TRUE(bass);
    EXPECT_EQ(bass->DeviceError(), "no sound device");
    std::string mod = musictest::MakeMod(1);
    xetest::TempDir dir;
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "a.mod", mod));
    EXPECT_FALSE(bass->LoadTrack(1, dir / "a.mod"));
}

} // namespace
