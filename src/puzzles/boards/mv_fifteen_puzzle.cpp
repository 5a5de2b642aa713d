// The fifteen puzzle's widget shell: the tile buttons over the board's
// rules, the slides, and the object-bound panel's life cycle. Timed steps
// count fixed updates; the fades advance by drawn frames.

#include "puzzles/boards/mv_fifteen_puzzle.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "puzzles/contraptions/mv_widget_skip_button.h"
#include "widgets/xe_widget_app_host.h"

#include <memory>
#include <stdexcept>

MvFifteenPuzzleButton::MvFifteenPuzzleButton(FrameworkX::Image* image, int id,
                                             FrameworkX::ButtonListener* listener)
    : XeWidgetButton(image, id, listener)
{
}

void MvFifteenPuzzleButton::SetPlace(int row, int col, int number)
{
    mRow = row;
    mCol = col;
    mNumber = number;
}

// Without an object the board is 4 x 4 and the skip hint gets no custom data.
MvFifteenPuzzle::MvFifteenPuzzle(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                 const std::string& key, const std::string& bgImageId,
                                 const std::string& closeImageId)
    : MvPuzzleWidget(std::move(host), key, bgImageId, closeImageId), mObject(object),
      mEasyMode(object && object->mCsData.GetBool("EasyMode")),
      mSkipHint(*mHost, object ? &object->mCsData : nullptr)
{
    mHost->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
}

std::string MvFifteenPuzzle::TileImage(int number)
{
    return "sc06_scr_puzzle_" + std::to_string(number);
}

MvFifteenPuzzle* MvFifteenPuzzle::OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                           const std::string& key)
{
    if (!host)
        throw std::runtime_error("AddFifteenPuzzleWidget(): no level");
    // Nothing is made while a picture is missing.
    const bool easy = object && object->mCsData.GetBool("EasyMode");
    for (const char* id : {kBgImage, kCloseImage})
        host->PuzzleImage(id);
    for (int n = 1; n <= (easy ? 8 : 15); ++n)
        host->PuzzleImage(TileImage(n));
    host->PuzzleImage(MvSkipHint::kImage);
    host->PuzzleFont(MvSkipHint::kFont);

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    // The widget stays owned by the unique_ptr until Resize and Open have returned, so an
    // exception from either destroys it instead of leaving it half added to the level.
    auto puzzle = std::make_unique<MvFifteenPuzzle>(host, object, key, kBgImage, kCloseImage);
    puzzle->Resize(0, 0, level.mWidth, level.mHeight);
    puzzle->Open();
    MvFifteenPuzzle* added = puzzle.release();
    level.AddChild(added);
    added->Invalidate();
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

void MvFifteenPuzzle::Open()
{
    mCloseTime = kPanelCloseUpdates;
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    const FrameworkX::Widget& level = mHost->PuzzleLevel();
    // Centres the panel in the level: a 1024-wide level and a 700-wide panel give x = (1024 - 700)
    // * 0.5 = 162.
    mPanelPos = XeVector2d((float(level.mWidth) - float(mPanelWidth)) * 0.5f,
                           (float(level.mHeight) - float(mPanelHeight)) * 0.5f);
    // BuildTiles needs the panel position and size just set, and the shuffle needs the board it
    // builds, in its solved order.
    BuildTiles();
    OpenPanel(kOpening, kPanelOpenUpdates);
    if (mEasyMode)
        mSkipHint.ShowButton(kPanelOpenUpdates);
    // Without an object the count is 0, which still makes one random move.
    Shuffle(mObject ? mObject->mCsData.GetInt("InitialSlides") : 0);
}

void MvFifteenPuzzle::BuildTiles()
{
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The close button's right edge meets the panel's right edge, and its top sits at the panel's
    // bottom.
    CreateCloseButton(mPanelPos.x + float(mPanelWidth - close->GetCelWidth()),
                      mPanelPos.y + float(mPanelHeight));
    AdoptPuzzleButton(mSkipHint.CreateButton(this, kSkipId, float(int(mPanelPos.x)),
                                             float(int(mPanelPos.y + float(mPanelHeight)))),
                      Follow::kClose);

    FrameworkX::Image* first = mHost->PuzzleImage(TileImage(1));
    const float w = float(first->GetCelWidth());
    const float h = float(first->GetCelHeight());
    // Half the active board's side in tiles, so the board is centred on the panel: a 400-wide
    // panel at x 100 with 80-wide tiles on 4 x 4 starts at 100 + 200 - 160 = 140.
    const float half = mEasyMode ? 1.5f : 2.0f;
    mBoard.Build(mEasyMode, mPanelPos.x + float(mPanelWidth) * 0.5f - half * w,
                 mPanelPos.y + float(mPanelHeight) * 0.5f - half * h, w, h);
    // Cleared first because the gap's home and, in easy mode, the out-of-play cells get no button,
    // and TileButton skips null slots.
    for (auto& row : mTiles)
        for (MvFifteenPuzzleButton*& tile : row)
            tile = nullptr;
    mSelectedTile = nullptr;
    for (int n = 1; n <= mBoard.TileCount(); ++n)
    {
        const MvFifteenTile& place = *mBoard.TileOf(n);
        const MvFifteenCell& cell = mBoard.CellOf(place);
        FrameworkX::Image* image = mHost->PuzzleImage(TileImage(n));
        auto* tile = new MvFifteenPuzzleButton(image, n, this);
        tile->Resize(static_cast<int>(cell.mX), static_cast<int>(cell.mY), image->GetCelWidth(),
                     image->GetCelHeight());
        // Disabled until the opening's countdown ends in Update.
        tile->SetDisabled(true);
        AdoptPuzzleButton(tile);
        tile->SetPlace(place.mRow, place.mCol, n);
        // The board is still solved here, so each button's slot is its home place; no later move
        // changes the slot.
        mTiles[place.mRow][place.mCol] = tile;
    }
}

void MvFifteenPuzzle::Shuffle(int count)
{
    std::string note;
    mBoard.Shuffle(
        count, [this] { return mHost->PuzzleNextRandom(); }, &note);
    // The board writes a note only when it bounded the count or the random source stalled.
    if (!note.empty())
        mHost->PuzzleLog(note);
    // Syncs every button to the board after the shuffle, keeping its size; the tiles jump there
    // with no slide.
    for (int n = 1; n <= mBoard.TileCount(); ++n)
    {
        MvFifteenPuzzleButton* tile = TileButton(n);
        const MvFifteenTile& place = *mBoard.TileOf(n);
        const MvFifteenCell& cell = mBoard.CellOf(place);
        tile->SetPlace(place.mRow, place.mCol, n);
        tile->Resize(static_cast<int>(cell.mX), static_cast<int>(cell.mY), tile->mWidth,
                     tile->mHeight);
    }
}

MvFifteenPuzzleButton* MvFifteenPuzzle::TileButton(int number) const
{
    // Searched by number because mTiles keeps each button in its home slot while the tile itself
    // moves.
    for (const auto& row : mTiles)
        for (MvFifteenPuzzleButton* tile : row)
            if (tile && tile->mNumber == number)
                return tile;
    return nullptr;
}

// --- Presses ----------------------------------------------------------------------------

void MvFifteenPuzzle::ButtonPressed(int id)
{
    // Every press outside the playing state is ignored, which covers a slide and the update after
    // it.
    if (mState != kPlaying)
        return;
    if (id == kCloseButtonId)
        Close();
    else if (id == kSkipId)
    {
        // Offered on the easy board only.
        if (!mEasyMode)
            return;
        mSolved = true;
        Close();
    }
    else if (MvFifteenPuzzleButton* tile = TileButton(id); tile && mBoard.CanMove(id))
    {
        mSelectedTile = tile;
        StartMove();
    }
}

void MvFifteenPuzzle::StartMove()
{
    mState = kSliding;
    mTimer = kSlideUpdates;
    // from is read before DoMove, while the board still has the tile in its old cell; to refers to
    // mMoveTarget, which DoMove does not change.
    const MvFifteenTile& place = *mBoard.TileOf(mSelectedTile->mNumber);
    const MvFifteenCell& from = mBoard.CellOf(place);
    const MvFifteenCell& to = mBoard.mMoveTarget;
    mSelectedTile->mMover.SetupMove(XeVector2d(from.mX, from.mY), XeVector2d(to.mX, to.mY),
                                    XE_AMM_LINEAR, kSlideUpdates);
    SetButtonsDisabled(true);
    // The board takes the new position at once, so the win test at the slide's end already sees
    // it.
    mBoard.DoMove();
    mSelectedTile->SetPlace(to.mRow, to.mCol, mSelectedTile->mNumber);
}

void MvFifteenPuzzle::CheckSolved()
{
    const bool solved = mBoard.IsSolved();
    // Back through the opening's last update: the buttons wake on the next.
    mState = kOpening;
    mTimer = 1;
    if (!solved)
        return;
    mSolved = true;
    mHost->PuzzlePlaySfx(kSolvedSound);
    Close();
}

void MvFifteenPuzzle::Close()
{
    BeginClosing(kClosing);
    // The skip button, shown only on the easy board, fades out over the panel's closing time.
    if (mEasyMode)
        mSkipHint.HideButton(mCloseTime);
}

// --- Updates ----------------------------------------------------------------------------

void MvFifteenPuzzle::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kOpening:
        // On the opening's last update play starts and the buttons are enabled again.
        if (CountDown())
        {
            mState = kPlaying;
            SetButtonsDisabled(false);
            if (mEasyMode)
                mSkipHint.EnableIfFilled();
        }
        break;
    case kPlaying:
        mSkipHint.Update();
        break;
    case kClosing:
        if (CountDown())
        {
            // The result is written only after the fade-out and only when solved or skipped;
            // closing by the close button leaves mSolved false.
            if (mSolved)
                WriteResultTrue();
            FinishClosing(kGone);
        }
        break;
    case kSliding:
        // The slide's 20 updates end in the win test.
        if (CountDown())
            CheckSolved();
        break;
    default:
        break;
    }
}

// --- Drawing ----------------------------------------------------------------------------

void MvFifteenPuzzle::Draw(FrameworkX::Graphics* g)
{
    // Nothing is drawn before opening or after the panel is gone.
    if (mState == kBuilt || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    const int a = DrawBackdropAndPanel(g, kBackdropMax);
    if (a <= 0)
        return;
}
