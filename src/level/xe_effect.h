#pragma once
// The base of the short-lived overlays the level owns (the help box, the
// one-line info text): a phase number, an update counter and a position
// animator. The level steps, moves, draws and asks each one whether it is
// done, and deletes it then. The base is done at once and draws nothing.

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_mov.h"

class XeLevelHost;
class XeLevelPlayData;

namespace FrameworkX
{
class Graphics;
class Image;
} // namespace FrameworkX

class XeEffect
{
public:
    XeLevelHost* mGobj = nullptr;
    XeLevelPlayData* mLevel = nullptr;
    int mState = 0;
    int mUpdateCount = 0;
    FrameworkX::Image* mImage = nullptr;
    XeAutoMover mMover;

    XeEffect(XeLevelHost* gobj = nullptr, XeLevelPlayData* level = nullptr)
        : mGobj(gobj), mLevel(level)
    {
    }
    XeEffect(const XeEffect&) = delete;
    XeEffect& operator=(const XeEffect&) = delete;
    virtual ~XeEffect() = default;

    virtual void Update()
    {
        ++mUpdateCount;
        mMover.Update(1);
    }
    virtual void Move(float pScale) { mMover.Move(pScale); }
    virtual void Draw(FrameworkX::Graphics* g) { (void)g; }
    virtual bool IsDone() { return true; }
    // Drawn in the level's overlay pass, above the widgets, instead of with
    // the scene (the info text shown with its on-top flag).
    virtual bool IsOnTop() const { return false; }
    virtual void SetPosition(const XeVector2d& pos) { mMover.SetCurrentPosition(pos); }
    virtual void SetPosition(float x, float y) { SetPosition(XeVector2d(x, y)); }
};
