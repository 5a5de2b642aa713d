#include "resources/player/xe_sound_player.h"

#include "resources/xe_dsound_manager.h"
#include "resources/xe_music_interface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

using namespace FrameworkX;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A music back end that fades the way the real one does (volume += step per
// Update, ended past a bound, stopped at zero when asked) and writes every
// call the player makes into a log, prefixed with the update it came in.
class FakeMusic : public MusicInterface
{
public:
    struct Track
    {
        double volume = 0;
        double step = 0;
        bool stopAtZero = false;
        bool playing = false;
    };

    void FadeInTrack(int id, int offset, double speed, bool noLoop) override
    {
        Note("in " + std::to_string(id) + " " + std::to_string(offset) + " " + Num(speed) +
             (noLoop ? " once" : " loop"));
        Track& t = mTracks[id];
        t.step = speed;
        t.stopAtZero = noLoop;
        t.playing = id >= 0;
    }
    void FadeOutTrack(int id, bool stopAtZero, double speed) override
    {
        Note("out " + std::to_string(id) + (stopAtZero ? " stop " : " keep ") + Num(speed));
        Track& t = mTracks[id];
        if (t.volume != 0)
            t.step = -speed;
        t.stopAtZero = stopAtZero;
    }
    bool IsTrackPlaying(int id) override { return mTracks.count(id) && mTracks[id].playing; }
    void Update() override
    {
        ++mUpdate;
        for (auto& [id, t] : mTracks)
        {
            if (t.step == 0)
                continue;
            t.volume += t.step;
            if (t.volume > 1)
            {
                t.volume = 1;
                t.step = 0;
            }
            else if (t.volume < 0)
            {
                t.volume = 0;
                t.step = 0;
                if (t.stopAtZero)
                    t.playing = false;
            }
        }
    }
    // Every other operation is a call the player must not make.
    void PlayTrack(int, int, bool) override { Note("unexpected PlayTrack"); }
    void StopTrack(int) override { Note("unexpected StopTrack"); }
    void FadeOutAllTracks(bool, double) override { Note("unexpected FadeOutAllTracks"); }
    void SetTrackVolume(int, double) override { Note("unexpected SetTrackVolume"); }

    void Note(const std::string& call) { mLog.push_back(std::to_string(mUpdate) + ": " + call); }
    // The calls made since the last look.
    std::vector<std::string> Take() { return std::exchange(mLog, {}); }

    std::map<int, Track> mTracks;
    std::vector<std::string> mLog;
    int mUpdate = 0;
};

class FakeIds : public XeMusicIdSource, public XeSoundIdSource
{
public:
    int GetMusicId(const std::string& name) override
    {
        auto it = mMusic.find(name);
        return it == mMusic.end() ? -1 : it->second;
    }
    int GetSoundOrThrow(const std::string& id) override
    {
        auto it = mSounds.find(id);
        if (it == mSounds.end())
            throw std::runtime_error("Sound resource not found: " + id);
        return it->second;
    }

    std::map<std::string, int> mMusic{{"a", 1},     {"b", 2},     {"c", 3},
                                      {"wind", 10}, {"rain", 11}, {"birds", 12}};
    std::map<std::string, int> mSounds{{"MvSFX_Click", 4}, {"MvSFX_Hum", 5}};
};

class FakeInstance : public SoundInstance
{
public:
    void Discard() override
    {
        mDiscarded = true;
        mPlaying = false;
    }
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void ShiftPitch(double) override {}
    void SetVolume(double v) override { mVolume = v; }
    void SetPan(int) override {}
    bool Play(bool looping, bool autoRelease) override
    {
        mPlaying = true;
        mLooping = looping;
        mAutoRelease = autoRelease;
        return true;
    }
    void Stop() override { mPlaying = false; }
    bool IsPlaying() override { return mPlaying; }
    bool IsDiscarded() override { return mDiscarded; }
    double GetVolume() override { return mVolume; }

    int mId = -1;
    double mVolume = 1.0;
    bool mPlaying = false, mLooping = false, mAutoRelease = false, mDiscarded = false;
};

// Hands out instances up to a limit and keeps them all for inspection.
class FakeSounds : public SoundManager
{
public:
    SoundInstance* CreateInstance(int id) override
    {
        if (int(mMade.size()) >= mLimit)
            return nullptr;
        mMade.push_back(std::make_unique<FakeInstance>());
        mMade.back()->mId = id;
        return mMade.back().get();
    }
    uint32_t GetSoundByteLength(int id) override { return id == 4 ? 44100 : id == 6 ? 100 : 0; }
    uint32_t GetSoundByteRate(int id) override { return id == 4 ? 88200 : 0; }

    bool IsReady() override { return true; }
    int LoadSoundByName(const std::string&) override { return -1; }
    bool LoadSoundAt(int, const std::string&) override { return false; }
    void FreeSound(int) override {}
    void SetAppVolume(double) override {}
    bool SetSoundBaseVolume(int, double) override { return false; }
    bool SetSoundBasePan(int, int) override { return false; }
    void ReleaseAllSounds() override {}
    void ReleaseAllInstances() override {}
    double GetSystemVolume() override { return 1; }
    void SetSystemVolume(double) override {}
    void Idle() override {}
    void AttachWindow(platform::Window*, bool) override {}
    void StopAllInstances() override {}
    int FindFreeSoundId() override { return -1; }
    int CountLoadedSounds() override { return 0; }

    FakeInstance& Made(size_t i) { return *mMade.at(i); }

    std::vector<std::unique_ptr<FakeInstance>> mMade;
    int mLimit = 1000;
};

class SoundPlayer : public ::testing::Test
{
protected:
    // One fixed update: the music interface first, then the player.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            mMusic.Update();
            mPlayer.Update();
        }
    }

    FakeMusic mMusic;
    FakeIds mIds;
    FakeSounds mSounds;
    XeSoundPlayer mPlayer{XeSoundServices{&mSounds, &mMusic, &mIds, &mIds}};
};

} // namespace

TEST_F(SoundPlayer, MusicQueueHandsOverWhenTheCurrentMusicStops)
{
    mPlayer.PlayMusic("a");
    EXPECT_TRUE(mPlayer.IsMusicPlaying("a")); // queued counts, before it is heard
    EXPECT_FALSE(mPlayer.IsMusicPlaying(""));
    Step();
    EXPECT_THAT(mMusic.Take(), ElementsAre("1: in 1 0 0.04 once"));
    EXPECT_TRUE(mPlayer.IsMusicPlaying(""));
    Step(30);

    mPlayer.PlayMusic("b");
    mPlayer.PlayMusic("c", 0, 0.5f, 0.5f, false);
    // Each new music makes the current one fade out at its own speed.
    EXPECT_THAT(mMusic.Take(), ElementsAre("31: out 1 stop 0.04", "31: out 1 stop 0.04"));
    int stoppedAt = 0;
    while (mMusic.IsTrackPlaying(1) && stoppedAt < 100)
    {
        EXPECT_TRUE(mPlayer.IsMusicPlaying("a"));
        Step();
        stoppedAt = mMusic.mUpdate;
    }
    EXPECT_EQ(stoppedAt, 31 + 26); // 0.04 a step down from full, past zero
    // a left the queue in the update that stopped it; b starts in the next.
    EXPECT_TRUE(mPlayer.IsMusicPlaying("b"));
    EXPECT_THAT(mMusic.Take(), IsEmpty());
    Step();
    EXPECT_THAT(mMusic.Take(), ElementsAre("58: in 2 0 0.04 once"));

    // c waits until b has ended by itself.
    Step(50);
    EXPECT_TRUE(mPlayer.IsMusicPlaying("b"));
    mMusic.mTracks[2].playing = false;
    Step(2);
    EXPECT_THAT(mMusic.Take(), ElementsAre("110: in 3 0 0.5 once"));
    EXPECT_EQ(mPlayer.GetNoMusicTimer(), 0);
}

TEST_F(SoundPlayer, DelayCountsFromTheUpdateTheEntryIsAtTheFront)
{
    const struct
    {
        int delay;
        int startsOn;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {10, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.delay);
        mMusic = FakeMusic();
        XeSoundPlayer player(XeSoundServices{&mSounds, &mMusic, &mIds, &mIds});
        player.PlayMusic("a", c.delay, 0.25f, 0.25f, true);
        int started = 0;
        for (int u = 1; u <= 12 && !started; ++u)
        {
            mMusic.Update();
            player.Update();
            if (!mMusic.Take().empty())
                started = u;
        }
        EXPECT_EQ(started, c.startsOn);
        EXPECT_TRUE(mMusic.IsTrackPlaying(1));
    }
}

TEST_F(SoundPlayer, MusicWithoutAFileOnlyFadesTheCurrentOut)
{
    mPlayer.PlayMusic("a", 0, 1.0f, 0.5f, false);
    Step(5);
    mMusic.Take();
    mPlayer.PlayMusic("nothing");
    EXPECT_THAT(mMusic.Take(), ElementsAre("5: out 1 stop 0.5"));
    EXPECT_TRUE(mPlayer.IsMusicPlaying("a"));
    Step(3); // full, 0.5, 0, past zero: stopped and gone
    EXPECT_FALSE(mMusic.IsTrackPlaying(1));
    EXPECT_FALSE(mPlayer.IsMusicPlaying("a"));
    EXPECT_EQ(mPlayer.GetNoMusicTimer(), 0);
    std::vector<int> timer;
    for (int i = 0; i < 3; ++i)
    {
        Step();
        timer.push_back(mPlayer.GetNoMusicTimer());
    }
    EXPECT_THAT(timer, ElementsAre(1, 2, 3));
    EXPECT_THAT(mMusic.Take(), IsEmpty());
}

TEST_F(SoundPlayer, RefusedMusicRequestsAndDefaults)
{
    mPlayer.PlayMusic("", 0, 0.1f, 0.1f, false);
    mPlayer.PlayMusic("a", -1, 0.1f, 0.1f, false);
    mPlayer.PlayMusic("a", 0, -0.1f, 0.1f, false);
    mPlayer.PlayMusic("a", 0, 0.1f, -0.1f, false);
    mPlayer.PlayMusic("");
    EXPECT_FALSE(mPlayer.IsMusicPlaying("a"));

    mPlayer.SetMusicDefaults(-1, 0.5f, 0.5f, true); // ignored
    mPlayer.SetMusicDefaults(2, 0.5f, 0.25f, true);
    mPlayer.SetMusicDefaults(0, 0.5f, -0.25f, false); // ignored
    mPlayer.PlayMusic("b");
    Step(2);
    EXPECT_THAT(mMusic.Take(), ElementsAre("2: in 2 0 0.5 loop"));
    mPlayer.PlayMusic("a");
    EXPECT_THAT(mMusic.Take(), ElementsAre("2: out 2 stop 0.25"));
}

TEST_F(SoundPlayer, ClearMusicFadesWhatPlaysAndForgetsTheQueue)
{
    mPlayer.PlayMusic("a", 0, 1.0f, 0.04f, true);
    mPlayer.PlayMusic("b");
    Step(2);
    mMusic.Take();
    mPlayer.ClearMusic(0); // below one update counts as one
    EXPECT_THAT(mMusic.Take(), ElementsAre("2: out 1 stop 1"));
    EXPECT_FALSE(mPlayer.IsMusicPlaying("a"));
    EXPECT_FALSE(mPlayer.IsMusicPlaying(""));

    mPlayer.PlayMusic("c", 0, 1.0f, 0.04f, true);
    Step();
    mMusic.Take();
    mPlayer.ClearMusic(50);
    EXPECT_THAT(mMusic.Take(), ElementsAre("3: out 3 stop 0.02"));
}

TEST_F(SoundPlayer, AmbientLayers)
{
    mPlayer.PlayAmbient("", 100);
    EXPECT_FALSE(mPlayer.IsAmbientPlaying());
    mPlayer.PlayAmbient("wind", 100);
    Step(50);
    // The same name again restarts it from where its volume stood.
    mPlayer.PlayAmbient("wind", 100);
    EXPECT_THAT(mMusic.Take(), ElementsAre("0: in 10 0 0.01 loop", "50: out 10 stop 0.1",
                                           "50: in 10 0 0.01 loop"));
    EXPECT_NEAR(mMusic.mTracks[10].volume, 0.5, 1e-9);

    // A time of 0 means full volume at the next update.
    mPlayer.PlayAmbient("rain", 0);
    mPlayer.PlayAmbientLayer("birds", 50, true);
    mPlayer.PlayAmbientLayer("birds", 50, true); // already a layer
    mPlayer.PlayAmbientLayer("birds", 25, false);
    mPlayer.PlayAmbientLayer("", 25, false);
    EXPECT_THAT(mMusic.Take(), ElementsAre("50: out 10 stop 0.1", "50: in 11 0 1 loop",
                                           "50: in 12 0 0.02 loop", "50: in 12 0 0.04 loop"));
    EXPECT_TRUE(mPlayer.IsAmbientPlaying());

    mPlayer.FadeoutAmbientLayer("birds", 0); // the first of the two
    mPlayer.FadeoutAmbientLayer("fog", 10);
    mPlayer.FadeoutAmbientLayer("", 10);
    mPlayer.FadeoutAmbient(200); // rain and the second birds
    EXPECT_THAT(mMusic.Take(),
                ElementsAre("50: out 12 stop 1", "50: out 11 stop 0.005", "50: out 12 stop 0.005"));
    mPlayer.FadeoutAmbientLayer("rain", 10);
    EXPECT_THAT(mMusic.Take(), IsEmpty());
    EXPECT_FALSE(mPlayer.IsAmbientPlaying());

    // Layer 0 is replaced without a fade-out when it is not playing.
    mPlayer.PlayAmbient("fog", 10); // no music: id -1 goes to the interface
    mPlayer.PlayAmbient("wind", 10);
    EXPECT_THAT(mMusic.Take(), ElementsAre("50: in -1 0 0.1 loop", "50: in 10 0 0.1 loop"));
}

TEST_F(SoundPlayer, EffectsOnceAndLooping)
{
    mPlayer.PlaySfx("MvSFX_Click");
    FakeInstance& click = mSounds.Made(0);
    EXPECT_EQ(click.mId, 4);
    EXPECT_TRUE(click.mPlaying && click.mAutoRelease && !click.mLooping);
    EXPECT_THROW(
        {
            try
            {
                mPlayer.PlaySfx("MvSFX_None");
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ(e.what(), "Sound resource not found: MvSFX_None");
                throw;
            }
        },
        std::runtime_error);

    SoundInstance* started = mPlayer.StartSfx("MvSFX_Click");
    EXPECT_EQ(started, &mSounds.Made(1));
    EXPECT_FALSE(mSounds.Made(1).mAutoRelease);

    // Keys count up for the life of the player, whatever happens to them.
    EXPECT_EQ(mPlayer.PlayLoopingSfx("MvSFX_Hum"), 0);
    EXPECT_EQ(mPlayer.PlayLoopingSfx("MvSFX_Hum"), 1);
    mPlayer.StopLoopingSfx(0);
    mPlayer.StopLoopingSfx(7);
    EXPECT_TRUE(mSounds.Made(2).mDiscarded);
    EXPECT_FALSE(mSounds.Made(3).mDiscarded);
    EXPECT_TRUE(mSounds.Made(3).mLooping && !mSounds.Made(3).mAutoRelease);
    // No free instance: nothing plays, but the key is used up.
    mSounds.mLimit = 4;
    mPlayer.PlaySfx("MvSFX_Click");
    EXPECT_EQ(mPlayer.PlayLoopingSfx("MvSFX_Hum"), 2);
    EXPECT_EQ(mPlayer.StartSfx("MvSFX_Click"), nullptr);
    mSounds.mLimit = 1000;
    EXPECT_EQ(mPlayer.PlayLoopingSfx("MvSFX_Hum"), 3);

    EXPECT_FLOAT_EQ(mPlayer.GetSfxDuration(4), 0.5f);
    EXPECT_EQ(mPlayer.GetSfxDuration(5), 0.0f);
    EXPECT_EQ(mPlayer.GetSfxDuration(6), 0.0f); // a length without a rate

    {
        XeSoundPlayer scoped(XeSoundServices{&mSounds, &mMusic, &mIds, &mIds});
        scoped.PlayLoopingSfx("MvSFX_Hum");
    }
    EXPECT_TRUE(mSounds.mMade.back()->mDiscarded);
}

TEST_F(SoundPlayer, LoopingVolumeRules)
{
    mPlayer.PlayLoopingSfx("MvSFX_Hum");
    mPlayer.PlayLoopingSfx("MvSFX_Hum");
    auto volumes = [&] {
        return std::vector<double>{mSounds.Made(0).mVolume, mSounds.Made(1).mVolume};
    };
    auto discarded = [&] { return mSounds.Made(0).mDiscarded && mSounds.Made(1).mDiscarded; };

    // At once: a percentage above 1, the value itself at 1 or below.
    const struct
    {
        int volume;
        double level;
    } atOnce[] = {{50, 0.5}, {100, 1.0}, {1, 1.0}, {0, 0.0}, {250, 2.5}};
    for (const auto& c : atOnce)
    {
        mPlayer.SetLoopingSfxVolume(c.volume, 0);
        EXPECT_THAT(volumes(), ElementsAre(c.level, c.level)) << c.volume;
    }

    // Timed: a linear fade from the animator's value (still 1), then kept.
    mPlayer.SetLoopingSfxVolume(50, 100);
    Step(50);
    EXPECT_NEAR(volumes()[0], 0.75, 1e-5);
    Step(50);
    EXPECT_THAT(volumes(), ElementsAre(0.5, 0.5));
    Step(10);
    EXPECT_FALSE(discarded());

    // A fade-out over a running timed change: silent but kept, since the
    // change's keep flag is consumed by the fade-out's end.
    mPlayer.SetLoopingSfxVolume(100, 100);
    Step(10);
    EXPECT_NEAR(volumes()[0], 0.55, 1e-5);
    mPlayer.FadeoutLoopingSfx(11);
    Step(10);
    EXPECT_NEAR(volumes()[0], 0.05, 1e-5);
    Step(1);
    EXPECT_THAT(volumes(), ElementsAre(0.0, 0.0));
    EXPECT_FALSE(discarded());

    // A new looping effect puts the common value back at 1; a fade-out then
    // ends every looping effect.
    mPlayer.PlayLoopingSfx("MvSFX_Hum");
    mPlayer.FadeoutLoopingSfx(2);
    Step(1);
    EXPECT_THAT(volumes(), ElementsAre(0.5, 0.5));
    EXPECT_FALSE(discarded());
    Step(1);
    EXPECT_TRUE(discarded());
    EXPECT_TRUE(mSounds.Made(2).mDiscarded);
    EXPECT_EQ(mSounds.Made(2).mVolume, 0.0);

    // A change asked for with a negative time is refused as a script error
    // and leaves the keep rule as it was.
    mPlayer.PlayLoopingSfx("MvSFX_Hum");
    EXPECT_THROW(mPlayer.SetLoopingSfxVolume(50, -5), std::runtime_error);
    mPlayer.FadeoutLoopingSfx(0); // one update
    Step(1);
    EXPECT_TRUE(mSounds.Made(3).mDiscarded);
}

// Without services, and over a sound manager with no device, nothing breaks.
TEST(SoundPlayerServices, MissingOrSilentServicesAreSafe)
{
    XeSoundPlayer bare;
    bare.PlayMusic("a");
    bare.PlaySfx("MvSFX_Click");
    EXPECT_EQ(bare.StartSfx("x"), nullptr);
    EXPECT_EQ(bare.PlayLoopingSfx("x"), 0);
    bare.PlayAmbient("wind", 0);
    bare.PlayAmbientLayer("rain", 10, false);
    EXPECT_FALSE(bare.IsAmbientPlaying());
    EXPECT_FALSE(bare.IsMusicPlaying(""));
    EXPECT_EQ(bare.GetSfxDuration(3), 0.0f);
    bare.Update();
    EXPECT_EQ(bare.GetNoMusicTimer(), 1);

    DSoundManager silent(false);
    FakeIds ids;
    XeSoundPlayer player(XeSoundServices{&silent, nullptr, &ids, &ids});
    player.PlaySfx("MvSFX_Click");
    EXPECT_EQ(player.PlayLoopingSfx("MvSFX_Hum"), 0);
    SoundInstance* inst = player.StartSfx("MvSFX_Click");
    ASSERT_NE(inst, nullptr);
    EXPECT_FALSE(inst->IsPlaying());
    inst->Discard();
    player.SetLoopingSfxVolume(30, 10);
    player.FadeoutLoopingSfx(5);
    for (int i = 0; i < 20; ++i)
        player.Update();
    EXPECT_EQ(player.GetSfxDuration(4), 0.0f);
}
