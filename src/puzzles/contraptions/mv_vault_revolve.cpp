// The vault dials' widget shell: buttons, knob turns, sliding pegs and the
// object-bound panel's life cycle over the rules. Timed steps count fixed
// updates; the fades, the knobs and the pegs move by drawn frames.

#include "puzzles/contraptions/mv_vault_revolve.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "puzzles/contraptions/mv_widget_skip_button.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <memory>
#include <stdexcept>

namespace
{

// Adds component-wise; every layout position is stored in panel coordinates, and this is how the
// code turns it into a widget position by adding mPanelPos.
XeVector2d Plus(const XeVector2d& a, const XeVector2d& b)
{
    return XeVector2d(a.x + b.x, a.y + b.y);
}

} // namespace

// The public constructor always builds the hard dial by handing the hard layout to the protected
// constructor.
MvVaultRevolve::MvVaultRevolve(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                               const std::string& key, const std::string& bgImageId,
                               const std::string& closeImageId)
    : MvVaultRevolve(std::move(host), object, key, bgImageId, closeImageId, MvVaultLayout::Hard())
{
}

// mPegs gets one peg per layout place, the same count that mRules.mSlots is resized to, so the
// code can index pegs by a slot's value and places by a slot's index. mRules keeps a reference to
// the layout, which is why Hard() and Easy() hand out function-local statics.
MvVaultRevolve::MvVaultRevolve(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                               const std::string& key, const std::string& bgImageId,
                               const std::string& closeImageId, const MvVaultLayout& layout)
    : MvPuzzleWidget(std::move(host), key, bgImageId, closeImageId), mObject(object),
      mRules(layout), mPegs(layout.mPlaces.size())
{
    mHost->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
}

// By now the base has taken the moved `host`, so the skip hint is built from mHost; with no object
// it gets a null data pointer.
MvVaultRevolveEasy::MvVaultRevolveEasy(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                       const std::string& key, const std::string& bgImageId,
                                       const std::string& closeImageId)
    : MvVaultRevolve(std::move(host), object, key, bgImageId, closeImageId, MvVaultLayout::Easy()),
      mSkipHint(*mHost, object ? &object->mCsData : nullptr)
{
}

MvVaultRevolve* MvVaultRevolve::OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                         const std::string& key)
{
    // A null host throws before any lookup, widget or cursor change.
    if (!host)
        throw std::runtime_error("AddVaultRevolveWidget(): no level");
    const bool easy = host->PuzzleProfileInt(kHintsKey, 0) != 0;
    const char* bg = easy ? kEasyBgImage : kBgImage;
    // Nothing is made while a picture is missing.
    for (const char* id : {bg, kCloseImage, kKnobImage, kPegImage, kClockImage, kAnticlockImage})
        host->PuzzleImage(id);
    if (easy)
    {
        // The easy dial also needs the skip hint's picture and font, so they are looked up now,
        // before anything is made.
        host->PuzzleImage(MvSkipHint::kImage);
        host->PuzzleFont(MvSkipHint::kFont);
    }

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    // The vault stays in the unique_ptr through Resize and Open, so a throw from either frees it.
    // Only after both have run is it released and handed to the level as a raw pointer.
    std::unique_ptr<MvVaultRevolve> vault;
    if (easy)
        vault = std::make_unique<MvVaultRevolveEasy>(host, object, key, bg, kCloseImage);
    else
        vault = std::make_unique<MvVaultRevolve>(host, object, key, bg, kCloseImage);
    vault->Resize(0, 0, level.mWidth, level.mHeight);
    vault->Open();
    MvVaultRevolve* added = vault.release();
    level.AddChild(added);
    added->Invalidate();
    // The help is keyed by kHelpKey whichever dial opened, so the first opening of either dial
    // shows it.
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

// --- Building ---------------------------------------------------------------------------

void MvVaultRevolve::Open()
{
    // The closing length is set before anything else, so a Close at any later point already has a
    // duration.
    mCloseTime = kPanelCloseUpdates;
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    mPanelPos = XeVector2d(0, 0);
    // The dial must exist before the fades below can start on its knobs and pegs.
    BuildDial();
    // Knobs and pegs fade in from 0 to 1 over the same update count as the panel.
    OpenPanel(kOpening, kPanelOpenUpdates);
    for (Knob& knob : mKnobs)
        knob.mAlpha.SetupChange(0, 1, kPanelOpenUpdates, XE_ANCM_LINEAR);
    for (Peg& peg : mPegs)
        peg.mAlpha.SetupChange(0, 1, kPanelOpenUpdates, XE_ANCM_LINEAR);
    OnBuilt();

    // With no object the count reads 0, which ShuffleLength raises to one move.
    int count = mObject ? mObject->mCsData.GetInt(kShuffleKey) : 0;
    // The log depends on the count. For 1500, ShuffleLength answers 1000, which differs and the
    // count is positive, so it is logged and 1000 moves are made. For -3 the first test fails and
    // the second logs it. A count of 0 also makes one move, but nothing is logged.
    if (count != MvVaultRules::ShuffleLength(count) && count > 0)
        mHost->PuzzleLog("MvVaultRevolve: \"InitialRevolve\" " + std::to_string(count) +
                         " is beyond the longest shuffle, " +
                         std::to_string(MvVaultRules::kMaxShuffle) + " moves are made");
    else if (count < 0)
        mHost->PuzzleLog("MvVaultRevolve: \"InitialRevolve\" " + std::to_string(count) +
                         " is negative, one move is made");
    // The raw count is passed on; the rules clamp it again themselves.
    Shuffle(count);
}

void MvVaultRevolve::BuildDial()
{
    const MvVaultLayout& layout = mRules.mLayout;
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The close button sits at the panel's bottom-right corner, pulled left by mCloseInset (0 for
    // the hard dial, 10 for the easy one).
    CreateCloseButton(mPanelPos.x + float(mPanelWidth - close->GetCelWidth()) - layout.mCloseInset,
                      mPanelPos.y + float(mPanelHeight - close->GetCelHeight()));
    KeepCloseLookWhenDisabled();
    for (int i = 0; i < MvVaultRules::kMoveCount; ++i)
    {
        const XeVector2d& at = layout.mRotateButtons[i];
        // Button ids are move + 1, so ids 1..4 map to moves 0..3. Even moves are clockwise and get
        // the clockwise picture. ButtonClicked subtracts the 1 again.
        AddPuzzleButton(MvVaultRules::Clockwise(i) ? kClockImage : kAnticlockImage, i + 1,
                        mPanelPos.x + at.x, mPanelPos.y + at.y);
    }
    for (int k = 0; k < 2; ++k)
    {
        // Each opening replaces both knobs outright, dropping any angle or fade left from an
        // earlier opening.
        mKnobs[k] = Knob();
        mKnobs[k].mPos = Plus(mPanelPos, layout.mKnobs[k]);
    }
    // With the slots reset to identity, peg i stands on place i. Its number is also its picture
    // cel, so peg i starts still and at home.
    mRules.Reset();
    for (size_t i = 0; i < mPegs.size(); ++i)
    {
        Peg& peg = mPegs[i];
        const XeVector2d at = Plus(mPanelPos, layout.mPlaces[i]);
        peg = Peg();
        peg.mNumber = int(i);
        peg.mMover = XeAutoMover(at);
        peg.mTarget = at;
        peg.mStart = at;
    }
}

// --- Moves ------------------------------------------------------------------------------

void MvVaultRevolve::RotatePegs(int move)
{
    for (const MvVaultStep& step : mRules.Rotate(move))
    {
        // Each step gives the peg the screen positions of its old and new place. The slide itself
        // starts in StartTurn, which moves only pegs flagged here.
        Peg& peg = mPegs[size_t(step.mPeg)];
        peg.mStart = Plus(mPanelPos, mRules.mLayout.mPlaces[size_t(step.mFrom)]);
        peg.mTarget = Plus(mPanelPos, mRules.mLayout.mPlaces[size_t(step.mTo)]);
        peg.mMoving = true;
    }
    // This compares enum values: kPlaying, kClosing, kGone and kTurning are all above kOpening, so
    // only kBuilt and kOpening stay silent.
    if (mState > kOpening)
        mHost->PuzzlePlaySfx(kPegsSound);
}

void MvVaultRevolve::StartTurn(int move)
{
    // Update counts the timer down in kTurning and then runs CheckSolved.
    mState = kTurning;
    mTimer = kTurnUpdates;
    SetDialButtonsDisabled(true);
    // RingOf picks the knob: moves 0 and 1 turn the left knob, 2 and 3 the right.
    Knob& knob = mKnobs[MvVaultRules::RingOf(move)];
    float start = 0, end = 0;
    // Clockwise from an angle of 39, 39.5 truncates to 39, so the turn restarts at 0 and ends at
    // 9.75, drawn as cel 10. Anticlockwise from 0, the turn starts at 39 and ends at 29.25, drawn
    // as cel 29.
    MvVaultKnobTurn::From(knob.mAngle.GetVal(), MvVaultRules::Clockwise(move), start, end);
    knob.mAngle.SetupChange(start, end, kTurnUpdates, XE_ANCM_LINEAR);
    // The slides run by drawn frames in UpdateF, while the turn's end comes from the fixed-update
    // timer.
    for (Peg& peg : mPegs)
        if (peg.mMoving)
            peg.mMover.SetupMove(peg.mStart, peg.mTarget, XE_ANCM_LINEAR, kTurnUpdates);
}

void MvVaultRevolve::Shuffle(int count)
{
    // The arrangement is drawn from the host's random source; mRules.mSlots is changed in place.
    mRules.Shuffle(count, [this] { return mHost->PuzzleNextRandom(); });
    // The rules moved the pegs; each now stands, still, on its place.
    for (size_t place = 0; place < mRules.mSlots.size(); ++place)
    {
        Peg& peg = mPegs[size_t(mRules.mSlots[place])];
        peg.mTarget = Plus(mPanelPos, mRules.mLayout.mPlaces[place]);
        peg.mStart = peg.mTarget;
        // The mover is replaced rather than told to move, so the shuffle is never animated.
        peg.mMover = XeAutoMover(peg.mTarget);
        peg.mMoving = false;
    }
}

void MvVaultRevolve::CheckSolved()
{
    // A solved dial closes straight from the turn; the flag makes EndClosing write the result.
    if (mRules.Solved())
    {
        mSolved = true;
        Close();
        return;
    }
    SetDialButtonsDisabled(false);
    // The state goes back to kOpening with a one-update timer. ButtonClicked drops presses until
    // Update's countdown reaches kPlaying, which enables the buttons again.
    mState = kOpening;
    mTimer = kRewakeUpdates;
    // The flags are cleared so the next RotatePegs marks only the pegs of its own ring; StartTurn
    // slides every peg still flagged.
    for (Peg& peg : mPegs)
        peg.mMoving = false;
}

// --- Buttons and closing ----------------------------------------------------------------

void MvVaultRevolve::ButtonClicked(int id)
{
    // Only a playing dial takes a press; the buttons sleep in every other
    // state, and a click that still arrives is dropped.
    if (mState != kPlaying)
        return;
    // The close id is tested before the range check. Any id outside 1..4 that is not the close id
    // is dropped.
    if (id == kCloseButtonId)
    {
        Close();
        return;
    }
    if (id < 1 || id > MvVaultRules::kMoveCount)
        return;
    // RotatePegs must run before StartTurn, because StartTurn slides only the pegs RotatePegs
    // flagged. The rules change at the press, so the win test after the turn reads the new
    // arrangement.
    mHost->PuzzlePlaySfx(kButtonSound);
    RotatePegs(id - 1);
    StartTurn(id - 1);
}

void MvVaultRevolve::SetDialButtonsDisabled(bool disabled)
{
    SetButtonsDisabled(disabled);
}

void MvVaultRevolve::Close()
{
    BeginClosing(kClosing);
    for (Knob& knob : mKnobs)
        knob.mAlpha.SetupChange(knob.mAlpha.GetVal(), 0, std::max(1, mTimer), XE_ANCM_LINEAR);
    for (Peg& peg : mPegs)
        peg.mAlpha.SetupChange(peg.mAlpha.GetVal(), 0, std::max(1, mTimer), XE_ANCM_LINEAR);
    OnClosing();
}

void MvVaultRevolve::EndClosing()
{
    // Solved, the result is written; an unsolved close lowers the stored shuffle count instead,
    // and only when there is an object.
    if (mSolved)
        WriteResultTrue();
    else if (mObject)
    {
        // Each unsolved closing makes the next shuffle shorter.
        const int count = mObject->mCsData.GetInt(kShuffleKey);
        // 35 becomes 25 and 12 becomes 2, while 10 and anything below it stay as they are.
        if (count > kLoweringStep)
            mObject->mCsData.SetVal(kShuffleKey, count - kLoweringStep);
    }
    FinishClosing(kGone);
}

// --- Updates ----------------------------------------------------------------------------

void MvVaultRevolve::Update()
{
    // The base update runs first, then the state machine. The kOpening branch serves both the
    // first opening and the wake-up after a failed turn.
    Widget::Update();
    if (mState == kOpening)
    {
        if (CountDown())
        {
            mState = kPlaying;
            SetDialButtonsDisabled(false);
        }
    }
    else if (mState == kClosing)
    {
        if (CountDown())
            EndClosing();
    }
    else if (mState == kTurning)
    {
        if (CountDown())
            CheckSolved();
    }
    else if (mState == kPlaying)
        UpdatePlaying();
}

void MvVaultRevolve::UpdateF(float pScaleFactor)
{
    // Alphas, angles and slides advance by the frame's scale factor, separately from the
    // fixed-update timers.
    for (Knob& knob : mKnobs)
        for (XeAutoNumChgr* value : {&knob.mAlpha, &knob.mAngle})
        {
            value->Change(pScaleFactor);
            value->Update(pScaleFactor);
        }
    for (Peg& peg : mPegs)
    {
        peg.mAlpha.Change(pScaleFactor);
        peg.mAlpha.Update(pScaleFactor);
        peg.mMover.Move(pScaleFactor);
        peg.mMover.Update(pScaleFactor);
    }
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Drawing ----------------------------------------------------------------------------

void MvVaultRevolve::Draw(FrameworkX::Graphics* g)
{
    // Nothing is drawn before Open or after the closing has finished.
    if (mState == kBuilt || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    const int b = DrawBackdropAndPanel(g, kBackdropMax);
    // When the backdrop-and-panel draw answers 0 or less, the knobs and pegs are skipped.
    if (b <= 0)
        return;
    FrameworkX::Image* knobs = mHost->PuzzleImage(kKnobImage);
    for (const Knob& knob : mKnobs)
    {
        g->SetColor(FrameworkX::Color(255, 255, 255, FadeAlpha(knob.mAlpha, 255)));
        g->DrawImage(knobs, static_cast<int>(knob.mPos.x), static_cast<int>(knob.mPos.y),
                     knobs->GetCelRect(MvVaultKnobTurn::Cel(knob.mAngle.GetVal())));
    }
    FrameworkX::Image* pegs = mHost->PuzzleImage(kPegImage);
    for (const Peg& peg : mPegs)
    {
        const XeVector2d at = peg.mMover.GetPos();
        g->SetColor(FrameworkX::Color(255, 255, 255, FadeAlpha(peg.mAlpha, 255)));
        // Each peg always shows the cel of its own number wherever it stands, drawn at the mover's
        // float position.
        g->DrawImageF(pegs, at.x, at.y, pegs->GetCelRect(peg.mNumber));
    }
}

// --- The easy dial's skip button ---------------------------------------------------------

void MvVaultRevolveEasy::OnBuilt()
{
    const FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The skip button sits 10 in from the panel's left edge. Its top lies the close picture's cel
    // width plus 10 above the widget's bottom, shifted by mPanelPos.y.
    const float x = mPanelPos.x + 10;
    const float y = float(mHeight) + mPanelPos.y - 10 - float(close->GetCelWidth());
    AdoptPuzzleButton(mSkipHint.CreateButton(this, kSkipId, x, y), Follow::kClose);
    // The button appears over the same number of updates as the panel's opening.
    mSkipHint.ShowButton(kPanelOpenUpdates);
}

void MvVaultRevolveEasy::SetDialButtonsDisabled(bool disabled)
{
    MvVaultRevolve::SetDialButtonsDisabled(disabled);
    // Enabling goes through the hint, which wakes the skip button only once filled; disabling uses
    // the base path alone.
    if (!disabled)
        mSkipHint.EnableIfFilled();
}

void MvVaultRevolveEasy::ButtonClicked(int id)
{
    // Every id other than the skip id takes the hard dial's path, including the close and rotate
    // ids.
    if (id != kSkipId)
    {
        MvVaultRevolve::ButtonClicked(id);
        return;
    }
    // A press outside play, or before the fill is full, is ignored.
    if (mState != kPlaying || !mSkipHint.IsFilled())
        return;
    // The flag makes EndClosing write the result exactly as a real solution would.
    mSolved = true;
    Close();
}

void MvVaultRevolveEasy::OnClosing()
{
    // The skip button hides over the closing's remaining updates.
    mSkipHint.HideButton(mTimer);
}

void MvVaultRevolveEasy::UpdatePlaying()
{
    // The profile is read on each update, so turning hints off mid-play stops the fill from
    // advancing.
    if (mHost->PuzzleProfileInt(kHintsKey, 0) != 0)
        mSkipHint.Update();
}
