#pragma once
// The title screen's scene objects: TscrObject holds an image by resource id,
// a mover at the object's place and a particle system; its one kind,
// MvTscrGameLogoObject, is the game-logo effect, which draws only its
// particles (the image is held, not drawn) and carries them along when the
// mover moves.

#include "widgets/xe_auto_mov.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_particle_tav.h"

#include <string>
#include <vector>

class XeGobj;

namespace FrameworkX
{
class Graphics;
} // namespace FrameworkX

class TscrObject
{
public:
    // The image of the id (XeImageWrap's error for a missing one) and the
    // mover at the position.
    TscrObject(XeGobj* gobj, const std::string& id, const XeVector2d& pos);
    virtual ~TscrObject() = default;
    TscrObject(const TscrObject&) = delete;
    TscrObject& operator=(const TscrObject&) = delete;

    virtual void Update() {}
    virtual void Move(float) {}
    virtual void Draw(FrameworkX::Graphics*) {}

    // The particle system of the id from the game data, placed at the
    // mover's position and restarted; empty for an id without descriptions.
    void SetParticles(const std::string& id);
    // The same from descriptions already looked up.
    void SetParticles(const std::vector<XeParticleInitInfo>& infos);

    XeGobj* mGobj;
    XeAutoMover mMover;
    XeImageWrap mImage;
    XeParticleSystem mParticles;
};

class MvTscrGameLogoObject : public TscrObject
{
public:
    MvTscrGameLogoObject(XeGobj* gobj, const std::string& id, const XeVector2d& pos);

    // The mover's timer.
    void Update() override;
    // The mover's smooth step (the particles' emitters shifted with it),
    // then the particles' update and move.
    void Move(float dt) override;
    // The particles only.
    void Draw(FrameworkX::Graphics* g) override;

    std::string mResId;
};
