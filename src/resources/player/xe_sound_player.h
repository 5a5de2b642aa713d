#pragma once
// The game's sound front end: effects by resource id, music and ambience by
// music name. It keeps one music queue (the current music and what follows
// it), the ambient layers (looping music tracks played together) and the
// looping effects, whose common volume is driven by a value animator.
//
// Stepped once per fixed update, right after the music interface's own
// Update. Every time given to it counts fixed updates; a fade over a time t
// moves the volume by 1/t per update. Main thread only.

#include "widgets/xe_auto_numc.h"

#include <list>
#include <string>
#include <utility>
#include <vector>

namespace FrameworkX
{
class MusicInterface;
class ResourceManager;
class SoundInstance;
class SoundManager;
} // namespace FrameworkX

// Effect resource ids to sound ids of the sound manager (the resource
// manager's getter); an unknown id throws its "Sound resource not found"
// error.
class XeSoundIdSource
{
public:
    virtual ~XeSoundIdSource() = default;
    virtual int GetSoundOrThrow(const std::string& resourceId) = 0;
};

// The resource manager as the player's source of effect ids.
class XeResourceSoundIds : public XeSoundIdSource
{
public:
    explicit XeResourceSoundIds(FrameworkX::ResourceManager& resources) : mResources(resources) {}
    int GetSoundOrThrow(const std::string& resourceId) override;

private:
    FrameworkX::ResourceManager& mResources;
};

// Music names to track ids (the data tables, which load a track on its first
// use); -1 for an empty or unknown name.
class XeMusicIdSource
{
public:
    virtual ~XeMusicIdSource() = default;
    virtual int GetMusicId(const std::string& name) = 0;
};

// What the player plays through; the application fills it in as its services
// come up. A missing service makes the calls that need it do nothing.
struct XeSoundServices
{
    FrameworkX::SoundManager* mSoundManager = nullptr;
    FrameworkX::MusicInterface* mMusic = nullptr;
    XeSoundIdSource* mSoundIds = nullptr;
    XeMusicIdSource* mMusicIds = nullptr;
};

struct MusicQueueEntry
{
    int mMusicId = -1;
    std::string mMusicName;
    int mDelay = 0;          // updates
    float mFadeInSpeed = 0;  // volume per update
    float mFadeOutSpeed = 0; // volume per update
    bool mLoop = false;
    bool mStarted = false;
};

class XeSoundPlayer
{
public:
    XeSoundPlayer();
    explicit XeSoundPlayer(const XeSoundServices& services);
    // Discards the looping effects; music and layers are left to the music
    // interface.
    ~XeSoundPlayer();
    XeSoundPlayer(const XeSoundPlayer&) = delete;
    XeSoundPlayer& operator=(const XeSoundPlayer&) = delete;

    void SetServices(const XeSoundServices& services) { mServices = services; }

    int GetNoMusicTimer() const { return mNoMusicTimer; }
    // Defaults of PlayMusic with a name only; ignored when a number is negative.
    void SetMusicDefaults(int delay, float fadeIn, float fadeOut, bool loop);
    // Fades the current music out and queues this one behind it; ignored when
    // the name is empty or a number negative, and nothing is queued for a name
    // without music.
    void PlayMusic(const std::string& name, int delay, float fadeIn, float fadeOut, bool loop);
    void PlayMusic(const std::string& name);
    // Once, released by the sound manager when it ends. Skipped when no
    // instance is free.
    void PlaySfx(const std::string& soundId);
    // Looping until stopped; the key names it for StopLoopingSfx.
    int PlayLoopingSfx(const std::string& soundId);
    // Replaces ambient layer 0.
    void PlayAmbient(const std::string& name, int time);
    // Adds a layer; with unique, a name already playing as a layer is not added.
    void PlayAmbientLayer(const std::string& name, int time, bool unique);
    void StopLoopingSfx(int key);
    void ClearMusic(int time);
    void FadeoutAmbient(int time);
    void FadeoutAmbientLayer(const std::string& name, int time);
    // Fades every looping effect to silence, then discards them.
    void FadeoutLoopingSfx(int time);
    // Empty name: whether the current music is audible. Otherwise whether it
    // is the current (or next) music, audible or not.
    bool IsMusicPlaying(const std::string& name);
    // The current music's entry (the queue's first), or null when none is
    // queued.
    const MusicQueueEntry* CurrentMusic() const
    {
        return mMusicQueue.empty() ? nullptr : &mMusicQueue.front();
    }
    // A volume above 1 is a percentage. Time 0 sets it at once; otherwise the
    // looping effects fade to it and are kept.
    void SetLoopingSfxVolume(int volume, int time);
    bool IsAmbientPlaying();

    // Plays once without release and hands the instance over: the caller
    // discards it. Null when no instance was free.
    FrameworkX::SoundInstance* StartSfx(const std::string& soundId);
    // Seconds of a loaded sound (0 for an empty id).
    float GetSfxDuration(int soundId);
    void Update();

private:
    FrameworkX::SoundInstance* NewInstance(const std::string& soundId);
    int MusicId(const std::string& name);
    bool IsTrackPlaying(int trackId);
    void FadeInLayer(const std::string& name, int time);
    void FadeOutTrack(int trackId, double speed);
    void DiscardLoopingSfx();

    XeSoundServices mServices;
    std::vector<std::string> mAmbientLayers;
    MusicQueueEntry mMusicDefaults;
    std::list<MusicQueueEntry> mMusicQueue;
    std::list<std::pair<int, FrameworkX::SoundInstance*>> mLoopingSfx;
    XeAutoNumChgr mLoopingVolume{1.0f};
    int mNextLoopingKey = 0;
    int mNoMusicTimer = 0;
    bool mKeepLoopingAfterFade = false;
};
