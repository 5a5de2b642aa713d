#pragma once
// Particle systems: an owned list of emitters built from a list of emitter
// descriptions and handled as a whole by free functions, and the one emitter
// kind ever built, which draws each particle as a tinted, scaled and rotated
// copy of its image (added to the destination when the description says so).
//
// An owner builds the system from the descriptions of a particle-system id,
// places and restarts it, then steps it with MoveParticleSystem and
// UpdateParticleSystem (the same dt, or a frame's fraction for the move and 1
// for the update) and draws it. Emitters that have finished are deleted by
// the update, which may reorder the survivors.

#include "widgets/xe_particle.h"

#include <memory>
#include <string>
#include <vector>

namespace FrameworkX
{
class Graphics;
} // namespace FrameworkX

class XeTavrinEmitter : public XeParticleEmitter
{
public:
    explicit XeTavrinEmitter(const XeParticleInitInfo& info) : XeParticleEmitter(info) {}
    ~XeTavrinEmitter() override = default;

    // Cel 0 of the description's image through a transform of the
    // particle's size and angle, centred on it, tinted by its colour. A
    // missing image throws XeImageWrap's error.
    void Draw(FrameworkX::Graphics* g) override;
};

// Held by value by its owner; the emitters are its own.
struct XeParticleSystem
{
    std::vector<std::unique_ptr<XeParticleEmitter>> mEmitters;
};

// What particle owners need of the game data: the emitter descriptions of a
// particle-system id. The data manager implements it.
class XeEmitterInfoSource
{
public:
    virtual ~XeEmitterInfoSource() = default;
    // Replaces out with the descriptions of the id; false, out untouched,
    // for an empty or unknown id.
    virtual bool FindEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) = 0;
};

// Empties the system.
void InitParticleSystem(XeParticleSystem& system);
// Replaces the system's emitters (deleting any still in it) with one new
// emitter per description, in order.
void CreateParticleSystem(const std::vector<XeParticleInitInfo>& infos, XeParticleSystem& out);
// The same from the descriptions of a particle-system id; false, the system
// untouched, when the source has none for it.
bool CreateParticleSystem(XeEmitterInfoSource& source, const std::string& id,
                          XeParticleSystem& out);
void RestartParticleSystem(XeParticleSystem& system);
// Places every emitter.
void SetParticleSystemPos(const float pos[2], XeParticleSystem& system);
// Moves every emitter; particles already emitted stay where they are.
void OffsetParticleSystem(const float delta[2], XeParticleSystem& system);
// Updates every emitter, then deletes the dead ones: each is replaced by the
// last emitter of the list, so the survivors' order may change.
void UpdateParticleSystem(XeParticleSystem& system, float dt);
void MoveParticleSystem(XeParticleSystem& system, float dt);
void DrawParticleSystem(FrameworkX::Graphics* g, XeParticleSystem& system);
// Stops the emitter at the index (every emitter when it is negative; nothing
// past the end). Its particles live on unless kill is set, in which case the
// emitter and its particles vanish at the next update.
void StopParticleSystemEmission(int index, XeParticleSystem& system, bool kill);
// Some emitter still spawns or has live particles (false when empty).
bool IsParticleSystemAlive(const XeParticleSystem& system);
// No emitter is within its emission time (true when empty).
bool IsParticleSystemEmissionDone(const XeParticleSystem& system);
// Deletes every emitter.
void DeleteParticleSystem(XeParticleSystem& system);
