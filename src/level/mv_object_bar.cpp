/*
 * Runs the object bar along the bottom of the screen. Init places it from the screen height and
 * its picture. Update shows or hides it on whole updates by mode, mouse and idle time, and Move
 * steps the movers by a fraction of an update. Slots sit in a row on the bar and slide with it;
 * whenever a slot moves, its object is sent to the slot's centre, unless the mouse holds it.
 * Everything outside the bar's own fields comes through an MvObjectBarHost, which Init either
 * builds for the running level or takes as given.
 */
#include "level/mv_object_bar.h"

#include "app/framework/xe_app_base.h"
#include "gamedata/xe_morvessa_object.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "resources/player/xe_sound_player.h"
#include "resources/xe_resource_manager.h"

#include <algorithm>

namespace
{

// An object whose move has less than this left is taken as arrived.
constexpr float kMoveLeftEpsilon = 0.9999f;

int Round(float v)
{
    // Adds a half and truncates, so halves round up only for non-negative values.
    return int(v + 0.5f);
}

// The bar's services in the running game: the objects' images, the
// application's sound, the level's sound player and mouse fields. The level has no info
// box yet, so the rules never wait for one.
class MvLevelBarHost : public MvObjectBarHost
{
public:
    MvLevelBarHost(XeLevelHost* app, XeLevelPlayData* level) : mApp(app), mLevel(level) {}

    // The same images as the level's objects.
    FrameworkX::Image* BarImage(const std::string& id) override
    {
        MvGameObjectHost* objects = GetGameObjectHost();
        // No image without a game object host.
        return objects ? objects->FindObjectImage(id) : nullptr;
    }

    void PlayBarSound(const std::string& id) override
    {
        if (!mApp)
            return;
        FrameworkX::LumoAppBase& app = mApp->LevelApp();
        if (!app.mResourceManager)
            return;
        // Nothing plays when the resource manager does not list the id.
        const int sound = app.mResourceManager->FindSoundId(id);
        if (sound >= 0)
            app.PlaySoundById(sound);
    }

    void PlayLevelSfx(const std::string& id) override
    {
        if (mApp)
            mApp->LevelSound().PlaySfx(id);
    }
    // Without an app the frame time is 10 and the screen height is 0.
    int BarFrameTime() override { return mApp ? mApp->LevelApp().mFrameTime : 10; }
    int BarScreenHeight() override { return mApp ? mApp->LevelApp().mHeight : 0; }
    bool LevelInfoAlive() override { return mLevel && mLevel->mInfo.IsAlive(); }

    MvLevelMouseState LevelMouse() override
    {
        MvLevelMouseState mouse;
        if (!mLevel)
            return mouse;
        mouse.mMouseOldX = mLevel->mLpStats.mMouseOldX;
        mouse.mMouseOldY = mLevel->mLpStats.mMouseOldY;
        mouse.mMousedObj = mLevel->mMousedObj;
        const int index = mLevel->mLpStats.mMouseObjIdx;
        // The object under the mouse is filled in only when the level's index falls inside its
        // object list.
        if (index >= 0 && size_t(index) < mLevel->mLevelObjs.size())
            mouse.mMouseOverObject = mLevel->mLevelObjs[size_t(index)];
        return mouse;
    }

    void ClearLevelMouseOver() override
    {
        // -1 marks no object under the mouse.
        if (mLevel)
            mLevel->mLpStats.mMouseObjIdx = -1;
    }

private:
    XeLevelHost* mApp;
    XeLevelPlayData* mLevel;
};

} // namespace

// --- Slots ---------------------------------------------------------------------------

void MvObjectBar::MvObjSlot::Update()
{
    ++mUpdateCount;
    // Slots advance one whole update here; Move adds the fractions.
    mMover.Update(1);
}

void MvObjectBar::MvObjSlot::Move(float pScale)
{
    mMover.Move(pScale);
}

void MvObjectBar::SlotList::resize(size_t n)
{
    // Shrinks from the back and grows with default slots.
    while (mSlots.size() > n)
        mSlots.pop_back();
    while (mSlots.size() < n)
        emplace_back();
}

// --- Life ----------------------------------------------------------------------------

MvObjectBar::MvObjectBar() = default;
MvObjectBar::~MvObjectBar() = default;

MvObjectBar::MvObjectBar(MvObjectBar&& other) noexcept
{
    *this = std::move(other);
}

MvObjectBar& MvObjectBar::operator=(MvObjectBar&& other) noexcept
{
    if (this == &other)
        return *this;
    // Fields are copied, while the slots and the owned host are moved, so a host pointer aimed at
    // the owned host still finds it.
    mGobj = other.mGobj;
    mLevel = other.mLevel;
    mMode = other.mMode;
    mState = other.mState;
    mAnimTimer = other.mAnimTimer;
    mUpdateCount = other.mUpdateCount;
    mIdleCount = other.mIdleCount;
    mBusy = other.mBusy;
    mOpenedByUser = other.mOpenedByUser;
    mMover = other.mMover;
    mSlots = std::move(other.mSlots);
    mSlotX = other.mSlotX;
    mSlotY = other.mSlotY;
    mSlotSize = other.mSlotSize;
    mHiddenPos = other.mHiddenPos;
    mShownPos = other.mShownPos;
    mShowStrip = other.mShowStrip;
    mKeepArea = other.mKeepArea;
    mTabRect = other.mTabRect;
    mHost = other.mHost;
    mOwnHost = std::move(other.mOwnHost);
    // The host may be the one that moved along with it.
    other.mHost = nullptr;
    return *this;
}

void MvObjectBar::Init(XeLevelHost* gobj, XeLevelPlayData* level)
{
    // The bar owns this host; mGobj is set after the inner Init, which clears it.
    mOwnHost = std::make_unique<MvLevelBarHost>(gobj, level);
    Init(mOwnHost.get(), level);
    mGobj = gobj;
}

void MvObjectBar::Init(MvObjectBarHost* host, XeLevelPlayData* level)
{
    // A different host drops any host owned before.
    if (host != mOwnHost.get())
        mOwnHost.reset();
    mHost = host;
    mGobj = nullptr;
    mLevel = level;
    FrameworkX::Image* image = FindImage(kImageId);
    const int screenH = mHost ? mHost->BarScreenHeight() : 0;
    const int h = image ? image->GetCelHeight() : 0;
    // e.g. with a 768-pixel screen and a 120-pixel picture, the shown bar rests at y 648, and the
    // keep area starts 15 pixels above, at 633, 135 high; hidden, kVisibleHeight pixels stay in
    // view.
    mHiddenPos = XeVector2d(0, float(screenH - kVisibleHeight));
    mShownPos = XeVector2d(0, float(screenH - h));
    mShowStrip = FrameworkX::Rect(115, screenH - kVisibleHeight, 909, kVisibleHeight);
    mKeepArea = FrameworkX::Rect(115, Round(mShownPos.y - 15), 909, h + 15);
    // The tab is relative to the bar's top left.
    mTabRect = FrameworkX::Rect(510, 0, 120, 20);
    // Only a bar of no mode starts shown.
    const bool shown = mMode == 0;
    const XeVector2d pos = shown ? mShownPos : mHiddenPos;
    // The bar is placed, not slid.
    mMover = XeAutoMover(pos);
    mState = shown ? kShown : kHidden;
}

void MvObjectBar::Reset()
{
    mSlots.clear();
    mAnimTimer = 0;
    mUpdateCount = 0;
    mIdleCount = 0;
    mBusy = false;
    mOpenedByUser = false;
    XeLevelHost* gobj = mGobj;
    // The same host goes back in, so an owned host survives; mGobj is restored because Init clears
    // it.
    Init(mHost, mLevel);
    mGobj = gobj;
}

// --- Slides ----------------------------------------------------------------------------

void MvObjectBar::ShowBar(int time, bool busy)
{
    // Only a bar at rest in the shown state is left alone; one still sliding in starts its slide
    // again at full time.
    if (mState == kShown)
        return;
    Slide(mShownPos, time, kHiding);
    mBusy = busy;
    mState = kShowing;
    if (mHost)
        mHost->PlayBarSound(kSlideSoundId);
}

void MvObjectBar::HideBar(int time, bool busy)
{
    // Hiding plays no sound and always restarts the slide.
    Slide(mHiddenPos, time, kShowing);
    mBusy = busy;
    mState = kHiding;
}

void MvObjectBar::Slide(const XeVector2d& pos, int time, int reversedState)
{
    int t = time;
    // e.g. a 30-update slide reversed with 10 left on the mover's timer runs for 20 updates; a
    // result of zero or less uses the full time.
    if (mState == reversedState)
    {
        // Back the way it came, in the time it had already run.
        const float left = mMover.IsMoving() ? mMover.mAmAnimTimer : 0.0f;
        t = int(float(time) - left);
        if (t <= 0)
            t = time;
    }
    mMover.EndMove();
    mMover.SetTarget(pos);
    mMover.SetMovementMode(XE_AMM_DECCEL);
    mMover.StartMove(t);
    // Each slot keeps its x, or its target x while moving, and follows to the bar's target y plus
    // the slot offset, in the same time.
    const float y = pos.y + float(mSlotY);
    for (MvObjSlot& slot : mSlots)
    {
        const float x = slot.mMover.IsMoving() ? slot.mMover.GetTarget().x : slot.GetPos().x;
        MoveSlotTo(slot, XeVector2d(x, y), t);
    }
}

void MvObjectBar::MoveSlotTo(MvObjSlot& slot, const XeVector2d& target, int time)
{
    slot.mMover.EndMove();
    slot.mMover.SetTarget(target);
    slot.mMover.SetMovementMode(XE_AMM_DECCEL);
    slot.mMover.StartMove(time);

    MorvessaObject* obj = slot.mPobj;
    // Empty slots, and the object the mouse holds, leave the object where it is.
    if (!slot.mOccupied || !obj || obj == HeldObject())
        return;
    int t = time;
    XeAutoMover& mover = obj->mMover;
    // An object still flying into its slot keeps its own arrival time.
    if (obj->mCsData.GetBool("MovingToSlot") && mover.IsMoving() &&
        mover.mAmAnimTimer > kMoveLeftEpsilon)
        t = Round(mover.mAmAnimTimer);
    FrameworkX::Image* small = FindImage(obj->mSmallImage);
    const float w = small ? float(small->GetCelWidth()) : 0.0f;
    const float h = small ? float(small->GetCelHeight()) : 0.0f;
    // The object is centred by its small image: a slot 80 wide and an image 60 wide put it 10
    // pixels in.
    const XeVector2d centred(target.x + (float(slot.mDim.mWidth) - w) / 2,
                             target.y + (float(slot.mDim.mHeight) - h) / 2);
    mover.EndMove();
    mover.SetTarget(centred);
    mover.SetMovementMode(XE_AMM_DECCEL);
    mover.StartMove(t);
}

// --- Slots ---------------------------------------------------------------------------

int MvObjectBar::AddSlot(int id)
{
    XeVector2d pos;
    if (mSlots.empty())
    {
        // Targets are used rather than current positions, so a slot added mid-slide lands where
        // the bar or the last slot will stop.
        pos = mMover.IsMoving() ? mMover.GetTarget() : mMover.GetPos();
        pos = XeVector2d(pos.x + float(mSlotX), pos.y + float(mSlotY));
    }
    else
    {
        const MvObjSlot& last = mSlots.back();
        pos = last.mMover.IsMoving() ? last.mMover.GetTarget() : last.GetPos();
        pos.x += float(kSlotStep);
    }
    MvObjSlot& slot = mSlots.emplace_back();
    slot.mLevel = mLevel;
    slot.mId = id;
    slot.mMover.SetPositions(pos, pos);
    // The slot's rect is its top left truncated, kSlotStep wide and mSlotSize high.
    slot.mDim = FrameworkX::Rect(int(pos.x), int(pos.y), kSlotStep, mSlotSize);
    return int(mSlots.size()) - 1;
}

void MvObjectBar::RemoveSlot(int id)
{
    size_t index = 0;
    while (index < mSlots.size() && mSlots[index].mId != id)
        ++index;
    // An unknown id removes nothing; only the first slot with the id goes.
    if (index == mSlots.size())
        return;
    for (size_t i = index + 1; i < mSlots.size(); ++i)
    {
        MvObjSlot& slot = mSlots[i];
        XeVector2d pos = slot.mMover.IsMoving() ? slot.mMover.GetTarget() : slot.GetPos();
        pos.x -= float(kSlotStep);
        // Each later slot closes up by one step over kCloseUpTime.
        MoveSlotTo(slot, pos, kCloseUpTime);
    }
    mSlots.erase(index);
}

MvObjSlot* MvObjectBar::FindSlot(int id)
{
    for (MvObjSlot& slot : mSlots)
        if (slot.mId == id)
            return &slot;
    return nullptr;
}

MvObjSlot* MvObjectBar::FindSlot(const std::string& name)
{
    // Only occupied slots with an object can match a name.
    for (MvObjSlot& slot : mSlots)
        if (slot.mOccupied && slot.mPobj && slot.mPobj->mName == name)
            return &slot;
    return nullptr;
}

int MvObjectBar::GetWidth()
{
    FrameworkX::Image* image = FindImage(kImageId);
    return image ? image->GetCelWidth() : 0;
}

void MvObjectBar::RelinkSlots(const std::vector<MorvessaObject*>& objects)
{
    for (MvObjSlot& slot : mSlots)
    {
        slot.mLevel = mLevel;
        for (MorvessaObject* obj : objects)
        {
            // The first object with the slot's id wins; a slot with no match keeps its old object.
            if (obj && obj->mId == slot.mId)
            {
                slot.mPobj = obj;
                break;
            }
        }
    }
}

// --- The level's passes ------------------------------------------------------------------

void MvObjectBar::Update()
{
    ++mUpdateCount;
    ++mIdleCount;
    mMover.Update(1);

    // A busy slide or a held object stops every automatic show or hide.
    if (!mBusy && !HeldObject())
    {
        if (mMode == kModeAutomatic)
        {
            const MvLevelMouseState mouse = mHost ? mHost->LevelMouse() : MvLevelMouseState();
            const int mx = mouse.mMouseOldX;
            const int my = mouse.mMouseOldY;
            // Automatic mode hides as soon as the mouse leaves the keep area, and shows when the
            // mouse enters the strip while the host reports no live level info.
            if (mState == kShown || mState == kShowing)
            {
                if (!mKeepArea.Contains(mx, my))
                    HideBar(kSlideTime, false);
            }
            else if ((!mHost || !mHost->LevelInfoAlive()) && mShowStrip.Contains(mx, my))
            {
                ShowBar(kSlideTime, false);
                // The slide sound starts a second time through the level's
                // player, as it always has in this mode.
                if (mHost)
                    mHost->PlayLevelSfx(kSlideSoundId);
            }
        }
        else if (mMode == kModeManual && mState == kShown)
        {
            // Three minutes of updates; a frame time a script set to 0 or
            // less must not divide by zero.
            const int frameTime = std::max(1, mHost ? mHost->BarFrameTime() : 10);
            // A manual bar not opened by the user hides at once; one the user opened hides once
            // the idle count passes 3 × (60000 / frame time), e.g. 18000 updates at a frame time
            // of 10.
            if (!mOpenedByUser)
            {
                HideBar(kSlideTime, true);
                mOpenedByUser = false;
            }
            else if (mIdleCount > 3 * (60000 / frameTime))
            {
                HideBar(kSlideTime, true);
                mIdleCount = 0;
                mOpenedByUser = false;
            }
        }
    }

    // Once the bar stops, a slide settles into its end state and the busy mark clears.
    if (!mMover.IsMoving())
    {
        if (mState == kShowing)
            mState = kShown;
        else if (mState == kHiding)
            mState = kHidden;
        mBusy = false;
    }
    for (MvObjSlot& slot : mSlots)
        slot.Update();
}

void MvObjectBar::Move(float pScale)
{
    mMover.Move(pScale);
    MorvessaObject* over = mHost ? mHost->LevelMouse().mMouseOverObject : nullptr;
    for (MvObjSlot& slot : mSlots)
    {
        // The object under the mouse slides away from it.
        if (over && slot.mMover.IsMoving() && slot.mPobj == over)
        {
            // Dropping over means only the first matching slot clears the level's mouse-over in
            // each call.
            mHost->ClearLevelMouseOver();
            over = nullptr;
        }
        slot.Move(pScale);
    }
}

bool MvObjectBar::ContainsPoint(int x, int y)
{
    FrameworkX::Image* image = FindImage(kImageId);
    if (!image)
        return false;
    const XeVector2d pos = GetPos();
    // The hit rect is the bar picture at its rounded position.
    return FrameworkX::Rect(Round(pos.x), Round(pos.y), image->GetCelWidth(), image->GetCelHeight())
        .Contains(x, y);
}

bool MvObjectBar::OnMouseDown(int x, int y)
{
    const bool result = ContainsPoint(x, y);
    // Outside manual mode only the hit test is reported.
    if (mMode != kModeManual)
        return result;
    // A click on the bar restarts the idle count.
    if (result)
        mIdleCount = 0;
    if (HeldObject() || mBusy)
        return result;
    const XeVector2d pos = GetPos();
    // The tab is mTabRect moved with the bar and grown 3 pixels upward: with the bar at (0, 740)
    // it spans x 510 to 630 and y 737 to 760.
    const FrameworkX::Rect tab(int(float(mTabRect.mX) + pos.x + 0.5f),
                               int(float(mTabRect.mY) + pos.y + 0.5f - 3), mTabRect.mWidth,
                               mTabRect.mHeight + 3);
    if (!tab.Contains(x, y))
        return result;
    if (mState == kShown)
    {
        HideBar(kSlideTime, true);
        mOpenedByUser = false;
        return true;
    }
    if (mState == kHidden)
    {
        ShowBar(kSlideTime, true);
        mOpenedByUser = true;
        // The tab's top edge lies above the bar picture: a click there opens
        // the bar too, and the idle count must start again with it.
        mIdleCount = 0;
        return true;
    }
    // A click on the tab while the bar slides changes nothing.
    return result;
}

void MvObjectBar::Draw(FrameworkX::Graphics* g)
{
    g->PushState();
    if (FrameworkX::Image* image = FindImage(kImageId))
    {
        const XeVector2d pos = GetPos();
        g->DrawImage(image, int(pos.x), int(pos.y), image->GetCelRect(0));
    }
    for (MvObjSlot& slot : mSlots)
        DrawSlot(slot, g);
    g->PopState();
}

void MvObjectBar::DrawSlot(MvObjSlot& slot, FrameworkX::Graphics* g)
{
    if (!slot.mDraw || slot.mImgName.empty())
        return;
    FrameworkX::Image* image = FindImage(slot.mImgName);
    if (!image)
        return;
    g->PushState();
    g->SetColorizeImages(true);
    // Slot pictures are drawn greyed and partly transparent.
    g->SetColor(FrameworkX::Color(100, 100, 100, 180));
    const XeVector2d pos = slot.GetPos();
    // Centred in the slot's rect; the position is in floats while the slot moves and in whole
    // pixels at rest.
    const float x = pos.x + float(slot.mDim.mWidth - image->GetCelWidth()) / 2;
    const float y = pos.y + float(slot.mDim.mHeight - image->GetCelHeight()) / 2;
    // Cel 0 either way: a picture sheet must not show whole while it moves.
    if (slot.mMover.IsMoving())
        g->DrawImageF(image, x, y, image->GetCelRect(0));
    else
        g->DrawImage(image, int(x), int(y), image->GetCelRect(0));
    g->PopState();
}

// --- Helpers ---------------------------------------------------------------------------

FrameworkX::Image* MvObjectBar::FindImage(const std::string& id)
{
    // No image without a host, or for an empty id.
    return mHost && !id.empty() ? mHost->BarImage(id) : nullptr;
}

MorvessaObject* MvObjectBar::HeldObject() const
{
    // The level's moused object, which the bar treats as held.
    return mHost ? mHost->LevelMouse().mMousedObj : nullptr;
}
