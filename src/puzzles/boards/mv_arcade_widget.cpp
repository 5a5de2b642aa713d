// The ball-maze arcade's widget shell: the life cycle around the maze rules,
// the rolling, bumping and exit states, the looping rolling sound and the
// drawing. Timed steps count fixed updates; the fades and the ball's mover
// advance by drawn frames.

#include "puzzles/boards/mv_arcade_widget.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <stdexcept>

namespace
{

// Both values go to SetButtonFadeOffset for the four direction buttons. CreateButtons passes the
// extra unchanged when it makes them, and Close passes the shorter one negated when the fade-out
// begins.
constexpr int kButtonFadeExtra = 10;   // the direction buttons fade in a little later
constexpr int kButtonCloseShorter = 5; // and out a little sooner
// The glow overlay's alpha swings between these two values once its opening fade ends. Update
// compares the value with kGlowLow exactly to pick the next direction, so each change must end on
// these very values.
constexpr float kGlowLow = 0.5f;
constexpr float kGlowHigh = 1.0f;

// Turns a 0..1 fade value into a colour alpha by truncating and clamping: 0.5 gives 127, 1.2 gives
// 306 and then 255, and -0.1 gives 0.
int Alpha255(float value)
{
    return std::clamp(static_cast<int>(value * 255.0f), 0, 255);
}

} // namespace

MvArcadeWidget::MvArcadeWidget(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                               const std::string& key, const std::string& bgImageId,
                               const std::string& closeImageId)
    : MvPuzzleWidget(std::move(host), key, bgImageId, closeImageId), mObject(object)
{
    mBall.mImageId = kBallImage;
    mHost->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
}

// mRollSound is 0 or more only while a loop started by PressDirection has not yet been faded by
// UpdateF, so a panel torn down mid-roll still fades that loop.
MvArcadeWidget::~MvArcadeWidget()
{
    if (mRollSound >= 0)
        mHost->PuzzleFadeoutLoopingSfx(kSoundFadeUpdates);
}

// OpenOver fetches each of these before building anything. The four button names must match the
// ones CreateButtons passes to AddPuzzleButton.
std::vector<std::string> MvArcadeWidget::PictureIds()
{
    return {kBgImage,
            kCloseImage,
            kBallImage,
            kPlayOverlay,
            kFailOverlay,
            kGlowOverlay,
            "arcade_up_button",
            "arcade_right_button",
            "arcade_left_button",
            "arcade_down_button"};
}

MvArcadeWidget* MvArcadeWidget::OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                         const std::string& key, const MvArcadeInfo* maze)
{
    if (!host)
        throw std::runtime_error("AddArcadeWidget(): no level");
    if (!object)
        throw std::runtime_error("AddArcadeWidget(): no object");
    // A maze that does not cover the grid would send the ball off it.
    if (const std::string why = MvArcadeMaze::Refusal(maze); !why.empty())
        throw std::runtime_error("AddArcadeWidget(): " + why);
    for (const std::string& id : PictureIds())
        host->PuzzleImage(id);

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    // The unique_ptr deletes the widget if Resize or Open throws. Only after both succeed does
    // release pass the raw pointer to the level as a child.
    auto arcade = std::make_unique<MvArcadeWidget>(host, object, key, kBgImage, kCloseImage);
    arcade->Resize(0, 0, level.mWidth, level.mHeight);
    arcade->Open();
    MvArcadeWidget* added = arcade.release();
    level.AddChild(added);
    // CreateButtons takes the record that already passed Refusal, which Load and PlaceCells
    // require.
    added->CreateButtons(*maze);
    added->Invalidate();
    // A dark machine has nothing to explain.
    if (added->ShowsBall())
        MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

// Read from the object's custom data on every call and never cached, so setting the bool changes
// input, drawing and saving from the next call on.
bool MvArcadeWidget::ShowsBall() const
{
    return mObject->mCsData.GetBool("ShowBall");
}

void MvArcadeWidget::Open()
{
    mCloseTime = kPanelCloseUpdates;
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    mPanelPos = XeVector2d(0, 0);
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The close button sits in the panel's bottom-right corner: a 1024-wide panel with a 64-wide
    // close picture puts it at x 960, and likewise for y with the heights.
    CreateCloseButton(mPanelPos.x + float(mPanelWidth - close->GetCelWidth()),
                      mPanelPos.y + float(mPanelHeight - close->GetCelHeight()));
    OpenPanel(kOpening, kPanelOpenUpdates);
    // The glow fades in with the panel; once this change finishes, Update takes over with its
    // low/high swing.
    mGlowAlpha.SetupChange(0, 1, kPanelOpenUpdates, XE_ANCM_LINEAR);
}

void MvArcadeWidget::CreateButtons(const MvArcadeInfo& maze)
{
    auto add = [&](const char* image, int id, float x, float y)
    {
        // Button positions are offsets from mPanelPos, which Open set to (0, 0).
        XeWidgetButton* button = AddPuzzleButton(image, id, mPanelPos.x + x, mPanelPos.y + y);
        SetButtonFadeOffset(button, kButtonFadeExtra);
        return button;
    };
    mUpButton = add("arcade_up_button", kUpId, 851, 200);
    mRightButton = add("arcade_right_button", kRightId, 876, 235);
    mLeftButton = add("arcade_left_button", kLeftId, 833, 235);
    mDownButton = add("arcade_down_button", kDownId, 852, 273);
    FadeButtons(0, 255, mTimer);

    mMaze.Load(maze);
    mMaze.PlaceCells(mPanelPos);
    MvCustomData& kept = mObject->mCsData;
    // The kept cell is used only while the kept state is playing. PresentCol is read without its
    // own check because Close always writes it together with PresentRow.
    if (kept.IfExistsInt("PresentRow") && kept.GetInt("ArcadeState") == kPlaying)
    {
        // PlaceBall pulls an out-of-grid cell back inside and returns true; that case is logged
        // with the cell the ball ended in.
        if (mMaze.PlaceBall(kept.GetInt("PresentRow"), kept.GetInt("PresentCol")))
            mHost->PuzzleLog("MvArcadeWidget::CreateButtons(): the ball's cell kept by \"" +
                             mObject->mName + "\" lies outside the maze; moved to (" +
                             std::to_string(mMaze.mRow) + ", " + std::to_string(mMaze.mCol) + ")");
    }
    else
    {
        // A new machine, or one whose ball last left through an exit, starts over from the start
        // cell with its kept state back to playing.
        kept.SetVal("ArcadeState", int(kPlaying));
        mMaze.PlaceBall(MvArcadeMaze::kStartRow, MvArcadeMaze::kStartCol);
    }

    // mBall.mRect must be set before RestingPos, which centres the picture by its size. The mover
    // starts at rest on that spot, so no roll is under way.
    FrameworkX::Image* ball = mHost->PuzzleImage(kBallImage);
    mBall.mRect = ball->GetCelRect(0);
    mBallPos = RestingPos();
    mBall.mMover = XeAutoMover(mBallPos);
    // The ball fades in over the same count as the buttons; max keeps the change at least one
    // update long when mTimer has already reached 0.
    mBall.mAlpha.SetupChange(0, 1, std::max(mTimer, 1), XE_ANCM_LINEAR);
}

// Centres the ball's picture on the ball's cell: a cell at x 82 and 38.5 wide with a 24-wide ball
// gives 82 + 19.25 - 12 = 89.25. The half size uses integer division, so a 25-wide ball counts as
// 12.
XeVector2d MvArcadeWidget::RestingPos() const
{
    const MvArcadeCell& cell = mMaze.Cell(mMaze.mRow, mMaze.mCol);
    return XeVector2d(cell.mX + cell.mW * 0.5f - float(mBall.mRect.mWidth / 2),
                      cell.mY + cell.mH * 0.5f - float(mBall.mRect.mHeight / 2));
}

// --- Input ------------------------------------------------------------------------------

void MvArcadeWidget::ButtonClicked(int id)
{
    // A bump finishes first; a closing panel takes nothing more.
    if (mState >= kBumpOut)
        return;
    // The close button is honoured while waiting, rolling or after the ball has left; in any other
    // state it does nothing.
    if (id == kCloseButtonId)
    {
        if (mState == kWaiting || mState == kLeft || mState == kRolling)
            Close();
        return;
    }
    // Ids 1..4 are the direction buttons. A press while rolling replaces the direction, and Roll
    // reads the new one once the current cell's move ends.
    if (id >= kUpId && id <= kRightId && (mState == kWaiting || mState == kRolling))
        PressDirection(id);
}

void MvArcadeWidget::Close()
{
    for (XeWidgetButton* button : {mUpButton, mRightButton, mLeftButton, mDownButton})
        SetButtonFadeOffset(button, -kButtonCloseShorter);
    BeginClosing(kClosing);
    // A dark machine closes without writing anything, so its kept cell and state stay as they
    // were.
    if (!ShowsBall())
        return;
    // Glow and ball fade to 0 from wherever they stand, over mTimer updates.
    mGlowAlpha.SetupChange(mGlowAlpha.GetVal(), 0, mTimer, XE_ANCM_LINEAR);
    mBall.mAlpha.SetupChange(mBall.mAlpha.GetVal(), 0, mTimer, XE_ANCM_LINEAR);
    // The result goes both to the level under the widget's key and to the object's custom data.
    LevelData().SetVal(mKey, mArcadeState);
    MvCustomData& kept = mObject->mCsData;
    kept.SetVal("ArcadeState", mArcadeState);
    // After an exit the start cell is kept instead of the ball's, so a won machine is saved as
    // state 2 at (1, 0).
    const bool left = mArcadeState != kPlaying;
    kept.SetVal("PresentRow", left ? int(MvArcadeMaze::kStartRow) : mMaze.mRow);
    kept.SetVal("PresentCol", left ? int(MvArcadeMaze::kStartCol) : mMaze.mCol);
}

void MvArcadeWidget::PressDirection(int id)
{
    mHost->PuzzlePlaySfx(kButtonSound);
    // A dark machine only shows an info line: the generic one when the object's "MoboInserted"
    // bool is set, otherwise one of two lines chosen by the profile's "ShowHints" value.
    if (!ShowsBall())
    {
        const char* text = "MV_GEN_INFO_SOMETHING_ELSE";
        if (!mObject->mCsData.GetBool("MoboInserted"))
            text = mHost->PuzzleProfileInt("ShowHints", 0) != 0 ? "s04_sc05_arcade_machine9"
                                                                : "s04_sc05_arcade_machine8";
        mHost->PuzzleShowInfo(mHost->PuzzleString(text), kInfoFlag, kInfoUpdates);
        return;
    }
    // Indexed by button id, which starts at 1, so entry 0 is never used. The right button, id 4,
    // maps to kRight (2); up 1 maps to kUp 1, down 2 to kDown 4, and left 3 to kLeft 3.
    static const int kDirections[] = {0, MvArcadeMaze::kUp, MvArcadeMaze::kDown,
                                      MvArcadeMaze::kLeft, MvArcadeMaze::kRight};
    mDirection = kDirections[id];
    mState = kRolling;
    // The handle only marks that a loop is playing; UpdateF fades it once the ball rests with no
    // direction.
    mRollSound = mHost->PuzzlePlayLoopingSfx(kRollSound);
}

// --- Rolling ----------------------------------------------------------------------------

void MvArcadeWidget::Roll()
{
    // One cell per call: nothing is stepped while the mover is still carrying the ball or while no
    // direction is set.
    if (mBall.mMover.IsMoving() || mDirection == MvArcadeMaze::kNoDirection)
        return;
    const int direction = mDirection;
    // Step updates mRow/mCol on a move, so RestingPos below already gives the next cell's spot.
    const auto step = mMaze.Step(direction);
    // dx, dy is the unit step in screen terms, with y growing downward.
    const float dx = direction == MvArcadeMaze::kLeft    ? -1.0f
                     : direction == MvArcadeMaze::kRight ? 1.0f
                                                         : 0.0f;
    const float dy = direction == MvArcadeMaze::kUp     ? -1.0f
                     : direction == MvArcadeMaze::kDown ? 1.0f
                                                        : 0.0f;
    switch (step)
    {
    case MvArcadeMaze::kMoved:
    {
        const XeVector2d from = mBallPos;
        mBallPos = RestingPos();
        // Rolling right from (1, 0) to (1, 1) glides from the old spot to the new one over
        // kCellUpdatesHorizontal (55) updates; up or down uses kCellUpdatesVertical (50).
        mBall.mMover.SetupMove(from, mBallPos, XE_AMM_LINEAR,
                               dx != 0 ? kCellUpdatesHorizontal : kCellUpdatesVertical);
        break;
    }
    case MvArcadeMaze::kBumped:
        Bump(dx, dy);
        break;
    case MvArcadeMaze::kWon:
        Leave(dx, dy, kWon, kWinSound);
        break;
    case MvArcadeMaze::kFailed:
        Leave(dx, dy, kFailed, kFailSound);
        break;
    // kStill, which Step returns with no direction, starts no move, so Update drops back to
    // waiting.
    default:
        break;
    }
}

void MvArcadeWidget::Bump(float dx, float dy)
{
    // The ball pushes kBumpPixels into the wall: moving left from x 100 gives a bump spot at 95.
    // Clearing mDirection ends the roll; Update brings the ball back to mBallPos, then to rolling,
    // and with no direction on to waiting.
    mBumpPos =
        XeVector2d(mBallPos.x + dx * float(kBumpPixels), mBallPos.y + dy * float(kBumpPixels));
    mBall.mMover.SetupMove(mBallPos, mBumpPos, XE_AMM_LINEAR, kBumpOutUpdates);
    mDirection = MvArcadeMaze::kNoDirection;
    mState = kBumpOut;
}

void MvArcadeWidget::Leave(float dx, float dy, int result, const char* sound)
{
    // The ball rolls one whole cell past its own, through the opening, fading from 1 to 0 over the
    // same kExitUpdates.
    mBumpPos = XeVector2d(mBallPos.x + dx * MvArcadeMaze::kCellWidth,
                          mBallPos.y + dy * MvArcadeMaze::kCellHeight);
    mBall.mMover.SetupMove(mBallPos, mBumpPos, XE_AMM_LINEAR, kExitUpdates);
    mBall.mAlpha.SetupChange(1, 0, kExitUpdates, XE_ANCM_LINEAR);
    mDirection = MvArcadeMaze::kNoDirection;
    mState = kLeft;
    // With these disabled only the close button is left, and ButtonClicked accepts it in kLeft.
    for (XeWidgetButton* button : {mUpButton, mRightButton, mLeftButton, mDownButton})
        button->SetDisabled(true);
    mArcadeState = result;
    // Only a win arms mTimer, which Update's kLeft branch counts down before closing by itself; a
    // failed machine waits for the close button.
    if (result == kWon)
        mTimer = kWonUpdates;
    mHost->PuzzlePlaySfx(sound);
}

// --- Updates ----------------------------------------------------------------------------

void MvArcadeWidget::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kOpening:
        // The direction buttons are enabled only once the opening count ends.
        if (CountDown())
        {
            mState = kWaiting;
            SetButtonsDisabled(false);
        }
        break;
    case kClosing:
        // Returning here skips the glow swing, so the fade-out set in Close is not replaced.
        if (CountDown())
            FinishClosing(kGone);
        return;
    case kRolling:
        Roll();
        // Roll may have moved the state to a bump or an exit. Only a roll still in kRolling with
        // an idle mover, meaning no cell step was started, goes back to waiting.
        if (mState == kRolling && !mBall.mMover.IsMoving())
        {
            mDirection = MvArcadeMaze::kNoDirection;
            mState = kWaiting;
        }
        break;
    // The bump plays out in two moves: out to mBumpPos over kBumpOutUpdates, then back to the
    // resting spot with a decelerating move over kBumpBackUpdates.
    case kBumpOut:
        if (!mBall.mMover.IsMoving())
        {
            mState = kBumpBack;
            mBall.mMover.SetupMove(mBumpPos, mBallPos, XE_AMM_DECCEL, kBumpBackUpdates);
        }
        break;
    case kBumpBack:
        if (!mBall.mMover.IsMoving())
            mState = kRolling;
        break;
    case kLeft:
        if (mArcadeState == kWon && CountDown())
            Close();
        break;
    default:
        break;
    }
    if (mState == kGone)
        return;
    // When a change ends, the next one runs toward the other end over 60..159 updates drawn from
    // the host's random. Exactly kGlowLow goes up; anything else, such as the 1 left by the
    // opening fade, goes down from kGlowHigh.
    if (!mGlowAlpha.IsChanging())
    {
        const float from = mGlowAlpha.GetVal() == kGlowLow ? kGlowLow : kGlowHigh;
        const float to = from == kGlowLow ? kGlowHigh : kGlowLow;
        mGlowAlpha.SetupChange(from, to, 60 + mHost->PuzzleRand() % 100, XE_ANCM_LINEAR);
    }
}

void MvArcadeWidget::UpdateF(float pScaleFactor)
{
    // Changers and the mover advance by the frame's scale here, not in Update; the ball's are left
    // alone while the machine is dark.
    mGlowAlpha.Change(pScaleFactor);
    mGlowAlpha.Update(pScaleFactor);
    if (ShowsBall())
    {
        mBall.mAlpha.Change(pScaleFactor);
        mBall.mAlpha.Update(pScaleFactor);
        mBall.mMover.Move(pScaleFactor);
        mBall.mMover.Update(pScaleFactor);
        // A bump or an exit clears mDirection, so the loop fades once the ball is at rest and the
        // handle is dropped.
        if (mDirection == MvArcadeMaze::kNoDirection && mRollSound >= 0 && !mBall.mMover.IsMoving())
        {
            mHost->PuzzleFadeoutLoopingSfx(kSoundFadeUpdates);
            mRollSound = -1;
        }
    }
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Drawing ----------------------------------------------------------------------------

bool MvArcadeWidget::HidesLevel(const FrameworkX::Graphics& g)
{
    // No panel is drawn before opening or after closing, so the level shows then.
    return !(mState == kBuilt || mState == kGone) &&
           PanelHidesLevel(g, FadeAlpha(mPanelAlpha, 255));
}

void MvArcadeWidget::Draw(FrameworkX::Graphics* g)
{
    if (mState == kBuilt || mState == kGone)
        return;
    const int a = FadeAlpha(mPanelAlpha, 255);
    if (a <= 0)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    // The panel's place is rounded to whole pixels; the ball's position is only truncated.
    const int px = static_cast<int>(mPanelPos.x + 0.5f);
    const int py = static_cast<int>(mPanelPos.y + 0.5f);
    g->SetColor(FrameworkX::Color(255, 255, 255, a));
    g->DrawImage(mHost->PuzzleImage(mBgImageId), px, py);
    if (ShowsBall())
    {
        const XeVector2d at = mBall.mMover.GetPos();
        g->SetColor(FrameworkX::Color(255, 255, 255, Alpha255(mBall.mAlpha.GetVal())));
        g->DrawImage(mHost->PuzzleImage(kBallImage), int(at.x), int(at.y), mBall.mRect);
        g->SetColor(FrameworkX::Color(255, 255, 255, Alpha255(mGlowAlpha.GetVal())));
        g->DrawImage(mHost->PuzzleImage(kGlowOverlay), px, py);
    }
    // The play or fail picture is drawn later, by DrawOverlay.
    QueueOverlay();
}

void MvArcadeWidget::DrawOverlay(FrameworkX::Graphics* g)
{
    // A won machine, a dark one and a closed panel show no overlay. Otherwise the play picture
    // shows while playing and the fail picture after a failed exit, drawn at the ball's fade
    // value.
    if (!ShowsBall() || mArcadeState == kWon || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, Alpha255(mBall.mAlpha.GetVal())));
    g->DrawImage(mHost->PuzzleImage(mArcadeState == kPlaying ? kPlayOverlay : kFailOverlay),
                 static_cast<int>(mPanelPos.x + 0.5f), static_cast<int>(mPanelPos.y + 0.5f));
}
