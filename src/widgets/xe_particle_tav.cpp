/*
 * Draws the one emitter kind and runs a particle system as a whole: building its emitter list from
 * descriptions, placing, restarting, stepping, stopping, querying and deleting it. The system owns
 * its emitters through unique_ptr, so clearing or erasing list entries deletes them.
 * UpdateParticleSystem steps every emitter first and only then deletes those no longer alive,
 * packing the survivors at the front.
 */
#include "widgets/xe_particle_tav.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"
#include "widgets/xe_image_wrap.h"

using FrameworkX::Color;
using FrameworkX::Graphics;

void XeTavrinEmitter::Draw(Graphics* g)
{
    if (!mAlive)
        return;
    FrameworkX::GraphicsStateScope state(g);
    g->SetColorizeImages(true);
    if (mInfo.mBmode != 0)
        g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);

    // The image is looked up on every draw, and only cel 0 of it is used.
    FrameworkX::Image* image = XeImageWrap(mInfo.mImage).GetImage();
    const FrameworkX::Rect cel = image->GetCelRect(0);
    const XeParticle* pool = mParticles.data();
    for (int i = 0; i < mNumAlive; ++i)
    {
        const XeParticle& p = pool[i];
        // A particle of no size covers nothing; the degenerate matrix is not
        // worth handing to the rasteriser. One faded to alpha 0 shows
        // nothing either, but the blends would still mix it in (a step
        // darker in 8-8-8), so it is not drawn at all.
        const int alpha = int(p.mColor[3]);
        if (p.mSize == 0 || alpha <= 0)
            continue;
        FrameworkX::Transform2D transform;
        transform.Scale(p.mSize, p.mSize);
        transform.RotateDeg(-p.mAngle);
        // The colour components are truncated to int; the emitter keeps them within 0..255.
        g->SetColor(Color(int(p.mColor[0]), int(p.mColor[1]), int(p.mColor[2]), alpha));
        g->DrawImageTransformedF(image, transform, cel, p.mPos[0], p.mPos[1]);
    }
}

// Clearing deletes any emitters still held.
void InitParticleSystem(XeParticleSystem& system)
{
    system.mEmitters.clear();
}

void CreateParticleSystem(const std::vector<XeParticleInitInfo>& infos, XeParticleSystem& out)
{
    // Emitters still in the list are deleted, not dropped: an owner that
    // rebuilds without DeleteParticleSystem loses nothing but them.
    out.mEmitters.clear();
    out.mEmitters.reserve(infos.size());
    for (const XeParticleInitInfo& info : infos)
        out.mEmitters.push_back(std::make_unique<XeTavrinEmitter>(info));
}

// On failure neither infos nor out is changed, so a system built earlier keeps its emitters.
bool CreateParticleSystem(XeEmitterInfoSource& source, const std::string& id, XeParticleSystem& out)
{
    std::vector<XeParticleInitInfo> infos;
    if (!source.FindEmitterInfos(id, infos))
        return false;
    CreateParticleSystem(infos, out);
    return true;
}

void RestartParticleSystem(XeParticleSystem& system)
{
    for (auto& e : system.mEmitters)
        e->Restart();
}

void SetParticleSystemPos(const float pos[2], XeParticleSystem& system)
{
    for (auto& e : system.mEmitters)
        e->mInfo.mPos = XeVector2d(pos[0], pos[1]);
}

void OffsetParticleSystem(const float delta[2], XeParticleSystem& system)
{
    for (auto& e : system.mEmitters)
    {
        e->mInfo.mPos.x += delta[0];
        e->mInfo.mPos.y += delta[1];
    }
}

void UpdateParticleSystem(XeParticleSystem& system, float dt)
{
    std::vector<std::unique_ptr<XeParticleEmitter>>& list = system.mEmitters;
    for (auto& e : list)
        e->Update(dt);
    // From the front, a dead emitter is replaced by the one at the back.
    size_t j = 0;
    size_t end = list.size();
    while (j < end)
    {
        if (list[j]->mAlive)
        {
            ++j;
            continue;
        }
        --end;
        // The last unchecked entry is dead, so it is deleted in place rather than moved onto
        // itself.
        if (j == end)
            list[j].reset();
        else
            list[j] = std::move(list[end]);
    }
    list.erase(list.begin() + std::ptrdiff_t(end), list.end());
}

void MoveParticleSystem(XeParticleSystem& system, float dt)
{
    for (auto& e : system.mEmitters)
        e->MoveParticles(dt);
}

void DrawParticleSystem(Graphics* g, XeParticleSystem& system)
{
    for (auto& e : system.mEmitters)
        e->Draw(g);
}

void StopParticleSystemEmission(int index, XeParticleSystem& system, bool kill)
{
    // mEmitting is cleared at once, so IsParticleSystemEmissionDone can be true before the next
    // update.
    auto stop = [kill](XeParticleEmitter& e)
    {
        e.mEmitting = false;
        e.mStopped = true;
        if (kill)
            e.mAlive = false;
    };
    if (index < 0)
    {
        for (auto& e : system.mEmitters)
            stop(*e);
    }
    else if (size_t(index) < system.mEmitters.size())
        stop(*system.mEmitters[size_t(index)]);
}

bool IsParticleSystemAlive(const XeParticleSystem& system)
{
    for (const auto& e : system.mEmitters)
        if (e->mAlive)
            return true;
    return false;
}

bool IsParticleSystemEmissionDone(const XeParticleSystem& system)
{
    for (const auto& e : system.mEmitters)
        if (e->mEmitting)
            return false;
    return true;
}

void DeleteParticleSystem(XeParticleSystem& system)
{
    system.mEmitters.clear();
    // Also gives back the list's capacity, not only its emitters.
    system.mEmitters.shrink_to_fit();
}
