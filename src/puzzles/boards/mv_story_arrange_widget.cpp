// The story board's widget shell: the shutter's life cycle around the
// rules, the mouse, the sounds and the drawing. Timed steps count fixed
// updates; the shutter, the shadow and the carried picture's mover advance
// by drawn frames.

#include "puzzles/boards/mv_story_arrange_widget.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "puzzles/contraptions/mv_widget_skip_button.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{

// Rounds by adding a half and truncating toward zero: 12.5 gives 13 and 12.4 gives 12.
int Pixel(float value)
{
    return static_cast<int>(value + 0.5f);
}

} // namespace

// The base is built before the members, so mHost is already set when the board's random source
// captures its raw pointer; every random number the board uses comes from the host's PuzzleRand.
MvStoryArrangeWidget::MvStoryArrangeWidget(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                           const std::string& key, const std::string& bgImageId,
                                           const std::string& picturePrefix,
                                           const std::string& closeImageId,
                                           const std::string& fontId)
    : MvPuzzleWidget(std::move(host), key, bgImageId, closeImageId), mObject(object),
      mFontId(fontId), mPicturePrefix(picturePrefix),
      mBoard([h = mHost.get()] { return h->PuzzleRand(); }),
      mSkipHint(*mHost, object ? &object->mCsData : nullptr)
{
    // The board builds every picture id from this prefix, both for the deal and for checking the
    // ids that Restore reads back.
    mBoard.mPicturePrefix = mPicturePrefix;
    mHost->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
}

MvStoryArrangeWidget* MvStoryArrangeWidget::OpenOver(std::shared_ptr<MvPuzzleHost> host,
                                                     MvGameObject* object, const std::string& key)
{
    if (!host)
        throw std::runtime_error("AddStoryArrangeWidget(): no level");
    // LoadImages and React read the object's custom data without a check, so a call without an
    // object is refused here.
    if (!object)
        throw std::runtime_error("AddStoryArrangeWidget(): no object");
    // Nothing is made while a picture is missing.
    for (const char* id : {kBgImage, kCloseImage, kShadowImage})
        host->PuzzleImage(id);
    for (int k = 1; k <= MvStoryBoard::kPictures; ++k)
        host->PuzzleImage(kPicturePrefix + std::to_string(k));
    for (int frame = 1; frame <= kShutterFrames; ++frame)
    {
        host->PuzzleImage(ShutterImage(frame));
        host->PuzzleImage(ShutterShadowImage(frame));
    }
    host->PuzzleImage(MvSkipHint::kImage);
    host->PuzzleFont(MvSkipHint::kFont);
    host->PuzzleFont(kFont);

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    // The unique_ptr keeps ownership until the widget is handed to the level, so an exception from
    // Resize or Open still destroys the widget.
    auto board = std::make_unique<MvStoryArrangeWidget>(host, object, key, kBgImage, kPicturePrefix,
                                                        kCloseImage, kFont);
    board->Resize(0, 0, level.mWidth, level.mHeight);
    board->Open();
    MvStoryArrangeWidget* added = board.release();
    level.AddChild(added);
    // This runs only after Open, which sets the panel's position and size and the tray rectangle
    // that Deal and Restore's place check use.
    added->LoadImages();
    added->Invalidate();
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

std::string MvStoryArrangeWidget::ShutterImage(int frame)
{
    return "board_shutter" + std::to_string(frame);
}

std::string MvStoryArrangeWidget::ShutterShadowImage(int frame)
{
    return "board_shadow" + std::to_string(frame);
}

void MvStoryArrangeWidget::Open()
{
    mCloseTime = kCloseUpdates;
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    // With the panel at the widget's origin, the fixed tray rectangle below means the same in
    // panel and widget coordinates.
    mPanelPos = XeVector2d(0, 0);
    mBoard.mPanelPos = mPanelPos;
    mBoard.mPanelSize = XeVector2d(float(mPanelWidth), float(mPanelHeight));
    mBoard.mTrayRect = FrameworkX::Rect(781, 86, 194, 518);

    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The button's corner is kButtonMargin, 50, in from the panel's right and bottom edges, so the
    // whole button sits that far inside the panel.
    CreateCloseButton(mPanelPos.x + float(mPanelWidth - close->GetCelWidth() - kButtonMargin),
                      mPanelPos.y + float(mPanelHeight - close->GetCelHeight() - kButtonMargin));
    AdoptPuzzleButton(mSkipHint.CreateButton(
                          this, kSkipId, mPanelPos.x + float(kButtonMargin),
                          mPanelPos.y + float(mPanelHeight - close->GetCelWidth() - kButtonMargin)),
                      Follow::kClose);
    mState = kOpening;
    mTimer = kFadeInUpdates;
    mCloseButton->StartAlphaFade(0, 255, kFadeInUpdates);
    if (HintsOn())
        mSkipHint.ShowButton(kFadeInUpdates);
    // At frame 1 and not rolling, DrawShutterLayer uses the blend as the frame's alpha, so this is
    // the closed shutter fading in over 30 updates.
    mShutterBlend.SetupChange(0, 1, kFadeInUpdates, XE_ANCM_LINEAR);
    // kOpening counts this down once the fade has ended, giving the 80-update wait before the
    // roll.
    mTimer = kClosedWaitUpdates;
    mShutterFrame = 1;
    mShutterOpening = true;
    mShutterRolling = false;
}

void MvStoryArrangeWidget::LoadImages()
{
    // Restore returns an empty reason on success; on failure it has cleared both lists, and the
    // reason is logged before a new deal.
    if (MvStoryBoard::HasStored(mObject->mCsData))
    {
        const std::string why = mBoard.Restore(mObject->mCsData);
        if (why.empty())
            return;
        mHost->PuzzleLog("MvStoryArrangeWidget::LoadImages(): the pictures kept by \"" +
                         mObject->mName + "\" do not fit (" + why + "); dealt anew");
    }
    mBoard.Deal();
}

void MvStoryArrangeWidget::SaveImages()
{
    // This is called from ButtonClicked after its holding check, so each closing stores tray and
    // board, solved or not.
    mBoard.Save(mObject->mCsData);
}

bool MvStoryArrangeWidget::HintsOn()
{
    // A missing value reads as 0, which means off; any other value turns hints on.
    return mHost->PuzzleProfileInt(MvSkipHint::kHintsKey, 0) != 0;
}

// --- Input ------------------------------------------------------------------------------

void MvStoryArrangeWidget::React(const MvStoryReaction& reaction)
{
    // The sound names come from the object's custom data under SoundPicked and SoundPlaced; an
    // empty name plays nothing.
    if (reaction.mSound != MvStoryReaction::kNoSound)
    {
        const std::string sound = mObject->mCsData.GetString(
            reaction.mSound == MvStoryReaction::kPicked ? "SoundPicked" : "SoundPlaced");
        if (!sound.empty())
            mHost->PuzzlePlaySfx(sound);
    }
    if (reaction.mCursor >= 0)
        mHost->PuzzleChangeCursor(reaction.mCursor);
    // The shadow fades over kMoveUpdates, the same length as the board's moves, so it settles as
    // the picture arrives.
    if (reaction.mShadow == MvStoryReaction::kShadowIn)
        mShadowAlpha.SetupChange(0, 255, MvStoryBoard::kMoveUpdates, XE_ANCM_DECCEL);
    else if (reaction.mShadow == MvStoryReaction::kShadowOut)
        mShadowAlpha.SetupChange(255, 0, MvStoryBoard::kMoveUpdates, XE_ANCM_DECCEL);
}

void MvStoryArrangeWidget::MouseDown(int x, int y, int clickCount)
{
    // Pictures are handled only on the open board, never under the shutter.
    if (mState != kPlaying)
        return;
    React(mBoard.MouseDown(x, y, clickCount));
}

void MvStoryArrangeWidget::MouseMove(int x, int y)
{
    mBoard.MouseMove(x, y);
}

void MvStoryArrangeWidget::ButtonClicked(int id)
{
    if (id != kCloseButtonId && id != kSkipId)
        return;
    // Refused while a picture is held and outside kPlaying, so the opening roll cannot be cut
    // short and a closing cannot start twice.
    if (mBoard.IsHolding() || mState != kPlaying)
        return;
    if (id == kSkipId)
    {
        if (MvWidgetSkipButton* skip = mSkipHint.Button())
            skip->SetDisabled(true);
        // A skip counts as solved, so kFading writes the result just as it does for a win.
        mSolved = true;
    }
    mState = kRollingDown;
    mShutterRolling = true;
    mTimer = kShutDownWaitUpdates;
    // Play shows frame 4; stepping to 3 starts the roll down, with frame 3 fading in over frame 4.
    // kRollingDown repeats this down to frame 1, in three steps of 20 updates.
    --mShutterFrame;
    StartShutterStep();
    mHost->PuzzlePlaySfx(kShutsSound);
    // The skip button goes with the close button: neither acts while the
    // shutter comes down.
    SetButtonsDisabled(true);
    SaveImages();
}

// --- Updates ----------------------------------------------------------------------------

void MvStoryArrangeWidget::StartShutterStep()
{
    mShutterBlend.SetupChange(0, 1, kShutterStepUpdates, XE_ANCM_LINEAR);
}

void MvStoryArrangeWidget::Update()
{
    Widget::Update();
    if (mState == kBuilt || mState == kGone)
        return;
    if (mCloseButton)
        mCloseButton->SetVisible(!mBoard.IsHolding());
    switch (mState)
    {
    case kOpening:
        if (mShutterBlend.IsChanging())
            break;
        if (mTimer > 0)
        {
            --mTimer;
            return;
        }
        // The panel appears at once, still hidden under the closed shutter, which is drawn after
        // it.
        mPanelAlpha.SetCurrent(1);
        mState = kRollingUp;
        mTimer = kClosedWaitUpdates;
        mShutterRolling = true;
        StartShutterStep();
        mHost->PuzzlePlaySfx(kRollsSound);
        // Frame 2 now rolls up over frame 1, which fades out beneath it.
        ++mShutterFrame;
        break;
    case kRollingUp:
        if (mShutterBlend.IsChanging())
            break;
        // Frames 2, 3 and 4 each take one 20-update step; frame 4 then stays drawn at full alpha
        // while the board is played.
        if (mShutterFrame >= kShutterFrames)
        {
            mShutterRolling = false;
            mShutterOpening = false;
            mState = kPlaying;
            mCloseButton->SetDisabled(false);
            mSkipHint.EnableIfFilled();
        }
        else
        {
            ++mShutterFrame;
            StartShutterStep();
        }
        break;
    case kPlaying:
        mSkipHint.Update();
        break;
    case kRollingDown:
        if (mShutterBlend.IsChanging())
            break;
        // The shutter goes down to frame 1 first, then waits the 100 updates of
        // kShutDownWaitUpdates set in ButtonClicked.
        if (mShutterFrame > 1)
        {
            --mShutterFrame;
            StartShutterStep();
            break;
        }
        if (mTimer > 0)
        {
            --mTimer;
            return;
        }
        mShutterRolling = false;
        mShutterOpening = false;
        mState = kFading;
        mTimer = kCloseUpdates;
        // When not rolling, frame 1 takes the blend as its alpha, so this fades the closed shutter
        // out over 30 updates; the panel under it disappears at once.
        mShutterBlend.SetupChange(1, 0, kCloseUpdates, XE_ANCM_LINEAR);
        mPanelAlpha.SetCurrent(0);
        mCloseButton->StartAlphaFade(255, 0, kCloseUpdates);
        if (HintsOn())
            mSkipHint.HideButton(kCloseUpdates);
        break;
    case kFading:
        // Once CountDown returns true, a solved or skipped board writes true under the key; an
        // unsolved one writes nothing.
        if (CountDown())
        {
            if (mSolved)
                WriteResultTrue();
            FinishClosing(kGone);
            return;
        }
        break;
    default:
        break;
    }

    // Land completes a landing or a swap whose move has ended; a picture lifted out by a swap
    // flies to the last mouse position.
    React(mBoard.Land(mHost->PuzzleLastMousePos()));
    // Only the open board is judged: a board kept solved is judged once its
    // shutter is up, and closes the ordinary way.
    if (mState == kPlaying)
    {
        // The test runs once after each landing that leaves the board full.
        const bool due = !mBoard.mWinChecked;
        // Example: a full board in the wrong order has mWinChecked false, so due is true; WinTest
        // sets the flag and fails, so the message and sound come once, and later updates see due
        // false until a landing clears the flag.
        if (mBoard.WinTest())
        {
            mSolved = true;
            // A full board holds every picture, so none is carried, and this closes the ordinary
            // way.
            ButtonClicked(kCloseButtonId);
        }
        else if (due && mBoard.mWinChecked)
        {
            mShowWrong = true;
            mHost->PuzzlePlaySfx(kWrongSound);
        }
    }
    if (mBoard.IsHolding() || mBoard.mBoard.size() != size_t(MvStoryBoard::kPictures))
        mShowWrong = false;
}

void MvStoryArrangeWidget::UpdateF(float pScaleFactor)
{
    for (XeAutoNumChgr* fade : {&mShutterBlend, &mShadowAlpha})
    {
        fade->Change(pScaleFactor);
        fade->Update(pScaleFactor);
    }
    mBoard.StepMover(pScaleFactor);
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Drawing ----------------------------------------------------------------------------

bool MvStoryArrangeWidget::HidesLevel(const FrameworkX::Graphics& g)
{
    return !(mState == kBuilt || mState == kGone) &&
           PanelHidesLevel(g, FadeAlpha(mPanelAlpha, 255));
}

void MvStoryArrangeWidget::DrawShutterLayer(FrameworkX::Graphics* g, std::string (*image)(int))
{
    const int s = std::clamp(static_cast<int>(mShutterBlend.GetVal() * 255.0f), 0, 255);
    const int x = Pixel(mPanelPos.x), y = Pixel(mPanelPos.y);
    auto draw = [&](int frame, int alpha)
    {
        if (frame < 1 || frame > kShutterFrames || alpha <= 0)
            return;
        FrameworkX::Image* picture = mHost->PuzzleImage(image(frame));
        g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
        g->DrawImage(picture, x, y, picture->GetCelRect(0));
    };
    // Rolling up, the old frame fades out under the new one, which is drawn fully; rolling down,
    // the new lower frame fades in over the full higher one; at rest, the single frame takes the
    // blend as its alpha.
    if (mShutterRolling && mShutterOpening)
    {
        draw(mShutterFrame - 1, 255 - s);
        draw(mShutterFrame, 255);
    }
    else if (mShutterRolling)
    {
        draw(mShutterFrame + 1, 255);
        draw(mShutterFrame, s);
    }
    else
        draw(mShutterFrame, s);
}

void MvStoryArrangeWidget::Draw(FrameworkX::Graphics* g)
{
    if (mState == kBuilt || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    // This alpha also colours the pictures and the message, so they fade with the panel.
    if (const int a = FadeAlpha(mPanelAlpha, 255); a > 0)
    {
        g->SetColor(FrameworkX::Color(255, 255, 255, a));
        FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
        g->DrawImage(panel, Pixel(mPanelPos.x), Pixel(mPanelPos.y), panel->GetCelRect(0));
        // The tray is drawn first, then the board, each in list order, so later pictures cover
        // earlier ones; TopmostAt searches in that order reversed.
        for (const auto* list : {&mBoard.mTray, &mBoard.mBoard})
            for (const MvStoryImage& image : *list)
            {
                FrameworkX::Image* picture = mHost->PuzzleImage(image.mImageId);
                g->DrawImage(picture, Pixel(image.mPos.x), Pixel(image.mPos.y),
                             picture->GetCelRect(0));
            }
        if (mShowWrong)
        {
            FrameworkX::Font* font = mHost->PuzzleFont(mFontId);
            const std::string text = mHost->PuzzleString(kWrongText);
            const int boardCentre =
                MvStoryBoard::kCellX + MvStoryBoard::kCols * MvStoryBoard::kPictureSize / 2;
            g->SetFont(font);
            g->SetColor(FrameworkX::Color(255, 212, 138, a));
            g->DrawString(text, Pixel(mPanelPos.x) + boardCentre - font->StringWidth(text) / 2,
                          Pixel(mPanelPos.y) + kWrongTextY + font->GetAscent());
        }
    }
    // The held picture and its shadow are drawn over every list picture, placed from the mover's
    // centre less 86.5.
    if (mBoard.IsHolding())
    {
        const XeVector2d centre = mBoard.mHeldImage.mMover.GetPos();
        const int x = static_cast<int>(centre.x - 86.5f);
        const int y = static_cast<int>(centre.y - 86.5f);
        const int shadow = std::clamp(static_cast<int>(mShadowAlpha.GetVal()), 0, 255);
        if (shadow > 0)
        {
            FrameworkX::Image* picture = mHost->PuzzleImage(mShadowImageId);
            g->SetColor(FrameworkX::Color(255, 255, 255, shadow));
            g->DrawImage(picture, x, y, picture->GetCelRect(0));
        }
        FrameworkX::Image* picture = mHost->PuzzleImage(mBoard.mHeldImage.mImageId);
        g->SetColor(FrameworkX::Color(255, 255, 255, 255));
        g->DrawImage(picture, x, y, picture->GetCelRect(0));
    }
    // The shutter and its shadow are drawn last, so the closed shutter covers the panel and any
    // held picture.
    DrawShutterLayer(g, &ShutterImage);
    DrawShutterLayer(g, &ShutterShadowImage);
}
