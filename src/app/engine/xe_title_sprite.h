#pragma once
// One logo of the title screen: a sprite that fades in, shows for a while,
// fades out and reports itself done, and that a click or key press can cut
// short. Counted in fixed updates.
//
// It owns a particle system (empty unless its owner fills it) and, when its
// sprite owns its image, that image: the image is released exactly once, by
// whichever title sprite holds it last, so title sprites are moved, never
// copied.

#include "widgets/xe_particle_tav.h"
#include "widgets/xe_sprite_simple.h"

namespace FrameworkX
{
class Graphics;
} // namespace FrameworkX

class XeTitleSprite
{
public:
    static constexpr int kIdle = 0;
    static constexpr int kShowing = 1;
    static constexpr int kFadingOut = 2;
    static constexpr int kDone = 3;
    // The fade-in is the sprite's own (XeSimpleSprite::kFadeInTime).
    static constexpr int kFadeInTime = XeSimpleSprite::kFadeInTime;

    explicit XeTitleSprite(const XeSimpleSprite& sprite) : mSprite(sprite) {}
    XeTitleSprite(XeTitleSprite&& other) noexcept;
    XeTitleSprite& operator=(XeTitleSprite&& other) noexcept;
    XeTitleSprite(const XeTitleSprite&) = delete;
    XeTitleSprite& operator=(const XeTitleSprite&) = delete;
    // Deletes the particle system, then releases the sprite's image.
    ~XeTitleSprite();

    // Fades in and shows for showTime updates after the fade-in, then fades
    // out over fadeOutTime.
    void Start(int fadeOutTime, int showTime);
    // Once per fixed update: the sprite's and the particles' timers, then the
    // state's count.
    void Update();
    // The smooth step of the displayed frame.
    void Move(float dt);
    // Only while showing or fading out.
    void Draw(FrameworkX::Graphics* g);
    // Fades out over half the fade-out time (at least one update); nothing
    // while already fading out.
    void Skip();

    int mState = kIdle;
    int mCounter = 0;
    int mFadeOutTime = 0;
    XeSimpleSprite mSprite;
    XeParticleSystem mParticles;
};
