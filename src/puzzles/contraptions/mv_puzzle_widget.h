#pragma once
// What every puzzle widget shares: it covers the running level (taking the
// level's pause and menu keys and its hover while it is open), holds its
// host, its result key, its state and timer, the panel and backdrop fades,
// the panel place, its close button and its own buttons, and ends the same
// way.
//
// The three families differ only in when the buttons wake and how long the
// fades run; the helpers below take those numbers:
//   - A, the object-bound panel: OpenPanel(30) disables and fades in every
//     button, which EndOpening enables when the timer runs out;
//   - B, the data dialog: StartFadeIn(25), the buttons enabled from the start;
//   - C, the animated panel: the panel animator (mv_panel_animator.h).
// BeginClosing disables every control the puzzle registered (the close
// button, mButtons and mControls: hyperlinks, edit fields, sliders) before
// anything fades, so nothing pressed during a closing fade can act.
// FinishClosing takes the widget out of the level and hands it to the
// deferred delete exactly once; the final state makes later updates no-ops.
//
// A puzzle may adopt buttons it made itself (subclasses with looks of their
// own) into mButtons. One that follows the others only on close (the skip
// button) is disabled with them but keeps its own enabling and fades.
//
// A puzzle that listens to a modal dialog registers its id with
// ListenToDialog: the destructor closes it, so the dialog never calls a
// deleted listener.

#include "graphics/xe_geometry.h"
#include "level/xe_level_key_cover.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class MvCustomData;
class MvPuzzleHost;
class XeWidgetButton;

class MvPuzzleWidget : public FrameworkX::Widget,
                       public FrameworkX::ButtonListener,
                       public XeLevelKeyCover
{
public:
    static constexpr int kCloseButtonId = 0;
    // Family A's opening and closing, family B's fades.
    static constexpr int kPanelOpenUpdates = 30;
    static constexpr int kPanelCloseUpdates = 20;
    static constexpr int kDialogFadeUpdates = 25;

    std::shared_ptr<MvPuzzleHost> mHost;
    std::string mKey;
    int mState = 0;
    int mTimer = 0;
    int mCloseTime = 0;
    XeAutoNumChgr mPanelAlpha;    // 0..1
    XeAutoNumChgr mBackdropAlpha; // 0..1
    XeVector2d mPanelPos;
    int mPanelWidth = 0;
    int mPanelHeight = 0;
    std::string mBgImageId;
    std::string mCloseImageId;
    XeWidgetButton* mCloseButton = nullptr; // a child, owned
    std::vector<XeWidgetButton*> mButtons;  // children, owned
    // The other controls (hyperlinks, edit fields, sliders): children, owned.
    std::vector<FrameworkX::Widget*> mControls;
    bool mSolved = false;

    // Stores its arguments; the fades idle with overshoot 1.1. A null host
    // throws.
    MvPuzzleWidget(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                   const std::string& bgImageId, const std::string& closeImageId);
    // Closes the dialogs it listens to and deletes its children.
    ~MvPuzzleWidget() override;

    // Covers the level until it has left it.
    bool CoversLevelKeys() const override { return !mRemoved; }
    // The widget has left the level and gone to the deferred delete.
    bool IsRemoved() const { return mRemoved; }

    // --- Buttons -----------------------------------------------------------------
    // A button of the picture's looks at (x, y) in the widget, its cel's
    // size, this widget listening; added as a child, disabled. A missing
    // picture throws before anything is added.
    XeWidgetButton* MakeButton(const std::string& imageId, int id, float x, float y);
    // The close button (by default id 0): made as above and kept in
    // mCloseButton; a second call replaces the first.
    XeWidgetButton* CreateCloseButton(float x, float y, int id = kCloseButtonId);
    // One of the puzzle's own buttons: made as above and appended to mButtons.
    XeWidgetButton* AddPuzzleButton(const std::string& imageId, int id, float x, float y);

    // How an adopted button follows the others: kAll is enabled, disabled
    // and faded with them; kClose is only disabled with them, its enabling
    // and fades are the puzzle's own.
    enum class Follow
    {
        kAll,
        kClose
    };
    // A button the puzzle made (listener, id, place and state as it set
    // them): added as a child unless it is one, appended to mButtons once and
    // owned from then on. Null is passed through.
    template <class B> B* AdoptPuzzleButton(B* button, Follow follow = Follow::kAll)
    {
        AdoptButton(button, follow);
        return button;
    }
    // A control that is not a button: added as a child unless it is one and
    // appended to mControls once; owned from then on. Null is passed through.
    template <class W> W* AddPuzzleControl(W* control)
    {
        RegisterControl(control);
        return control;
    }

    // The close button and every button of mButtons; enabling skips the
    // buttons that follow the others only on close.
    void SetButtonsDisabled(bool disabled);
    // Every control of mControls. The openings leave them alone (a slider
    // may react at once); BeginClosing disables them.
    void SetControlsDisabled(bool disabled);
    // The close button and mButtons (not those following only on close) fade
    // between the alphas over time updates, each plus its fade offset, at
    // least 1.
    void FadeButtons(int fromAlpha, int toAlpha, int time);
    // The button's fades run offset updates longer (negative: shorter) than
    // the others'.
    void SetButtonFadeOffset(const XeWidgetButton* button, int offset);
    // The close button shows its normal look while disabled, so a fade out
    // shows no change of look.
    void KeepCloseLookWhenDisabled();

    // --- Fades and life cycle ------------------------------------------------------
    // The panel (and backdrop) fades from their current values to `to`,
    // linearly over time updates.
    void StartFades(float to, int time);
    // Family A's opening: state, timer, both fades 0 -> 1 and every button
    // disabled and faded in over time updates.
    void OpenPanel(int openingState, int time);
    // Family B's opening: the panel fades in, the buttons stay as they are.
    void StartFadeIn(int openingState, int time);
    // Counts the timer down; true on the update it reaches 0.
    bool CountDown();
    // Every button and control disabled, then the fades and the buttons'
    // alphas run to 0 over mCloseTime updates; mTimer = mCloseTime.
    void BeginClosing(int closingState);
    // Enters the final state, leaves the parent and goes to the deferred
    // delete; a second call does nothing.
    void FinishClosing(int finalState);
    // The result: the bool true under mKey in the level's custom data.
    void WriteResultTrue();

    // The modal dialog of that id is closed when this widget is deleted.
    void ListenToDialog(int dialogId);

    // The panel's place centred in the level: x centred, y as given.
    float CentredPanelX() const;

    // --- Widget ---------------------------------------------------------------------
    // Steps both fades by the fraction and redraws.
    void UpdateF(float pScaleFactor) override;
    // The panel takes no clicks of its own; only its buttons react.
    void MouseDown(int x, int y, int clickCount) override;
    void MouseMove(int x, int y) override;

protected:
    // Fade values as drawing alphas: truncated and clamped to 0..max.
    static int FadeAlpha(const XeAutoNumChgr& fade, int max);
    // The level darkened under the panel up to `backdropMax`, then the
    // panel's picture (mBgImageId), both at their fades. Returns the panel's
    // alpha, pictures left colourised white at it for what the puzzle draws
    // next; 0 while the panel is faded out and nothing more is drawn.
    int DrawBackdropAndPanel(FrameworkX::Graphics* g, int backdropMax);
    // Whether the panel (cel 0 of mBgImageId at mPanelPos), drawn in white at
    // `alpha` by the widget's Draw on a copy of g moved to the widget's
    // place, writes every pixel of g's clip whatever lay there: fully faded
    // in, with no clear or part-clear pixel, over the whole clip.
    bool PanelHidesLevel(const FrameworkX::Graphics& g, int alpha);
    MvCustomData& LevelData();

private:
    void AdoptButton(XeWidgetButton* button, Follow follow);
    void RegisterControl(FrameworkX::Widget* control);
    // Makes the widget a child of this one unless it is one already.
    void TakeAsChild(FrameworkX::Widget* widget);
    bool FollowsOnlyOnClose(const XeWidgetButton* button) const;
    int FadeTimeOf(const XeWidgetButton* button, int time) const;

    bool mRemoved = false;
    std::vector<int> mListenedDialogs;
    std::vector<const XeWidgetButton*> mCloseOnlyButtons;
    std::vector<std::pair<const XeWidgetButton*, int>> mFadeOffsets;
};
