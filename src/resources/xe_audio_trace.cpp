/*
 * Sends one text line per audio call to a single process-wide listener, held in an atomic pointer,
 * and wraps a music back end so that each control call is logged before it is forwarded.
 * TracedMusicInterface keeps a map from track id to name. The map is filled at load and emptied at
 * unload, so later lines can name a track by the stem of its file. The map is guarded by a mutex
 * because loads come from the loading thread while other calls come from the main thread.
 */
#include "resources/xe_audio_trace.h"

#include "app/core/xe_common.h"

#include <atomic>

namespace FrameworkX
{

namespace
{
// Atomic so that the listener can be set or cleared while other threads are tracing.
std::atomic<AudioCallListener*> gListener{nullptr};
} // namespace

void SetAudioCallListener(AudioCallListener* listener)
{
    gListener = listener;
}

bool AudioCallsTraced()
{
    return gListener.load() != nullptr;
}

// The pointer is loaded once into a local, so a listener cleared by another thread between the
// check and the call is never used as null here.
void TraceAudioCall(const std::string& line)
{
    if (AudioCallListener* listener = gListener.load())
        listener->AudioCall(line);
}

// Both slash kinds count as folder separators, and only the last dot cuts the extension, so
// "music\\title.theme.ogg" gives "title.theme". A dot at position 0 is kept, so ".ogg" stays
// ".ogg".
std::string AudioFileStem(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// A null inner back end is replaced by a plain MusicInterface, so every forwarding call has a
// target.
TracedMusicInterface::TracedMusicInterface(std::unique_ptr<MusicInterface> inner)
    : mInner(std::move(inner))
{
    if (!mInner)
        mInner = std::make_unique<MusicInterface>();
}

// An id with no recorded name logs as the bare number, for example "7" instead of "7 Title".
std::string TracedMusicInterface::Track(int id)
{
    std::lock_guard<std::mutex> lock(mNamesLock);
    auto it = mNames.find(id);
    return std::to_string(id) + (it == mNames.end() ? std::string() : " " + it->second);
}

// Adds the "music: " prefix and sends nothing when no listener is set.
void TracedMusicInterface::Trace(const std::string& what)
{
    if (AudioCallsTraced())
        TraceAudioCall("music: " + what);
}

// The inner load runs first so that the line can report failure. The name is stored even when the
// load fails, so the line still names the file: "load 2 Title (failed)".
bool TracedMusicInterface::LoadTrack(int id, const std::string& file)
{
    const bool ok = mInner->LoadTrack(id, file);
    {
        std::lock_guard<std::mutex> lock(mNamesLock);
        mNames[id] = AudioFileStem(file);
    }
    Trace("load " + Track(id) + (ok ? "" : " (failed)"));
    return ok;
}

void TracedMusicInterface::PlayTrack(int id, int offset, bool noLoop)
{
    // Each call is traced before it is forwarded, so the log line comes before any effect of the
    // call. noLoop appends " once", as in "play 1 Title offset 0 once".
    Trace("play " + Track(id) + FormatString(" offset %d%s", offset, noLoop ? " once" : ""));
    mInner->PlayTrack(id, offset, noLoop);
}

void TracedMusicInterface::StopTrack(int id)
{
    Trace("stop " + Track(id));
    mInner->StopTrack(id);
}

void TracedMusicInterface::PauseTrack(int id)
{
    Trace("pause " + Track(id));
    mInner->PauseTrack(id);
}

void TracedMusicInterface::ResumeTrack(int id)
{
    Trace("resume " + Track(id));
    mInner->ResumeTrack(id);
}

void TracedMusicInterface::StopAllTracks()
{
    Trace("stop all");
    mInner->StopAllTracks();
}

// Traced before the name is erased, so the unload line still names the track. The name is dropped
// only after the inner unload.
void TracedMusicInterface::UnloadTrack(int id)
{
    Trace("unload " + Track(id));
    mInner->UnloadTrack(id);
    std::lock_guard<std::mutex> lock(mNamesLock);
    mNames.erase(id);
}

void TracedMusicInterface::UnloadAllTracks()
{
    Trace("unload all");
    mInner->UnloadAllTracks();
    std::lock_guard<std::mutex> lock(mNamesLock);
    // All names go, matching the inner back end dropping every track.
    mNames.clear();
}

void TracedMusicInterface::PauseAllTracks()
{
    Trace("pause all");
    mInner->PauseAllTracks();
}

void TracedMusicInterface::ResumeAllTracks()
{
    Trace("resume all");
    mInner->ResumeAllTracks();
}

void TracedMusicInterface::FadeInTrack(int id, int offset, double speed, bool noLoop)
{
    // %g prints the speed compactly: 0.05 prints as "0.05" and 1.0 prints as "1".
    Trace("fade in " + Track(id) +
          FormatString(" offset %d speed %g%s", offset, speed, noLoop ? " once" : ""));
    mInner->FadeInTrack(id, offset, speed, noLoop);
}

void TracedMusicInterface::FadeOutTrack(int id, bool stopAtZero, double speed)
{
    Trace("fade out " + Track(id) + FormatString(" speed %g%s", speed, stopAtZero ? " stop" : ""));
    mInner->FadeOutTrack(id, stopAtZero, speed);
}

void TracedMusicInterface::FadeOutAllTracks(bool stopAtZero, double speed)
{
    Trace(FormatString("fade out all speed %g%s", speed, stopAtZero ? " stop" : ""));
    mInner->FadeOutAllTracks(stopAtZero, speed);
}

void TracedMusicInterface::SetTrackVolume(int id, double volume)
{
    Trace("volume " + Track(id) + FormatString(" %g", volume));
    mInner->SetTrackVolume(id, volume);
}

void TracedMusicInterface::SetTrackMaxVolume(int id, double volume)
{
    Trace("max volume " + Track(id) + FormatString(" %g", volume));
    mInner->SetTrackMaxVolume(id, volume);
}

void TracedMusicInterface::SetMasterVolume(double volume)
{
    Trace(FormatString("master volume %g", volume));
    mInner->SetMasterVolume(volume);
}

void TracedMusicInterface::SetTrackAmplify(int id, double amplify)
{
    Trace("amplify " + Track(id) + FormatString(" %g", amplify));
    mInner->SetTrackAmplify(id, amplify);
}

} // namespace FrameworkX
