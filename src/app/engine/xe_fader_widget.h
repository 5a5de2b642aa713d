#pragma once
// The cross-fade between two screens: a black veil over the whole screen
// that darkens over 50 updates, raises the midpoint flag when the screen is
// black (the coordinator then puts the incoming screen behind it), brightens
// over 80 updates and raises the finished flag. The coordinator starts it,
// keeps it on top, reads the two flags in its own update and deletes it; the
// fader owns neither screen and never looks at them.

#include "widgets/xe_widget.h"

class XeCoordinator;
class XeGobj;

class XeFader : public FrameworkX::Widget
{
public:
    // Fade states.
    static constexpr int kIdle = 0;
    static constexpr int kStartDarken = 1;
    static constexpr int kStartBrighten = 2;
    static constexpr int kWait = 4;
    static constexpr int kDone = 5;
    static constexpr int kDarkenUpdates = 50;
    static constexpr int kBrightenUpdates = 80;

    // Throws std::runtime_error "XeFader(): Null sdata!" for a null
    // application.
    XeFader(XeGobj* app, XeCoordinator* coordinator, FrameworkX::Widget* incoming,
            FrameworkX::Widget* outgoing);
    ~XeFader() override = default;

    // One step of the fade.
    void Update() override;
    // Redrawn with every drawn frame.
    void UpdateF(float scaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;

    // What the coordinator does to start it: the first state, active, not
    // finished.
    void Start();
    // The veil's alpha now: rising 0..255 while darkening, falling 255..0
    // while brightening.
    int VeilAlpha() const;

    XeGobj* mApp;
    XeCoordinator* mCoordinator;
    FrameworkX::Widget* mBgWidget;
    FrameworkX::Widget* mOutWidget;
    int mFadeState = kIdle;
    int mAfterWait = 0;
    int mTotal = 0;
    int mLeft = 0;
    bool mActive = false;
    bool mFinished = false;
    bool mMidpoint = false;
    bool mFadingIn = false;
};
