// The jigsaw's widget shell: the data dialog's life cycle around the rules,
// the mouse and the drawing. Timed steps count fixed updates; fades, turns
// and slides advance by drawn frames.

#include "puzzles/boards/mv_jigsaw.h"

#include "gamedata/xe_custom_data.h"
#include "gamedata/xe_puzzle_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>

std::string MvJigsaw::PiecesImage(int n)
{
    return "MV_IMG_CMN_JIGSAW_PCS_" + std::to_string(n);
}

std::string MvJigsaw::GuideImage(int n)
{
    return "MV_IMG_CMN_JIGSAW_IMG_" + std::to_string(n);
}

std::string MvJigsaw::PictureImage(int n)
{
    return "MV_IMG_CMN_JIGSAW_IMG_ORIG_" + std::to_string(n);
}

std::string MvJigsaw::PlacedKey(int n)
{
    return "JigsawPlaced_" + std::to_string(n);
}

std::vector<int> MvJigsaw::ParsePlaced(const std::string& text, int* dropped)
{
    std::vector<int> indices;
    int bad = 0;
    std::istringstream words(text);
    std::string word;
    while (words >> word)
    {
        // Only words of one or two digits reach stoi, so it cannot throw or overflow; anything
        // else becomes -1 and is dropped.
        const bool digits =
            word.size() <= 2 &&
            std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
        const int index = digits ? std::stoi(word) : -1;
        // Out-of-range and repeated indices are counted, not kept: "3 07 3 x 123" yields [3, 7]
        // with 3 dropped, since 07 reads as 7.
        if (index < 0 || index >= MvJigsawBoard::kPieces ||
            std::find(indices.begin(), indices.end(), index) != indices.end())
        {
            ++bad;
            continue;
        }
        indices.push_back(index);
    }
    if (dropped)
        *dropped = bad;
    return indices;
}

MvJigsaw::MvJigsaw(std::shared_ptr<MvPuzzleHost> host, int index, const std::string& key,
                   const std::string& bgImageId, const std::string& closeImageId)
    : MvPuzzleWidget(std::move(host), key, bgImageId, closeImageId), mJigsawIndex(index),
      mBoard(*mHost)
{
    mCloseTime = kDialogFadeUpdates;
    StartFadeIn(kOpening, kDialogFadeUpdates);
    // Made at (0, 0) and placed only by Layout, once the widget has its size.
    CreateCloseButton(0, 0);
    // Enabled and fading in with the dialog, so closing is possible from the opening on.
    mCloseButton->SetDisabled(false);
    mCloseButton->StartAlphaFade(0, 255, kDialogFadeUpdates);
}

MvJigsaw::~MvJigsaw()
{
    // The cursor hides only while a piece is held.
    if (mBoard.Holding())
        mHost->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
}

MvJigsaw* MvJigsaw::OpenOver(std::shared_ptr<MvPuzzleHost> host, int index, const std::string& key,
                             const MvJigsawInfo& info)
{
    if (!host)
        throw std::runtime_error("AddJigsawWidget(): no level");
    // CheckRecord answers an empty string when the record can be played, otherwise the reason.
    const std::string problem = MvJigsawBoard::CheckRecord(info);
    if (!problem.empty())
        throw std::runtime_error("AddJigsawWidget(): jigsaw " + std::to_string(index) +
                                 " cannot be played: " + problem);
    // Nothing is made while a picture is missing.
    for (const std::string& id : {std::string(kBgImage), std::string(kCloseImage),
                                  PiecesImage(index), GuideImage(index), PictureImage(index)})
        host->PuzzleImage(id);

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    auto puzzle = std::make_unique<MvJigsaw>(host, index, key, kBgImage, kCloseImage);
    puzzle->Resize(0, 0, level.mWidth, level.mHeight);
    MvJigsaw* added = puzzle.release();
    level.AddChild(added);
    // Resize must come before Layout, which centres the panel in mWidth x mHeight, and Layout
    // before BuildPieces, which deals relative to mPanelPos.
    added->Layout();
    added->BuildPieces(info);
    added->Invalidate();
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

void MvJigsaw::Layout()
{
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    // Integer centring: a 1023-wide widget and a 700-wide panel give x = 323 / 2 = 161, the odd
    // half pixel lost.
    const int x = (mWidth - mPanelWidth) / 2;
    const int y = (mHeight - mPanelHeight) / 2;
    mPanelPos = XeVector2d(float(x), float(y));
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // Half the close button hangs past the panel's right edge and two thirds below its bottom: a
    // 60 x 60 button starts 30 left of the right edge and 20 above the bottom.
    mCloseButton->Resize(x + mPanelWidth - close->GetCelWidth() / 2,
                         y + mPanelHeight - close->GetCelHeight() / 3, close->GetCelWidth(),
                         close->GetCelHeight());
}

void MvJigsaw::BuildPieces(const MvJigsawInfo& info)
{
    mHost->PuzzleImage(PiecesImage(mJigsawIndex));
    mHost->PuzzleImage(GuideImage(mJigsawIndex));
    mHost->PuzzleImage(PictureImage(mJigsawIndex));
    const std::string key = PlacedKey(mJigsawIndex);
    int dropped = 0;
    // Bad words cost nothing but a log line; the valid indices still start placed.
    const std::vector<int> placed = ParsePlaced(mHost->PuzzleLevelData().GetString(key), &dropped);
    if (dropped > 0)
        mHost->PuzzleLog("Jigsaw " + std::to_string(mJigsawIndex) + ": " + std::to_string(dropped) +
                         " kept piece(s) of \"" + key +
                         "\" are not pieces of this chart; they are dealt again");
    mBoard.Build(info, int(mPanelPos.x), int(mPanelPos.y), placed);
}

void MvJigsaw::StorePlaced()
{
    std::string text;
    // Space-separated, the form ParsePlaced reads back: placed pieces 4 and 12 become "4 12", and
    // none stores an empty string.
    for (int index : mBoard.PlacedIndices())
        text += (text.empty() ? "" : " ") + std::to_string(index);
    mHost->PuzzleLevelData().SetVal(PlacedKey(mJigsawIndex), text);
}

void MvJigsaw::Close()
{
    // Closing and gone both stop here, so the solved wait and the close button cannot start a
    // second closing.
    if (mState >= kClosing)
        return;
    // Drop runs before the closing starts, the same call MouseLeave makes.
    mBoard.Drop();
    KeepCloseLookWhenDisabled();
    BeginClosing(kClosing);
    const int half = kDialogFadeUpdates / 2;
    // The piece and picture fades run half the dialog's fade time, from their current value
    // truncated to an integer; one already at 0 is left alone.
    if (mPiecesAlpha.GetVal() > 0)
        mPiecesAlpha.SetupChange(float(int(mPiecesAlpha.GetVal())), 0, half, XE_ANCM_LINEAR);
    if (mPictureAlpha.GetVal() > 0)
        mPictureAlpha.SetupChange(float(int(mPictureAlpha.GetVal())), 0, half, XE_ANCM_LINEAR);
}

void MvJigsaw::ButtonClicked(int)
{
    Close();
}

void MvJigsaw::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kOpening:
        if (CountDown())
            mState = kPlaying;
        break;
    case kPlaying:
        // Tested every update of play, so the win follows the last placement within one update.
        if (mBoard.AllPlaced())
        {
            mState = kSolvedWait;
            mTimer = kSolvedUpdates;
            // mSolved also hides the guide picture in Draw and makes the closing write the result.
            mSolved = true;
            mPiecesAlpha.SetupChange(mPiecesAlpha.GetVal(), 0, kBlendUpdates, XE_ANCM_LINEAR);
            mPictureAlpha.SetupChange(mPictureAlpha.GetVal(), 255, kBlendUpdates, XE_ANCM_LINEAR);
            mHost->PuzzlePlaySfx(kSolvedSound);
        }
        break;
    case kSolvedWait:
        if (CountDown())
            Close();
        break;
    case kClosing:
        // The result is written only after the closing fade and only when solved; closing early
        // writes nothing beyond the kept placements.
        if (CountDown())
        {
            if (mSolved)
                WriteResultTrue();
            FinishClosing(kGone);
        }
        break;
    default:
        break;
    }
}

void MvJigsaw::UpdateF(float pScaleFactor)
{
    // The two alpha fades and the board's step advance by the frame's scale factor, not per fixed
    // update.
    for (XeAutoNumChgr* fade : {&mPiecesAlpha, &mPictureAlpha})
    {
        fade->Change(pScaleFactor);
        fade->Update(pScaleFactor);
    }
    mBoard.Step(pScaleFactor);
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Mouse -----------------------------------------------------------------------------------

void MvJigsaw::MouseDown(int x, int y, int clickCount)
{
    // Clicks during the opening and the solved wait still reach the board; only closing and gone
    // turn them away.
    if (mState >= kClosing)
        return;
    // A positive click count goes to LeftClick, a negative one to RightClick, and zero to neither.
    if (clickCount > 0)
    {
        // The placed count is compared around the click so the kept list is written only when the
        // click added a placed piece.
        const size_t placed = mBoard.mPlaced.size();
        mBoard.LeftClick(x, y);
        if (mBoard.mPlaced.size() != placed)
            StorePlaced();
    }
    else if (clickCount < 0)
        mBoard.RightClick();
}

void MvJigsaw::MouseDrag(int x, int y)
{
    // Drag and plain move do the same, so a held piece follows the cursor with or without a button
    // down.
    mBoard.MoveHeld(x, y);
}

void MvJigsaw::MouseMove(int x, int y)
{
    mBoard.MoveHeld(x, y);
}

void MvJigsaw::MouseLeave()
{
    // Leaving the widget calls the board's Drop.
    mBoard.Drop();
}

// --- Drawing ---------------------------------------------------------------------------------

namespace
{

// A piece turned by its angle and scaled, centred on (cx, cy); with its
// shadow one pixel down and right first when asked.
void DrawTurned(FrameworkX::Graphics* g, FrameworkX::Image* sheet, const MvJigsawPiece& piece,
                float cx, float cy, float scale, bool shadow, int alpha)
{
    FrameworkX::Transform2D transform;
    // Rotation and scale are added only when not neutral.
    if (piece.mAngle.GetVal() != 0)
        transform.RotateDeg(piece.mAngle.GetVal());
    if (scale != 1)
        transform.Scale(scale, scale);
    if (shadow)
    {
        // The shadow is half as opaque while fading: alpha 200 gives 100, but a full 255 keeps a
        // full 255 shadow.
        g->SetColor(FrameworkX::Color(50, 50, 50, alpha < 255 ? alpha / 2 : alpha));
        g->DrawImageTransformedF(sheet, transform, piece.mSource, cx + 1, cy + 1);
    }
    g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
    g->DrawImageTransformedF(sheet, transform, piece.mSource, cx, cy);
}

} // namespace

void MvJigsaw::Draw(FrameworkX::Graphics* g)
{
    if (mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    const int backdrop = std::min(150, FadeAlpha(mPanelAlpha, 150));
    if (backdrop > 0)
    {
        g->SetColor(FrameworkX::Color(0, 0, 0, backdrop));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    g->SetColorizeImages(true);
    const int px = int(mPanelPos.x), py = int(mPanelPos.y);
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    g->SetColor(FrameworkX::Color(255, 255, 255, FadeAlpha(mPanelAlpha, 255)));
    g->DrawImage(panel, px, py, panel->GetCelRect(0));
    const int boardX = px + MvJigsawBoard::kBoardX, boardY = py + MvJigsawBoard::kBoardY;
    if (!mSolved)
    {
        FrameworkX::Image* guide = mHost->PuzzleImage(GuideImage(mJigsawIndex));
        // The guide is drawn at half the panel's fade and vanishes once solved, leaving the
        // finished picture alone.
        g->SetColor(FrameworkX::Color(255, 255, 255, FadeAlpha(mPanelAlpha, 128)));
        g->DrawImage(guide, boardX, boardY, guide->GetCelRect(0));
    }
    const int pieces = int(mPiecesAlpha.GetVal());
    if (pieces > 0)
    {
        FrameworkX::Image* sheet = mHost->PuzzleImage(PiecesImage(mJigsawIndex));
        for (const MvJigsawPiece& piece : mBoard.mPlaced)
        {
            const int x = int(piece.mMover.GetPos().x), y = int(piece.mMover.GetPos().y);
            // Placed pieces are drawn unturned at full size, the shadow one pixel down and right,
            // with the same half alpha while fading.
            g->SetColor(FrameworkX::Color(50, 50, 50, pieces < 255 ? pieces / 2 : pieces));
            g->DrawImage(sheet, x + 1, y + 1, piece.mSource);
            g->SetColor(FrameworkX::Color(255, 255, 255, pieces));
            g->DrawImage(sheet, x, y, piece.mSource);
        }
        for (size_t i = 0; i < mBoard.mInventory.size(); ++i)
        {
            // The held piece is skipped here and drawn by DrawOverlay above everything.
            if (int(i) == mBoard.mHeld)
                continue;
            const MvJigsawPiece& piece = mBoard.mInventory[i];
            DrawTurned(g, sheet, piece, piece.mMover.GetPos().x, piece.mMover.GetPos().y,
                       MvJigsawBoard::kInventoryScale, false, pieces);
        }
    }
    const int picture = int(mPictureAlpha.GetVal());
    if (picture > 0)
    {
        FrameworkX::Image* finished = mHost->PuzzleImage(PictureImage(mJigsawIndex));
        g->SetColor(FrameworkX::Color(255, 255, 255, std::min(255, picture)));
        g->DrawImage(finished, boardX, boardY, finished->GetCelRect(0));
    }
    // Queued on each drawn frame while a piece is held, so the overlay stops once nothing is held.
    if (mBoard.Holding())
        QueueOverlay();
}

void MvJigsaw::DrawOverlay(FrameworkX::Graphics* g)
{
    const int pieces = int(mPiecesAlpha.GetVal());
    // Checked again because the hold or the pieces' fade may have ended since Draw queued the
    // overlay.
    if (pieces <= 0 || !mBoard.Holding())
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    const MvJigsawPiece& piece = mBoard.mInventory[size_t(mBoard.mHeld)];
    DrawTurned(g, mHost->PuzzleImage(PiecesImage(mJigsawIndex)), piece, piece.mMover.GetPos().x,
               piece.mMover.GetPos().y, 1, true, std::min(255, pieces));
}
