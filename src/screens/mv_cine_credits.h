#pragma once
// The end-credits screen of the coordinator: the credits music, and the
// credits list scrolling upward through a dark band across the middle of
// the screen, each line fading in as it rises into the band and out as it
// leaves it. The scroll repeats until a key or a click after Trigger.
//
// Timers step once per fixed update in Update; the scroll and the fades
// move every drawn frame in UpdateF by the fraction of an update it covers.

#include "graphics/xe_geometry.h"
#include "screens/mv_credits_entry.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_triggerable.h"
#include "widgets/xe_widget.h"

#include <memory>
#include <vector>

class MvCreditsServices;
class XeLevelHost;

class MvCineCredits : public FrameworkX::Widget, public XeTriggerable
{
public:
    enum State
    {
        kBuilt = 0,
        kScrolling = 1,
        kEnded = 2,
    };

    static constexpr int kScrollUpdatesPerEntry = 150;
    // The list starts this far below the band.
    static constexpr int kStartBelow = 4;
    static constexpr int kCursorPointer = 0;
    static constexpr int kCursorNone = 11;

    // The game's screen, served by the application object's level services.
    explicit MvCineCredits(XeLevelHost* gobj);
    // A screen on services of the caller's, who keeps them alive.
    explicit MvCineCredits(MvCreditsServices& services);
    ~MvCineCredits() override;

    void Update() override;
    void UpdateF(float frac) override;
    void Draw(FrameworkX::Graphics* g) override;
    void KeyDown(int key) override;
    void MouseDown(int x, int y, int clickCount) override;
    // The screen hides the cursor itself and never changes it on hovering.
    void SetHandCursor(bool) override {}

    void Trigger() override;
    bool IsFinished() override { return mState >= kEnded; }

    XeLevelHost* mGobj = nullptr;
    int mState = kBuilt;
    FrameworkX::Rect mBand;
    XeAutoNumChgr mScroll{1000};
    int mTotalHeight = 0;
    std::vector<MvCreditsEntry> mEntries;

private:
    void Start();
    void StartScroll();

    std::unique_ptr<MvCreditsServices> mOwnServices;
    MvCreditsServices& mServices;
};
