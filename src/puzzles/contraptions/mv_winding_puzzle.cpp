// The winding machine's widget shell: the data dialog's life cycle with its
// wait after a full input, the buttons handed to the rules and the drawing.
// Timed steps count fixed updates; the fades advance by drawn frames.

#include "puzzles/contraptions/mv_winding_puzzle.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_button.h"

#include <memory>
#include <stdexcept>

std::vector<std::string> MvWindingPuzzle::ButtonImages()
{
    // The order is the button ids 0 to 3. OpenOver checks these pictures and passes the same list
    // to the constructor, whose size check needs exactly kButtons entries.
    return {"MV_IMG_STG5_SC4_WIDGET_BTN_00", "MV_IMG_STG5_SC4_WIDGET_BTN_01",
            "MV_IMG_STG5_SC4_WIDGET_BTN_02", "MV_IMG_STG5_SC4_WIDGET_BTN_03"};
}

MvWindingPuzzle::MvWindingPuzzle(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                                 const std::string& target, const std::string& bgImageId,
                                 const std::string& markImageId,
                                 const std::string& loadingImageId,
                                 const std::vector<std::string>& buttonImageIds,
                                 const std::string& closeImageId,
                                 const FrameworkX::Rect& markRect,
                                 const FrameworkX::Rect& buttonRect)
    : MvPuzzleWidget(std::move(host), key, bgImageId, closeImageId), mRules(target),
      mMarkImageId(markImageId), mLoadingImageId(loadingImageId),
      mButtonImageIds(buttonImageIds), mMarkRect(markRect), mButtonRect(buttonRect)
{
    // Layout reads entry 0 and the loop below indexes by id, so a list of any other length is
    // refused before any button is made.
    if (mButtonImageIds.size() != size_t(MvWindingRules::kButtons))
        throw std::runtime_error("MvWindingPuzzle: four button pictures are needed");
    // The lookups' results are unused here. They are made so that a missing picture is met at
    // construction rather than at the first Layout or Draw.
    for (const std::string& id : {mBgImageId, mMarkImageId, mLoadingImageId})
        mHost->PuzzleImage(id);
    const std::string warning = MvWindingRules::TargetWarning(target);
    // A non-empty warning is only logged; the target is still played as given.
    if (!warning.empty())
        mHost->PuzzleLog("MvWindingPuzzle: " + warning);

    mCloseTime = kDialogFadeUpdates;
    StartFadeIn(kOpening, kDialogFadeUpdates);
    // Id kWindCloseId (4) lies past the winding ids 0 to 3, so ButtonClicked can tell the close
    // button apart. The 0,0 positions here and below hold until Layout places the buttons.
    CreateCloseButton(0, 0, kWindCloseId);
    for (int id = 0; id < MvWindingRules::kButtons; ++id)
        AddPuzzleButton(mButtonImageIds[size_t(id)], id, 0, 0);
    // Unlike the object-bound panels, every button works while it fades in.
    SetButtonsDisabled(false);
    FadeButtons(0, 255, kDialogFadeUpdates);
}

MvWindingPuzzle* MvWindingPuzzle::OpenOver(std::shared_ptr<MvPuzzleHost> host,
                                           const std::string& key, const std::string& target)
{
    // A null host throws before any picture is looked up.
    if (!host)
        throw std::runtime_error("AddWindingPuzzleWidget(): no level");
    // Nothing is made while a picture is missing.
    std::vector<std::string> images = ButtonImages();
    // Eight lookups in all: the four button pictures plus the panel, close, mark and loading
    // pictures.
    images.insert(images.end(), {kBgImage, kCloseImage, kMarkImage, kLoadingImage});
    for (const std::string& id : images)
        host->PuzzleImage(id);

    FrameworkX::Widget& level = host->PuzzleLevel();
    auto puzzle = std::make_unique<MvWindingPuzzle>(
        host, key, target, kBgImage, kMarkImage, kLoadingImage, ButtonImages(), kCloseImage,
        FrameworkX::Rect(154, 27, 168, 25), FrameworkX::Rect(150, 105, 183, 35));
    // The widget covers the whole level; Layout then places the panel inside it, so it must run
    // after this size is set.
    puzzle->Resize(0, 0, level.mWidth, level.mHeight);
    // After release the unique_ptr no longer deletes the widget; the raw pointer goes to AddChild
    // and back to the caller.
    MvWindingPuzzle* added = puzzle.release();
    level.AddChild(added);
    added->Layout();
    added->Invalidate();
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

void MvWindingPuzzle::Layout()
{
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    // Integer division truncates. For example, a level 800 by 600 with a 480 by 200 panel gives x
    // = 160 and y = 600 - 200 - 80 = 320.
    const int x = (mWidth - mPanelWidth) / 2;
    const int y = mHeight - mPanelHeight - kBottomGap;
    mPanelPos = XeVector2d(float(x), float(y));
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The close button's right edge meets the panel's right edge, and its top meets the panel's
    // top.
    mCloseButton->Resize(x + mPanelWidth - close->GetCelWidth(), y, close->GetCelWidth(),
                         close->GetCelHeight());

    // Every button takes the size of button 0's cel; the gaps between and
    // around them are equal, each place rounded to the nearest pixel.
    FrameworkX::Image* first = mHost->PuzzleImage(mButtonImageIds[0]);
    const int bw = first->GetCelWidth(), bh = first->GetCelHeight();
    // Five gaps: before the first button, three between buttons, and after the last. For example,
    // a strip 183 wide with buttons 36 wide gives (183 - 144) / 5 = 7.8.
    const float gap = float(mButtonRect.mWidth - MvWindingRules::kButtons * bw) / 5.0f;
    const float firstX = float(mButtonRect.mX + x) + gap;
    const float by = float(mButtonRect.mY + y) + float(mButtonRect.mHeight - bh) / 2.0f;
    // With that example and x = 0, firstX is 157.8 and the buttons land at 158, 202, 245 and 289.
    // The last ends at 325.2, leaving 7.8 to the strip's end at 333.
    for (size_t i = 0; i < mButtons.size(); ++i)
        mButtons[i]->Resize(static_cast<int>(firstX + float(i) * (gap + float(bw)) + 0.5f),
                            static_cast<int>(by + 0.5f), bw, bh);
}

void MvWindingPuzzle::SetWindingButtonsDisabled(bool disabled)
{
    for (XeWidgetButton* button : mButtons)
        button->SetDisabled(disabled);
}

void MvWindingPuzzle::Close()
{
    // Both kClosing and kGone pass this test, so a second call, whether from a click or from
    // Update, does nothing.
    if (mState >= kClosing)
        return;
    // The fade out shows every button's normal look, not its disabled one.
    KeepCloseLookWhenDisabled();
    for (XeWidgetButton* button : mButtons)
    {
        // A button disabled during kWaiting would otherwise switch to its disabled picture for the
        // whole fade-out.
        button->mDisabledImage = button->mNormalImage;
        button->mDisabledCel = button->mNormalCel;
    }
    BeginClosing(kClosing);
}

void MvWindingPuzzle::ButtonClicked(int id)
{
    // Closing is handled before the state test, so it works while waiting.
    if (id == kWindCloseId)
    {
        Close();
        return;
    }
    if (mState == kWaiting || mState >= kClosing)
        return;
    // Press returns true only on the press that makes the input as long as the target; later
    // presses are refused by the rules.
    if (mRules.Press(id))
    {
        mTimer = kWaitUpdates;
        mState = kWaiting;
        SetWindingButtonsDisabled(true);
    }
}

void MvWindingPuzzle::Update()
{
    // Children are updated before this widget's own state step.
    Widget::Update();
    switch (mState)
    {
    case kOpening:
        if (CountDown())
            mState = kPlaying;
        break;
    case kPlaying:
        // Only the empty target can match here: a full input waits first.
        mSolved = mRules.Compare();
        if (mSolved)
            Close();
        break;
    case kWaiting:
        if (CountDown())
        {
            mSolved = mRules.Compare();
            if (mSolved)
                Close();
            else
            {
                mState = kPlaying;
                // The marks go before the buttons come back, so a new try starts from an empty
                // row.
                mRules.ClearInput();
                SetWindingButtonsDisabled(false);
            }
        }
        break;
    case kClosing:
        if (CountDown())
        {
            // mSolved is set only by a matching comparison, so closing through the close button
            // writes nothing.
            if (mSolved)
                WriteResultTrue();
            FinishClosing(kGone);
        }
        break;
    default:
        break;
    }
}

void MvWindingPuzzle::Draw(FrameworkX::Graphics* g)
{
    if (mState == kGone)
        return;
    // The scope restores the graphics state on every return, so the colour and colorize flag set
    // here do not leak out.
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, FadeAlpha(mPanelAlpha, 255)));
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    const int px = static_cast<int>(mPanelPos.x), py = static_cast<int>(mPanelPos.y);
    g->DrawImage(panel, px, py, panel->GetCelRect(mFrameCel));
    // The marks, left to right, one mark's width apart: each shows the cel
    // of the button pressed.
    FrameworkX::Image* mark = mHost->PuzzleImage(mMarkImageId);
    const int mx = static_cast<int>(float(mMarkRect.mX) + mPanelPos.x);
    const int my = static_cast<int>(float(mMarkRect.mY) + mPanelPos.y);
    const std::vector<int>& input = mRules.Input();
    // Input never grows longer than the target. Each entry is 0 to 3, since Press refuses other
    // values, and picks the mark's cel. The marks also share the colour set above, and with it the
    // panel's fade.
    for (size_t i = 0; i < input.size(); ++i)
        g->DrawImage(mark, mx + int(i) * mark->GetCelWidth(), my, mark->GetCelRect(input[i]));
}
