// The rune sequence's widget shell: the data dialog's life cycle, the clicks
// handed to the rules, the dialogs and the drawing. Timed steps count fixed
// updates; the fades and the slots' rolls advance by drawn frames.

#include "puzzles/boards/mv_seq_puzzle.h"

#include "app/core/xe_string.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{

// Rows times columns of the rune sheet; both the record check and the shuffled order take their
// bound from this count.
int CelCount(const FrameworkX::Image& sheet)
{
    return sheet.mRows * sheet.mCols;
}

} // namespace

MvSeqPuzzle::MvSeqPuzzle(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                         const std::string& overlayImageId, const std::string& closeImageId)
    : MvPuzzleWidget(std::move(host), key, overlayImageId, closeImageId)
{
    // Closing counts down the same number of updates the opening fade takes.
    mCloseTime = kDialogFadeUpdates;
    StartFadeIn(kOpening, kDialogFadeUpdates);
    // Made with no size here; Layout, called by OpenOver once the widget is on the level, gives it
    // its place beside the panel.
    CreateCloseButton(0, 0);
    mCloseButton->SetDisabled(false);
    mCloseButton->StartAlphaFade(0, 255, kDialogFadeUpdates);
}

MvSeqPuzzle* MvSeqPuzzle::OpenOver(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                                   int number, const MvSequenceInfo& record)
{
    if (!host)
        throw std::runtime_error("AddSequenceWidget(): no level");
    // One prefix for both refusals, so every message names the record number, e.g. "sequence 5
    // cannot be played: it has no slots".
    const std::string refused =
        "AddSequenceWidget(): sequence " + std::to_string(number) + " cannot be played: ";
    // A number naming no record reads as an empty one, whose sheet id is
    // empty too: say so rather than name a picture "".
    if (record.mSolution.empty())
        throw std::runtime_error(refused + "it has no slots");
    // Nothing is made while a picture is missing.
    host->PuzzleImage(kOverlayImage);
    host->PuzzleImage(kBgImage);
    host->PuzzleImage(kCloseImage);
    // The sheet is fetched last because CheckRecord needs its cel count, e.g. a 4 by 4 sheet gives
    // 16, so any rune of 16 or more is refused.
    FrameworkX::Image* sheet = host->PuzzleImage(record.mImageId);
    const std::string problem = MvSeqRules::CheckRecord(record, CelCount(*sheet));
    if (!problem.empty())
        throw std::runtime_error(refused + problem);

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    auto puzzle = std::make_unique<MvSeqPuzzle>(host, key, kOverlayImage, kCloseImage);
    // The widget covers the whole level, so the backdrop darkens all of it and clicks anywhere
    // reach MouseDown.
    puzzle->Resize(0, 0, level.mWidth, level.mHeight);
    MvSeqPuzzle* added = puzzle.release();
    level.AddChild(added);
    // Layout must run before LoadSequence: the slots are placed from mPanelPos, which Layout sets.
    added->Layout();
    added->LoadSequence(record, number);
    added->Invalidate();
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

void MvSeqPuzzle::Layout()
{
    FrameworkX::Image* overlay = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = overlay->GetCelWidth();
    mPanelHeight = overlay->GetCelHeight();
    // Centred on both axes, e.g. a level 800 wide with a panel 600 wide puts x at 100.
    const int x = (mWidth - mPanelWidth) / 2;
    const int y = (mHeight - mPanelHeight) / 2;
    mPanelPos = XeVector2d(float(x), float(y));
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The button's top edge sits on the panel's bottom edge, its left edge kCloseInset pixels in
    // from the panel's right edge.
    mCloseButton->Resize(x + mPanelWidth - kCloseInset, y + mPanelHeight, close->GetCelWidth(),
                         close->GetCelHeight());
}

void MvSeqPuzzle::LoadSequence(const MvSequenceInfo& record, int number)
{
    mPuzzleNumber = number;
    FrameworkX::Image* sheet = mHost->PuzzleImage(record.mImageId);
    // The raw host pointer is captured only for the ShuffledOrder call below, which runs to
    // completion inside this method.
    MvPuzzleHost* host = mHost.get();
    mRules.Load(
        record,
        MvSeqRules::ShuffledOrder(CelCount(*sheet), [host]() { return host->PuzzleRand(); }),
        mPanelPos.x, mPanelPos.y, sheet->GetCelWidth(), sheet->GetCelHeight());
}

void MvSeqPuzzle::Close()
{
    // Solving and the close button can both call Close; only the first call starts the closing
    // countdown.
    if (mState >= kClosing)
        return;
    KeepCloseLookWhenDisabled();
    BeginClosing(kClosing);
}

void MvSeqPuzzle::ButtonClicked(int)
{
    // Every button id closes, and the close button is the only button made here.
    Close();
}

void MvSeqPuzzle::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kOpening:
        // Clicks are already taken while the opening fade counts down; only the switch to kPlaying
        // waits for it.
        if (CountDown())
            mState = kPlaying;
        break;
    case kPlaying:
        // The solve is polled here rather than reported by the click, and IsSolved waits for the
        // last roll to come to rest, so the closing starts only after the final rune has settled.
        if (mRules.IsSolved())
        {
            mSolved = true;
            Close();
        }
        break;
    case kClosing:
        if (CountDown())
        {
            // The result is written only when the closing countdown ends, and only when solved.
            if (mSolved)
                WriteResultTrue();
            FinishClosing(kGone);
        }
        break;
    default:
        break;
    }
}

void MvSeqPuzzle::UpdateF(float pScaleFactor)
{
    // Rolls advance by the frame's scale factor, before the base class steps its own fades.
    mRules.Step(pScaleFactor);
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

void MvSeqPuzzle::MouseDown(int x, int y, int clickCount)
{
    // Clicks count in kOpening and kPlaying; a double click arrives as count 2 and rolls the slot
    // once more if the first roll has ended, otherwise it is ignored.
    if (mState > kPlaying || clickCount < 1 || clickCount > 2)
        return;
    switch (mRules.ClickAt(x, y))
    {
    case MvSeqRules::Click::kFixed:
        mHost->PuzzleOkDlg(mHost->PuzzleString(kFixedHeader), mHost->PuzzleString(kFixedBody),
                           kFixedDialogId, nullptr);
        ListenToDialog(kFixedDialogId);
        mHost->PuzzlePlaySfx(kRefusalSound);
        break;
    case MvSeqRules::Click::kRolled:
        mHost->PuzzlePlaySfx(kRollSound);
        // HintDue holds only for the roll IsHintRoll picks, so the hint dialog opens once at each
        // of those rolls.
        if (mRules.HintDue())
            ShowSeqHint();
        break;
    case MvSeqRules::Click::kMissed:
        break;
    }
}

void MvSeqPuzzle::ShowSeqHint()
{
    // The hint body's string key is built from the record number, so each sequence record has its
    // own hint text.
    mHost->PuzzleOkDlg(mHost->PuzzleString(kHintHeader),
                       mHost->PuzzleString(XeFormatString(kHintFormat, mPuzzleNumber)),
                       kHintDialogId, nullptr);
    ListenToDialog(kHintDialogId);
}

// --- Drawing ---------------------------------------------------------------------------------

void MvSeqPuzzle::Draw(FrameworkX::Graphics* g)
{
    if (mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    // The backdrop fades with the panel, up to kBackdropAlpha at full opacity.
    const int backdrop = FadeAlpha(mPanelAlpha, kBackdropAlpha);
    if (backdrop > 0)
    {
        g->SetColor(FrameworkX::Color(0, 0, 0, backdrop));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    const int alpha = FadeAlpha(mPanelAlpha, 255);
    g->SetColorizeImages(true);
    // With colourizing on, white at the fade alpha makes every image below fade with the panel.
    g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
    const int px = static_cast<int>(mPanelPos.x), py = static_cast<int>(mPanelPos.y);
    FrameworkX::Image* bg = mHost->PuzzleImage(kBgImage);
    // The background is drawn first, then the slots, then the overlay on top of both.
    g->DrawImage(bg, px, py, bg->GetCelRect(0));
    for (const MvRuneSlot& slot : mRules.Slots())
        DrawSlot(g, slot, alpha);
    FrameworkX::Image* overlay = mHost->PuzzleImage(mBgImageId);
    g->DrawImage(overlay, px, py, overlay->GetCelRect(0));
}

void MvSeqPuzzle::DrawSlot(FrameworkX::Graphics* g, const MvRuneSlot& slot, int alpha)
{
    // A scope of its own, so this slot's clip ends with the slot.
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
    // Clipped to the slot, so the rune rising from below and the one leaving above show only
    // inside its window.
    g->ClipRect(slot.mRect.mX, slot.mRect.mY, slot.mRect.mWidth, slot.mRect.mHeight);
    FrameworkX::Image* sheet = mHost->PuzzleImage(slot.mSheetId);
    const XeVector2d pos = slot.mMover.GetPos();
    const int x = static_cast<int>(pos.x), y = static_cast<int>(pos.y);
    // While rolling, the mover runs from one cel below the rest place up to it, e.g. with cels 40
    // high and the mover 10 below rest, the new rune is drawn at rest+10 and the old one at
    // rest-30.
    g->DrawImage(sheet, x, y, sheet->GetCelRect(slot.mCel));
    // The rune it replaces leaves upward.
    if (slot.IsRolling())
        g->DrawImage(sheet, x, y - sheet->GetCelHeight(), sheet->GetCelRect(slot.mPrevCel));
}
