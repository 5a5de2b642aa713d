#pragma once
// The game's one options panel: from the main menu its second button shows
// the credits, over a paused level it is the in-game menu and the second
// button leaves the level. The volumes, the custom cursor and the hints take
// effect as they change; windowed mode and hardware 3D when Done is pressed.
// Where the hardware 3D test found no usable 3D, its box stays disabled with
// a note beside it saying why.
// There is no Cancel. When the panel goes, the application's settings (and
// the profiles, when the hints changed) are written at once rather than only
// at a clean exit, so a crash later in the run keeps them.
//
// The box opens in a MvDialogFrame over a darkening backdrop; the 15 controls
// then appear one every 4 updates and, on closing, go again in reverse
// order before the box shrinks and the panel hands itself to the
// application's deferred delete.
//
// The second button asks before leaving the level (a yes/no dialog whose
// answer comes back through DialogButtonClicked) and opens the credits
// dialog as a child of the panel, over its controls. Every control stops
// answering when the hiding starts, and the destructor closes the question
// if it is still open, so it never answers into a deleted panel.

#include "screens/mv_dialog_frame.h"
#include "level/mv_under_dialog.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

#include <string>
#include <vector>

class XeLevelHost;
class XeLevelPlayData;

namespace FrameworkX
{
class LumoAppBase;
}

class VuOptionsWidget : public FrameworkX::Widget,
                        public FrameworkX::ButtonListener,
                        public FrameworkX::CheckboxListener,
                        public FrameworkX::SliderListener,
                        public FrameworkX::DialogListener,
                        public MvBackdropDialog
{
public:
    enum State
    {
        kBuilt = 0,
        kWaitingForBox = 1,
        kRevealing = 2,
        kOpen = 3,
        kHiding = 4,
        kWaitingForClose = 5,
        kLeaving = 6,
        kRemoved = 7,
    };

    // Index in mControls; the sliders, boxes and buttons also use it as id.
    enum Control
    {
        kHeader = 0,
        kSfxLabel = 1,
        kSfxSlider = 2,
        kMusicLabel = 3,
        kMusicSlider = 4,
        kWindowedLabel = 5,
        kWindowedBox = 6,
        k3DLabel = 7,
        k3DBox = 8,
        kCursorLabel = 9,
        kCursorBox = 10,
        kHintsLabel = 11,
        kHintsBox = 12,
        kSecondButton = 13, // Credits from the menu, Exit in a level
        kDoneButton = 14,
        kControlCount = 15,
    };

    static constexpr int kRevealStep = 4;
    static constexpr int kRevealUpdates = kRevealStep * kControlCount + 8; // 68
    static constexpr int kBoxWidth = 520;
    static constexpr int kBoxHeight = 476;
    static constexpr int kBoxStartWidth = 260;
    static constexpr int kBoxStartHeight = 158;
    static constexpr int kBoxCloseUpdates = 10;
    static constexpr int kBackdropMax = 180;
    static constexpr int kBackdropInUpdates = 40;
    static constexpr int kBackdropOutUpdates = 30;
    static constexpr int kExitDialogId = 15;
    static constexpr int kMessageDialogId = 0;

    static constexpr const char* kBoxImage = "MV_IMG_INTF_DIALOG_BOX";
    static constexpr const char* kClickSound = "MvSFX_ButtonClicked";
    static constexpr const char* kCheckSound = "MvSFX_CheckBoxClicked";
    static constexpr const char* kVolumeTestSound = "MvSFX_SfxVolTest";

    // level is the level the panel opens over, null from the menu; inLevel
    // makes the second button Exit and resumes the level on closing. The
    // controls are built here, hidden; an unknown picture or font id throws
    // the resource manager's error.
    VuOptionsWidget(XeLevelHost* gobj, XeLevelPlayData* level, bool inLevel);
    // Deletes the controls and a credits panel still open over them, and
    // closes the exit question if it is still open.
    ~VuOptionsWidget() override;

    // Lays the controls out in the panel's current size and starts opening.
    void Open();

    void Update() override;
    void UpdateF(float frac) override;
    void Draw(FrameworkX::Graphics* g) override;
    bool BackdropSteady() const override;
    void DrawBackdrop(FrameworkX::Graphics* g) override;

    void ButtonClicked(int id) override;
    void CheckboxToggled(int id, bool checked) override;
    void SliderValueChanged(int id, double value) override;
    void DialogButtonClicked(int dialogId, int buttonId) override;

    XeLevelHost* mGobj;
    XeLevelPlayData* mPdata;
    int mState = kBuilt;
    int mTimer = 0;
    int mShown = 0;
    std::vector<FrameworkX::Widget*> mControls; // also children of the panel
    bool mInLevel;
    bool mExitChosen = false;
    XeAutoNumChgr mBackdropAlpha; // 0..255
    FrameworkX::Margins mHeaderMargins; // mBottom: the header band's height
    FrameworkX::Margins mBodyMargins;
    MvDialogFrame mFrame;

private:
    // Held apart from mGobj: the destructor may run during the application's
    // own teardown, when the host's calls no longer are safe.
    FrameworkX::LumoAppBase& mApp;
    bool mHintsChanged = false;
    bool m3DUnavailable = false;
    // Shown and hidden with the 3D box; a child, not one of mControls.
    FrameworkX::Widget* mNo3DNote = nullptr;

    void CreateControls();
    void Layout();
    void StartHiding();
    void Leave();
    // The 3D box stays disabled where no 3D was found; its note follows it.
    void Keep3DBoxState();
    void PlaySound(const char* id);
};
