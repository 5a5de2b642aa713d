// The stage map and its pieces. Pictures are found through image handles
// (a missing one throws the handle's error); fonts, texts, emitters and
// sound effects come through the level's box services of the application
// object; the player's stage and the stage table through the application's
// level services.

#include "screens/mv_map.h"

#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_stage.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"
#include "level/xe_box_services.h"
#include "level/xe_level_host.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_fade_helpers.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <stdexcept>

namespace
{

using FrameworkX::Color;

const char* const kButtonImage = "MV_IMG_INTF_DIALOG_BUTTON";
const char* const kButtonFont = "MV_FONT_DLG_BUTTON";
// Two label colours, passed with a count of 2 in SetupButtons.
const int kButtonColors[][4] = {{246, 206, 133, 255}, {246, 221, 167, 255}};
constexpr int kButtonSide = 80;
constexpr int kButtonBottom = 40;
const Color kInfoColor(234, 181, 89);
const Color kSecondLineColor(234, 214, 180);
constexpr int kInfoSide = 14;
constexpr int kInfoTop = 12;
constexpr float kInfoY = 30;
// The cover rune fades in less far than the coins.
constexpr float kCoverAlpha = 190;
constexpr float kCoinAlpha = 250;

struct ObjectPlace
{
    const char* image;
    float x;
    float y;
};

// Each rune's picture and top-left map position. The order matters: the entry at r becomes
// mObjects[r + 1] and appears at that step of the rune sequence, and the first entry is the cover,
// which fades only to kCoverAlpha.
const ObjectPlace kRunePlaces[] = {
    {"MV_IMG_MAP_CONTRAPTION_OVER", 118, 159},
    {"MV_IMG_MAP_COIN1", 531, 210},
    {"MV_IMG_MAP_COIN2", 605, 245},
    {"MV_IMG_MAP_COIN3", 612, 327},
    {"MV_IMG_MAP_COIN4", 546, 373},
    {"MV_IMG_MAP_COIN5", 472, 338},
    {"MV_IMG_MAP_COIN6", 468, 251},
};
const XeVector2d kGlowOffset(409, 352);

FrameworkX::Font* FontOrThrow(XeLevelHost* gobj, const std::string& id)
{
    // BoxFont reports a missing font as null. Turning that into the resource manager's exception
    // gives fonts the same failure as missing pictures.
    FrameworkX::Font* font = BoxServices(gobj).BoxFont(id);
    if (!font)
        throw FrameworkX::ResourceManagerException("Font resource not found: " + id);
    return font;
}

std::vector<XeParticleInitInfo> EmittersOrThrow(XeLevelHost* gobj, const std::string& id)
{
    std::vector<XeParticleInitInfo> infos;
    // Throws instead of returning an empty list, so a map whose emitter id is unknown fails in
    // CreateObjects.
    if (!BoxServices(gobj).BoxEmitterInfos(id, infos))
        throw std::runtime_error("MvMenuObject::SetupParticleSystem(): Could not find emitter Id " +
                                 id);
    return infos;
}

void PlaceSystem(XeParticleSystem& system, const XeVector2d& at)
{
    // SetParticleSystemPos takes a plain pair of floats.
    const float pos[2] = {at.x, at.y};
    SetParticleSystemPos(pos, system);
}

} // namespace

// --- Map objects ------------------------------------------------------------------------

MvMapObject::~MvMapObject()
{
    DeleteParticleSystem(mParticles);
}

void MvMapObject::Move(float t)
{
    // Alpha and position advance by the frame fraction t, and the particles move and age by the
    // same amount.
    mAlpha.Change(t);
    mAlpha.Update(t);
    mMover.Move(t);
    mMover.Update(t);
    MoveParticleSystem(mParticles, t);
    UpdateParticleSystem(mParticles, t);
}

void MvMapObject::StartAppearing(float toAlpha, int time)
{
    mState = kAppearing;
    mCounter = time;
    // Starts from the current alpha, so an object that is still partly visible fades on without a
    // jump. mCounter holds the updates left until Tick reports it shown.
    XeStartLinear(mAlpha, mAlpha.GetVal(), toAlpha, time);
}

void MvMapContraption::Tick()
{
    // Particles restart only once the contraption is fully shown; while it is hidden or appearing,
    // Move leaves them still.
    if (mState == kAppearing && --mCounter == 0)
    {
        mState = kShown;
        RestartParticleSystem(mParticles);
    }
}

void MvMapContraption::Move(float t)
{
    if (mState == kShown)
    {
        MvMapObject::Move(t);
        return;
    }
    mAlpha.Change(t);
    mAlpha.Update(t);
    mMover.Move(t);
    mMover.Update(t);
}

void MvMapContraption::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    const XeVector2d pos = mMover.GetPos();
    const int x = static_cast<int>(pos.x);
    const int y = static_cast<int>(pos.y);
    auto draw = [&](const char* id, int alpha)
    {
        const XeImageWrap image(id);
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, alpha));
        g->DrawImage(image.GetImage(), x, y, image.GetCelRect(0));
    };
    switch (mState)
    {
    case kHidden:
        draw(kBefore, 255);
        break;
    case kAppearing:
    {
        // Cross-fade: at a = 100 the after picture is drawn at 100 and the before picture over it
        // at 155, so the two always sum to 255.
        const int a = std::clamp(static_cast<int>(mAlpha.GetVal()), 0, 255);
        draw(kAfter, a);
        draw(kBefore, 255 - a);
        break;
    }
    default:
        draw(kAfter, 255);
        // Particles are drawn without the colourising the pictures used.
        g->SetColorizeImages(false);
        DrawParticleSystem(g, mParticles);
        break;
    }
}

void MvMapContraption::SetupParticleSystem(const std::string& id, const XeVector2d& offset)
{
    CreateParticleSystem(EmittersOrThrow(mGobj, id), mParticles);
    const XeVector2d pos = mMover.GetPos();
    // The system sits at the contraption's position plus offset. CreateObjects puts the
    // contraption at the origin first, so the offset alone places it.
    PlaceSystem(mParticles, XeVector2d(pos.x + offset.x, pos.y + offset.y));
}

void MvMapRune::Tick()
{
    // mTicks drives the current rune's turn in Draw.
    ++mTicks;
    if (mState == kAppearing && --mCounter == 0)
        mState = kShown;
}

void MvMapRune::Draw(FrameworkX::Graphics* g)
{
    const int a = static_cast<int>(mAlpha.GetVal());
    // A rune whose alpha is still 0, as every rune is at the start, draws nothing, not even its
    // particles.
    if (a <= 0)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    if (a < 255)
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, a));
    }
    DrawParticleSystem(g, mParticles);
    const XeImageWrap image(mImageId);
    const FrameworkX::Rect cel = image.GetCelRect(0);
    const XeVector2d pos = mMover.GetPos();
    if (mCurrent)
    {
        FrameworkX::Transform2D transform;
        // One degree per update, a full turn every 360 updates.
        transform.RotateDeg(float(mTicks % 360));
        transform.Translate(float(cel.mWidth) * 0.5f, float(cel.mHeight) * 0.5f);
        g->DrawImageTransformedF(image.GetImage(), transform, cel, pos.x, pos.y);
        // The same rotated picture is drawn a second time, in additive mode, over the first.
        g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
        g->DrawImageTransformedF(image.GetImage(), transform, cel, pos.x, pos.y);
    }
    else
    {
        g->DrawImage(image.GetImage(), static_cast<int>(pos.x), static_cast<int>(pos.y), cel);
    }
}

void MvMapRune::SetupParticleSystem(const std::string& id)
{
    const std::vector<XeParticleInitInfo> infos = EmittersOrThrow(mGobj, id);
    CreateParticleSystem(infos, mParticles);
    XeVector2d at = mMover.GetPos();
    // Only a first emitter of generation shape 3 is moved to the middle of the rune's cel; any
    // other shape starts at the rune's top-left corner.
    if (!infos.empty() && infos.front().mGenShape == 3)
    {
        const XeImageWrap image(mImageId);
        at.x += float(image.GetCelWidth()) * 0.5f;
        at.y += float(image.GetCelHeight()) * 0.5f;
    }
    PlaceSystem(mParticles, at);
    // Restarted at once, unlike the contraption's system, so the glow runs while the rune is still
    // invisible; Draw skips it until the rune's alpha is above 0.
    RestartParticleSystem(mParticles);
}

// --- Info box ---------------------------------------------------------------------------

MvMapInfoBox::~MvMapInfoBox()
{
    DeleteParticleSystem(mSparkle);
}

void MvMapInfoBox::PlaySound()
{
    BoxServices(mGobj).BoxPlaySfx(kSound);
}

void MvMapInfoBox::Show(const std::string& text, const XeVector2d& pos)
{
    // Show can be called again on a box already in use: the old sparkle, fades, mover position and
    // second line are dropped first.
    DeleteParticleSystem(mSparkle);
    mBoxAlpha.Reset();
    mTextAlpha.Reset();
    mMover.Reset();
    mSoundPlayed = false;
    mSecondLine.clear();
    // 20 updates to open and to close; the same value starts the first timer.
    mOpenTime = mCloseTime = mTimer = 20;
    mText = text;

    const XeImageWrap box(kBoxImage);
    const int celW = box.GetCelWidth();
    const int celH = box.GetCelHeight();
    mWidth = celW;
    mHeight = celH;
    FrameworkX::Font* font = FontOrThrow(mGobj, kFont);
    FrameworkX::Graphics measure;
    measure.SetFont(font);
    const int line = font->GetHeight();
    const int textHeight = measure.GetWordWrappedHeight(mWidth - 2 * kInfoSide, mText, -1, nullptr);
    // Text that wraps to more than two lines widens the box by a fifth; more than three lines also
    // adds a line of height. For example, a 300-wide cel becomes 360 wide.
    if (textHeight > 2 * line)
        mWidth += mWidth / 5;
    if (textHeight > 3 * line)
        mHeight += line;
    // Centred on where the cel would have stood: widening 300 to 360 moves the box 30 to the left
    // of pos.x.
    const XeVector2d at(pos.x + float(celW - mWidth) * 0.5f, pos.y + float(celH - mHeight) * 0.5f);
    mMover.SetCurrentPosition(at);
    mMover.SetTarget(at);
    XeStartLinear(mBoxAlpha, 0, 1, mOpenTime);

    std::vector<XeParticleInitInfo> infos;
    // A missing sparkle emitter is not an error here; the box then shows without it.
    if (BoxServices(mGobj).BoxEmitterInfos(kSparkle, infos) && !infos.empty())
    {
        // The sparkle's first emitter takes the box's size as its rect and generation shape 4.
        infos.front().mRect = FrameworkX::FRect(0, 0, float(mWidth), float(mHeight));
        infos.front().mGenShape = 4;
        CreateParticleSystem(infos, mSparkle);
        PlaceSystem(mSparkle, at);
        RestartParticleSystem(mSparkle);
    }
    mState = kOpening;
}

void MvMapInfoBox::Update()
{
    // Nothing runs once the box is done, not even the sparkle.
    if (mState >= kDone)
        return;
    UpdateParticleSystem(mSparkle, 1);
    switch (mState)
    {
    case kOpening:
        // The sound plays on the first update of the opening, once per Show.
        if (!mSoundPlayed)
        {
            mSoundPlayed = true;
            PlaySound();
        }
        if (--mTimer <= 0)
        {
            // A 5-update pause between the box's fade-in and the text's.
            mTimer = 5;
            mState = kPause;
        }
        break;
    case kPause:
        if (--mTimer <= 0)
        {
            XeStartLinear(mTextAlpha, 0, 1, mOpenTime);
            mState = kOpen;
        }
        break;
    case kClosing:
        if (--mTimer <= 0)
            mState = kSparkling;
        break;
    // The box stays in this state until the sparkle that Close restarted has died out.
    case kSparkling:
        if (!IsParticleSystemAlive(mSparkle))
            mState = kDone;
        break;
    default:
        break;
    }
}

void MvMapInfoBox::Close()
{
    // Only an open box closes: a click during the opening or the pause is ignored, and a second
    // Close does nothing.
    if (mState != kOpen)
        return;
    mState = kClosing;
    mTimer = mCloseTime;
    XeStartLinear(mBoxAlpha, mBoxAlpha.GetVal(), 0, mCloseTime);
    RestartParticleSystem(mSparkle);
    PlaySound();
}

void MvMapInfoBox::Move(float t)
{
    if (mState >= kDone)
        return;
    for (XeAutoNumChgr* changer : {&mBoxAlpha, &mTextAlpha})
    {
        changer->Change(t);
        changer->Update(t);
    }
    mMover.Move(t);
    mMover.Update(t);
    MoveParticleSystem(mSparkle, t);
}

void MvMapInfoBox::Draw(FrameworkX::Graphics* g)
{
    if (mState < kOpening || mState >= kDone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    const float boxAlpha = std::clamp(mBoxAlpha.GetVal(), 0.0f, 1.0f);
    const bool fading = mState == kOpening || mState >= kClosing;
    // While opening, and from closing on, the box follows mBoxAlpha; in every other state it is
    // drawn fully opaque.
    const int alpha = fading ? static_cast<int>(boxAlpha * 255) : 255;
    const XeVector2d pos = mMover.GetPos();
    const int x = static_cast<int>(pos.x);
    const int y = static_cast<int>(pos.y);

    const XeImageWrap box(kBoxImage);
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, alpha));
    // The plain cel is drawn at its own size; the nine-slice is used only once Show has widened
    // the box or made it taller.
    if (mWidth == box.GetCelWidth() && mHeight == box.GetCelHeight())
        g->DrawImage(box.GetImage(), x, y, box.GetCelRect(0));
    else
        g->DrawNineSlice(FrameworkX::Rect(x, y, mWidth, mHeight), box.GetCelRect(0),
                         box.GetImage());

    FrameworkX::Font* font = FontOrThrow(mGobj, kFont);
    g->SetFont(font);
    g->SetColor(Color(kInfoColor.mRed, kInfoColor.mGreen, kInfoColor.mBlue, alpha));
    g->DrawStringWordWrapped(mText, x + kInfoSide, y + font->GetAscent() + kInfoTop,
                             mWidth - 2 * kInfoSide, -1, -1, nullptr);
    if (!mSecondLine.empty())
    {
        FrameworkX::Font* small = FontOrThrow(mGobj, kSmallFont);
        g->SetFont(small);
        const float textAlpha = std::clamp(mTextAlpha.GetVal(), 0.0f, 1.0f);
        // The second line fades with the text and the box together: boxAlpha 1 and textAlpha 0.5
        // give 127.
        g->SetColor(Color(kSecondLineColor.mRed, kSecondLineColor.mGreen, kSecondLineColor.mBlue,
                          static_cast<int>(boxAlpha * textAlpha * 255)));
        g->DrawString(mSecondLine, x + mWidth - kInfoSide - small->StringWidth(mSecondLine),
                      y + mHeight - kInfoTop);
    }
    g->SetColorizeImages(false);
    DrawParticleSystem(g, mSparkle);
}

// --- The screen ---------------------------------------------------------------------------

MvMap::MvMap(XeLevelHost* gobj) : mGobj(gobj), mInfo(gobj)
{
    // The buttons are made hidden and disabled but are not added as children; SetupButtons adds
    // them on the first update.
    for (int id : {kMenuButtonId, kPlayButtonId})
    {
        auto* button = new XeWidgetButton(this, id);
        button->SetVisible(false);
        button->SetDisabled(true);
        mMapButtons.push_back(button);
    }
}

MvMap::~MvMap()
{
    // Buttons never added (a map dropped before its first update) are not
    // children yet.
    for (XeWidgetButton* button : mMapButtons)
        if (!HasChild(button))
            delete button;
    mMapButtons.clear();
    RemoveAllChildren(true, true);
    // Unloads the map's resource group, only when a host and its resource manager are both there.
    if (mGobj && mGobj->LevelApp().mResourceManager)
        mGobj->LevelApp().mResourceManager->UnloadGroup(kGroup);
    mObjects.clear();
}

int MvMap::StageIndex()
{
    // Without a host the map shows stage 0; with one, a missing profile is an error.
    if (!mGobj)
        return 0;
    TiXmlDocument* profile = mGobj->LevelProfiles().get_current_profile();
    if (!profile)
        throw std::runtime_error("MvMap: no current profile");
    int stage = 0;
    XeXmlData::get_int(*profile, "CurrentStage", stage);
    const int count = static_cast<int>(mGobj->LevelData().Stages().size());
    // An empty stage table gives 0. Otherwise the stage wraps into the table: -1 with 5 stages
    // gives ((-1 % 5) + 5) % 5 = 4.
    if (count <= 0)
        return 0;
    // A negative stage (a hand-edited profile) still lands on the table.
    return ((stage % count) + count) % count;
}

void MvMap::SetupButtons()
{
    const XeImageWrap image(kButtonImage);
    FrameworkX::Font* font = FontOrThrow(mGobj, kButtonFont);
    XeBoxServices& services = BoxServices(mGobj);
    const int w = image.GetCelWidth();
    const int h = image.GetCelHeight();
    const int y = mHeight - h - kButtonBottom;
    const char* const labels[] = {"MV_INTF_MENU", "MV_INTF_PLAY"};
    // The menu button sits kButtonSide from the left edge and the play button the same distance
    // from the right, both kButtonBottom above the bottom.
    const int xs[] = {kButtonSide, mWidth - w - kButtonSide};
    for (size_t i = 0; i < mMapButtons.size(); ++i)
    {
        XeWidgetButton* button = mMapButtons[i];
        button->mLabel = services.BoxString(labels[i]);
        button->SetFont(font);
        button->SetColorsRGBA(kButtonColors, 2);
        button->mNormalImage = image.GetImage();
        button->mNormalCel = image.GetCelRect(0);
        // Cel 0 is the normal look; cels 1 and 2, when the image has them, become mOverCel and
        // mDownCel.
        if (image.GetNumCells() > 1)
        {
            button->mOverImage = image.GetImage();
            button->mOverCel = image.GetCelRect(1);
        }
        if (image.GetNumCells() > 2)
        {
            button->mDownImage = image.GetImage();
            button->mDownCel = image.GetCelRect(2);
        }
        button->Resize(xs[i], y, w, h);
        button->SetDisabled(false);
        button->SetVisible(true);
        // Added only once, so calling SetupButtons again just restyles and re-enables the buttons.
        if (!button->mParent)
            AddChild(button);
    }
}

void MvMap::CreateObjects()
{
    const int stage = StageIndex();
    // k is the 1-based rune index of the player's stage: stage 0 makes the first rune, the cover,
    // current.
    const int k = stage + 1;

    auto contraption = std::make_unique<MvMapContraption>(mGobj);
    contraption->mMover.SetCurrentPosition(XeVector2d(0, 0));
    contraption->SetupParticleSystem("MV_PSYS_MAP_CONTRAPTION_GLOW", kGlowOffset);
    // Cleared only after the glow is set up, so an unknown emitter id leaves the old objects in
    // place.
    mObjects.clear();
    mObjects.push_back(std::move(contraption));

    for (size_t r = 0; r < std::size(kRunePlaces); ++r)
    {
        const int index = static_cast<int>(r) + 1;
        auto rune = std::make_unique<MvMapRune>(mGobj, kRunePlaces[r].image);
        rune->mMover.SetCurrentPosition(XeVector2d(kRunePlaces[r].x, kRunePlaces[r].y));
        // Every rune starts invisible; the kRunes step of Update fades each one in.
        rune->mAlpha.SetValues(0, 0);
        // Only the eight objects there are can be the current one.
        rune->mCurrent = index == k;
        if (index >= 2)
        {
            // Glow by stage: runes before the current one get the plain glow, the current one the
            // gold and later ones the red, while rune 1, the cover, gets none. For example, stage
            // 2 (k = 3) gives rune 2 plain, rune 3 gold and runes 4 to 7 red.
            const char* glow = index < k    ? "MV_PSYS_MAP_RUNE_GLOW"
                               : index == k ? "MV_PSYS_MAP_RUNE_GLOW_GOLD"
                                            : "MV_PSYS_MAP_RUNE_GLOW_RED";
            rune->SetupParticleSystem(glow);
        }
        mObjects.push_back(std::move(rune));
    }
}

void MvMap::Update()
{
    Widget::Update();
    mInfo.Update();
    // Built on the first update, even when the trigger came first.
    if (mObjects.empty())
    {
        SetupButtons();
        CreateObjects();
        // A Trigger that came before this update has already set kDelay, which stays; only a map
        // still in kNew waits for its trigger.
        if (mState == kNew)
            mState = kWaitTrigger;
        for (auto& object : mObjects)
            object->Tick();
        return;
    }
    switch (mState)
    {
    case kDelay:
        if (--mCounter <= 0)
        {
            mState = kContraption;
            // The contraption, always mObjects[0], appears over kAppearUpdates; the runes wait
            // until Tick reports it shown.
            mObjects[0]->StartAppearing(255, kAppearUpdates);
        }
        break;
    case kContraption:
        if (mObjects[0]->IsShown())
        {
            mTicks = 0;
            // With S = kRuneSpacing and 8 objects, the counter is 7S. Rune i starts at tick i·S,
            // and the last, rune 7, starts on the same update the counter runs out.
            mCounter = kRuneSpacing * static_cast<int>(mObjects.size()) - kRuneSpacing;
            mState = kRunes;
        }
        break;
    case kRunes:
    {
        ++mTicks;
        if (mTicks % kRuneSpacing == 0)
        {
            const size_t index = size_t(mTicks / kRuneSpacing);
            if (index >= 1 && index < mObjects.size())
            {
                MvMapObject& rune = *mObjects[index];
                rune.mCounter = kRuneSpacing;
                rune.mState = MvMapObject::kAppearing;
                // Each rune fades in from 0 over one spacing, the cover to kCoverAlpha and every
                // coin to kCoinAlpha.
                XeStartLinear(rune.mAlpha, 0, index == 1 ? kCoverAlpha : kCoinAlpha, kRuneSpacing);
            }
        }
        if (--mCounter <= 0)
        {
            mState = kIdle;
            // Stage index 1 has its own info text; every other stage shares the second.
            const char* textId = StageIndex() == 1 ? "MV_MAP_INFO_1" : "MV_MAP_INFO_2";
            const XeImageWrap box(MvMapInfoBox::kBoxImage);
            mInfo.Show(BoxServices(mGobj).BoxString(textId),
                       XeVector2d(float(mWidth - box.GetCelWidth()) * 0.5f, kInfoY));
        }
        break;
    }
    default:
        break;
    }
    for (auto& object : mObjects)
        object->Tick();
}

void MvMap::UpdateF(float t)
{
    // Redrawn every frame, since alphas, particles and the rune's turn change continuously.
    Invalidate();
    mInfo.Move(t);
    for (auto& object : mObjects)
        object->Move(t);
}

void MvMap::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    for (auto& object : mObjects)
        object->Draw(g);
    mInfo.Draw(g);
}

void MvMap::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
    // Any click calls Close unless the box is idle or done; Close itself ignores every state but
    // open.
    if (mInfo.mState != MvMapInfoBox::kIdle && mInfo.mState != MvMapInfoBox::kDone)
        mInfo.Close();
}

void MvMap::Trigger()
{
    mState = kDelay;
    mCounter = kDelayUpdates;
}

void MvMap::ButtonClicked(int id)
{
    if (id != kMenuButtonId && id != kPlayButtonId)
        return;
    if (id == kPlayButtonId)
    {
        // The play button clears SwitchToMap in the current profile; without a host or a profile
        // that step is skipped.
        if (TiXmlDocument* profile = mGobj ? mGobj->LevelProfiles().get_current_profile() : nullptr)
            XeXmlData::set_int(*profile, "SwitchToMap", 0);
    }
    mBackToMenu = id == kMenuButtonId;
    mState = kFinished;
    // Both buttons are disabled so no second click arrives after the map has finished.
    for (XeWidgetButton* button : mMapButtons)
        button->SetDisabled(true);
    BoxServices(mGobj).BoxPlaySfx(id == kMenuButtonId ? "MvSFX_ButtonClicked"
                                                      : "MvSFX_PlayerTeleports");
}
