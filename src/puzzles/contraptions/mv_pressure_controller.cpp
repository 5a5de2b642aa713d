// The pressure gauge's widget shell: the data dialog's life cycle with its
// start help, the needle's buttons and the drawing. Timed steps count fixed
// updates; the fades advance by drawn frames.

#include "puzzles/contraptions/mv_pressure_controller.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "widgets/xe_widget_button.h"

#include <memory>
#include <stdexcept>

namespace
{

// Text ids of the two help boxes, looked up through the host's PuzzleString when a box opens.
constexpr const char* kStartHelpHeader = "MV_HELP_PRESCON_01";
constexpr const char* kStartHelpBody = "MV_HELP_PRESCON_02";
constexpr const char* kBlockedHelpHeader = "MV_HELP_PRESCON_03";
constexpr const char* kBlockedHelpBody = "MV_HELP_PRESCON_04";

// Every look of the button becomes its disabled cel, when it has one.
void LookDisabled(XeWidgetButton& button)
{
    // A disabled cel of width 0 counts as none, and the button then keeps its looks.
    if (button.mDisabledCel.mWidth == 0)
        return;
    button.mNormalCel = button.mOverCel = button.mDownCel = button.mDisabledCel;
}

} // namespace

MvPressureController::MvPressureController(std::shared_ptr<MvPuzzleHost> host,
                                           const std::string& successKey,
                                           const std::string& failKey, bool blocked,
                                           const std::string& bgImageId,
                                           const std::string& leftImageId,
                                           const std::string& rightImageId,
                                           const std::string& needleImageId,
                                           const std::string& closeImageId,
                                           XeVector2d needlePivot)
    : MvPuzzleWidget(std::move(host), successKey, bgImageId, closeImageId), mFailKey(failKey),
      mBlocked(blocked), mNeedleImageId(needleImageId), mNeedlePivot(needlePivot)
{
    // The closing fade lasts as long as the opening one.
    mCloseTime = kDialogFadeUpdates;
    StartFadeIn(kOpening, kDialogFadeUpdates);
    // The buttons are made at (0, 0); Layout moves them onto the panel once the widget has its
    // size.
    CreateCloseButton(0, 0, kCloseId);
    mLeftButton = AddPuzzleButton(leftImageId, kLeftId, 0, 0);
    mRightButton = AddPuzzleButton(rightImageId, kRightId, 0, 0);
    // Unlike family A's panels the buttons work from the start.
    SetButtonsDisabled(false);
    FadeButtons(0, 255, kDialogFadeUpdates);
    if (mBlocked)
    {
        // Blocked buttons only look disabled: they stay enabled, so clicks still reach
        // ButtonClicked and open the blocked help.
        LookDisabled(*mLeftButton);
        LookDisabled(*mRightButton);
    }
}

MvPressureController* MvPressureController::OpenOver(std::shared_ptr<MvPuzzleHost> host,
                                                     const std::string& successKey,
                                                     const std::string& failKey, bool blocked)
{
    if (!host)
        throw std::runtime_error("AddPressureControllerWidget(): no level");
    // Nothing is made while a picture is missing.
    for (const char* id :
         {kBgImage, kLeftImage, kRightImage, kNeedleImage, kNeedleCoverImage, kCloseImage})
        host->PuzzleImage(id);

    FrameworkX::Widget& level = host->PuzzleLevel();
    auto gauge = std::make_unique<MvPressureController>(
        host, successKey, failKey, blocked, kBgImage, kLeftImage, kRightImage, kNeedleImage,
        kCloseImage, XeVector2d(kPivotX, kPivotY));
    // Resize comes before Layout, which centres the panel in the widget's own width and height.
    gauge->Resize(0, 0, level.mWidth, level.mHeight);
    MvPressureController* added = gauge.release();
    level.AddChild(added);
    added->Layout();
    added->Invalidate();
    return added;
}

void MvPressureController::Layout()
{
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    // Integer centring: a 1024 by 768 widget with a 340 by 320 panel puts the panel's corner at
    // (342, 368).
    const int x = (mWidth - mPanelWidth) / 2;
    const int y = mHeight - mPanelHeight - kBottomGap;
    mPanelPos = XeVector2d(float(x), float(y));
    const struct
    {
        XeWidgetButton* button;
        int x, y;
    } places[] = {{mCloseButton, kCloseX, kCloseY},
                  {mLeftButton, kLeftX, kLeftY},
                  {mRightButton, kRightX, kRightY}};
    // Each button keeps its size and moves to the panel's corner plus its offset.
    for (const auto& place : places)
        place.button->Resize(x + place.x, y + place.y, place.button->mWidth,
                             place.button->mHeight);
}

void MvPressureController::Close()
{
    // A second Close, whether from the button or from the rules, does nothing once closing has
    // begun.
    if (mState >= kClosing)
        return;
    // No button changes its look while it fades out.
    KeepCloseLookWhenDisabled();
    // For blocked buttons that LookDisabled changed, the normal cel already is the disabled one,
    // so they keep that look.
    for (XeWidgetButton* button : mButtons)
        button->mDisabledCel = button->mNormalCel;
    BeginClosing(kClosing);
}

void MvPressureController::ButtonClicked(int id)
{
    // Clicks during the closing fade are dropped, so no help box opens on a gauge that is going
    // away.
    if (mState >= kClosing)
        return;
    if (id == kCloseId)
    {
        Close();
        return;
    }
    if (id != kLeftId && id != kRightId)
        return;
    if (mBlocked)
    {
        // Blocked, a press never reaches the rules.
        ShowHelp(kBlockedHelpDialog, kBlockedHelpHeader, kBlockedHelpBody);
        return;
    }
    // Left presses -1, right +1.
    mRules.Press(id == kLeftId ? -1 : 1);
}

bool MvPressureController::ShowHelp(int dialogId, const char* headerId, const char* bodyId)
{
    try
    {
        // The gauge listens before the box exists, so the box's answer can reach
        // DialogButtonClicked.
        ListenToDialog(dialogId);
        mHost->PuzzleOkDlg(mHost->PuzzleString(headerId), mHost->PuzzleString(bodyId), dialogId,
                           this);
        return true;
    }
    catch (const std::exception& e)
    {
        // The log line names which help failed and carries the exception's text.
        mHost->PuzzleLog(std::string("MvPressureController: no ") +
                         (dialogId == kStartHelpDialog ? "start" : "blocked") + " help: " +
                         e.what());
        return false;
    }
}

void MvPressureController::DialogButtonClicked(int dialogId, int)
{
    // Only the start help starts play, and only while it is awaited: a gauge
    // already closing stays closing.
    if (dialogId == kStartHelpDialog && mState == kStartHelp)
        mState = kPlaying;
    // Every answered box is closed, the blocked help included.
    mHost->PuzzleCloseDialog(dialogId);
}

void MvPressureController::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kOpening:
        if (!CountDown())
            break;
        // A blocked gauge skips the start help and never starts the rules; in play, Step is not
        // called for it.
        if (mBlocked)
        {
            mState = kPlaying;
            break;
        }
        // Step runs only in kPlaying, so the rules stay still while the start help waits for its
        // answer.
        mRules.Start();
        mState = kStartHelp;
        // Without its help box the gauge must not wait for an answer that
        // cannot come: play starts at once.
        if (!ShowHelp(kStartHelpDialog, kStartHelpHeader, kStartHelpBody))
            mState = kPlaying;
        break;
    case kPlaying:
        // One host random number goes in per update; a true from Step ends play through Close.
        if (!mBlocked && mRules.Step(mHost->PuzzleRand()))
            Close();
        break;
    case kClosing:
        if (!CountDown())
            break;
        // Failure is checked first, so it wins if both flags are set; with neither set, as after
        // the close button, nothing is written.
        if (mRules.mFailed)
            LevelData().SetVal(mFailKey, true);
        else if (mRules.mSucceeded)
            WriteResultTrue();
        FinishClosing(kGone);
        break;
    default:
        break;
    }
}

void MvPressureController::Draw(FrameworkX::Graphics* g)
{
    if (mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    // The colour set here stays in force for the needle and the cover too, so all three fade
    // together with mPanelAlpha.
    g->SetColor(FrameworkX::Color(255, 255, 255, FadeAlpha(mPanelAlpha, 255)));
    // The panel's corner is truncated, not rounded, while the needle below is placed with float
    // coordinates.
    const int x = static_cast<int>(mPanelPos.x), y = static_cast<int>(mPanelPos.y);
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    g->DrawImage(panel, x, y, panel->GetCelRect(0));
    FrameworkX::Image* needle = mHost->PuzzleImage(mNeedleImageId);
    FrameworkX::Transform2D turn;
    // The needle turns by mRules.mNeedle degrees and is drawn at the pivot, relative to the panel.
    turn.RotateDeg(mRules.mNeedle);
    g->DrawImageTransformed(needle, turn, needle->GetCelRect(0), mPanelPos.x + mNeedlePivot.x,
                            mPanelPos.y + mNeedlePivot.y);
    // The cover is drawn last, over the needle.
    FrameworkX::Image* cover = mHost->PuzzleImage(kNeedleCoverImage);
    g->DrawImage(cover, static_cast<int>(mPanelPos.x + kCoverX),
                 static_cast<int>(mPanelPos.y + kCoverY), cover->GetCelRect(0));
}
