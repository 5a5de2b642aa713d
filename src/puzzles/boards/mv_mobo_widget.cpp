// The logic-gate board's widget shell: the life cycle around the rules, the
// test's states, the sparks, the sounds and the drawing. Timed steps count
// fixed updates; the fades, the lamps, the carried gate's mover and the
// sparks advance by drawn frames.

#include "puzzles/boards/mv_mobo_widget.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_particle_init_info.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{

// Rounds a non-negative coordinate to the nearest whole pixel by adding a half and truncating:
// 12.5 becomes 13 and 12.4 becomes 12.
int Pixel(float value)
{
    return static_cast<int>(value + 0.5f);
}

// The black backdrop behind the panel stops at this alpha rather than 255, so the level still
// shows faintly through at full fade.
constexpr int kBackdropMax = 200;

} // namespace

MvMoboWidget::MvMoboWidget(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                           const std::string& key, const std::string& bgImageId,
                           const std::string& closeImageId)
    : MvPuzzleWidget(std::move(host), key, bgImageId, closeImageId), mObject(object)
{
    mHost->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
}

MvMoboWidget::~MvMoboWidget()
{
    DeleteParticleSystem(mSparks);
}

std::vector<std::string> MvMoboWidget::PictureIds()
{
    // The fixed pictures, then one transform picture per lamp: with kLamps = 9 that adds
    // MV_IMG_CMN_transform0 through MV_IMG_CMN_transform8. OpenOver looks up each of these before
    // it builds anything.
    std::vector<std::string> ids = {kBgImage,
                                    kCloseImage,
                                    kLightImage,
                                    kButtonImage,
                                    "MV_IMG_CMN_not_gate",
                                    "MV_IMG_CMN_rest_not_1",
                                    "MV_IMG_CMN_rest_not_2",
                                    "MV_IMG_CMN_or_gate",
                                    "MV_IMG_CMN_rest_or",
                                    "MV_IMG_CMN_and_gate",
                                    "MV_IMG_CMN_rest_and"};
    for (int k = 0; k < MvMoboBoard::kLamps; ++k)
        ids.push_back("MV_IMG_CMN_transform" + std::to_string(k));
    return ids;
}

MvMoboWidget* MvMoboWidget::OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                     const std::string& key)
{
    // Both pointers are checked before the level is touched, so a bad call leaves nothing
    // half-built.
    if (!host)
        throw std::runtime_error("AddMoboWidget(): no level");
    if (!object)
        throw std::runtime_error("AddMoboWidget(): no object");
    // Nothing is made while a picture is missing.
    for (const std::string& id : PictureIds())
        host->PuzzleImage(id);

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    auto board = std::make_unique<MvMoboWidget>(host, object, key, kBgImage, kCloseImage);
    board->Resize(0, 0, level.mWidth, level.mHeight);
    board->Open();
    // The level takes ownership through AddChild, so the unique_ptr lets go first and will not
    // delete the added widget.
    MvMoboWidget* added = board.release();
    level.AddChild(added);
    // LoadGates must follow Open: Open sets the board's panel size from the background picture,
    // and Restore rejects gates placed off that panel.
    added->LoadGates();
    added->Invalidate();
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

void MvMoboWidget::Open()
{
    mCloseTime = kPanelCloseUpdates;
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    mPanelPos = XeVector2d(0, 0);
    // The board's bounds follow the background cel rather than its default 1024 x 768.
    mBoard.mPanelSize = XeVector2d(float(mPanelWidth), float(mPanelHeight));
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // Bottom-right corner inset by kCloseMargin: a 1024 x 768 panel with a 40 x 40 close picture
    // puts the button at (974, 718).
    CreateCloseButton(mPanelPos.x + float(mPanelWidth - close->GetCelWidth() - kCloseMargin),
                      mPanelPos.y + float(mPanelHeight - close->GetCelHeight() - kCloseMargin));
    OpenPanel(kOpening, kPanelOpenUpdates);
}

void MvMoboWidget::LoadGates()
{
    // With nothing stored the gates start afresh silently; only stored data that Restore rejects
    // is logged.
    if (MvMoboBoard::HasStored(mObject->mCsData))
    {
        const std::string why = mBoard.Restore(mObject->mCsData);
        if (why.empty())
            return;
        mHost->PuzzleLog("MvMoboWidget::LoadGates(): the gates kept by \"" + mObject->mName +
                         "\" do not fit (" + why + "); they start afresh");
    }
    // Reached both when nothing is stored and after a failed Restore, which leaves both lists
    // empty.
    mBoard.DefaultGates();
}

void MvMoboWidget::StartSparks(const XeVector2d& at)
{
    std::vector<XeParticleInitInfo> infos;
    // Without the emitter, any earlier spark system is deleted and no new one is started.
    if (!mHost->PuzzleEmitterInfos(kSparksId, infos))
    {
        DeleteParticleSystem(mSparks);
        mHost->PuzzleLog(std::string("MvMoboWidget::StartSparks(): no emitter \"") + kSparksId +
                         "\"");
        return;
    }
    // The system is rebuilt from the infos for every spark, then moved to the point and restarted,
    // so a later failure starts fresh.
    CreateParticleSystem(infos, mSparks);
    const float pos[2] = {at.x, at.y};
    SetParticleSystemPos(pos, mSparks);
    RestartParticleSystem(mSparks);
}

// --- Input ------------------------------------------------------------------------------

void MvMoboWidget::React(const MvMoboReaction& reaction)
{
    // Indexed by MvMoboReaction::Sound, so the order must match that enum: kPicked = 1 picks
    // kPickupSound and kSpark = 4 picks kSparkSound. The nullptr at kNoSound is never played
    // because of the check below.
    static const char* const kSounds[] = {nullptr, kPickupSound, kPlacedSound, kButtonSound,
                                          kSparkSound};
    // A started test puts the widget in kTestRunning and disables the buttons; ButtonClicked also
    // refuses the close in that state.
    if (reaction.mTestStarted)
    {
        mState = kTestRunning;
        SetButtonsDisabled(true);
    }
    if (reaction.mSpark)
    {
        mSparksOn = true;
        StartSparks(reaction.mSparkAt);
    }
    if (reaction.mSound != MvMoboReaction::kNoSound)
        mHost->PuzzlePlaySfx(kSounds[reaction.mSound]);
    if (reaction.mCursor >= 0)
        mHost->PuzzleChangeCursor(reaction.mCursor);
}

void MvMoboWidget::MouseDown(int x, int y, int clickCount)
{
    // Clicks already work while the panel fades in; a test or a closing
    // takes none.
    if (mState > kPlaying || mState == kBuilt)
        return;
    // The board's answer brings its sound, its cursor and a possible test start.
    React(mBoard.MouseDown(x, y, clickCount));
}

void MvMoboWidget::MouseMove(int x, int y)
{
    mBoard.MouseMove(x, y);
}

void MvMoboWidget::MouseDrag(int x, int y)
{
    mBoard.MouseDrag(x, y);
}

void MvMoboWidget::MouseUp(int x, int y, int clickCount)
{
    MvPuzzleWidget::MouseUp(x, y, clickCount);
    // Only a press that picked a gate puts one down, and no test or closing
    // starts while a gate is carried.
    React(mBoard.MouseUp(x, y, clickCount));
}

void MvMoboWidget::ButtonClicked(int id)
{
    // Save writes only the loose and placed lists, so a carried gate would be left out; the close
    // waits until it is put down.
    if (id != kCloseButtonId || mBoard.IsHolding())
        return;
    // kTestPassed is let through because Update closes a passed panel by calling this method.
    if (mState != kPlaying && mState != kTestPassed)
        return;
    BeginClosing(kClosing);
    mObject->mCsData.SetVal("ReturnMobo", true);
    // CheckGates also answers true after a passed test.
    LevelData().SetVal(mKey, mBoard.CheckGates());
    mBoard.Save(mObject->mCsData);
}

// --- Updates ----------------------------------------------------------------------------

void MvMoboWidget::Update()
{
    Widget::Update();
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
        // return rather than break: a closing panel lands no gate.
        if (CountDown())
            FinishClosing(kGone);
        return;
    case kTestRunning:
        React(mBoard.StepTest());
        // The board leaves the timer at 0 right after a pass, or after a failure's wait and fade;
        // only then does the widget end the test.
        if (mBoard.mTimer == 0)
        {
            mState = kPlaying;
            mBoard.EndTest();
            SetButtonsDisabled(false);
            mSparksOn = false;
            // A pass disables the buttons again and counts kPassedUpdates (100) before closing by
            // itself.
            if (mBoard.mTestPassed)
            {
                mState = kTestPassed;
                SetButtonsDisabled(true);
                mTimer = kPassedUpdates;
            }
        }
        break;
    case kTestPassed:
        if (CountDown())
            ButtonClicked(kCloseButtonId);
        break;
    default:
        break;
    }
    // Landing runs in every state between built and gone except closing, so a gate whose move
    // ended lands even during a test or the pass countdown.
    if (mState != kBuilt && mState != kGone)
        React(mBoard.Land(mHost->PuzzleLastMousePos()));
}

void MvMoboWidget::UpdateF(float pScaleFactor)
{
    // The mover and the sparks advance by the frame's scale factor rather than by fixed updates.
    mBoard.StepMover(pScaleFactor);
    if (mSparksOn)
    {
        MoveParticleSystem(mSparks, pScaleFactor);
        UpdateParticleSystem(mSparks, pScaleFactor);
    }
    // The lamps fade only during a test; outside one they stay as EndTest left them.
    if (mState == kTestRunning)
        mBoard.StepLamps(pScaleFactor);
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Drawing ----------------------------------------------------------------------------

void MvMoboWidget::Draw(FrameworkX::Graphics* g)
{
    if (mState == kBuilt || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    if (const int a = FadeAlpha(mBackdropAlpha, kBackdropMax); a > 0)
    {
        g->SetColor(FrameworkX::Color(0, 0, 0, a));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    // The panel's alpha tints every picture through colorizing; at 0 nothing of the panel is
    // drawn.
    const int b = FadeAlpha(mPanelAlpha, 255);
    if (b <= 0)
        return;
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, b));
    auto draw = [&](const std::string& id, const XeVector2d& at, int cel)
    {
        FrameworkX::Image* picture = mHost->PuzzleImage(id);
        g->DrawImage(picture, Pixel(at.x), Pixel(at.y), picture->GetCelRect(cel));
    };
    draw(mBgImageId, mPanelPos, 0);
    // Loose gates are drawn under the light, the button, the lamps and the placed gates, in list
    // order.
    for (const MvGate& gate : mBoard.mLooseGates)
        draw(gate.mRestImageId, gate.mPos, 0);
    draw(kLightImage, mBoard.mLightPos, mBoard.mTestPassed ? 1 : 0);
    draw(kButtonImage, mBoard.mTestButtonPos, mBoard.mTestRunning ? 1 : 0);
    // The carried gate is left to DrawOverlay rather than drawn here.
    if (mBoard.IsHolding())
        QueueOverlay();
    if (mState == kTestRunning)
        for (const MvCircuitPart& lamp : mBoard.mLamps)
        {
            // The fade value is clamped into 0..255 before it becomes a colour.
            const int alpha = std::clamp(static_cast<int>(lamp.mAlpha.GetVal()), 0, 255);
            g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
            draw(lamp.mImageId, lamp.mPos, lamp.mValue ? 1 : 0);
        }
    g->SetColor(FrameworkX::Color(255, 255, 255, 255));
    for (const MvGate& gate : mBoard.mPlacedGates)
        draw(gate.mImageId, gate.mPos, 0);
    if (mSparksOn)
        DrawParticleSystem(g, mSparks);
}

void MvMoboWidget::DrawOverlay(FrameworkX::Graphics* g)
{
    if (!mBoard.IsHolding() || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, 255));
    // The mover holds the gate's centre; a centre at (300, 400) draws the picture's corner at
    // (245, 344).
    const XeVector2d centre = mBoard.mHeldGate.mMover.GetPos();
    FrameworkX::Image* picture = mHost->PuzzleImage(mBoard.mHeldGate.mImageId);
    g->DrawImage(picture, Pixel(centre.x - float(MvMoboBoard::kHalfW)),
                 Pixel(centre.y - float(MvMoboBoard::kHalfH)), picture->GetCelRect(0));
}
