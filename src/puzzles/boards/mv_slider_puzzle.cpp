// The sliding blocks' widget shell: the data dialog's life cycle, the mouse
// handed to the rules and the drawing. Timed steps count fixed updates; the
// fades and the blocks' flashes advance by drawn frames.

#include "puzzles/boards/mv_slider_puzzle.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <memory>
#include <set>
#include <stdexcept>

MvSliderPuzzle::MvSliderPuzzle(std::shared_ptr<MvPuzzleHost> host, int index,
                               const std::string& key, const std::string& bgImageId,
                               const std::string& closeImageId)
    : MvPuzzleWidget(std::move(host), key, bgImageId, closeImageId), mPuzzleIndex(index)
{
    // Closing counts down as many updates as the opening fade.
    mCloseTime = kDialogFadeUpdates;
    StartFadeIn(kOpening, kDialogFadeUpdates);
    // Made with no size; Layout, called by OpenOver, gives the button its place.
    CreateCloseButton(0, 0);
    mCloseButton->SetDisabled(false);
    mCloseButton->StartAlphaFade(0, 255, kDialogFadeUpdates);
}

MvSliderPuzzle* MvSliderPuzzle::OpenOver(std::shared_ptr<MvPuzzleHost> host, int index,
                                         const std::string& key, const MvSliderLayout& layout)
{
    if (!host)
        throw std::runtime_error("AddSliderWidget(): no level");
    const std::string problem = MvSliderBoard::CheckLayout(layout);
    // The layout is checked before any picture is fetched or any widget made, and the message
    // names the slider record's index.
    if (!problem.empty())
        throw std::runtime_error("AddSliderWidget(): slider puzzle " + std::to_string(index) +
                                 " cannot be played: " + problem);
    // Nothing is made while a picture is missing.
    std::set<std::string> images = {kBgImage, kCloseImage};
    for (const MvSliderEntry& entry : layout.mEntries)
        images.insert(MvSliderBoard::BlockImage(entry, entry.mId == layout.mKey));
    for (const std::string& id : images)
        host->PuzzleImage(id);

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    auto puzzle = std::make_unique<MvSliderPuzzle>(host, index, key, kBgImage, kCloseImage);
    // The widget covers the whole level, so drags anywhere on it reach the board.
    puzzle->Resize(0, 0, level.mWidth, level.mHeight);
    MvSliderPuzzle* added = puzzle.release();
    level.AddChild(added);
    // Layout must run before BuildSliders: the blocks are placed from mPanelPos, which Layout
    // sets.
    added->Layout();
    added->BuildSliders(layout);
    added->Invalidate();
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

void MvSliderPuzzle::Layout()
{
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    const int x = (mWidth - mPanelWidth) / 2;
    // Centred across and kBottomGap above the level's bottom edge, e.g. a level 800 wide and a
    // panel 500 wide put x at 150.
    const int y = mHeight - mPanelHeight - kBottomGap;
    mPanelPos = XeVector2d(float(x), float(y));
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The close button sits inside the panel's top-right corner.
    mCloseButton->Resize(x + mPanelWidth - close->GetCelWidth(), y, close->GetCelWidth(),
                         close->GetCelHeight());
}

void MvSliderPuzzle::BuildSliders(const MvSliderLayout& layout)
{
    mBoard.Build(layout, mPanelPos.x, mPanelPos.y);
}

void MvSliderPuzzle::Close()
{
    // Solving and the close button can both call Close; only the first starts the closing
    // countdown.
    if (mState >= kClosing)
        return;
    KeepCloseLookWhenDisabled();
    BeginClosing(kClosing);
}

void MvSliderPuzzle::ButtonClicked(int)
{
    // Every button id closes, and the close button is the only button made here.
    Close();
}

void MvSliderPuzzle::Update()
{
    Widget::Update();
    // Latched: once the board reports solved, it stays solved, even if the solve happens during
    // the opening fade.
    mSolved = mSolved || mBoard.IsSolved();
    switch (mState)
    {
    case kOpening:
        if (CountDown())
            mState = kPlaying;
        break;
    case kPlaying:
        // A solve made while the dialog is still opening closes it as soon as the fade ends and
        // the state reaches kPlaying.
        if (mSolved)
            Close();
        break;
    case kClosing:
        if (CountDown())
        {
            // The result is written only when the closing countdown ends, and only when solved;
            // closing unsolved writes nothing.
            if (mSolved)
                WriteResultTrue();
            FinishClosing(kGone);
        }
        break;
    default:
        break;
    }
}

void MvSliderPuzzle::UpdateF(float pScaleFactor)
{
    // Flashes fade by the frame's scale factor, before the base class steps its own fades.
    mBoard.StepFlashes(pScaleFactor);
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Mouse: blocks can be taken in any state, as long as the dialog is there --------------

void MvSliderPuzzle::MouseDown(int x, int y, int clickCount)
{
    // The click count is filtered inside Grab: only a single press takes a block.
    mBoard.Grab(x, y, clickCount);
}

void MvSliderPuzzle::MouseUp(int, int, int clickCount)
{
    // A release of count 1 or 2 lets go; any other count keeps the block held.
    mBoard.Release(clickCount);
}

void MvSliderPuzzle::MouseDrag(int x, int y)
{
    mBoard.Drag(x, y);
}

// Leaving the widget changes nothing; a hold ends by a release, by leaving the block's band in
// Drag, or by a collision.
void MvSliderPuzzle::MouseLeave() {}

void MvSliderPuzzle::MouseMove(int, int) {}

// --- Drawing ---------------------------------------------------------------------------------

void MvSliderPuzzle::DrawOverlay(FrameworkX::Graphics*) {}

void MvSliderPuzzle::Draw(FrameworkX::Graphics* g)
{
    if (mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    // With colourizing on, white at the fade alpha makes the panel and every block fade together.
    g->SetColor(FrameworkX::Color(255, 255, 255, FadeAlpha(mPanelAlpha, 255)));
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    g->DrawImage(panel, static_cast<int>(mPanelPos.x), static_cast<int>(mPanelPos.y),
                 panel->GetCelRect(0));
    const std::vector<MvSliderBlock>& blocks = mBoard.Blocks();
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const MvSliderBlock& block = blocks[i];
        // A scope for each block, so the additive mode set below ends with that block.
        FrameworkX::GraphicsStateScope blockScope(g);
        FrameworkX::Image* image = mHost->PuzzleImage(block.mImageId);
        const int x = static_cast<int>(block.mPos.x), y = static_cast<int>(block.mPos.y);
        g->DrawImage(image, x, y, image->GetCelRect(0));
        // Held or just hit, the block lights up.
        if (int(i) == mBoard.HeldBlock() || block.mFlash > 0)
        {
            // The same picture drawn a second time in additive mode brightens the block.
            g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
            g->DrawImage(image, x, y, image->GetCelRect(0));
        }
    }
}
