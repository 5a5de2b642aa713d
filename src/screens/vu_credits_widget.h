#pragma once
// The credits inside a dialog box, opened by the options panel's Credits
// button over the panel. It plays the credits music while it is open and
// scrolls the credits list upward through a dark band inside the box, each
// line fading in and out as in the end credits; Done closes it, and it then
// removes itself from its parent and hands itself to the deferred delete.
//
// The opener constructs it, sizes it to the panel with Resize, calls Layout
// and adds it as a child of the panel. Timers step once per fixed update in
// Update; the scroll and the fades move every drawn frame in UpdateF.

#include "graphics/xe_geometry.h"
#include "screens/mv_credits_entry.h"
#include "screens/mv_dialog_frame.h"
#include "level/mv_under_dialog.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

#include <memory>
#include <vector>

class MvCreditsServices;
class VuTextWidget;
class XeLevelHost;

namespace FrameworkX
{
class DialogButton;
} // namespace FrameworkX

class VuCreditsWidget : public FrameworkX::Widget,
                        public FrameworkX::ButtonListener,
                        public MvBackdropDialog
{
public:
    enum State
    {
        kConstructed = 0,
        kWaitingForBox = 1,
        kRevealing = 2, // header, then Done, one every kRevealStep updates
        kScrolling = 3,
        kHiding = 4, // Done, then the header
        kClosing = 5,
        kLeaving = 6,
        kRemoved = 7, // out of the tree, deleted later by the application
    };

    static constexpr int kDoneId = 1;
    static constexpr int kBoxWidth = 680;
    static constexpr int kBoxHeight = 482;
    static constexpr int kStartWidth = 340;
    static constexpr int kStartHeight = 160;
    static constexpr int kCloseUpdates = 20;
    static constexpr int kBackdropMax = 180;
    static constexpr int kBackdropInUpdates = 40;
    static constexpr int kBackdropOutUpdates = 50;
    static constexpr int kBandMax = 96;
    static constexpr int kBandUpdates = 20;
    // Controls are revealed and hidden one every this many updates.
    static constexpr int kRevealStep = 5;
    static constexpr int kScrollUpdatesPerEntry = 150;
    // The list starts this far below the text area.
    static constexpr int kStartBelow = 4;
    // Done fades the visible lines out over this many updates.
    static constexpr int kLinesOutUpdates = 10;
    // The text area ends this far above the Done button.
    static constexpr int kAreaAboveButton = 10;

    // Colour-table entries.
    static constexpr unsigned kBandColorEntry = 1;
    static constexpr unsigned kTextColorEntry = 3;
    static constexpr unsigned kHeaderColorEntry = 5;
    static constexpr unsigned kButtonLabelEntry = 6;
    static constexpr unsigned kButtonHoverEntry = 7;

    static constexpr const char* kBoxImage = "MV_IMG_INTF_DIALOG_BOX";
    static constexpr const char* kButtonImage = "MV_IMG_INTF_DIALOG_BUTTON";
    static constexpr const char* kHeaderFont = "MV_FONT_DLG_HEADER";
    static constexpr const char* kButtonFont = "MV_FONT_DLG_BUTTON";

    // The game's dialog, served by the application object's level services.
    explicit VuCreditsWidget(XeLevelHost* gobj);
    // A dialog on services of the caller's, who keeps them alive.
    explicit VuCreditsWidget(MvCreditsServices& services);
    ~VuCreditsWidget() override;

    // Places the box, the header, Done and the text area in the widget's
    // size, builds the credits lines and starts the opening.
    void Layout();

    void Update() override;
    void UpdateF(float dt) override;
    void Draw(FrameworkX::Graphics* g) override;
    bool BackdropSteady() const override;
    // The dark fill, the box, the text area's edge and its band.
    void DrawBackdrop(FrameworkX::Graphics* g) override;
    void ButtonClicked(int id) override;

    XeLevelHost* mGobj = nullptr;
    int mState = kConstructed;
    int mTimer = 0;
    int mShown = 0;
    // The header and Done, in this order; children of this widget.
    std::vector<FrameworkX::Widget*> mControls;
    XeAutoNumChgr mBackdropAlpha;                       // 0..255
    XeAutoNumChgr mScroll{1000};                        // the list's vertical origin
    XeAutoNumChgr mBandAlpha;                           // 0..255
    FrameworkX::Margins mHeaderMargins{66, 29, 66, 36}; // bottom: the header band's height
    FrameworkX::Margins mBodyMargins{39, 90, 39, 44};
    FrameworkX::Rect mTextArea{0, 0, 10, 10};
    MvDialogFrame mFrame;
    std::vector<MvCreditsEntry> mEntries;
    int mTotalHeight = 0;

    VuTextWidget* mHeader = nullptr;
    FrameworkX::DialogButton* mDoneButton = nullptr;

private:
    void Build();
    void StartScroll(float from);
    void StartDone();

    std::unique_ptr<MvCreditsServices> mOwnServices;
    MvCreditsServices& mServices;
};
