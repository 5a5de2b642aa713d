/*
 * Title-screen objects that each own an image, a mover and a particle system placed at the mover's
 * position. The logo object moves its mover and shifts the particle system by the same step, so
 * its particles follow, and it draws only the particles.
 */
#include "app/engine/mv_tscr_object.h"

#include "app/engine/xe_gobj.h"
#include "graphics/xe_graphics.h"

TscrObject::TscrObject(XeGobj* gobj, const std::string& id, const XeVector2d& pos)
    : mGobj(gobj), mMover(pos), mImage(id)
{
}

void TscrObject::SetParticles(const std::string& id)
{
    std::vector<XeParticleInitInfo> infos;
    // Without mGobj no emitter infos are looked up, and the empty list is passed on.
    if (mGobj)
        mGobj->mDataManager.FindEmitterInfos(id, infos);
    SetParticles(infos);
}

void TscrObject::SetParticles(const std::vector<XeParticleInitInfo>& infos)
{
    CreateParticleSystem(infos, mParticles);
    const XeVector2d pos = mMover.GetPos();
    const float at[2] = {pos.x, pos.y};
    SetParticleSystemPos(at, mParticles);
    RestartParticleSystem(mParticles);
}

MvTscrGameLogoObject::MvTscrGameLogoObject(XeGobj* gobj, const std::string& id,
                                           const XeVector2d& pos)
    : TscrObject(gobj, id, pos), mResId(id)
{
}

void MvTscrGameLogoObject::Update()
{
    mMover.Update(1);
}

void MvTscrGameLogoObject::Move(float dt)
{
    if (mMover.IsMoving())
    {
        const XeVector2d before = mMover.GetPos();
        mMover.Move(dt);
        const XeVector2d after = mMover.GetPos();
        // The shift is the position after Move minus the one before: from (100,50) to (103,50) it
        // is (3,0).
        const float delta[2] = {after.x - before.x, after.y - before.y};
        OffsetParticleSystem(delta, mParticles);
    }
    // Particles update and move every frame, even while the mover stands still.
    UpdateParticleSystem(mParticles, dt);
    MoveParticleSystem(mParticles, dt);
}

void MvTscrGameLogoObject::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope state(g);
    DrawParticleSystem(g, mParticles);
}
