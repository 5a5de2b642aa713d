/*
 * Turns script sound requests into calls on the sound manager and music interface; each call skips
 * its work when the service it needs is missing. PlayMusic fades out the queue's front and appends
 * the new entry. Update then works only on the front: it counts down the delay, starts the track
 * once, and pops the entry when the track is no longer audible, which lets the next entry start.
 * Ambient layers are kept as names and faded in or out directly. Looping effects share
 * mLoopingVolume, which Update steps and applies to each instance, discarding the effects after
 * FadeoutLoopingSfx but keeping them after a SetLoopingSfxVolume fade.
 */
#include "resources/player/xe_sound_player.h"

#include "resources/xe_dsound_manager.h"
#include "resources/xe_music_interface.h"
#include "resources/xe_resource_manager.h"

#include <algorithm>

using FrameworkX::SoundInstance;

namespace
{

// Fade-outs asked for with a time below one update take one update.
double SpeedOver(int time)
{
    // For example, time 50 gives 0.02 per update; 0 or a negative time gives 1.0.
    return 1.0 / std::max(time, 1);
}

} // namespace

int XeResourceSoundIds::GetSoundOrThrow(const std::string& resourceId)
{
    return mResources.GetSoundOrThrow(resourceId);
}

XeSoundPlayer::XeSoundPlayer()
{
    mMusicDefaults.mDelay = 0;
    // At 0.04 per update, a full fade takes 25 updates.
    mMusicDefaults.mFadeInSpeed = 0.04f;
    mMusicDefaults.mFadeOutSpeed = 0.04f;
    mMusicDefaults.mLoop = false;
}

XeSoundPlayer::XeSoundPlayer(const XeSoundServices& services) : XeSoundPlayer()
{
    mServices = services;
}

XeSoundPlayer::~XeSoundPlayer()
{
    DiscardLoopingSfx();
}

int XeSoundPlayer::MusicId(const std::string& name)
{
    return mServices.mMusicIds ? mServices.mMusicIds->GetMusicId(name) : -1;
}

bool XeSoundPlayer::IsTrackPlaying(int trackId)
{
    return mServices.mMusic && mServices.mMusic->IsTrackPlaying(trackId);
}

void XeSoundPlayer::FadeOutTrack(int trackId, double speed)
{
    if (mServices.mMusic)
        mServices.mMusic->FadeOutTrack(trackId, true, speed);
}

void XeSoundPlayer::SetMusicDefaults(int delay, float fadeIn, float fadeOut, bool loop)
{
    // Any negative value drops the whole call, and the previous defaults stay.
    if (delay < 0 || fadeIn < 0 || fadeOut < 0)
        return;
    mMusicDefaults.mDelay = delay;
    mMusicDefaults.mFadeInSpeed = fadeIn;
    mMusicDefaults.mFadeOutSpeed = fadeOut;
    mMusicDefaults.mLoop = loop;
}

void XeSoundPlayer::PlayMusic(const std::string& name, int delay, float fadeIn, float fadeOut,
                              bool loop)
{
    if (name.empty() || delay < 0 || fadeIn < 0 || fadeOut < 0)
        return;
    // What plays now makes way, even when the new name turns out to have no
    // music.
    if (!mMusicQueue.empty())
    {
        const MusicQueueEntry& front = mMusicQueue.front();
        // Only the front is faded, at its own fade-out speed. An entry already queued behind it
        // stays ahead of the new one.
        FadeOutTrack(front.mMusicId, front.mFadeOutSpeed);
    }
    MusicQueueEntry entry;
    entry.mMusicName = name;
    entry.mDelay = delay;
    entry.mFadeInSpeed = fadeIn;
    entry.mFadeOutSpeed = fadeOut;
    entry.mLoop = loop;
    entry.mStarted = false;
    entry.mMusicId = MusicId(name);
    // For an unknown name the front has already been faded, so the music simply stops.
    if (entry.mMusicId < 0)
        return;
    mMusicQueue.push_back(entry);
}

void XeSoundPlayer::PlayMusic(const std::string& name)
{
    PlayMusic(name, mMusicDefaults.mDelay, mMusicDefaults.mFadeInSpeed,
              mMusicDefaults.mFadeOutSpeed, mMusicDefaults.mLoop);
}

void XeSoundPlayer::ClearMusic(int time)
{
    const double speed = SpeedOver(time);
    for (const MusicQueueEntry& entry : mMusicQueue)
    {
        // Tracks that never started are not faded; they leave the queue by the clear below.
        if (IsTrackPlaying(entry.mMusicId))
            FadeOutTrack(entry.mMusicId, speed);
    }
    mMusicQueue.clear();
}

bool XeSoundPlayer::IsMusicPlaying(const std::string& name)
{
    if (mMusicQueue.empty())
        return false;
    const MusicQueueEntry& front = mMusicQueue.front();
    if (name.empty())
        return IsTrackPlaying(front.mMusicId);
    // A name is matched against the front entry only, whether it is audible yet or not.
    return front.mMusicName == name;
}

SoundInstance* XeSoundPlayer::NewInstance(const std::string& soundId)
{
    if (!mServices.mSoundIds || !mServices.mSoundManager)
        return nullptr;
    // An unknown resource id throws from the id source; it is not caught here.
    int id = mServices.mSoundIds->GetSoundOrThrow(soundId);
    return mServices.mSoundManager->CreateInstance(id);
}

void XeSoundPlayer::PlaySfx(const std::string& soundId)
{
    // With every instance slot taken the effect is skipped.
    if (SoundInstance* instance = NewInstance(soundId))
        instance->Play(false, true);
}

SoundInstance* XeSoundPlayer::StartSfx(const std::string& soundId)
{
    SoundInstance* instance = NewInstance(soundId);
    if (instance)
        instance->Play(false, false);
    return instance;
}

int XeSoundPlayer::PlayLoopingSfx(const std::string& soundId)
{
    SoundInstance* instance = NewInstance(soundId);
    if (instance)
        instance->Play(true, false);
    // The key is handed out even when nothing plays.
    int key = mNextLoopingKey++;
    if (instance)
        mLoopingSfx.emplace_back(key, instance);
    // A change in progress goes on from full volume; the new effect itself
    // starts at its own volume.
    mLoopingVolume.SetCurrent(1.0f);
    return key;
}

void XeSoundPlayer::StopLoopingSfx(int key)
{
    auto it = std::find_if(mLoopingSfx.begin(), mLoopingSfx.end(),
                           [key](const auto& e) { return e.first == key; });
    if (it == mLoopingSfx.end())
        return;
    // An unknown key returns above without effect; a known one is discarded before it leaves the
    // list.
    it->second->Discard();
    mLoopingSfx.erase(it);
}

void XeSoundPlayer::SetLoopingSfxVolume(int volume, int time)
{
    // Values of 1 or less are taken as levels, so 0 is silence and 1 is full. Larger values are
    // percentages, for example 50 gives 0.5.
    const float level = volume <= 1 ? float(volume) : float(volume) / 100.0f;
    if (time == 0)
    {
        // Only the instances change; mLoopingVolume keeps its old value, and a later fade starts
        // from that value.
        for (auto& [key, instance] : mLoopingSfx)
            instance->SetVolume(level);
        return;
    }
    // A time below 0 is refused by the animator with a script error; the
    // keep flag is set only for a change that runs.
    mLoopingVolume.EndChange();
    mLoopingVolume.SetupChange(mLoopingVolume.GetVal(), level, time, XE_ANCM_LINEAR);
    mKeepLoopingAfterFade = true;
}

void XeSoundPlayer::FadeoutLoopingSfx(int time)
{
    mLoopingVolume.EndChange();
    // A time under one update becomes one, so the fade-out ends on the next Update.
    mLoopingVolume.SetupChange(mLoopingVolume.GetVal(), 0.0f, std::max(time, 1), XE_ANCM_LINEAR);
}

void XeSoundPlayer::DiscardLoopingSfx()
{
    for (auto& [key, instance] : mLoopingSfx)
        instance->Discard();
    mLoopingSfx.clear();
}

void XeSoundPlayer::FadeInLayer(const std::string& name, int time)
{
    if (!mServices.mMusic)
        return;
    // A time of 0 (or less) means full volume at the next update.
    double speed = time > 0 ? 1.0 / time : 1.0;
    mServices.mMusic->FadeInTrack(MusicId(name), 0, speed, false);
}

void XeSoundPlayer::PlayAmbient(const std::string& name, int time)
{
    if (name.empty())
        return;
    if (!mAmbientLayers.empty())
    {
        // The old layer 0 always fades at 0.1 per update, 10 updates, whatever time is given.
        int old = MusicId(mAmbientLayers[0]);
        if (IsTrackPlaying(old))
            FadeOutTrack(old, 0.1);
        mAmbientLayers[0] = name;
    }
    else
    {
        mAmbientLayers.push_back(name);
    }
    FadeInLayer(name, time);
}

void XeSoundPlayer::PlayAmbientLayer(const std::string& name, int time, bool unique)
{
    if (name.empty())
        return;
    // Without unique, a name can be added twice; FadeoutAmbientLayer then removes only the first
    // copy.
    if (unique &&
        std::find(mAmbientLayers.begin(), mAmbientLayers.end(), name) != mAmbientLayers.end())
        return;
    mAmbientLayers.push_back(name);
    FadeInLayer(name, time);
}

void XeSoundPlayer::FadeoutAmbientLayer(const std::string& name, int time)
{
    if (mAmbientLayers.empty() || name.empty())
        return;
    auto it = std::find(mAmbientLayers.begin(), mAmbientLayers.end(), name);
    if (it == mAmbientLayers.end())
        return;
    FadeOutTrack(MusicId(*it), SpeedOver(time));
    mAmbientLayers.erase(it);
}

void XeSoundPlayer::FadeoutAmbient(int time)
{
    const double speed = SpeedOver(time);
    for (const std::string& layer : mAmbientLayers)
        FadeOutTrack(MusicId(layer), speed);
    // Every name is removed, whether its track was audible or not.
    mAmbientLayers.clear();
}

bool XeSoundPlayer::IsAmbientPlaying()
{
    for (const std::string& layer : mAmbientLayers)
    {
        if (IsTrackPlaying(MusicId(layer)))
            return true;
    }
    return false;
}

float XeSoundPlayer::GetSfxDuration(int soundId)
{
    if (!mServices.mSoundManager)
        return 0;
    uint32_t length = mServices.mSoundManager->GetSoundByteLength(soundId);
    uint32_t rate = mServices.mSoundManager->GetSoundByteRate(soundId);
    // A zero length or rate gives 0, which also avoids a division by zero. For example, 88200
    // bytes at 44100 bytes per second gives 2.0 seconds.
    if (length == 0 || rate == 0)
        return 0;
    return float(double(length) / double(rate));
}

void XeSoundPlayer::Update()
{
    // This counts updates since the queue was last non-empty; any queued entry resets it to 0 each
    // update.
    ++mNoMusicTimer;
    if (!mMusicQueue.empty())
    {
        mNoMusicTimer = 0;
        MusicQueueEntry& front = mMusicQueue.front();
        if (IsTrackPlaying(front.mMusicId))
        {
            // playing: nothing to do
        }
        else if (!front.mStarted)
        {
            // A delay of 0 or 1 starts at once, n > 1 after n - 1 more updates.
            if (--front.mDelay <= 0)
            {
                // The last argument is the negation of the loop flag, so a looping entry stays at
                // the front until it is faded out.
                if (mServices.mMusic)
                    mServices.mMusic->FadeInTrack(front.mMusicId, 0, front.mFadeInSpeed,
                                                  !front.mLoop);
                // The entry is marked started even without a music service. It is then never
                // audible, so the next update pops it and the queue drains.
                front.mStarted = true;
            }
        }
        else
        {
            // Ended, or stopped by a fade-out: what follows may start.
            mMusicQueue.pop_front();
        }
    }

    if (mLoopingVolume.IsChanging())
    {
        // The animator is stepped by one whole update per call, matching the 1/t speed used for
        // the music fades.
        mLoopingVolume.Change(1);
        mLoopingVolume.Update(1);
        const double volume = mLoopingVolume.GetVal();
        for (auto& [key, instance] : mLoopingSfx)
            instance->SetVolume(volume);
        // The keep flag is cleared once the fade ends, so it never carries over to a later
        // FadeoutLoopingSfx.
        if (mLoopingVolume.FinishedChange())
        {
            // A fade to a level keeps the effects; a fade-out ends them.
            if (mKeepLoopingAfterFade)
                mKeepLoopingAfterFade = false;
            else
                DiscardLoopingSfx();
        }
    }
}
