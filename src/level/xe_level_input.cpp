// The level controller's input: the click road from the mouse to the scene
// objects, the object under the mouse, the object held at the mouse, the
// cursor and sparkle that follow the hovered object, and the keys. A puzzle
// or the menu open over the level holds both its keys and its hover.
//
// Every hit test sorts mLevelObjs into hit order first (close-ups, then
// depth, then lower on the screen first), and the list keeps that order, so
// updates and name look-ups follow it too.

#include "level/xe_level_play_data.h"

#include "app/core/xe_log.h"
#include "app/core/xe_profiler.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_morvessa_object.h"
#include "graphics/xe_image.h"
#include "graphics/xe_polygon2d.h"
#include "level/mv_play_menu_btn.h"
#include "level/xe_effect.h"
#include "level/xe_game_object_host.h"
#include "level/xe_level_effects.h"
#include "level/xe_level_host.h"
#include "level/xe_level_key_cover.h"
#include "platform/window.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace
{

const std::string kKeyType = "Key";

bool IsKey(const MorvessaObject* obj)
{
    return obj->mType == kKeyType;
}

float ScreenOrder(const MorvessaObject* obj)
{
    const XeVector2d pos = obj->mMover.GetPos();
    return pos.y * 800.0f + pos.x;
}

// The sparkle's rate follows the size of the hovered polygon, within bounds.
float SparkleRatio(float area, float ownArea)
{
    float ratio = area / ownArea;
    if (ratio > 3.0f)
        ratio = ratio < 7.5f ? 3.0f : ratio / 2.5f;
    return ratio;
}

// The area of a polygon that has one; 0 when it cannot be measured.
float MeasurableArea(const std::vector<XeVector2d>& poly)
{
    return poly.size() >= 3 ? PolygonArea(poly) : 0.0f;
}

FrameworkX::FRect BoundingRect(const std::vector<XeVector2d>& poly)
{
    float left = poly.front().x;
    float top = poly.front().y;
    float right = left;
    float bottom = top;
    for (const XeVector2d& p : poly)
    {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    return FrameworkX::FRect(left, top, right - left, bottom - top);
}

void StopSparkle(XeParticleSystem& sparkle)
{
    for (const auto& emitter : sparkle.mEmitters)
    {
        if (emitter->mEmitting && !emitter->mStopped)
        {
            StopParticleSystemEmission(-1, sparkle, false);
            return;
        }
    }
}

} // namespace

// --- Hit order and the object under the mouse ------------------------------------------

void XeLevelPlayData::SortHitOrder()
{
    const auto before = [](const MorvessaObject* a, const MorvessaObject* b)
    {
        if (a->mCurImg != b->mCurImg)
            return a->mCurImg > b->mCurImg;
        if (a->mZ != b->mZ)
            return a->mZ > b->mZ;
        return ScreenOrder(a) > ScreenOrder(b);
    };
    // The list is sorted at every hit test and seldom changes in between: a
    // list in order is left as it is, as the stable sort would leave it.
    if (!std::is_sorted(mLevelObjs.begin(), mLevelObjs.end(), before))
        std::stable_sort(mLevelObjs.begin(), mLevelObjs.end(), before);
}

int XeLevelPlayData::FindObjectUnderMouse(int& poly, bool acceptBox)
{
    // -1 unless a polygon is hit: an object taken by its box alone has none.
    poly = -1;
    // A puzzle or the menu over the level holds the hover as the pause does:
    // no name, cursor or sound from an object under the panel.
    if (mState != kStatePlay || IsPointerCovered())
        return -1;
    SortHitOrder();
    const int x = mLpStats.mMouseOldX;
    const int y = mLpStats.mMouseOldY;
    // True when the object is the one under the mouse.
    const auto hit = [&](MorvessaObject* obj)
    {
        bool inBox = false;
        const int r = obj->GetPolyAt(x, y, false, &inBox);
        if (r >= 0)
            poly = r;
        return r >= 0 || (acceptBox && inBox);
    };
    // The items first; the walk notes the others for the second pass, which
    // then need not look at their type again.
    mHitOthers.clear();
    for (size_t i = 0; i < mLevelObjs.size(); ++i)
    {
        MorvessaObject* obj = mLevelObjs[i];
        if (!IsKey(obj))
            mHitOthers.push_back(i);
        else if (obj != mMousedObj && hit(obj))
            return static_cast<int>(i);
    }
    // The bar hides the scene objects under its picture, not the items in it.
    if (mBar.ContainsPoint(x, y))
        return -1;
    for (size_t i : mHitOthers)
    {
        MorvessaObject* obj = mLevelObjs[i];
        if (obj != mMousedObj && hit(obj))
            return static_cast<int>(i);
    }
    return -1;
}

// --- Mouse ------------------------------------------------------------------------------

void XeLevelPlayData::MouseDown(int x, int y, int pClickCount)
{
    if (mState != kStatePlay)
        return;
    if (pClickCount == 2 || pClickCount == -2 || pClickCount == 3)
        return;
    XeProfileScope sample("XeLevelPlayData :: MouseDown(int x, int y, int pClickCount)");
    // The level info box takes the click while it is open; it closes only
    // once its text is shown.
    if (mInfo.IsAlive())
    {
        mLpStats.mMouseOldX = x;
        mLpStats.mMouseOldY = y;
        if (mInfo.mState == MvShowInfo::kShown)
            mInfo.Close();
        return;
    }
    // A click on the help box only closes it: the object drawn under the
    // box is not what the player aimed at.
    const auto* help = dynamic_cast<const XeHelpEffect*>(mHelp);
    const bool onHelp = help && help->Covers(x, y);
    DismissHelp();
    if (mObjInfo.IsOpen())
        mObjInfo.Close();
    if (pClickCount != 1 || onHelp)
        return;

    SortHitOrder();
    std::vector<MorvessaObject*> keys;
    std::vector<MorvessaObject*> others;
    for (MorvessaObject* obj : mLevelObjs)
        (IsKey(obj) ? keys : others).push_back(obj);

    // Handlers may change the lists; the split copies stay valid because
    // location objects live as long as the stage and carried objects are
    // deleted only by Compact, between updates.
    for (MorvessaObject* obj : keys)
    {
        if (obj == mMousedObj)
            continue;
        bool inBox = false;
        const int poly = obj->GetPolyAt(x, y, true, &inBox);
        if (poly >= 0 && obj->OnClick(x, y, poly, mMousedObj))
        {
            mBar.mIdleCount = 0;
            return;
        }
        if (inBox)
        {
            UnMouseObject();
            return;
        }
    }
    if (mBar.OnMouseDown(x, y))
    {
        UnMouseObject();
        return;
    }
    for (MorvessaObject* obj : others)
    {
        bool inBox = false;
        const int poly = obj->GetPolyAt(x, y, true, &inBox);
        if (poly >= 0 && obj->OnClick(x, y, poly, mMousedObj))
            return;
        if (inBox)
            break;
    }
    UnMouseObject();
}

void XeLevelPlayData::MouseMove(int x, int y)
{
    if (mInfo.IsAlive())
    {
        mLpStats.mMouseOldX = x;
        mLpStats.mMouseOldY = y;
        return;
    }
    if (mMousedObj)
        MouseTheObjectAt(mMousedObj);
    mLpStats.mMouseOldX = x;
    mLpStats.mMouseOldY = y;

    const int old = mLpStats.mMouseObjIdx;
    int poly = -1;
    const int now = FindObjectUnderMouse(poly, true);
    if (now != old)
    {
        mHoverObj =
            now >= 0 && now < static_cast<int>(mLevelObjs.size()) ? mLevelObjs[now] : nullptr;
        if (old >= 0 && old < static_cast<int>(mLevelObjs.size()))
            mLevelObjs[old]->OnMouseLeave(poly, mMousedObj);
        if (now >= 0 && now < static_cast<int>(mLevelObjs.size()))
            mLevelObjs[now]->OnMouseEnter(poly, mMousedObj);
    }
}

void XeLevelPlayData::MouseDrag(int x, int y)
{
    MouseMove(x, y);
}

void XeLevelPlayData::MouseLeave()
{
    UnMouseObject();
    mLpStats.mMouseObjIdx = -1;
    mLpStats.mMousePolyIdx = -1;
    mHoverObj = nullptr;
}

// --- The object held at the mouse -----------------------------------------------------------

FrameworkX::Image* XeLevelPlayData::SmallImage(const MorvessaObject& obj)
{
    MvGameObjectHost* host = GetGameObjectHost();
    if (obj.mSmallImage.empty() || !host)
        return nullptr;
    return host->FindObjectImage(obj.mSmallImage);
}

void XeLevelPlayData::MouseTheObjectAt(MorvessaObject* obj)
{
    int dx = 0;
    int dy = 0;
    if (obj->mCsData.IfExistsInt("MouseOffX0"))
    {
        dx = obj->mCsData.GetInt("MouseOffX0");
        dy = obj->mCsData.GetInt("MouseOffY0");
    }
    else if (!obj->mSmallImage.empty())
    {
        FrameworkX::Image* image = SmallImage(*obj);
        if (image)
        {
            dx = 3 * image->GetCelWidth() / 4;
            dy = 3 * image->GetCelHeight() / 4;
        }
    }
    obj->SetPosition(static_cast<float>(mLpStats.mMouseOldX - dx),
                     static_cast<float>(mLpStats.mMouseOldY - dy));
}

void XeLevelPlayData::MouseTheObject(MorvessaObject* obj)
{
    // Scripts call this; nil would drop the held object without returning it
    // to its place.
    if (!obj)
        throw std::invalid_argument("XeLevelPlayData :: MouseTheObject(): no object to hold");
    mMousedObj = obj;
    MouseTheObjectAt(obj);
    obj->OnMoused();
}

void XeLevelPlayData::UnMouseObject()
{
    if (!mMousedObj)
        return;
    MorvessaObject* obj = mMousedObj;
    obj->OnUnMoused();
    obj->mCsData.SetVal("Unmousing", true);
    mMousedObj = nullptr;
}

bool XeLevelPlayData::IsMoused() const
{
    return mMousedObj != nullptr;
}

bool XeLevelPlayData::IsObjectMoused(const MorvessaObject* obj) const
{
    // Nil would read as "held" whenever nothing is.
    if (!obj)
        throw std::invalid_argument("XeLevelPlayData :: IsObjectMoused(): no object to ask about");
    return mMousedObj == obj;
}

// --- The bar as scripts steer it ----------------------------------------------------

bool XeLevelPlayData::ObjectBarState() const
{
    return mBar.mState == MvObjectBar::kShown;
}

void XeLevelPlayData::HideObjectBar(bool hide)
{
    // Asked again, a slide already under way keeps its timing.
    const int state = mBar.mState;
    if (hide && (state == MvObjectBar::kShown || state == MvObjectBar::kShowing))
        mBar.HideBar(MvObjectBar::kSlideTime, true);
    else if (!hide && (state == MvObjectBar::kHiding || state == MvObjectBar::kHidden))
        mBar.ShowBar(MvObjectBar::kSlideTime, true);
}

bool XeLevelPlayData::IsKeyCovered()
{
    for (FrameworkX::Widget* child : mChildren)
        if (const auto* cover = dynamic_cast<const XeLevelKeyCover*>(child))
            if (cover->CoversLevelKeys())
                return true;
    return false;
}

bool XeLevelPlayData::IsHiddenByCover(const FrameworkX::Graphics& g)
{
    for (FrameworkX::Widget* child : mChildren)
        if (auto* cover = dynamic_cast<XeLevelKeyCover*>(child))
            if (child->mVisible && cover->HidesLevel(g))
                return true;
    return false;
}

bool XeLevelPlayData::IsPointerCovered()
{
    return IsKeyCovered() || IsInGameMenuOpen();
}

// --- Keys -----------------------------------------------------------------------------

void XeLevelPlayData::KeyDown(int key)
{
    // A puzzle open over the level would go on running under the pause or
    // the menu, and could be answered behind them.
    if ((key == platform::VK_PAUSE || key == platform::VK_SPACE || key == platform::VK_ESCAPE) &&
        IsKeyCovered())
        return;
    if (key == platform::VK_PAUSE || key == platform::VK_SPACE)
    {
        // The open menu is the pause: these keys would resume play under it,
        // and Escape would then open a second one.
        if (IsInGameMenuOpen())
            return;
        // Only a level in play or on its way between levels pauses: before
        // the trigger and once finished the level is fading in or out, and a
        // pause then would leave the music lowered after it is gone.
        if (mState == kStatePaused)
            UnpauseLevel();
        else if (mState >= kStatePlay && mState <= kStateLeaveStage)
            PauseLevel(true);
        return;
    }
    if (key == platform::VK_ESCAPE && mState != kStatePaused && mMenuBtn && !mMenuBtn->mDisabled)
    {
        OpenInGameMenu();
        UnMouseObject();
    }
    FrameworkX::LumoAppBase& app = mGobj->LevelApp();
    if (key == platform::VK_F4 && app.mDebugKeys)
    {
        if (XeProfiler::IsRunning())
        {
            XeProfiler::Stop();
            XeProfiler::WriteReport(mGobj->LevelLog());
            app.ResetUpdateClock();
        }
        else
        {
            app.ResetUpdateClock();
            XeProfiler::Start();
        }
    }
    if (mState == kStatePlay)
        DismissHelp();
}

void XeLevelPlayData::AddChild(FrameworkX::Widget* widget)
{
    Widget::AddChild(widget);
    // A puzzle opened over the level takes the player's eyes: a help box
    // left from the scene would sit under it until the next click there.
    const auto* cover = dynamic_cast<const XeLevelKeyCover*>(widget);
    auto* help = dynamic_cast<XeHelpEffect*>(mHelp);
    if (cover && cover->CoversLevelKeys() && help && (help->mState == 1 || help->mState == 2))
        help->Dismiss();
}

void XeLevelPlayData::RemoveChild(FrameworkX::Widget* widget)
{
    Widget::RemoveChild(widget);
    // A panel that goes with the keyboard (its edit box, the button pressed
    // last) leaves it to nobody: Escape and Space would go nowhere until
    // the level changed.
    if (mManager && !mManager->mFocusWidget && mState >= kStatePlay && mState < kStateFinished)
        SetFocusToSelf();
}

void XeLevelPlayData::DismissHelp()
{
    auto* help = dynamic_cast<XeHelpEffect*>(mHelp);
    if (help && help->mState == 2)
        help->Dismiss();
}

// --- The hovered object's cursor and sparkle ------------------------------------------

void XeLevelPlayData::UpdateMouseSparkle()
{
    static const std::string kPrefix = "XeLevelPlayData :: UpdateMouseSparkle(): ";
    const bool covered = IsPointerCovered();
    if (covered || mInfo.IsAlive() || !mIsOver)
    {
        // A box over the level: a name label would linger beside it, or show
        // and sound over it. The pointer off the level (on a box that takes
        // it): the label of the object it left goes with it.
        if (covered || mInfo.IsAlive() || mObjInfoOwner)
            mObjInfo.Close();
        mLpStats.mMouseObjIdx = -1;
        StopSparkle(mLpStats.mSparkle);
        return;
    }
    const int oldIdx = mLpStats.mMouseObjIdx;
    const int oldPoly = mLpStats.mMousePolyIdx;
    int poly = -1;
    mLpStats.mMouseObjIdx = FindObjectUnderMouse(poly, false);
    mLpStats.mMousePolyIdx = poly;

    FrameworkX::LumoAppBase& app = mGobj->LevelApp();
    if (mLpStats.mMouseObjIdx == -1)
    {
        StopSparkle(mLpStats.mSparkle);
        if (app.CurrentCursor() != 0)
            app.ChangeCursor(0);
        mObjInfo.Close();
        return;
    }
    MorvessaObject* obj = mLevelObjs[mLpStats.mMouseObjIdx];
    if (mLpStats.mMouseObjIdx != oldIdx || mLpStats.mMousePolyIdx != oldPoly)
    {
        StopSparkle(mLpStats.mSparkle);
        // The label the entered object's script has just asked for stays;
        // one of another object goes.
        if (obj != mObjInfoOwner)
            mObjInfo.Close();
        XeVector2d origin;
        MvClickPoly cursorPoly;
        int cursor = 0;
        if (obj->GetCursorInfo(origin, cursorPoly, cursor))
            app.ChangeCursor(cursor);
    }
    if (IsParticleSystemAlive(mLpStats.mSparkle))
        return;

    XeVector2d position;
    MvClickPoly sparklePoly;
    std::string id;
    if (!obj->GetParticleSystemInfo(position, sparklePoly, id))
        return;
    mLpStats.mSparkleLayer = !IsKey(obj) ? 1 : (obj->mCurImg == 0 ? 3 : 2);
    std::vector<XeParticleInitInfo> infos;
    if (!mGobj->LevelData().FindEmitterInfos(id, infos))
        throw std::runtime_error(kPrefix + "Could not find emitter info for " + id);
    CreateParticleSystem(infos, mLpStats.mSparkle);
    const float area = MeasurableArea(sparklePoly.mPoly);
    for (const auto& emitter : mLpStats.mSparkle.mEmitters)
    {
        XeParticleInitInfo& info = emitter->mInfo;
        const float ownArea = MeasurableArea(info.mPts);
        info.mPos = position;
        if (!sparklePoly.mPoly.empty())
        {
            info.mPts = sparklePoly.mPoly;
            info.mRect = BoundingRect(sparklePoly.mPoly);
        }
        // A polygon that cannot be measured leaves the rate as described.
        if (ownArea <= 0.0f || area <= 0.0f)
            continue;
        const float oldRate = info.mSpawnRate;
        float rate = oldRate * SparkleRatio(area, ownArea);
        if (oldRate > 0.1f && rate < 0.02f)
            rate = 0.02f;
        info.mSpawnRate = rate;
    }
    RestartParticleSystem(mLpStats.mSparkle);
}
