// The memory cards' widget shell: the data dialog's life cycle, clicks
// handed to the rules, the turn sound and the cards' cross-fades. Timed steps
// count fixed updates; the fades and flips advance by drawn frames.

#include "puzzles/boards/mv_card_puzzle.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <memory>
#include <stdexcept>

namespace
{

// Every cel of the sheet, in cel order.
std::vector<FrameworkX::Rect> CelsOf(FrameworkX::Image* sheet)
{
    std::vector<FrameworkX::Rect> cels;
    // The cel count is rows times columns, so a sheet of 4 rows and 5 columns yields 20 rects,
    // numbered 0 to 19 in GetCelRect order.
    const int count = sheet->mRows * sheet->mCols;
    for (int i = 0; i < count; ++i)
        cels.push_back(sheet->GetCelRect(i));
    return cels;
}

} // namespace

MvCardPuzzle::MvCardPuzzle(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                           const std::string& bgImageId, const std::string& closeImageId,
                           const std::string& faceImageId, const std::string& coverImageId,
                           const FrameworkX::Rect& tableRect)
    : MvPuzzleWidget(std::move(host), key, bgImageId, closeImageId), mFaceImageId(faceImageId),
      mCoverImageId(coverImageId), mTableRect(tableRect)
{
    mCloseTime = kDialogFadeUpdates;
    // The close button is made after the fade starts and enabled at once, so the player can leave
    // during the opening; its alpha rises over the same kDialogFadeUpdates as the panel's.
    StartFadeIn(kOpening, kDialogFadeUpdates);
    CreateCloseButton(0, 0);
    mCloseButton->SetDisabled(false);
    mCloseButton->StartAlphaFade(0, 255, kDialogFadeUpdates);
}

MvCardPuzzle* MvCardPuzzle::OpenOver(std::shared_ptr<MvPuzzleHost> host, const std::string& key)
{
    // A null host throws before any picture is looked up or anything is made.
    if (!host)
        throw std::runtime_error("AddMemoryWidget(): no level");
    // These lookups' results are discarded; they run only so that a missing picture throws before
    // the cursor changes or the widget exists.
    for (const char* id : {kBgImage, kCloseImage, kCoverImage})
        host->PuzzleImage(id);
    FrameworkX::Image* sheet = host->PuzzleImage(kFaceImage);
    const int cels = sheet->mRows * sheet->mCols;
    // Each pair needs its own face cel. For example, if kPairs is 15, a 3 x 4 sheet has 12 cels
    // and throws with both counts in the message.
    if (cels < MvMemoryBoard::kPairs)
        throw std::runtime_error(std::string("AddMemoryWidget(): the face sheet ") + kFaceImage +
                                 " has " + std::to_string(cels) + " cels, fewer than the " +
                                 std::to_string(MvMemoryBoard::kPairs) + " pairs need");

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    auto puzzle = std::make_unique<MvCardPuzzle>(host, key, kBgImage, kCloseImage, kFaceImage,
                                                 kCoverImage, FrameworkX::Rect(47, 44, 640, 450));
    // The widget gets the level's full size first, because Layout centres the panel within mWidth
    // and mHeight.
    puzzle->Resize(0, 0, level.mWidth, level.mHeight);
    // Once released, the unique_ptr no longer deletes the widget; the raw pointer goes to the
    // level's AddChild.
    MvCardPuzzle* added = puzzle.release();
    level.AddChild(added);
    // Layout must come before Deal, because Deal places the table from mPanelPos.
    added->Layout();
    added->Deal();
    added->Invalidate();
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

void MvCardPuzzle::Layout()
{
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    // For a 1024 x 768 level and an 800 x 600 panel, x = 112 and y = 768 - 600 - 80 = 88.
    const int x = (mWidth - mPanelWidth) / 2;
    const int y = mHeight - mPanelHeight - kBottomGap;
    mPanelPos = XeVector2d(float(x), float(y));
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The close button's right edge lines up with the panel's right edge, and its top with the
    // panel's top.
    mCloseButton->Resize(x + mPanelWidth - close->GetCelWidth(), y, close->GetCelWidth(),
                         close->GetCelHeight());
}

void MvCardPuzzle::Deal()
{
    MvPuzzleHost* host = mHost.get();
    // The table origin is the panel corner plus the table offset; a panel at (112, 88) puts the
    // 640 x 450 table at (159, 132).
    mBoard.Deal(
        CelsOf(mHost->PuzzleImage(mFaceImageId)), [host] { return host->PuzzleRand(); },
        XeVector2d(mPanelPos.x + float(mTableRect.mX), mPanelPos.y + float(mTableRect.mY)),
        float(mTableRect.mWidth), float(mTableRect.mHeight));
}

void MvCardPuzzle::Close()
{
    // The states are ordered so that this one test covers both kClosing and kGone. A repeated
    // Close, such as the kPlaying branch calling it every update once mSolved is set, does nothing
    // more.
    if (mState >= kClosing)
        return;
    KeepCloseLookWhenDisabled();
    BeginClosing(kClosing);
}

void MvCardPuzzle::ButtonClicked(int)
{
    Close();
}

void MvCardPuzzle::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kGone:
        return;
    // The switch breaks rather than returns, so the board still steps during the opening and the
    // fade-out.
    case kOpening:
        if (CountDown())
            mState = kPlaying;
        break;
    case kPlaying:
        if (mSolved)
            Close();
        break;
    case kClosing:
        if (CountDown())
        {
            // Only a solved board writes the result; leaving through the close button writes
            // nothing.
            if (mSolved)
                WriteResultTrue();
            // The return skips the board step once the dialog is gone.
            FinishClosing(kGone);
            return;
        }
        break;
    default:
        break;
    }
    // The last pair closes the dialog in the update it is matched.
    if (mBoard.Step())
    {
        mSolved = true;
        Close();
    }
}

void MvCardPuzzle::UpdateF(float pScaleFactor)
{
    // Flips advance by the drawn frame's scale factor, unlike the fixed-update countdowns in
    // Update.
    mBoard.StepFlips(pScaleFactor);
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Mouse -----------------------------------------------------------------------------------

void MvCardPuzzle::MouseDown(int x, int y, int clickCount)
{
    // The stored position is what Draw uses to find the hovered card.
    mMouseX = x;
    mMouseY = y;
    // A non-negative result from Click plays the turn sound; a negative one stays silent.
    if (mBoard.Click(x, y, clickCount) >= 0)
        mHost->PuzzlePlaySfx(kTurnSound);
}

void MvCardPuzzle::MouseUp(int x, int y, int)
{
    mMouseX = x;
    mMouseY = y;
}

void MvCardPuzzle::MouseDrag(int x, int y)
{
    mMouseX = x;
    mMouseY = y;
}

void MvCardPuzzle::MouseMove(int x, int y)
{
    mMouseX = x;
    mMouseY = y;
}

void MvCardPuzzle::MouseLeave() {}

// --- Drawing ---------------------------------------------------------------------------------

void MvCardPuzzle::DrawOverlay(FrameworkX::Graphics*) {}

void MvCardPuzzle::Draw(FrameworkX::Graphics* g)
{
    if (mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    // The same faded alpha is handed to every card, so the cards fade with the panel.
    const int alpha = FadeAlpha(mPanelAlpha, 255);
    g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    g->DrawImage(panel, static_cast<int>(mPanelPos.x), static_cast<int>(mPanelPos.y),
                 panel->GetCelRect(0));
    // A value that matches no card index highlights nothing.
    const int hovered = mBoard.CardAt(mMouseX, mMouseY);
    const std::vector<MvMemoryCard>& cards = mBoard.Cards();
    for (size_t i = 0; i < cards.size(); ++i)
        DrawCard(g, cards[i], int(i) == hovered, alpha);
}

void MvCardPuzzle::DrawCard(FrameworkX::Graphics* g, const MvMemoryCard& card, bool hovered,
                            int alpha)
{
    FrameworkX::GraphicsStateScope scope(g);
    FrameworkX::Image* sheet = mHost->PuzzleImage(mFaceImageId);
    FrameworkX::Image* cover = mHost->PuzzleImage(mCoverImageId);
    const int x = static_cast<int>(card.mPos.x), y = static_cast<int>(card.mPos.y);
    const auto back = [&](int a)
    {
        g->SetColor(FrameworkX::Color(255, 255, 255, a));
        g->DrawImage(cover, x, y, cover->GetCelRect(0));
    };
    const auto face = [&](int a)
    {
        g->SetColor(FrameworkX::Color(255, 255, 255, a));
        g->DrawImage(sheet, x, y, card.mFaceRect);
    };
    // The share of the back during a turn, of the dialog's own alpha.
    const int a = static_cast<int>(float(alpha) * card.mFlip.GetVal());
    switch (card.mState)
    {
    case MvMemoryCard::kFaceDown:
        back(alpha);
        // Only face-down cards react to hover; an additive redraw of the cover in grey 200
        // brightens it.
        if (hovered)
        {
            g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
            g->SetColor(FrameworkX::Color(200, 200, 200));
            g->DrawImage(cover, x, y, cover->GetCelRect(0));
        }
        break;
    case MvMemoryCard::kFaceUp:
    case MvMemoryCard::kMatched:
        face(alpha);
        break;
    case MvMemoryCard::kTurningUp:
        back(a);
        face(255 - a);
        break;
    case MvMemoryCard::kTurningDown:
        // The face is drawn first here, so the back lies on top while the card turns down, the
        // reverse of the turn up.
        face(255 - a);
        back(a);
        break;
    default:
        break;
    }
}
