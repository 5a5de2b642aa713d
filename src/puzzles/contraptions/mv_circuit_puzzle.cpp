// The electric circuit's widget shell: the animated panel's life cycle over
// the rules, the mouse carrying pieces between cells and the drawing of the
// cells, plugs and glow. Timed steps count fixed updates; the fades and the
// cells' bounces advance by drawn frames.

#include "puzzles/contraptions/mv_circuit_puzzle.h"

#include "gamedata/xe_puzzle_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace
{

// The breaker's text shows in the level's information line for 300 updates.
constexpr unsigned kInfoFlags = 2;
constexpr int kInfoUpdates = 300;

// Cel numbers of the pictures.
constexpr int kUnlitCel = 0;
constexpr int kLitCel = 1;
constexpr int kGlowCel = 2;
constexpr int kPlugOffCel = 0;
constexpr int kPlugLiveCel = 1;
constexpr int kPlugSolvedCel = 2;
constexpr int kPlugGlowCel = 3;

// The glow's period: the constant as the pulse was tuned with.
constexpr double kGlowPi = 3.1415962;

} // namespace

MvCircuitPuzzle::MvCircuitPuzzle(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                                 const std::string& closeImageId, const std::string& panelImageId)
    : MvPuzzleWidget(std::move(host), key, panelImageId, closeImageId), mCarriedScale(1.0f)
{
    // The close time must be set before Open copies it into the timer, and the button stays hidden
    // until Open shows it and fades it in.
    mCloseTime = kFadeUpdates;
    CreateCloseButton(0, 0);
    mCloseButton->SetVisible(false);
    mHost->PuzzleSetLoopingSfxVolume(kOpenLoopVolume, kLoopVolumeUpdates);
}

MvCircuitPuzzle::~MvCircuitPuzzle()
{
    // Undoes the constructor's drop, over the same number of updates.
    mHost->PuzzleSetLoopingSfxVolume(100, kLoopVolumeUpdates);
}

// The breaker has its own picture; every other kind is numbered from kTopLeft, so kTopLeft maps to
// the prefix plus "0", the next kind to "1", and so on.
std::string MvCircuitPuzzle::PieceImage(int kind)
{
    if (kind == MvCircuitRules::kBreaker)
        return kBreakerImage;
    return kPieceImagePrefix + std::to_string(kind - MvCircuitRules::kTopLeft);
}

std::string MvCircuitPuzzle::PlugImage(MvCircuitRules::Side side)
{
    // Side index 0 uses plug picture 1, index 1 picture 4, index 2 picture 3 and index 3 picture
    // 2; the side must be 0 to 3.
    static constexpr int kPlugOfSide[4] = {1, 4, 3, 2};
    return kPlugImagePrefix + std::to_string(kPlugOfSide[side]);
}

MvCircuitPuzzle* MvCircuitPuzzle::OpenOver(std::shared_ptr<MvPuzzleHost> host,
                                           const std::string& key, const std::string& panelImageId,
                                           int index, const MvCircuitInfo* record)
{
    if (!host)
        throw std::runtime_error("AddElectricPuzzleWidget(): no level");
    // Nothing is made while a picture is missing.
    host->PuzzleImage(panelImageId);
    host->PuzzleImage(kCloseImage);
    // This loop relies on every piece kind's value lying between kBreaker and kTopBottom.
    for (int kind = MvCircuitRules::kBreaker; kind <= MvCircuitRules::kTopBottom; ++kind)
        host->PuzzleImage(PieceImage(kind));
    for (int side = 0; side < 4; ++side)
        host->PuzzleImage(PlugImage(MvCircuitRules::Side(side)));

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    // The unique_ptr destroys the panel if Layout, BuildCircuit or Open throws, so a half-built
    // panel is never left on the level. It is released only once those steps have finished.
    auto panel = std::make_unique<MvCircuitPuzzle>(host, key, kCloseImage, panelImageId);
    panel->Resize(0, 0, level.mWidth, level.mHeight);
    panel->Layout();
    panel->BuildCircuit(index, record);
    panel->Open();
    MvCircuitPuzzle* added = panel.release();
    level.AddChild(added);
    added->Invalidate();
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

void MvCircuitPuzzle::Layout()
{
    FrameworkX::Image* picture = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = picture->GetCelWidth();
    mPanelHeight = picture->GetCelHeight();
    // For example, a level 1024 wide and a panel 800 wide give x = 112; the panel's bottom edge
    // sits kBottomGap above the level's bottom.
    const int x = (mWidth - mPanelWidth) / 2;
    const int y = mHeight - mPanelHeight - kBottomGap;
    mPanelPos = XeVector2d(float(x), float(y));
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The button's top sits on the panel's bottom edge, and its right edge is 3 pixels in from the
    // panel's right edge.
    mCloseButton->Resize(x + mPanelWidth - close->GetCelWidth() - 3, y + mPanelHeight,
                         close->GetCelWidth(), close->GetCelHeight());
    // BuildCircuit reads the grid origin from the animator's panel mover, so Layout has to run
    // first.
    mAnimator.Setup(mBgImageId, mPanelPos, mWidth, mHeight);
}

void MvCircuitPuzzle::Unbuilt(const std::string& why)
{
    mHost->PuzzleLog("MvCircuitPuzzle: error: " + why +
                     "; the panel opens without a grid and counts as solved");
    // Marking the panel solved makes the first playing update go straight to the win wait. With
    // the scales cleared and no grid, Draw and CellAt skip the cells.
    mSolved = true;
    mScales.clear();
}

void MvCircuitPuzzle::BuildCircuit(int index, const MvCircuitInfo* record)
{
    const std::string circuit = "circuit " + std::to_string(index);
    if (!record)
        return Unbuilt("there is no " + circuit);
    if (const std::string why = MvCircuitRules::CheckRecord(*record); !why.empty())
        return Unbuilt(circuit + " cannot be played: " + why);

    FrameworkX::Image* breaker = mHost->PuzzleImage(kBreakerImage);
    // Cells are placed at the breaker cel's size, while clicks are counted in the first piece's
    // cel size. That size is kept at least 1 so the divisions in CellAt cannot divide by zero.
    mCellWidth = breaker->GetCelWidth();
    mCellHeight = breaker->GetCelHeight();
    FrameworkX::Image* piece = mHost->PuzzleImage(PieceImage(MvCircuitRules::kTopLeft));
    mPickWidth = std::max(1, piece->GetCelWidth());
    mPickHeight = std::max(1, piece->GetCelHeight());
    const XeVector2d panel = mAnimator.mPanelMover.GetPos();
    mGridOrigin = XeVector2d(panel.x + kGridInset, panel.y + kGridInset);
    MvPuzzleHost* host = mHost.get();
    if (!mRules.Build(*record, [host]() { return host->PuzzleRand(); }))
        return Unbuilt("the breakers of " + circuit + " could not be placed");
    const int size = mRules.Size();
    // The rectangle covers size cells each way, starting from the grid origin.
    mGridRect = FrameworkX::Rect(static_cast<int>(mGridOrigin.x), static_cast<int>(mGridOrigin.y),
                                 mCellWidth * size, mCellHeight * size);
    // Every cell rests at scale 1, row by row, matching the index row * size + col used by Bounce
    // and Draw.
    mScales.assign(size_t(size * size), XeAutoNumChgr(1.0f));

    // A plug stands one cell outside the grid, beside its cell.
    auto plugPos = [&](MvCircuitRules::Side side, int row, int col)
    {
        switch (side)
        {
        case MvCircuitRules::kTopSide:
            // Row -1 is the row just above the grid, and row or column size is the one just past
            // its last cell.
            return CellPos(-1, col);
        case MvCircuitRules::kLeftSide:
            return CellPos(row, -1);
        case MvCircuitRules::kBottomSide:
            return CellPos(size, col);
        default:
            return CellPos(row, size);
        }
    };
    mStartPlug = PlugImage(mRules.mStartSide);
    mStartPlugPos = plugPos(mRules.mStartSide, mRules.mStartRow, mRules.mStartCol);
    mEndPlug = PlugImage(mRules.mEndSide);
    // The end is a row-major cell index: with size 5, an end of 13 gives row 2 and column 3.
    mEndPlugPos = plugPos(mRules.mEndSide, record->mEnd / size, record->mEnd % size);
}

void MvCircuitPuzzle::Open()
{
    mState = kOpening;
    // mTimer is loaded here from mCloseTime, which the constructor set to kFadeUpdates.
    mTimer = mCloseTime;
    mAnimator.StartOpen(kFadeUpdates);
    mCloseButton->SetVisible(true);
    mCloseButton->SetDisabled(false);
    mCloseButton->StartAlphaFade(0, 255, kFadeUpdates);
}

void MvCircuitPuzzle::Close()
{
    // Repeated closes are ignored once closing has begun, so the animation is never restarted.
    if (mState >= kClosing)
        return;
    KeepCloseLookWhenDisabled();
    BeginClosing(kClosing);
    mAnimator.StartClose(mCloseTime);
}

void MvCircuitPuzzle::ButtonClicked(int id)
{
    // The close sound plays only when this click actually starts the closing.
    if (id != kCloseButtonId || mState >= kClosing)
        return;
    Close();
    mHost->PuzzlePlaySfx(kCloseSound);
}

XeVector2d MvCircuitPuzzle::CellPos(int row, int col) const
{
    return XeVector2d(mGridOrigin.x + float(col * mCellWidth),
                      mGridOrigin.y + float(row * mCellHeight));
}

int MvCircuitPuzzle::GlowAlpha(int frameCounter, int panelAlpha)
{
    // The result is cos² of the counter over a 180-update period, with two pulses per 360-frame
    // wrap. Frame 0 gives the full panel alpha, frame 60 gives a quarter of it (about 64 of 255),
    // and frame 90 gives about 0.
    const double c = std::cos(double(frameCounter) / 180.0 * kGlowPi);
    return static_cast<int>(c * c * double(panelAlpha) + 0.5);
}

// --- Life cycle ----------------------------------------------------------------------------

bool MvCircuitPuzzle::CheckSolved()
{
    // Solved is sticky: once it is set, the current is no longer traced. An unbuilt panel enters
    // here already solved.
    if (!mSolved && mRules.TraceCurrent())
        mSolved = true;
    return mSolved;
}

void MvCircuitPuzzle::Update()
{
    Widget::Update();
    // The counter keeps running even after the panel is gone.
    mFrameCounter = (mFrameCounter + 1) % 360;
    if (mState == kGone)
        return;
    mAnimator.Update();
    switch (mState)
    {
    case kOpening:
        if (mAnimator.IsOpen())
            mState = kPlaying;
        break;
    case kPlaying:
        if (CheckSolved())
        {
            mTimer = kWinWaitUpdates;
            mState = kWinWait;
        }
        break;
    case kWinWait:
        if (CountDown())
            Close();
        break;
    case kClosing:
        if (mAnimator.IsClosed())
        {
            // The result is written only after the close animation ends and only for a solved
            // panel; closing without solving writes nothing.
            if (mSolved)
                WriteResultTrue();
            FinishClosing(kGone);
        }
        break;
    default:
        break;
    }
}

void MvCircuitPuzzle::UpdateF(float pScaleFactor)
{
    // The bounces, the carried piece's scale and the panel's motion advance by the drawn frame's
    // scale factor, not by fixed updates.
    for (XeAutoNumChgr& scale : mScales)
    {
        scale.Change(pScaleFactor);
        scale.Update(pScaleFactor);
    }
    mCarriedScale.Change(pScaleFactor);
    mCarriedScale.Update(pScaleFactor);
    mAnimator.Move(pScaleFactor);
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Input ---------------------------------------------------------------------------------

bool MvCircuitPuzzle::CellAt(int x, int y, int& row, int& col) const
{
    if (!mRules.HasGrid() || !mGridRect.Contains(x, y))
        return false;
    // The row and column are divided by the pick size while the rectangle uses the cell size. With
    // cells 80 wide and a pick width of 80, x = 170 past the grid's left edge gives column 2.
    // Inside rejects any result beyond the grid.
    row = (y - mGridRect.mY) / mPickHeight;
    col = (x - mGridRect.mX) / mPickWidth;
    return mRules.Inside(row, col);
}

void MvCircuitPuzzle::Bounce(int row, int col)
{
    // The cell shrinks to 0.9 and grows back to 1 linearly over kBounceUpdates.
    mScales[size_t(row * mRules.Size() + col)].SetupChange(0.9f, 1.0f, kBounceUpdates,
                                                           XE_ANCM_LINEAR);
    mHost->PuzzlePlaySfx(kBadMoveSound);
}

void MvCircuitPuzzle::RefuseBreaker()
{
    mHost->PuzzleShowInfo(mHost->PuzzleString(kBreakerText), kInfoFlags, kInfoUpdates);
}

void MvCircuitPuzzle::MouseDown(int x, int y, int clickCount)
{
    // Clicks are still taken while the panel is closing; only a gone or solved panel ignores them.
    if (mSolved || mState > kClosing)
        return;
    int row = 0;
    int col = 0;
    if (!CellAt(x, y, row, col))
    {
        // A press off the grid puts any carried piece back.
        mRules.ReturnCarried();
        return;
    }
    // A double click on a cell does nothing, so a second click cannot undo the first.
    if (clickCount != 1)
        return;
    switch (mRules.Press(row, col))
    {
    case MvCircuitRules::kPicked:
        mPressed = true;
        mCarriedScale = XeAutoNumChgr(1.0f);
        // The carried piece is drawn with its corner half a cell up and left of the mouse, which
        // centres it under the pointer.
        mCarriedPos = XeVector2d(float(x - mCellWidth / 2), float(y - mCellHeight / 2));
        mHost->PuzzlePlaySfx(kPickSound);
        break;
    case MvCircuitRules::kSwapped:
        mHost->PuzzlePlaySfx(kSwapSound);
        break;
    case MvCircuitRules::kBlocked:
        Bounce(row, col);
        RefuseBreaker();
        break;
    case MvCircuitRules::kRefused:
        Bounce(row, col);
        // A plain refusal shows the breaker's text only when the refused cell holds a breaker.
        if (mRules.At(row, col).kind == MvCircuitRules::kBreaker)
            RefuseBreaker();
        break;
    default:
        break;
    }
}

void MvCircuitPuzzle::MouseUp(int x, int y, int clickCount)
{
    if (!mPressed || !mRules.mCarrying || mSolved || mState >= kGone)
        return;
    // The press flag is cleared before the target is checked, so a release off the grid and a
    // release with a double click both end the press.
    mPressed = false;
    int row = 0;
    int col = 0;
    if (!CellAt(x, y, row, col))
    {
        mRules.ReturnCarried();
        return;
    }
    // After a double-click release the piece stays carried.
    if (clickCount == 1 && mRules.Release(row, col) == MvCircuitRules::kSwapped)
        mHost->PuzzlePlaySfx(kSwapSound);
}

void MvCircuitPuzzle::MouseMove(int x, int y)
{
    mMouseX = x;
    mMouseY = y;
    if (mRules.mCarrying)
        mCarriedPos = XeVector2d(float(x - mCellWidth / 2), float(y - mCellHeight / 2));
}

void MvCircuitPuzzle::MouseDrag(int x, int y)
{
    MouseMove(x, y);
}

void MvCircuitPuzzle::MouseLeave()
{
    // A piece carried when the mouse leaves the widget goes back.
    mRules.ReturnCarried();
}

// --- Drawing ---------------------------------------------------------------------------------

void MvCircuitPuzzle::Draw(FrameworkX::Graphics* g)
{
    if (mState == kBuilt || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    mAnimator.Draw(g, *mHost);
    // The panel's fade, scaled to 0..255, becomes the alpha for the cells and plugs and the base
    // of the glow.
    const int a = std::clamp(static_cast<int>(mAnimator.mPanelFade.GetVal() * 255), 0, 255);
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, a));
    // The glow is computed before the grid test because the plugs' glow layer reads mGlow.
    mGlow = GlowAlpha(mFrameCounter, a);
    if (!mRules.HasGrid())
        return;

    int hoverRow = -1;
    int hoverCol = -1;
    if (!mSolved)
        CellAt(mMouseX, mMouseY, hoverRow, hoverCol);
    const int size = mRules.Size();
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col)
        {
            const MvCircuitRules::Cell& cell = mRules.At(row, col);
            // Only pieces from kTopLeft upward light up under the mouse, so breakers and empty
            // cells never get the hover layer.
            const bool hover =
                row == hoverRow && col == hoverCol && cell.kind >= MvCircuitRules::kTopLeft;
            DrawCell(g, cell.kind, cell.lit, cell.blocked, CellPos(row, col),
                     mScales[size_t(row * size + col)].GetVal(), mGlow, hover);
        }
    // The start plug always glows, while the end plug glows only once the panel is solved.
    DrawPlug(g, mStartPlug, mStartPlugPos, mSolved ? kPlugSolvedCel : kPlugLiveCel, true);
    DrawPlug(g, mEndPlug, mEndPlugPos, mSolved ? kPlugSolvedCel : kPlugOffCel, mSolved);
    // The carried piece is drawn last, on top of the grid, at 1.3 times its bounce scale and with
    // no lit, blocked or hover layers.
    if (mRules.mCarrying)
        DrawCell(g, mRules.mCarried, false, false, mCarriedPos,
                 mCarriedScale.GetVal() * kCarriedScale, 255, false);
}

void MvCircuitPuzzle::DrawPlug(FrameworkX::Graphics* g, const std::string& id,
                               const XeVector2d& pos, int cel, bool glow)
{
    FrameworkX::Image* plug = mHost->PuzzleImage(id);
    // Adding 0.5 before truncating rounds non-negative positions to the nearest pixel.
    const int x = static_cast<int>(pos.x + 0.5f);
    const int y = static_cast<int>(pos.y + 0.5f);
    g->DrawImage(plug, x, y, plug->GetCelRect(cel));
    if (!glow)
        return;
    // The scope restores the normal draw mode and colour after the additive glow layer.
    FrameworkX::GraphicsStateScope scope(g);
    g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
    g->SetColor(FrameworkX::Color(255, 255, 255, mGlow));
    g->DrawImage(plug, x, y, plug->GetCelRect(kPlugGlowCel));
}

void MvCircuitPuzzle::DrawCell(FrameworkX::Graphics* g, int kind, bool lit, bool blocked,
                               const XeVector2d& pos, float scale, int glow, bool hover)
{
    if (kind == MvCircuitRules::kEmpty)
        return;
    FrameworkX::Image* image = mHost->PuzzleImage(PieceImage(kind));
    FrameworkX::Transform2D transform;
    // The transform scales about the cel's centre (cx, cy), so a bouncing cell shrinks in place
    // rather than toward its corner.
    transform.Scale(scale, scale);
    const float cx = pos.x + float(image->GetCelWidth()) * 0.5f;
    const float cy = pos.y + float(image->GetCelHeight()) * 0.5f;
    auto draw = [&](int cel)
    { g->DrawImageTransformedF(image, transform, image->GetCelRect(cel), cx, cy); };

    if (lit)
    {
        // A lit piece is drawn as the lit cel, then its glow cel added in grey, then the lit cel
        // added again, with both added layers at the pulsing alpha.
        draw(kLitCel);
        FrameworkX::GraphicsStateScope scope(g);
        g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
        g->SetColor(FrameworkX::Color(100, 100, 100, glow));
        draw(kGlowCel);
        g->SetColor(FrameworkX::Color(255, 255, 255, glow));
        draw(kLitCel);
        return;
    }
    draw(kUnlitCel);
    if (!blocked && !hover)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
    // A blocked cell gets a red additive copy at the glow alpha. A hovered cell gets an additive
    // copy in the colour Draw already set, which brightens it.
    if (blocked)
        g->SetColor(FrameworkX::Color(255, 0, 0, glow));
    draw(kUnlitCel);
}
