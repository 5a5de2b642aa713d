// The hydraulic panel's widget shell: its valves, the levers' moves, the
// bubbles drawn over the pipes and the object-bound panel's life cycle over
// the rules. Timed steps count fixed updates, the bubbles' too; the fades
// and the levers' glides advance by drawn frames.

#include "puzzles/contraptions/mv_hydraulic_panel.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_app_host.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace
{

struct ValvePlace
{
    const char* image;
    float x;
    float y;
};

// Relative to the panel's corner, ids 1..5 in order.
constexpr ValvePlace kValvePlaces[MvHydraulicRules::kValveCount] = {
    {"WG_oil_main", 217, 101}, {"WG_oil_outlet_left", 57, 102}, {"WG_oil_outlet_right", 394, 102},
    {"WG_oil_lever", 90, 147}, {"WG_oil_lever", 38, 167},
};

// Each lever's rest positions, down then up, relative to the panel's corner.
constexpr float kLeverDownX = 204;
constexpr float kLeverUpX = 266;
// Indexed by kUpper (0) and kLower (1), as are kLeverKeys; with the panel's corner at (100, 50)
// the lower lever's up rest is (366, 287).
constexpr float kLeverY[2] = {166, 237};
constexpr const char* kLeverKeys[2] = {"LEVER_STATE_UPPER", "LEVER_STATE_LOWER"};

// The info line's flag the hint is shown with.
constexpr unsigned kHintInfoFlag = 2;

// A bubble's sway: its amplitude plus a slow sine of its phase.
constexpr float kWobbleSine = 3;
// Step adds one to the phase per update, so the sine term repeats about every 2π·63 ≈ 396 updates.
constexpr float kWobblePeriod = 63;

} // namespace

// --- Valves -------------------------------------------------------------------------------

MvHydraulicPanelButton::MvHydraulicPanelButton(FrameworkX::ButtonListener* listener, int id,
                                               bool open, FrameworkX::Image* image)
    : XeWidgetButton(image, id, listener), mOpen(open)
{
    mAlpha.SetCurrent(1);
    // A picture with zero rows or columns still counts as one cel, so the open end mCelCount - 1
    // is never negative.
    mCelCount = std::max(1, image->mRows * image->mCols);
    mCel = open ? mCelCount - 1 : 0;
    mFromCel = mCel;
}

void MvHydraulicPanelButton::Toggle()
{
    mOpen = !mOpen;
    mTurning = true;
    // The turn starts from whatever cel is showing, so a toggle mid-turn reverses from there
    // instead of jumping to an end.
    mFromCel = mCel;
    // The first fade is the current cel over itself; a 4-cel valve shutting from open shows 3→3,
    // 3→2, 2→1, 1→0, about 20 updates.
    mTurnFade.SetupChange(0, 1, kTurnStepUpdates, XE_ANCM_LINEAR);
}

void MvHydraulicPanelButton::Update()
{
    XeWidgetButton::Update();
    if (!mTurning)
        return;
    mTurnFade.Change(1);
    mTurnFade.Update(1);
    if (mTurnFade.IsChanging())
    {
        Invalidate();
        return;
    }
    // One cel on towards the end it turns to, or the turn is done there.
    const int end = mOpen ? mCelCount - 1 : 0;
    if (mCel == end)
        mTurning = false;
    else
    {
        mFromCel = mCel;
        mCel += mOpen ? 1 : -1;
        mTurnFade.SetupChange(0, 1, kTurnStepUpdates, XE_ANCM_LINEAR);
    }
    Invalidate();
}

void MvHydraulicPanelButton::Draw(FrameworkX::Graphics* g)
{
    if (!mVisible || mNoDraw || !mNormalImage)
        return;
    const int alpha = XeFadeAlpha(mAlpha);
    if (alpha <= 0)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
    if (!mTurning)
    {
        g->DrawImage(mNormalImage, 0, 0, mNormalImage->GetCelRect(mCel));
        return;
    }
    // The turn cross-fades from the cel it left; both follow the valve's
    // own fade, so a turn ending during the panel's closing fades with it.
    g->DrawImage(mNormalImage, 0, 0, mNormalImage->GetCelRect(mFromCel));
    // Clamped to 0..1; with alpha 200 halfway through a step the new cel is drawn at 100 over the
    // old one at 200.
    const float over = std::clamp(mTurnFade.GetVal(), 0.0f, 1.0f);
    g->SetColor(FrameworkX::Color(255, 255, 255, static_cast<int>(float(alpha) * over)));
    g->DrawImage(mNormalImage, 0, 0, mNormalImage->GetCelRect(mCel));
}

// --- The panel ----------------------------------------------------------------------------

MvHydraulicPanel::MvHydraulicPanel(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                   const std::string& upperKey, const std::string& lowerKey,
                                   const std::string& bgImageId, const std::string& closeImageId,
                                   int oilMode)
    : MvPuzzleWidget(std::move(host), upperKey, bgImageId, closeImageId), mObject(object),
      mUpperKey(upperKey), mLowerKey(lowerKey), mOilMode(oilMode)
{
    mHost->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
}

MvHydraulicPanel* MvHydraulicPanel::OpenOver(std::shared_ptr<MvPuzzleHost> host,
                                             MvGameObject* object, const std::string& upperKey,
                                             const std::string& lowerKey, int oilMode)
{
    if (!host)
        throw std::runtime_error("AddHydraulicWidget(): no level");
    if (!object)
        throw std::runtime_error("AddHydraulicWidget(): no object");
    // Nothing is made while a picture is missing.
    for (const char* id :
         {kBgImage, kCloseImage, kOilImage, kPistonImage, kBubbleImage, kKnobsImage})
        host->PuzzleImage(id);
    for (int i = 0; i < MvHydraulicRules::kValveCount; ++i)
        host->PuzzleImage(ValveImage(i));

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    auto panel = std::make_unique<MvHydraulicPanel>(host, object, upperKey, lowerKey, kBgImage,
                                                    kCloseImage, oilMode);
    // Spans the whole level, while Open centres the panel picture inside it.
    panel->Resize(0, 0, level.mWidth, level.mHeight);
    panel->Open();
    // The unique_ptr no longer deletes the panel; the level gets the raw pointer as a child and
    // the caller gets it too.
    MvHydraulicPanel* added = panel.release();
    level.AddChild(added);
    added->Invalidate();
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

const char* MvHydraulicPanel::ValveImage(int index)
{
    return kValvePlaces[index].image;
}

std::string MvHydraulicPanel::ValveStateKey(int index)
{
    return "COCK_STATE_" + std::to_string(index);
}

void MvHydraulicPanel::Open()
{
    mCloseTime = kPanelCloseUpdates;
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    const FrameworkX::Widget& level = mHost->PuzzleLevel();
    // Integer division before the float: a level 800 wide and a panel 501 wide give x = 299 / 2 =
    // 149.
    mPanelPos = XeVector2d(float((level.mWidth - mPanelWidth) / 2),
                           float((level.mHeight - mPanelHeight) / 2));
    Build();
    OpenPanel(kOpening, kPanelOpenUpdates);
}

void MvHydraulicPanel::Build()
{
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    CreateCloseButton(mPanelPos.x + float(mPanelWidth - close->GetCelWidth()),
                      mPanelPos.y + float(mPanelHeight));

    for (int lever : {MvHydraulicRules::kUpper, MvHydraulicRules::kLower})
    {
        // A missing key gives a down lever; the bool doubles as the rest index, 0 down and 1 up.
        mRules.mLeverUp[lever] = StoredFlag(kLeverKeys[lever]);
        mRules.mLeverCommand[lever] = MvHydraulicRules::kLeverNone;
        mLeverRest[lever][0] = XeVector2d(mPanelPos.x + kLeverDownX, mPanelPos.y + kLeverY[lever]);
        mLeverRest[lever][1] = XeVector2d(mPanelPos.x + kLeverUpX, mPanelPos.y + kLeverY[lever]);
        mLeverMover[lever].Reset();
        mLeverMover[lever].SetCurrentPosition(mLeverRest[lever][mRules.mLeverUp[lever]]);
    }

    for (int i = 0; i < MvHydraulicRules::kValveCount; ++i)
    {
        const bool open = StoredFlag(ValveStateKey(i));
        mRules.mValveOpen[i] = open;
        FrameworkX::Image* image = mHost->PuzzleImage(kValvePlaces[i].image);
        // Ids 1..5 keep valves apart from the close button; ButtonClicked maps back with id - 1,
        // while ValveStateKey uses the 0-based index.
        auto* valve = new MvHydraulicPanelButton(this, i + 1, open, image);
        valve->Resize(static_cast<int>(mPanelPos.x + kValvePlaces[i].x),
                      static_cast<int>(mPanelPos.y + kValvePlaces[i].y), image->GetCelWidth(),
                      image->GetCelHeight());
        // Enabled only when Update's opening count ends.
        valve->SetDisabled(true);
        mValves[i] = AdoptPuzzleButton(valve);
    }

    if (InOilMode())
    {
        // The verdict on the stored valves comes first; InitJunctions then clears each junction's
        // active flag, which RouteOil never clears, before the routes are laid.
        CheckLevers();
        mRules.InitJunctions();
        RouteOil();
    }
}

bool MvHydraulicPanel::StoredFlag(const std::string& key)
{
    MvCustomData& data = mObject->mCsData;
    if (data.IfExistsBool(key))
        return data.GetBool(key);
    // Neither stored: false, so a fresh object starts with valves shut and levers down.
    if (!data.IfExistsInt(key))
        return false;
    const int value = data.GetInt(key);
    if (value == 0 || value == 1)
        return value == 1;
    // Another int goes to the nearer end and is logged: 5 reads as true, -3 as false.
    const int clamped = value < 0 ? 0 : 1;
    mHost->PuzzleLog("MvHydraulicPanel: the object's " + key + " is " + std::to_string(value) +
                     ", no valve or lever state; taken as " + std::to_string(clamped));
    return clamped == 1;
}

bool MvHydraulicPanel::LevelFlagNamedBy(const char* objectKey)
{
    const std::string key = mObject->mCsData.GetString(objectKey);
    MvCustomData& level = LevelData();
    return !key.empty() && level.IfExistsBool(key) && level.GetBool(key);
}

// --- Valves, levers and oil ----------------------------------------------------------------

void MvHydraulicPanel::ButtonClicked(int id)
{
    if (id == kCloseButtonId)
    {
        // Ignored during the opening and closing fades; accepted in every other state after the
        // opening.
        if (mState == kPlaying || mState == kLeversMoving || mState == kOilFlowing ||
            mState == kTrapDoor)
            Close();
        return;
    }
    if (id < 1 || id > MvHydraulicRules::kValveCount)
        return;
    // Only while playing: not during the flow, the levers' moves, the trap
    // door's wait, nor the fades.
    if (mState != kPlaying)
        return;
    mHost->PuzzlePlaySfx(kValveSound);
    MvHydraulicPanelButton* valve = mValves[id - 1];
    valve->Toggle();
    mRules.mValveOpen[id - 1] = valve->mOpen;
    // Outside oil mode the valve only turns: no oil runs, no lever is judged and the state stays
    // playing.
    if (InOilMode())
    {
        mState = kOilFlowing;
        // Valves lock for 100 updates; when the count ends, Update returns to playing and judges
        // the levers.
        mTimer = kFlowUpdates;
        RouteOil();
    }
    CountHintClick(kHintAfterValve);
}

void MvHydraulicPanel::MouseDown(int x, int y, int)
{
    // Half-open over the panel picture: its left and top edges count, its right and bottom edges
    // do not.
    if (float(x) >= mPanelPos.x && float(x) < mPanelPos.x + float(mPanelWidth) &&
        float(y) >= mPanelPos.y && float(y) < mPanelPos.y + float(mPanelHeight))
        CountHintClick(kHintAfterClick);
}

void MvHydraulicPanel::CountHintClick(int showTime)
{
    // The count rises in oil mode but never shows a hint there; outside it the fifth counted click
    // resets the count.
    if (++mHintClicks <= kHintClicks || InOilMode())
        return;
    mHintClicks = 0;
    // Needs both the profile's ShowHints and the level flag named by the object's OilInserted
    // string.
    if (mHost->PuzzleProfileInt("ShowHints", 0) != 0 && LevelFlagNamedBy("OilInserted"))
        mHost->PuzzleShowInfo(mHost->PuzzleString(kHintText), kHintInfoFlag, showTime);
}

void MvHydraulicPanel::RouteOil()
{
    if (mRules.RouteOil())
        mHost->PuzzlePlaySfx(kFlowSound);
}

void MvHydraulicPanel::CheckLevers()
{
    const std::array<int, 2> set = mRules.CheckLevers(LevelData().GetInt(kSetupStateKey));
    for (int lever : {MvHydraulicRules::kUpper, MvHydraulicRules::kLower})
    {
        if (set[lever] != MvHydraulicRules::kLeverTwitch)
            continue;
        const bool up = mRules.mLeverUp[lever];
        const XeVector2d rest = mLeverRest[lever][up];
        // Toward the other rest: an up lever at panel x 266 nudges left to 256, a down one at 204
        // right to 214, over kTwitchUpdates.
        const float nudge = up ? -kTwitchDistance : kTwitchDistance;
        mLeverMover[lever].SetupMove(XeVector2d(rest.x + nudge, rest.y), XE_AMM_LINEAR,
                                     kTwitchUpdates);
    }
    // Unconditional from playing, even when no lever has a command; in other states left alone.
    if (mState == kPlaying)
        mState = kLeversMoving;
}

bool MvHydraulicPanel::StepLevers(int lever)
{
    int& command = mRules.mLeverCommand[lever];
    XeAutoMover& mover = mLeverMover[lever];
    // A flip changes the stored side at once and glides 100 updates to the new rest; the next
    // steps wait for the glide.
    if (command == MvHydraulicRules::kLeverFlip)
    {
        const bool up = !mRules.mLeverUp[lever];
        mRules.mLeverUp[lever] = up;
        mover.SetupMove(mLeverRest[lever][up], XE_AMM_LINEAR, kFlipUpdates);
        command = MvHydraulicRules::kLeverNone;
        return false;
    }
    // Waits out any glide, including a twitch's nudge.
    if (mover.IsMoving())
        return false;
    if (command == MvHydraulicRules::kLeverTwitch)
    {
        // The twitch's return leg to the unchanged rest.
        mover.SetupMove(mLeverRest[lever][mRules.mLeverUp[lever]], XE_AMM_LINEAR, kTwitchUpdates);
        command = MvHydraulicRules::kLeverNone;
        return false;
    }
    return true;
}

void MvHydraulicPanel::WriteLevers()
{
    LevelData().SetVal(mUpperKey, mRules.mLeverUp[MvHydraulicRules::kUpper]);
    LevelData().SetVal(mLowerKey, mRules.mLeverUp[MvHydraulicRules::kLower]);
}

void MvHydraulicPanel::Close()
{
    BeginClosing(kClosing);
    for (int lever : {MvHydraulicRules::kUpper, MvHydraulicRules::kLower})
        mObject->mCsData.SetVal(kLeverKeys[lever], mRules.mLeverUp[lever]);
    WriteLevers();
    for (int i = 0; i < MvHydraulicRules::kValveCount; ++i)
        mObject->mCsData.SetVal(ValveStateKey(i), mValves[i]->mOpen);
}

// --- Updates ------------------------------------------------------------------------------

void MvHydraulicPanel::Update()
{
    Widget::Update();
    // New bubbles only while the panel is live; bubbles already alive keep stepping in every state
    // and finish their fades.
    const bool emits = mState == kPlaying || mState == kLeversMoving || mState == kOilFlowing;
    if (InOilMode())
    {
        if (emits)
            mRules.Emit([this] { return mHost->PuzzleNextRandom(); });
        mRules.StepBubbles();
    }
    switch (mState)
    {
    case kOpening:
        if (CountDown())
        {
            mState = kPlaying;
            SetButtonsDisabled(false);
        }
        break;
    case kClosing:
        if (CountDown())
            FinishClosing(kGone);
        break;
    case kPlaying:
        // Only noticed while playing, so a flow or lever move under way finishes first.
        if (LevelFlagNamedBy("TrapDoorOpen"))
        {
            mState = kTrapDoor;
            mTimer = kTrapDoorUpdates;
        }
        break;
    case kOilFlowing:
        if (CountDown())
        {
            mState = kPlaying;
            // Always leads to the levers' state; with no command and no glide, both StepLevers
            // calls return true on the next update and the panel plays again.
            CheckLevers();
        }
        break;
    case kLeversMoving:
        // Short-circuit: the lower lever is not stepped until the upper one has settled, so its
        // command waits.
        if (StepLevers(MvHydraulicRules::kUpper) && StepLevers(MvHydraulicRules::kLower))
        {
            // The level's keys are written each time the levers settle, even when neither moved.
            WriteLevers();
            mState = kPlaying;
        }
        break;
    case kTrapDoor:
        if (CountDown())
        {
            // Closes through the close button's own path, which saves the levers and valves.
            mState = kPlaying;
            ButtonClicked(kCloseButtonId);
        }
        break;
    default:
        break;
    }
}

void MvHydraulicPanel::UpdateF(float pScaleFactor)
{
    // Lever glides advance by drawn frames, scaled by pScaleFactor, and only in oil mode.
    if (InOilMode())
        for (XeAutoMover& mover : mLeverMover)
        {
            mover.Move(pScaleFactor);
            mover.Update(pScaleFactor);
        }
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Drawing ------------------------------------------------------------------------------

void MvHydraulicPanel::Draw(FrameworkX::Graphics* g)
{
    if (mState == kBuilt || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    // The panel's alpha also drives the knobs; at zero nothing more is drawn.
    const int a = DrawBackdropAndPanel(g, kBackdropMax);
    if (a <= 0)
        return;
    const int x = static_cast<int>(mPanelPos.x + 0.5f);
    const int y = static_cast<int>(mPanelPos.y + 0.5f);
    const FrameworkX::Color white(255, 255, 255, a);
    if (InOilMode())
    {
        FrameworkX::Image* oil = mHost->PuzzleImage(mOilImageId);
        g->DrawImage(oil, x, y, oil->GetCelRect(0));
    }
    FrameworkX::Image* piston = mHost->PuzzleImage(kPistonImage);
    for (const XeAutoMover& mover : mLeverMover)
    {
        const XeVector2d p = mover.GetPos();
        g->DrawImage(piston, static_cast<int>(p.x), static_cast<int>(p.y), piston->GetCelRect(0));
    }
    FrameworkX::Image* bubble = mHost->PuzzleImage(kBubbleImage);
    const FrameworkX::Rect cel = bubble->GetCelRect(0);
    for (const MvOilBubble& b : mRules.mBubbles)
    {
        if (!b.mAlive)
            continue;
        // The same offset moves x and y, a diagonal sway: wobble -2 at phase 99 gives -2 +
        // 3·sin(1.57) ≈ 1.
        const float wobble =
            float(b.mWobble) + kWobbleSine * std::sin(float(b.mPhase) / kWobblePeriod);
        const float cx = mPanelPos.x + b.mX + wobble;
        const float cy = mPanelPos.y + b.mY + wobble;
        // The bubble's own fade, peaking at kAlpha 0.2, which is 51 of 255.
        const int alpha = std::clamp(static_cast<int>(b.mAlpha.GetVal() * 255), 0, 255);
        g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
        g->DrawImage(bubble, static_cast<int>(cx - float(cel.mWidth) / 2),
                     static_cast<int>(cy - float(cel.mHeight) / 2), cel);
    }
    g->SetColor(white);
    FrameworkX::Image* knobs = mHost->PuzzleImage(kKnobsImage);
    g->DrawImage(knobs, x, y, knobs->GetCelRect(0));
}
