/*
 * Runs the main menu. MvMenu creates the four boards from kBoards as disabled child buttons; after
 * Trigger it reveals them one by one from the highest key down, then sends their hovers and clicks
 * to the info line, play, exit, the options panel or the profile dialog. MvMenuScene, built by the
 * menu, picks one of four backdrops (day or night, clear or rain) from the clock, the profile and
 * the configuration, and loads that backdrop's pictures, particle systems and audio. Each fixed
 * update the menu steps the info line and the scene; each drawn frame it moves the scene objects,
 * the wind and the leaves. The scene fills the menu's mSceneObjects, and the menu deletes them.
 */
#include "screens/mv_menu.h"

#include "app/core/xe_common.h"
#include "app/core/xe_log.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_transform.h"
#include "level/xe_level_host.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "resources/player/xe_sound_player.h"
#include "screens/mv_menu_groups.h"
#include "screens/mv_menu_services.h"
#include "screens/mv_menu_twinkle.h"
#include "screens/mv_profile_dialog.h"
#include "screens/vu_options_widget.h"
#include "scripting/xe_script_app.h"
#include "widgets/mv_widget_button.h"
#include "widgets/xe_font_wrap.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_widget_manager.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

using FrameworkX::Color;
using FrameworkX::Graphics;
using FrameworkX::GraphicsStateScope;
using FrameworkX::Image;
using FrameworkX::Rect;

// The boards' pictures and hover sound, through the level services.
class MvMenuButtonHost : public MvWidgetButtonHost
{
public:
    // Gives the board buttons their picture lookup and hover sound through the level host; it
    // keeps a reference, so the host must outlive it.
    explicit MvMenuButtonHost(XeLevelHost& host) : mHost(host) {}
    Image* FindButtonImage(const std::string& id) override { return XeImageWrap(id).GetImage(); }
    void PlayHoverSound(const std::string& soundId) override
    {
        mHost.LevelSound().PlaySfx(soundId);
    }

private:
    XeLevelHost& mHost;
};

namespace
{

// One board: key orders the reveal and indexes mButtons, id is what the click and hover handlers
// receive, image and highlight are picture ids, swingStep goes to the button, x and y place it,
// and poly holds four click corners as x, y pairs.
struct BoardSpec
{
    int key;
    int id;
    const char* image;
    const char* highlight;
    int swingStep;
    int x, y;
    float poly[8];
};

// In creation order; the key orders the reveal (highest first).
const BoardSpec kBoards[] = {
    {1, MvMenu::kPlayBoard, "MV_IMG_MENU_PLAY", "MV_IMG_MENU_HIGHLIGHT_PLAY", 22, 741, 283,
     {45, 50, 129, 41, 131, 73, 48, 83}},
    {0, MvMenu::kOptionsBoard, "MV_IMG_MENU_OPTION", "MV_IMG_MENU_HIGHLIGHT_OPTION", 24, 748, 365,
     {19, 48, 162, 39, 162, 70, 20, 82}},
    {3, MvMenu::kProfileBoard, "MV_IMG_MENU_PROFILE", "MV_IMG_MENU_HIGHLIGHT_PROFILES", 22, 752,
     454, {26, 42, 163, 39, 165, 68, 26, 78}},
    {2, MvMenu::kExitBoard, "MV_IMG_MENU_EXIT", "MV_IMG_MENU_HIGHLIGHT_EXIT", 20, 760, 544,
     {53, 42, 136, 43, 137, 72, 54, 73}},
};

// Besides the boards' pictures; a background is drawn by day, the other by
// night.
const char* const kEveryScenePictures[] = {"MV_IMG_MENU_POLE", "MV_IMG_MENU_MENU_BOARD",
                                           "MV_IMG_MENU_MORVESSA", "MV_IMG_MENU_MENU_BG",
                                           "MV_IMG_MENU_MENU_BG_NIGHT"};

// The prefix of the error BuildSystem throws for an id without emitters; the id is appended to it.
const char* const kWindEmitterError = "MvMenuObjTorch::SetupParticleSystem(): Could not find emitter Id ";

// Formats one int into a 96-byte buffer; snprintf truncates a longer result instead of writing
// past the buffer. For example, "MV_IMG_MENU_POLE%d" with 2 gives "MV_IMG_MENU_POLE2".
std::string Format(const char* format, int n)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

Image* Picture(const std::string& id)
{
    return XeImageWrap(id).GetImage();
}

// The descriptions of the id at (0, 0), restarted; an unknown id throws.
void BuildSystem(XeLevelHost& host, const std::string& id, XeParticleSystem& out)
{
    std::vector<XeParticleInitInfo> infos;
    // An id without emitters throws here, before CreateParticleSystem is reached.
    if (!host.LevelData().FindEmitterInfos(id, infos))
        throw std::runtime_error(kWindEmitterError + id);
    CreateParticleSystem(infos, out);
    const float origin[2] = {0, 0};
    SetParticleSystemPos(origin, out);
    RestartParticleSystem(out);
}

// Moves, then updates, by the same fraction; the leaves and the weather are both stepped through
// this.
void StepSystem(XeParticleSystem& system, float t)
{
    MoveParticleSystem(system, t);
    UpdateParticleSystem(system, t);
}

// A missing profile also reads 0, which ChooseVariant treats as a stored variant 0 and as "not
// exited".
int ProfileValue(TiXmlDocument* profile, const char* key)
{
    int value = 0; // keys missing from an old profile read as their defaults
    if (profile)
        XeXmlData::get_int(*profile, key, value);
    return value;
}

// Any other value, including one outside 0..3, counts as neither day nor night, so ChooseVariant
// draws a new variant for it.
bool IsDayVariant(int v)
{
    return v == MvMenuScene::kDayClear || v == MvMenuScene::kDayRain;
}

bool IsNightVariant(int v)
{
    return v == MvMenuScene::kNightClear || v == MvMenuScene::kNightRain;
}

} // namespace

// ---------------------------------------------------------------------------
// MvMenu

bool MvMenu::DrawsInEveryScene(const std::string& id)
{
    // True for the shared pictures and for every board's picture and highlight, whatever the
    // variant; any other id gives false.
    for (const char* picture : kEveryScenePictures)
        if (id == picture)
            return true;
    for (const BoardSpec& board : kBoards)
        if (id == board.image || id == board.highlight)
            return true;
    return false;
}

MvMenu::MvMenu(XeLevelHost* gobj)
    : mServices(MakeHostMenuServices(*gobj)),
      mButtonHost(std::make_unique<MvMenuButtonHost>(*gobj)), mGobj(gobj),
      mInfo(Color(234, 181, 89), mServices.get(), "MV_FONT_LINE_INFO_TEXT", XeVector2d(512, 720),
            0)
{
    // The boards are created before the scene because the night-rain Build walks mButtons to
    // preload the lit board pictures.
    try
    {
        CreateBoards();
        mScene = new MvMenuScene(gobj, this);
    }
    catch (...)
    {
        // If either step throws, the boards already added are removed as children and any clouds
        // the scene added are deleted before the rethrow; mScene is never assigned when the scene
        // constructor throws.
        RemoveAllChildren(true, false);
        for (MvMenuObject* object : mSceneObjects)
            delete object;
        mSceneObjects.clear();
        throw;
    }
    // The scene then starts its variant's music, ambient sound and layer.
    mGobj->LevelSound().ClearMusic(140);
    mScene->PlayAudio();
}

MvMenu::~MvMenu()
{
    try
    {
        // Storing the variant lets ChooseVariant keep it on the next visit within the same part of
        // the day; any exception is logged here, not let out of the destructor.
        if (TiXmlDocument* profile = mGobj->LevelProfiles().get_current_profile())
            XeXmlData::set_int(*profile, "PreviousMenuScene", mScene->mVariant);
    }
    catch (const std::exception& e)
    {
        mGobj->LevelLog().WriteFormat("MvMenu :: ~MvMenu(): %s\n", e.what());
    }
    // The children are removed first, then mButtons is cleared, since it holds only raw pointers
    // to those children; the scene's destructor does not touch the scene objects, so they can be
    // deleted before it.
    RemoveAllChildren(true, false);
    mButtons.clear();
    for (MvMenuObject* object : mSceneObjects)
        delete object;
    mSceneObjects.clear();
    delete mScene;
    mScene = nullptr;
    mGobj->LevelSound().FadeoutAmbient(20);
    DeleteParticleSystem(mLeaves);
}

void MvMenu::CreateBoards()
{
    for (const BoardSpec& spec : kBoards)
    {
        XeImageWrap image(spec.image); // throws for a missing board
        // make_unique holds the board until AddChild, so a throw from Resize or from the polygon
        // fills frees it; mButtons keeps only a raw pointer.
        auto board =
            std::make_unique<MvWidgetButton>(spec.id, mButtonHost.get(), spec.image, spec.swingStep,
                                             kHoverSound, this, spec.highlight);
        // Sized to one cel of its picture. It is visible but disabled, so it takes no clicks until
        // the reveal countdown ends and StepReveal enables every board.
        board->Resize(spec.x, spec.y, image.GetCelWidth(), image.GetCelHeight());
        board->SetVisible(true);
        board->SetDisabled(true);
        for (int i = 0; i < 8; i += 2)
            board->mClickPoly.emplace_back(spec.poly[i], spec.poly[i + 1]);
        mButtons[spec.key] = board.get();
        AddChild(board.release());
    }
}

void MvMenu::Trigger()
{
    mState = kRevealing;
    mCounter = kRevealUpdates;
    // mButtons is ordered by key, so rbegin gives the highest key (3 with kBoards), which is
    // revealed first; with no boards, -1 skips the reveal steps and only the countdown runs.
    mRevealKey = mButtons.empty() ? -1 : mButtons.rbegin()->first;
}

void MvMenu::Update()
{
    // The children and the info line update before the state switch, including in the state that
    // returns early.
    Widget::Update();
    mInfo.Update();
    mScene->Update();
    // While the no-music timer is above kMusicRestart, PlayAudio is retried each update; once the
    // scene has logged a missing track, it is not retried.
    if (mGobj->LevelSound().GetNoMusicTimer() > kMusicRestart && !mScene->mMusicMissing)
        mScene->PlayAudio();

    switch (mState)
    {
    // The first update after construction only moves to waiting; Trigger then starts the reveal.
    case kBuilt:
        mState = kWaitingForTrigger;
        return;
    case kRevealing:
        StepReveal();
        break;
    // Play finishes only after kPlayUpdates more updates; Exit finishes at once in ButtonClicked.
    case kPlayChosen:
        if (--mCounter <= 0)
            mState = kFinished;
        break;
    default:
        break;
    }
}

void MvMenu::StepReveal()
{
    // Each update counts down once. On every multiple of kRevealStep, the board with the current
    // key fades in and the key drops by one, including on the update that reaches 0. With a step
    // of 10 and 40 updates, keys 3, 2, 1 and 0 show at counts 30, 20, 10 and 0, and the last one
    // appears just as all boards are enabled.
    if (--mCounter == 0)
    {
        mState = kIdle;
        for (auto& [key, board] : mButtons)
            board->SetDisabled(false);
    }
    // A key missing from mButtons is still used up; after key 0, mRevealKey is -1 and no more
    // boards are touched.
    if (mRevealKey >= 0 && mCounter % kRevealStep == 0)
    {
        auto it = mButtons.find(mRevealKey);
        if (it != mButtons.end())
        {
            it->second->SetVisible(true);
            it->second->StartFadeIn();
        }
        --mRevealKey;
    }
}

// Called once per drawn frame; Invalidate requests a redraw every frame so the moving scene and
// leaves keep being drawn.
void MvMenu::UpdateF(float t)
{
    mInfo.Move(t);
    mScene->MoveObjects(t);
    Wind();
    StepSystem(mLeaves, t);
    Invalidate();
}

void MvMenu::Wind()
{
    // Counts down once per drawn frame. At 0 it draws a new wait of 200..399 frames, and only a
    // wait above 300 (roughly one draw in four) also blows a gust.
    if (mWindTimer != 0)
    {
        --mWindTimer;
        return;
    }
    mWindTimer = 200 + platform::Rand() % 200;
    if (mWindTimer <= 300)
        return;
    // A gust sets each board that is not already swinging to wobble for the wait plus 200..299
    // frames; for example, a wait of 350 and a Rand of 40 give 590. Boards still swinging from an
    // earlier gust are left alone.
    for (auto& [key, board] : mButtons)
    {
        if (board->mAnimating)
            continue;
        board->mAnimating = true;
        board->mWobbleCountdown = mWindTimer + 200 + platform::Rand() % 100;
    }
    XeSoundPlayer& sound = mGobj->LevelSound();
    // One of three shake sounds, with suffix 1..3.
    sound.PlaySfx(Format("MvSFX_menu_boards_shake_%d", 1 + platform::Rand() % 3));
    // The leaves are rebuilt, with the wind sound, only when the previous fall has died; otherwise
    // the running leaves carry on.
    if (!IsParticleSystemAlive(mLeaves))
    {
        BuildSystem(*mGobj, kLeavesId, mLeaves);
        sound.PlaySfx(kWindSound);
    }
}

void MvMenu::Draw(Graphics* g)
{
    GraphicsStateScope state(g);
    mScene->DrawBoard(g);
    // The welcome shows from the reveal on, and the overlay is queued in every state before
    // kFinished.
    if (mState >= kRevealing)
        DrawWelcome(g);
    if (mState < kFinished)
        QueueOverlay();
}

void MvMenu::DrawTree(FrameworkX::LayerFlags* flags, Graphics* g)
{
    // Hands mUnder this widget and, as a callback, the base container's tree drawing.
    mUnder.DrawTree(*this, flags, g, true,
                    [this](FrameworkX::LayerFlags* f, Graphics* at)
                    { WidgetContainer::DrawTree(f, at); });
}

void MvMenu::DrawWelcome(Graphics* g)
{
    // With no current player the name stays empty, and the text is just the welcome string
    // followed by "!".
    std::string name;
    if (TiXmlDocument* profile = mGobj->LevelProfiles().get_current_profile())
        XeXmlData::get_string(*profile, "Name", name);
    const std::string text = mGobj->LevelData().GetString("MV_INTF_WELCOME") + name + "!";
    FrameworkX::Font* font = XeFontWrap("MV_FONT_PLAYER_NAME").mFont;
    XeImageWrap box("MV_IMG_MENU_PLAYER_NAME_BG");
    // The text is centred on the widget's width, and the nine-slice box reaches 45 pixels past it
    // on each side. For example, a width of 1024 and a text 300 wide give x = 362 and a box
    // starting at 317 that is 390 wide.
    const int tw = font->StringWidth(text);
    const int x = (mWidth - tw) / 2;
    g->DrawNineSlice(FrameworkX::Rect(x - 45, 0, tw + 90, box.GetCelHeight()), box.GetCelRect(0),
                     box.GetImage());
    GraphicsStateScope textState(g);
    g->SetFont(font);
    g->SetColor(mGobj->LevelData().GetColor(0));
    // The baseline sits at the font's ascent plus 11 from the top of the box.
    g->DrawString(text, x, font->GetAscent() + 11);
}

void MvMenu::DrawOverlay(Graphics* g)
{
    const int variant = mScene->mVariant;
    // Rain is drawn here only in the two rain variants; the night-clear stars, also held in
    // mWeather, are drawn by DrawNightClear under the background.
    if (variant == MvMenuScene::kDayRain || variant == MvMenuScene::kNightRain)
        DrawParticleSystem(g, mScene->mWeather);
    if (IsParticleSystemAlive(mLeaves))
        DrawParticleSystem(g, mLeaves);
    mInfo.Draw(g);
}

void MvMenu::ButtonHoverStart(int id)
{
    // Hovers are ignored outside kIdle (during the reveal or after a choice) and for the board
    // that is already hovered.
    if (mState != kIdle || id == mHoveredId)
        return;
    const char* key = nullptr;
    switch (id)
    {
    case kProfileBoard:
        key = "MV_MENU_INFO_PROFILE";
        break;
    case kPlayBoard:
        key = "MV_MENU_INFO_PLAY";
        // Hovering Play in day-clear starts the animation's outro: the loop stops and the
        // remaining frames play through to the last.
        if (mScene->mVariant == MvMenuScene::kDayClear)
            mScene->mAnimOutro = true;
        break;
    case kExitBoard:
        key = "MV_MENU_INFO_EXIT";
        break;
    case kOptionsBoard:
        key = "MV_MENU_INFO_OPTIONS";
        break;
    default:
        // An unknown id leaves mHoveredId and the text unchanged.
        return;
    }
    mHoveredId = id;
    mInfo.SetText(mGobj->LevelData().GetString(key));
}

void MvMenu::ButtonHoverEnd(int)
{
    if (mState != kIdle)
        return;
    // Any hover end while idle fades the text out, whichever board it came from.
    mHoveredId = -1;
    mInfo.FadeOut();
}

void MvMenu::ButtonClicked(int id)
{
    // Exit leaves at once, without a click.
    if (id != kExitBoard)
        mGobj->LevelApp().PlaySoundById(XeGetSound(kClickSound));
    switch (id)
    {
    case kPlayBoard:
        mExitRequested = false;
        mGobj->LevelProfiles().get_current_profile(); // throws without a current player
        mState = kPlayChosen;
        mCounter = kPlayUpdates;
        break;
    case kExitBoard:
        mExitRequested = true;
        mState = kFinished;
        // Marking the profile makes the next menu draw its variant afresh in ChooseVariant.
        if (TiXmlDocument* profile = mGobj->LevelProfiles().get_current_profile())
            XeXmlData::set_int(*profile, "GameExited", 1);
        break;
    case kOptionsBoard:
    {
        // The options panel covers the whole menu; make_unique frees it if Resize or Open throws
        // before AddChild.
        auto panel = std::make_unique<VuOptionsWidget>(mGobj, nullptr, false);
        panel->Resize(0, 0, mWidth, mHeight);
        panel->Open();
        AddChild(panel.release());
        break;
    }
    case kProfileBoard:
    {
        // The profile dialog becomes a child before it is sized and opened.
        auto* dialog = new MvProfileDialog(mGobj, XeGetImage(kButtonImage));
        AddChild(dialog);
        dialog->Resize(0, 0, mWidth, mHeight);
        dialog->Open();
        break;
    }
    default:
        break;
    }
}

void MvMenu::DialogButtonClicked(int, int)
{
    // Dialog buttons only play the click sound here.
    mGobj->LevelApp().PlaySoundById(XeGetSound(kClickSound));
}

// ---------------------------------------------------------------------------
// MvMenuScene
//
// The variant follows the time of day: it stays what it was on the last
// visit within the day (0 or 1) or within the night (2 or 3), and is drawn
// afresh otherwise, or after the player left the game through Exit. The
// first run of the game always shows rain, and the configuration's
// "MenuState" overrides everything (for screenshots and tests).

MvMenuScene::MvMenuScene(XeLevelHost* gobj, MvMenu* menu) : mGobj(gobj), mMenu(menu)
{
    // The variant is fixed for the scene's life; every later switch on mVariant follows it.
    mVariant = ChooseVariant(*gobj);
    if (FrameworkX::ResourceManager* resources = gobj->LevelApp().mResourceManager.get())
        MvMenuKeepHalfOf(*resources, mVariant);
    try
    {
        // Only night-clear has a twinkle; Update, MoveObjects and DrawNightClear use it only in
        // that variant.
        if (mVariant == kNightClear)
            mTwinkle = new MvMenuTwinkle(menu->mServices.get());
        Build();
    }
    catch (...)
    {
        // Build may throw after the twinkle or the weather exists; both are freed before the
        // rethrow, since a destructor does not run for a constructor that throws.
        delete mTwinkle;
        mTwinkle = nullptr;
        DeleteParticleSystem(mWeather);
        throw;
    }
    mFlashTimer = 0;
    mFlashing = false;
    mButtonsLit = false;
    mLogoCounter = 0;
    mBoardDraws = 0;
}

MvMenuScene::~MvMenuScene()
{
    mGobj->LevelSound().FadeoutLoopingSfx(30);
    DeleteParticleSystem(mWeather);
    delete mTwinkle;
}

int MvMenuScene::ChooseVariant(XeLevelHost& gobj)
{
    // Worked cases: at a day hour with a stored 1 and no exit, 1 is kept; at a night hour with a
    // stored 1, a new 2 or 3 is drawn; at a day hour after an exit, a new 0 or 1 is drawn and
    // GameExited is set back to 0.
    const int hour = platform::LocalTimeOfDay().mHour;
    TiXmlDocument* profile = gobj.LevelProfiles().get_current_profile();
    int variant = ProfileValue(profile, "PreviousMenuScene");
    const int exited = ProfileValue(profile, "GameExited");
    // A stored variant outside 0..3 (an edited profile) is drawn afresh, as
    // one of the other time of day is: kept, it would leave the menu bare
    // on every later visit.
    if (MvMenuIsDayHour(hour))
    {
        if (!IsDayVariant(variant) || exited == 1)
            variant = platform::Rand() % 2;
    }
    else if (!IsNightVariant(variant) || exited == 1)
    {
        variant = 2 + platform::Rand() % 2;
    }
    // GameExited is cleared once it has been read, so one exit redraws only the next menu's
    // variant.
    if (exited == 1 && profile)
        XeXmlData::set_int(*profile, "GameExited", 0);

    TiXmlDocument& cfg = gobj.LevelConfig();
    int firstRun = 0;
    XeXmlData::get_int(cfg, "FirstRun", firstRun);
    // FirstRun turns the clear variants into rain: any night variant becomes kNightRain and
    // kDayClear becomes kDayRain; other values stay as they are.
    if (firstRun != 0)
    {
        if (variant > 1)
            variant = kNightRain;
        else if (variant == kDayClear)
            variant = kDayRain;
    }
    int state = 0;
    // MenuState applies only when the key was read, and it is taken as is. A value outside the
    // four variants makes Build load no sky or background, and DrawBoard then draws only the pole,
    // the board and the logo.
    if (XeXmlData::get_int(cfg, "MenuState", state) == XeXmlData::kRead)
        variant = state;
    return variant;
}

void MvMenuScene::Build()
{
    // Picture goes through XeImageWrap, which throws for a missing picture, so any missing id
    // aborts Build; the pole, board and logo load for every variant.
    mPole = Picture("MV_IMG_MENU_POLE");
    mBoardImage = Picture("MV_IMG_MENU_MENU_BOARD");
    mLogo = Picture("MV_IMG_MENU_MORVESSA");
    switch (mVariant)
    {
    case kDayClear:
    {
        mSky = Picture("MV_IMG_MENU_BLUE_SKY_CLEAR");
        mBackground = Picture("MV_IMG_MENU_MENU_BG");
        mBigCloud = Picture("MV_IMG_EFFECT_big_cloud");
        mBigCloudMoving = true;
        // The big cloud starts within 0..29 on each axis and moves linearly to (-254, -480) over
        // 10000 steps, one per fixed update.
        const float fromX = float(FrameworkX::NextRandom() % 30);
        const float fromY = float(FrameworkX::NextRandom() % 30);
        mBigCloudMover.SetupMove(XeVector2d(fromX, fromY), XeVector2d(-254, -480), XE_AMM_LINEAR,
                                 10000);
        // Loads frames 0..kLastFrame; DrawAnimStep draws frame-1 under frame, so frame 0 is only
        // ever the lower layer.
        for (int frame = 0; frame <= kLastFrame; ++frame)
            mAnimFrames.push_back(Picture(Format("MV_IMG_MENU_%d", frame)));
        AddClouds("MV_PSYS_MENU_CLOUDS_CLEAR%d");
        mAnimFrame = 1;
        StartAnimFade(10);
        mAnimIntro = true;
        mAnimLoop = false;
        mAnimOutro = false;
        break;
    }
    case kDayRain:
        mSky = Picture("MV_IMG_MENU_BLUE_SKY_RAINY");
        mBackground = Picture("MV_IMG_MENU_MENU_BG");
        AddClouds("MV_PSYS_MENU_CLOUDS%d");
        BuildWeather("MV_PSYS_MENU_RAIN");
        break;
    case kNightClear:
        mSky = Picture("MV_IMG_MENU_BLACK_SKY_CLEAR");
        mBackground = Picture("MV_IMG_MENU_MENU_BG_NIGHT");
        BuildWeather("MV_PSYS_MENU_STARS");
        break;
    case kNightRain:
        mSky = Picture("MV_IMG_MENU_BLACK_SKY_RAINY");
        mBackground = Picture("MV_IMG_MENU_MENU_BG_NIGHT");
        // Three lit sets with suffixes 0..2, which match the suffix StartFlash picks.
        for (int suffix = 0; suffix < 3; ++suffix)
        {
            mLitBackgrounds.push_back(Picture(Format("MV_IMG_MENU_MENU_BG_NIGHT%d", suffix)));
            mLitPoles.push_back(Picture(Format("MV_IMG_MENU_POLE%d", suffix)));
            // The lit boards too: the boards look them up as they draw.
            for (auto& [key, board] : mMenu->mButtons)
                Picture(board->mImageName + std::to_string(suffix));
        }
        BuildWeather("MV_PSYS_MENU_RAIN");
        break;
    default:
        break;
    }
    // The sky and what moves in it lie under the background: where its
    // bottom is opaque they are not drawn at all.
    mBackgroundOpaqueFrom = 0;
    // The opaque bottom is measured only for memory images with readable bits; otherwise it stays
    // 0.
    if (auto* picture = dynamic_cast<FrameworkX::MemoryImage*>(mBackground))
    {
        if (const uint32_t* bits = picture->GetBits())
            mBackgroundOpaqueFrom =
                OpaqueBottomFrom(bits, picture->GetWidth(), picture->GetHeight());
    }
    mSkyCovers = false;
    if (auto* sky = dynamic_cast<FrameworkX::MemoryImage*>(mSky))
    {
        const uint32_t* bits = sky->GetBits();
        // The sky covers the background only if it is opaque right up to its top row and at least
        // as large as the background; DrawSkyAndGround takes its copy path only then.
        mSkyCovers = bits && mBackground &&
                     OpaqueBottomFrom(bits, sky->GetWidth(), sky->GetHeight()) == 0 &&
                     sky->GetWidth() >= mBackground->GetWidth() &&
                     sky->GetHeight() >= mBackground->GetHeight();
    }
}

void MvMenuScene::AddClouds(const char* format)
{
    // Five cloud systems with ids formatted from 1..5, placed at (0, 0) with alpha 255; they go
    // into the menu's list, which the menu deletes.
    for (int i = 1; i <= 5; ++i)
        mMenu->mSceneObjects.push_back(new MvMenuObjCloud(mMenu->mServices.get(),
                                                          Format(format, i), XeVector2d(0, 0), 255));
}

void MvMenuScene::BuildWeather(const std::string& id)
{
    BuildSystem(*mGobj, id, mWeather);
}

void MvMenuScene::PlayAudio()
{
    // A variant with no audio entry plays nothing.
    const MvMenuAudio* audio = MvMenuAudioOfVariant(mVariant);
    if (!audio)
        return;
    XeSoundPlayer& sound = mGobj->LevelSound();
    const std::string music = audio->mMusic;
    // Music starts only when it is not already playing; the second check after PlayMusic logs a
    // missing track once and sets mMusicMissing, which stops the menu's retries.
    if (!sound.IsMusicPlaying(music))
    {
        sound.PlayMusic(music, 1, 0.02f, 0.04f, false);
        if (!sound.IsMusicPlaying(music) && !mMusicMissing)
        {
            mMusicMissing = true;
            mGobj->LevelLog().WriteFormat("MvMenuScene :: PlayAudio(): No music %s\n",
                                          music.c_str());
        }
    }
    if (audio->mAmbient)
        sound.PlayAmbient(audio->mAmbient, 20);
    if (audio->mLayer)
        sound.PlayAmbientLayer(audio->mLayer, 20, true);
}

void MvMenuScene::Update()
{
    switch (mVariant)
    {
    case kDayClear:
        for (MvMenuObject* object : mMenu->mSceneObjects)
            object->Update();
        if (mBigCloudMoving)
        {
            // One step per fixed update; once the move finishes, the sky is drawn without the
            // cloud.
            mBigCloudMover.Move(1);
            mBigCloudMover.Update(1);
            if (mBigCloudMover.FinishedMove())
                mBigCloudMoving = false;
        }
        if (mAnimIntro || mAnimLoop || mAnimOutro)
        {
            // The animation's fade advances only while the intro, loop or outro runs; the draws
            // move the frames on when a fade finishes.
            if (mAnimAlpha.IsChanging())
                mAnimAlpha.Change(1);
            mAnimAlpha.Update(1);
        }
        break;
    case kDayRain:
        for (MvMenuObject* object : mMenu->mSceneObjects)
            object->Update();
        break;
    case kNightClear:
        mTwinkle->Update();
        break;
    default:
        break;
    }
    // mLogoCounter cycles through 0..kLogoPeriod-1 and drives the logo pulse in DrawBoard.
    if (++mLogoCounter >= kLogoPeriod)
        mLogoCounter = 0;
}

void MvMenuScene::MoveObjects(float t)
{
    // Night-rain has no scene objects, so only its weather moves.
    switch (mVariant)
    {
    case kDayClear:
        for (MvMenuObject* object : mMenu->mSceneObjects)
            object->Move(t);
        break;
    case kDayRain:
        for (MvMenuObject* object : mMenu->mSceneObjects)
            object->Move(t);
        StepSystem(mWeather, t);
        break;
    case kNightClear:
        StepSystem(mWeather, t);
        mTwinkle->Move(t);
        break;
    case kNightRain:
        StepSystem(mWeather, t);
        break;
    default:
        break;
    }
}

void MvMenuScene::DrawBoard(Graphics* g)
{
    switch (mVariant)
    {
    case kDayClear:
        DrawDayClear(g);
        break;
    case kDayRain:
        DrawDayRain(g);
        break;
    case kNightClear:
        DrawNightClear(g);
        break;
    case kNightRain:
        DrawNightSky(g);
        break;
    default:
        // A variant outside the four draws only the pole here.
        g->DrawImage(mPole, 918, 238);
        break;
    }
    // The board picture is drawn only on the first kBoardDraws draws.
    if (mBoardDraws < kBoardDraws)
    {
        ++mBoardDraws;
        g->DrawImage(mBoardImage, 725, 221);
    }
    // 3.14, not pi: the pulse's period is a hair under 720 updates.
    const float scale = 0.7f + float(std::sin(mLogoCounter * 3.14 / 180 * 0.5) / 40);
    // The scale is 0.7 plus sin(counter times 3.14/360) divided by 40, so it stays between 0.675
    // and 0.725; at a counter of 180 the sine is near 1, giving about 0.725.
    FrameworkX::Transform2D transform;
    transform.Scale(scale, scale);
    g->DrawImageTransformedF(mLogo, transform, 359, 178);
}

void MvMenuScene::DrawDayRain(Graphics* g)
{
    // The sky and the clouds are drawn in an inner scope, so the clip set by ClipAboveBackground
    // is dropped before the background is drawn.
    GraphicsStateScope state(g);
    {
        GraphicsStateScope under(g);
        ClipAboveBackground(g);
        g->DrawImage(mSky, 0, 0);
        for (MvMenuObject* object : mMenu->mSceneObjects)
            object->Draw(g);
    }
    g->DrawImage(mBackground, 0, 0);
    g->DrawImage(mPole, 918, 238);
}

void MvMenuScene::DrawNightClear(Graphics* g)
{
    // No clip here: the stars and the twinkle are drawn under the whole background.
    GraphicsStateScope state(g);
    g->DrawImage(mSky, 0, 0);
    DrawParticleSystem(g, mWeather);
    mTwinkle->Draw(g);
    g->DrawImage(mBackground, 0, 0);
    g->DrawImage(mPole, 918, 238);
}

int MvMenuScene::OpaqueBottomFrom(const uint32_t* bits, int width, int height)
{
    // Walks rows up from the bottom while every pixel has a top byte of 0xFF, and returns the
    // first row of that opaque band: height if the bottom row has any other pixel, 0 if the whole
    // picture passes. For example, 768 rows whose last 200 pass give 568.
    int row = height;
    for (; row > 0; --row)
    {
        // The offset is computed in size_t, so a large row times width does not overflow int.
        const uint32_t* line = bits + size_t(row - 1) * size_t(width);
        if (!std::all_of(line, line + width, [](uint32_t pixel) { return pixel >= 0xFF000000u; }))
            break;
    }
    return row;
}

void MvMenuScene::ClipAboveBackground(Graphics* g) const
{
    // Only where the background, drawn at the origin unscaled, covers the
    // whole clip but for the rows above its opaque bottom.
    const int left = int(g->mTranslateX);
    const int top = int(g->mTranslateY);
    // A fractional translation or any scale leaves the clip unchanged, and everything under the
    // background is drawn.
    if (!mBackground || float(left) != g->mTranslateX || float(top) != g->mTranslateY ||
        g->mScaleX != 1 || g->mScaleY != 1)
        return;
    const FrameworkX::Rect& clip = g->mClip;
    // The clip must lie inside the background horizontally and must not reach below it; otherwise
    // nothing is clipped.
    if (clip.mX < left || clip.mX + clip.mWidth > left + mBackground->GetWidth() ||
        clip.mY + clip.mHeight > top + mBackground->GetHeight())
        return;
    // For example, an opaque bottom starting at 568 limits the sky and clouds to rows 0..567
    // across the background's width.
    g->ClipRect(0, 0, mBackground->GetWidth(), mBackgroundOpaqueFrom);
}

void MvMenuScene::DrawDayClear(Graphics* g)
{
    GraphicsStateScope state(g);
    {
        GraphicsStateScope under(g);
        ClipAboveBackground(g);
        if (mBigCloudMoving)
        {
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, 180));
            const XeVector2d pos = mBigCloudMover.GetPos();
            // The sky's rows are written once, the cloud blended as they are.
            g->DrawImageFOnto(mSky, mBigCloud, pos.x, pos.y);
            g->SetColorizeImages(false);
        }
        else
        {
            g->DrawImage(mSky, 0, 0);
        }
        for (MvMenuObject* object : mMenu->mSceneObjects)
            object->Draw(g);
    }
    g->DrawImage(mBackground, 0, 0);

    // Each finished fade in the intro moves to the next frame with a 2-update fade; after
    // kLastIntroFrame the loop takes over.
    if (mAnimIntro)
    {
        DrawAnimStep(g);
        if (AnimStepDone())
        {
            if (++mAnimFrame > kLastIntroFrame)
            {
                mAnimIntro = false;
                mAnimLoop = true;
            }
            else
            {
                StartAnimFade(2);
            }
        }
        g->SetColorizeImages(false);
    }
    if (mAnimLoop)
    {
        // Once the outro is set, the loop stops after this draw; its current step still draws.
        if (mAnimOutro)
            mAnimLoop = false;
        DrawAnimStep(g);
        if (AnimStepDone())
        {
            // The loop wraps from kLastLoopFrame back to kFirstLoopFrame, and each fade lasts
            // 4..11 updates.
            if (++mAnimFrame > kLastLoopFrame)
                mAnimFrame = kFirstLoopFrame;
            StartAnimFade(4 + platform::Rand() % 8);
        }
        g->SetColorizeImages(false);
    }
    // The outro plays each remaining frame with 2-update fades and ends after kLastFrame.
    if (mAnimOutro && mAnimFrame <= kLastFrame)
    {
        DrawAnimStep(g);
        if (AnimStepDone())
        {
            if (++mAnimFrame > kLastFrame)
                mAnimOutro = false;
            else
                StartAnimFade(2);
        }
        g->SetColorizeImages(false);
    }
    g->DrawImage(mPole, 918, 238);
}

void MvMenuScene::DrawAnimStep(Graphics* g)
{
    // Clamping to 1..kLastFrame keeps both frame-1 and frame inside the kLastFrame+1 loaded
    // pictures.
    const int frame = std::clamp(mAnimFrame, 1, kLastFrame);
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, 255));
    g->DrawImage(mAnimFrames[size_t(frame - 1)], 689, -49);
    // The new frame is laid over the previous one at the fade's alpha, clamped to 0..255.
    g->SetColor(Color(255, 255, 255, std::clamp(int(mAnimAlpha.GetVal()), 0, 255)));
    g->DrawImage(mAnimFrames[size_t(frame)], 689, -49);
}

bool MvMenuScene::AnimStepDone() const
{
    return mAnimAlpha.FinishedChange();
}

void MvMenuScene::StartAnimFade(int time)
{
    // A linear fade from 0 to 255 over time updates; Update advances it once per fixed update.
    mAnimAlpha.SetupChange(0, 255, time, XE_ANCM_LINEAR);
}

void MvMenuScene::DrawSkyAndGround(Graphics* g)
{
    // Only where the opaque sky, drawn unscaled onto a surface (whose pixels
    // the copy keeps as they are), hides whatever lay beneath: the copy is
    // then the same pixels.
    const int left = int(g->mTranslateX);
    const int top = int(g->mTranslateY);
    auto* surface = dynamic_cast<FrameworkX::DDImage*>(g->mImage);
    // The copy path needs mCopyGround and a covering sky, a whole-pixel translation, no scale, the
    // normal draw mode, no colorizing, and a surface image that is not a 3D target.
    const bool copyable = mCopyGround && mSkyCovers && float(left) == g->mTranslateX &&
                          float(top) == g->mTranslateY && g->mScaleX == 1 && g->mScaleY == 1 &&
                          g->mDrawMode == FrameworkX::DRAWMODE_NORMAL && !g->mColorizeImages &&
                          surface && surface->mSurface && !surface->Is3DTarget();
    if (!copyable)
    {
        // Otherwise the stored copy is cleared, and the sky and background are drawn as usual.
        mGroundCopy.Clear();
        g->DrawImage(mSky, 0, 0);
        g->DrawImage(mBackground, 0, 0);
        return;
    }
    // The place is the sky's rectangle at the translation, cut by the clip and by the target's
    // bounds.
    const Rect place = Rect(left, top, mSky->GetWidth(), mSky->GetHeight())
                           .Intersection(g->mClip)
                           .Intersection(Rect(0, 0, g->mImage->GetWidth(), g->mImage->GetHeight()));
    // Clipped away: nothing would be drawn.
    if (place.mWidth <= 0 || place.mHeight <= 0)
        return;
    // Putting back a stored copy replaces drawing both pictures; if the copy is not for this
    // target and place, or putting it back fails, both are drawn and a fresh copy is taken.
    if (mGroundCopy.Holds(g->mImage, place) && mGroundCopy.Put(g->mImage))
        return;
    g->DrawImage(mSky, 0, 0);
    g->DrawImage(mBackground, 0, 0);
    mGroundCopy.Take(g->mImage, place);
}

void MvMenuScene::DrawNightSky(Graphics* g)
{
    GraphicsStateScope state(g);
    DrawSkyAndGround(g);
    g->DrawImage(mPole, 918, 238);

    // Counts draws, not updates. The threshold is drawn again on each draw from 200..1199, and
    // only half of the expiries start a flash.
    ++mFlashTimer;
    if (!mFlashing && mFlashTimer > 200 + platform::Rand() % 1000)
    {
        mFlashTimer = 0;
        if (platform::Rand() % 2 == 0)
            StartFlash();
    }
    if (mFlashing)
    {
        // Each flash draw is lit unless Rand % mFlashLength is 0, so with 20 draws left a draw is
        // dark about one time in twenty; the boards are lit on the first lit draw and unlit on a
        // dark one.
        if (platform::Rand() % mFlashLength != 0)
        {
            g->DrawImage(mLitBackground, 0, 0);
            g->DrawImage(mLitPole, 918, 238);
            if (!mButtonsLit)
                LightBoards(true);
        }
        else if (mButtonsLit)
        {
            LightBoards(false);
        }
        // The last draw of a flash (length 1) is always dark.
        if (--mFlashLength <= 0)
            mFlashing = false;
    }
}

void MvMenuScene::StartFlash()
{
    mFlashing = true;
    // Lasts 20..49 draws: any Rand % 50 below 20 gives 20.
    mFlashLength = std::max(20, platform::Rand() % 50);
    const int suffix = platform::Rand() % 3;
    mFlashSuffix = std::to_string(suffix);
    mLitBackground = mLitBackgrounds[size_t(suffix)];
    mLitPole = mLitPoles[size_t(suffix)];
    // The thunder sound, 0..2, is picked independently of the lit suffix.
    mGobj->LevelSound().PlaySfx(Format("MvSFX_menu_thunder%d", platform::Rand() % 3));
}

void MvMenuScene::LightBoards(bool lit)
{
    // Appending the one-digit suffix makes each board draw its lit picture, preloaded in Build;
    // pop_back removes that single digit, and mButtonsLit keeps the suffix from being appended
    // twice.
    for (auto& [key, board] : mMenu->mButtons)
    {
        if (lit)
            board->mImageName += mFlashSuffix;
        else if (!board->mImageName.empty())
            board->mImageName.pop_back();
        board->Invalidate();
    }
    mButtonsLit = lit;
}
