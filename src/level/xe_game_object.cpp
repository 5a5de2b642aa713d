// The game object's steps, hit tests, particles and script calls. Script
// handlers are called unconditionally: a missing table or function is the
// bridge's script error, and a result of the wrong kind its cast error, so a
// content fault surfaces instead of being read as "no".

#include "level/xe_game_object.h"

#include "gamedata/levelsave/xe_level_save.h"
#include "gamedata/xe_object_xml.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_polygon2d.h"
#include "level/xe_level_host.h"
#include "resources/xe_resource_manager.h"
#include "scripting/xe_script_call.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace
{

// The zoom box image whose cel size bounds the close-up hit test; with a host, an id the resource
// manager does not know throws instead of leaving the box unmeasured.
const char* const kZoomBoxImage = "MV_IMG_CMN_ZOOM_BOX";
// The particle system a discovered object gets in the scene when its data set no
// "DefaultParticleSystem".
const char* const kDefaultSparkle = "MV_PSYS_UNDYING_SPARKLE";

// Scripts get the held object's name, or an empty string when nothing is held.
std::string HeldName(const MorvessaObject* held)
{
    return held ? held->mName : std::string();
}

// Scripts receive the held object as a game object (nil when none is held).
MvGameObject* HeldGameObject(MorvessaObject* held)
{
    // A held object that is not a game object also reaches the script as nil, the same as no held
    // object.
    return dynamic_cast<MvGameObject*>(held);
}

// The registry's table of the game objects' script values, by key.
const char kScriptSelves = 0;
// Keys are never reused: a value left behind (its object went while the
// host had no state) is never taken for a later object's.
std::atomic<uint64_t> gNextScriptSelfKey{1};

// A lenient look-up: no host or an unknown id both give null, so callers just skip what they would
// have measured.
FrameworkX::Image* FindImage(const std::string& id)
{
    MvGameObjectHost* host = GetGameObjectHost();
    return host ? host->FindObjectImage(id) : nullptr;
}

// The image the hit test measures: without a host nothing is measured; with
// one, an unknown id is the resource manager's error.
FrameworkX::Image* MeasuredImage(const std::string& id)
{
    MvGameObjectHost* host = GetGameObjectHost();
    if (!host)
        return nullptr;
    FrameworkX::Image* image = host->FindObjectImage(id);
    if (!image)
        throw FrameworkX::ResourceManagerException("Image resource not found: " + id);
    return image;
}

// The ratio of two measures, when both polygons can be measured: a
// perimeter needs 2 points, an area 3, and the old measure must not be 0.
// An unmeasurable pair leaves the spawn rate alone.
bool MeasureRatio(const std::vector<XeVector2d>& oldPts, const std::vector<XeVector2d>& newPts,
                  bool area, float& ratio)
{
    // A perimeter needs at least 2 points and an area at least 3, in both the old and the new
    // polygon.
    const size_t need = area ? 3 : 2;
    if (oldPts.size() < need || newPts.size() < need)
        return false;
    const float before = area ? PolygonArea(oldPts) : PolygonPerimeter(oldPts);
    const float after = area ? PolygonArea(newPts) : PolygonPerimeter(newPts);
    // The negated test also rejects a NaN measure. A zero old measure is rejected too, so the
    // ratio never divides by zero.
    if (!(before > 0) || !std::isfinite(after))
        return false;
    ratio = after / before;
    return std::isfinite(ratio);
}

// Widens r to take in p. Because the area rectangle starts as (0,0,1,1), the result always
// includes that unit square: starting there, the point (10,20) gives (0,0,10,20).
void GrowRect(FrameworkX::FRect& r, const XeVector2d& p)
{
    const float left = std::min(r.mX, p.x);
    const float top = std::min(r.mY, p.y);
    const float right = std::max(r.mX + r.mWidth, p.x);
    const float bottom = std::max(r.mY + r.mHeight, p.y);
    r = FrameworkX::FRect(left, top, right - left, bottom - top);
}

// Null services give a null application object, the same as the nullptr constructors.
XeGobj* ApplicationOf(XeLevelHost* services)
{
    return services ? services->LevelGobj() : nullptr;
}

XeParticleInitInfo::ColorF ToColorF(const FrameworkX::Color& c)
{
    // Each channel is converted to float as it stands, with no scaling to 0..1.
    return {float(c.mRed), float(c.mGreen), float(c.mBlue), float(c.mAlpha)};
}

} // namespace

MvGameObject::MvGameObject(XeGobj* gobj, XeLevelPlayData* pdata) : mGobj(gobj), mPdata(pdata)
{
    // Binds the close button to this object. The button's copy operations keep their own owner, so
    // each constructor must set it here.
    mCb.mOwner = this;
}

MvGameObject::MvGameObject(const MorvessaObject& source, XeGobj* gobj, XeLevelPlayData* pdata)
    : MorvessaObject(source), mGobj(gobj), mPdata(pdata)
{
    mCb.mOwner = this;
}

MvGameObject::MvGameObject(XeLevelHost* services, XeLevelPlayData* pdata)
    : MvGameObject(ApplicationOf(services), pdata)
{
}

MvGameObject::MvGameObject(const MorvessaObject& source, XeLevelHost* services,
                           XeLevelPlayData* pdata)
    : MvGameObject(source, ApplicationOf(services), pdata)
{
}

MvGameObject::~MvGameObject()
{
    // The registry value is dropped before the particle system goes, while the host's script state
    // can still be checked against the one that stored it.
    ForgetScriptSelf();
    DeleteParticleSystem(mPsys);
}

// --- Script calls ----------------------------------------------------------------

lua_State* MvGameObject::ScriptState() const
{
    MvGameObjectHost* host = GetGameObjectHost();
    // With no host or no state, every script call throws here, naming the tag and the object,
    // rather than skipping the handler.
    lua_State* L = host ? host->ObjectScriptState() : nullptr;
    if (!L)
        throw std::runtime_error("MvGameObject: no script state for " + mScriptTag + " of " +
                                 mName);
    return L;
}

MvLevelMouseState MvGameObject::LevelMouse() const
{
    MvGameObjectHost* host = GetGameObjectHost();
    // Without a host, a default mouse state is used.
    return host ? host->LevelMouseState(mPdata) : MvLevelMouseState();
}

luabind::object MvGameObject::ScriptSelf(lua_State* L)
{
    XeLua::AssertMainThread();
    // Keys are taken on first use and kept for the object's life, so every later call finds the
    // same registry entry.
    if (!mScriptSelfKey)
        mScriptSelfKey = gNextScriptSelfKey++;
    const int top = lua_gettop(L);
    // The table lives in the registry under the address of kScriptSelves, a key that no script can
    // build. It is created on first use and stored while a copy stays on the stack.
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kScriptSelves);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kScriptSelves);
    }
    // Keys are stored as Lua numbers; a uint64 counter stays exact as a double up to 2^53.
    lua_pushnumber(L, lua_Number(mScriptSelfKey));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        MvGameObject* self = this;
        // Stack now holds the table and the new value. The key and a copy of the value are pushed,
        // so the table sits at -4 and the rawset stores table[key] = value, leaving the value on
        // top.
        luabind::detail::convert_to_lua(L, self);
        lua_pushnumber(L, lua_Number(mScriptSelfKey));
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
        // The state is remembered so that ForgetScriptSelf only clears the entry in the state that
        // made it.
        mScriptSelfState = L;
    }
    luabind::object value(luabind::from_stack(L, -1));
    // The stack is restored to its height on entry; the returned object holds its own reference to
    // the value.
    lua_settop(L, top);
    return value;
}

void MvGameObject::ForgetScriptSelf() noexcept
{
    if (!mScriptSelfState)
        return;
    // A state the host no longer has is closed, its table with it.
    MvGameObjectHost* host = GetGameObjectHost();
    lua_State* L = host ? host->ObjectScriptState() : nullptr;
    // A state that has since changed or closed is left untouched, and mScriptSelfState stays set.
    if (L != mScriptSelfState)
        return;
    const int top = lua_gettop(L);
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kScriptSelves);
    if (lua_istable(L, -1))
    {
        lua_pushnumber(L, lua_Number(mScriptSelfKey));
        lua_rawget(L, -2);
        // Only a key present is cleared: that allocates nothing, so it
        // cannot raise outside a protected call.
        if (!lua_isnil(L, -1))
        {
            lua_pushnumber(L, lua_Number(mScriptSelfKey));
            lua_pushnil(L);
            // Stack is table, old value, key, nil, so -4 names the table.
            lua_rawset(L, -4);
        }
    }
    lua_settop(L, top);
    mScriptSelfState = nullptr;
}

void MvGameObject::CallScriptFunction(const std::string& name)
{
    lua_State* L = ScriptState();
    // The object's shared script value goes first, followed by no other arguments.
    XeCallScriptHandler(L, mScriptTag, name.c_str(), mName, ScriptSelf(L));
}

void MvGameObject::OnInit()
{
    CallScriptFunction("OnInit");
}

void MvGameObject::OnLoad()
{
    CallScriptFunction("OnLoad");
}

void MvGameObject::OnSave()
{
    CallScriptFunction("OnSave");
}

void MvGameObject::OnLevelLoad()
{
    CallScriptFunction("OnLevelLoad");
}

void MvGameObject::OnLevelExit()
{
    CallScriptFunction("OnLevelExit");
}

void MvGameObject::OnMoused()
{
    CallScriptFunction("OnMoused");
}

void MvGameObject::OnUnMoused()
{
    CallScriptFunction("OnUnMoused");
}

bool MvGameObject::OnClick(int x, int y, int poly, MorvessaObject* held)
{
    // The sample exists only while the profiler runs and ends when the handler returns.
    MvObjectSample sample(mName, " :: OnClick()");
    lua_State* L = ScriptState();
    // The handler gets the held object's name, then the object itself, then the polygon index and
    // the click point.
    return XeCallScriptHandler<bool>(L, mScriptTag, "OnClick", mName, ScriptSelf(L), HeldName(held),
                                     HeldGameObject(held), poly, x, y);
}

void MvGameObject::OnMouseEnter(int /*poly*/, MorvessaObject* held)
{
    MvObjectSample sample(mName, " :: OnMouseEnter()");
    lua_State* L = ScriptState();
    XeCallScriptHandler(L, mScriptTag, "OnMouseEnter", mName, ScriptSelf(L), HeldGameObject(held));
}

void MvGameObject::OnMouseLeave(int /*poly*/, MorvessaObject* held)
{
    MvObjectSample sample(mName, " :: OnMouseLeave()");
    lua_State* L = ScriptState();
    XeCallScriptHandler(L, mScriptTag, "OnMouseLeave", mName, ScriptSelf(L), HeldGameObject(held));
}

int MvGameObject::HoveredPoly(const MvLevelMouseState& level, XeVector2d& origin,
                              MvClickPoly& poly)
{
    // Only the object the level reports under the mouse, with a non-empty polygon list for its
    // view, answers.
    if (level.mMouseOverObject != this || ListInUse().empty())
        return -1;
    bool inBox = false;
    // The test uses the level's last recorded mouse point, with the close button left out.
    const int index = GetPolyAt(level.mMouseOldX, level.mMouseOldY, false, &inBox);
    if (index < 0)
        return -1;
    origin = Anchor();
    poly = ListInUse()[size_t(index)];
    return index;
}

bool MvGameObject::GetCursorInfo(XeVector2d& origin, MvClickPoly& poly, int& cursor)
{
    const MvLevelMouseState level = LevelMouse();
    const int index = HoveredPoly(level, origin, poly);
    if (index < 0)
        return false;
    lua_State* L = ScriptState();
    const luabind::object t = XeCallScriptHandler<luabind::object>(
        L, mScriptTag, "GetCursorInfo", mName, ScriptSelf(L), index, HeldName(level.mMousedObj));
    // A result that is no table has no fields: the casts of nil fail.
    const bool isTable = luabind::type(t) == LUA_TTABLE;
    // A table gives the result at key 0 and the cursor at key 1. Any other value is cast as both.
    const bool result = luabind::object_cast<bool>(isTable ? luabind::rawget(t, 0) : t);
    cursor = luabind::object_cast<int>(isTable ? luabind::rawget(t, 1) : t);
    return result;
}

bool MvGameObject::GetParticleSystemInfo(XeVector2d& origin, MvClickPoly& poly,
                                         std::string& systemId)
{
    const MvLevelMouseState level = LevelMouse();
    const int index = HoveredPoly(level, origin, poly);
    if (index < 0)
        return false;
    lua_State* L = ScriptState();
    const luabind::object t =
        XeCallScriptHandler<luabind::object>(L, mScriptTag, "GetParticleSystemInfo", mName,
                                             ScriptSelf(L), index, HeldName(level.mMousedObj));
    const bool isTable = luabind::type(t) == LUA_TTABLE;
    const bool result = luabind::object_cast<bool>(isTable ? luabind::rawget(t, 0) : t);
    // Read the same way as GetCursorInfo, with the system id at key 1 in place of a cursor.
    systemId = luabind::object_cast<std::string>(isTable ? luabind::rawget(t, 1) : t);
    return result;
}

// --- Steps -------------------------------------------------------------------------

void MvGameObject::Update()
{
    // A done object no longer updates, runs scripts or steps its close button.
    if (mIsDone)
        return;
    MvObjectSample sample(mName, " :: Update()");
    ++mUpdateCount;
    mMover.Update(1);
    // Scripts run at half the update rate.
    if (mUpdateCount % 2 == 0)
    {
        MvObjectSample luaSample(mName, " :: Update(): LuaCall()");
        CallScriptFunction("OnUpdate");
    }
    // The close button's timers count every update, not only the ones that run the script.
    mCb.UpdateNormalSize();
}

void MvGameObject::Move(float pScale)
{
    if (mIsDone)
        return;
    MvObjectSample sample(mName, " :: Move(float pScale)");
    if (mMover.IsMoving())
    {
        const XeVector2d before = GetPosition();
        mMover.Move(pScale);
        // Emitters placed in world space are shifted by the mover's step so the particles travel
        // with the object. A relative system is drawn at the anchor instead.
        if (!mPsysRelative)
        {
            const XeVector2d after = GetPosition();
            ShiftParticles(XeVector2d(after.x - before.x, after.y - before.y));
        }
    }
    else if (mCsData.GetBool("Unmousing"))
    {
        // The flag is cleared as soon as the mover has stopped.
        mCsData.SetVal("Unmousing", false);
    }
    MoveParticleSystem(mPsys, pScale);
    UpdateParticleSystem(mPsys, pScale);
    mCb.Move(pScale);
    mAlpha.Change(pScale);
    mAlpha.Update(pScale);

    // The sparkle of discovered objects: it runs only in the scene, and
    // other systems stop unless the script keeps them.
    if (IsParticleSystemAlive(mPsys))
    {
        const bool keep = mCsData.GetBool("DontAutoStopParticleSystem") || mDiscovered;
        // In the close-up every live system stops emitting. In the scene it stops unless the
        // script asked to keep it or the object is discovered; particles already emitted stay
        // alive.
        if (mCurImg != 0 || !keep)
            StopParticleSystemEmission(-1, mPsys, false);
    }
    else if (mDiscovered && mCurImg == 0)
    {
        // The first active scene polygon is the default, and the data set can name another; a
        // negative index starts nothing.
        int poly = GetFirstActive(kScreenList);
        if (mCsData.IfExistsInt("DefaultParticleSystemPoly"))
            poly = mCsData.GetInt("DefaultParticleSystemPoly");
        if (poly >= 0)
        {
            SetupParticleSystem(mCsData.IfExistsString("DefaultParticleSystem")
                                    ? mCsData.GetString("DefaultParticleSystem")
                                    : std::string(kDefaultSparkle));
            StartParticleEmission(poly);
        }
    }
}

// --- Hit test ----------------------------------------------------------------------

int MvGameObject::GetPolyAt(int x, int y, bool testClose, bool* inBox)
{
    bool scratch = false;
    bool& boxHit = inBox ? *inBox : scratch;
    // Cleared at the start, so a caller's flag never keeps a result from an earlier test.
    boxHit = false;
    const float fx = float(x);
    const float fy = float(y);

    if (mCurImg == 0)
    {
        const XeVector2d pos = GetPosition();
        // Only the left and top edges are checked before the polygons. The right and bottom edges
        // come from the small image's cel size, and only after a polygon hit.
        if (fx < pos.x || fy < pos.y)
            return -1;
        // Every hover and click tests the whole list: the polygons first, the
        // image (a look-up in the resource manager) only for a hit.
        const int poly = ScreenPolyAt(x, y);
        // Without a small image, any polygon hit stands.
        if (poly < 0 || mSmallImage.empty())
            return poly;
        if (FrameworkX::Image* image = MeasuredImage(mSmallImage))
            if (fx >= pos.x + float(image->GetCelWidth()) ||
                fy >= pos.y + float(image->GetCelHeight()))
                return -1;
        return poly;
    }
    return CloseUpPolyAt(x, y, testClose, boxHit);
}

int MvGameObject::CloseUpPolyAt(int x, int y, bool testClose, bool& boxHit)
{
    const float fx = float(x);
    const float fy = float(y);
    if (fx < mFrmPos.x || fy < mFrmPos.y)
        return -1;
    // A click the close button takes marks the box as hit but returns no polygon, so it never also
    // counts as a click on a zoom hotspot.
    if (testClose && mCb.HitTest(int(fx - mFrmPos.x), int(fy - mFrmPos.y)))
    {
        boxHit = true;
        return -1;
    }
    int w = 0;
    int h = 0;
    if (FrameworkX::Image* box = MeasuredImage(kZoomBoxImage))
    {
        w = box->GetCelWidth();
        h = box->GetCelHeight();
    }
    // The big image only widens the measured box. A big image that cannot be found is skipped,
    // with no error.
    if (!mBigImage.empty())
        if (FrameworkX::Image* big = FindImage(mBigImage))
        {
            w = std::max(w, big->GetCelWidth());
            h = std::max(h, big->GetCelHeight());
        }
    if (fx >= mFrmPos.x + float(w) || fy >= mFrmPos.y + float(h))
        return -1;
    const float dx = fx - (mFrmPos.x + float(w) * 0.5f);
    const float dy = fy - (mFrmPos.y + float(h) * 0.5f);
    // A cut-off radius around the box centre: a 300 by 400 box gives sqrt((90000 + 160000) / 4) =
    // 250. The value is cut to an int.
    const int halfDiagonal = int(std::sqrt((double(w) * w + double(h) * h) * 0.25));
    const bool inside = std::sqrt(dx * dx + dy * dy) <= float(halfDiagonal);
    if (inside)
        boxHit = true;
    // A point inside the circle counts as a box hit even when no hotspot lies under it.
    if (mZoomHspots.empty() || !inside)
        return -1;
    return ZoomPolyAt(x, y);
}

int MvGameObject::GetMouseOverPoly()
{
    const MvLevelMouseState level = LevelMouse();
    bool inBox = false;
    return GetPolyAt(level.mMouseOldX, level.mMouseOldY, false, &inBox);
}

// --- Position ------------------------------------------------------------------------

XeVector2d MvGameObject::Anchor() const
{
    // Emitters, cursors and placements use the big position while zoomed (mCurImg not 0), and the
    // mover's position in the scene.
    return mCurImg != 0 ? mBigPos : GetPosition();
}

const std::vector<MvClickPoly>& MvGameObject::ListInUse() const
{
    return mCurImg != 0 ? mZoomHspots : mScrHspots;
}

void MvGameObject::ShiftParticles(const XeVector2d& delta)
{
    const float d[2] = {delta.x, delta.y};
    OffsetParticleSystem(d, mPsys);
}

void MvGameObject::MoveTo(const XeVector2d& pos, bool shiftParticles)
{
    const XeVector2d before = GetPosition();
    mMover.SetCurrentPosition(pos);
    // The particles are shifted by the distance moved, so emitters placed in world space keep
    // their offset from the object.
    if (shiftParticles)
        ShiftParticles(XeVector2d(pos.x - before.x, pos.y - before.y));
}

void MvGameObject::SetPosition(const XeVector2d& pos)
{
    MoveTo(pos, !mPsysRelative);
}

void MvGameObject::SetPosition(float x, float y)
{
    MoveTo(XeVector2d(x, y), !mPsysRelative);
}

void MvGameObject::SetPos(const XeVector2d& pos)
{
    MoveTo(pos, true);
}

void MvGameObject::SetPos(float x, float y)
{
    MoveTo(XeVector2d(x, y), !mPsysRelative);
}

void MvGameObject::StartFadeRects(int time)
{
    // The current cel is saved as "OldCell", and alpha rises from 0 to 255 over time steps.
    mCsData.SetVal("FadingToNext", true);
    mCsData.SetVal("OldCell", mCurCell);
    mAlpha.SetupChange(0, 255, time, XE_ANCM_LINEAR);
}

// --- Particles -----------------------------------------------------------------------

void MvGameObject::SetupParticleSystem(const std::string& id)
{
    std::vector<XeParticleInitInfo> infos;
    MvGameObjectHost* host = GetGameObjectHost();
    // Nothing changes before this check, so a failed look-up leaves mPsysId and the old system as
    // they were.
    if (!host || !host->ObjectEmitterInfos(id, infos))
        throw std::runtime_error(
            "MvGameObject::SetupParticleSystem(): Could not find emitter info for Id " + id);
    mPsysId = id;
    CreateParticleSystem(infos, mPsys);
}

void MvGameObject::StartParticleEmission()
{
    // An empty system has nothing to place or restart.
    if (mPsys.mEmitters.empty())
        return;
    const XeVector2d target = mPsysRelative ? XeVector2d() : Anchor();
    const XeVector2d first = mPsys.mEmitters.front()->mInfo.mPos;
    // Shifts the whole system so the first emitter lands on the target. With the first emitter at
    // (10,10) and the anchor at (50,30), the shift is (40,20); a relative system goes to the
    // origin.
    ShiftParticles(XeVector2d(target.x - first.x, target.y - first.y));
    RestartParticleSystem(mPsys);
}

void MvGameObject::StartParticleEmission(int poly)
{
    int index = poly;
    // Each emitter gets the index returned for the one before it, so emitters walk through
    // successive polygons.
    for (auto& emitter : mPsys.mEmitters)
        index = PlaceEmitterOnPoly(*emitter, index);
}

int MvGameObject::PlaceEmitterOnPoly(XeParticleEmitter& emitter, int index)
{
    const std::vector<MvClickPoly>& list = ListInUse();
    const bool onList = index >= 0 && size_t(index) < list.size();
    XeParticleInitInfo& info = emitter.mInfo;
    int next = index;

    switch (info.mGenShape)
    {
    case kShapePoint:
    case kShapeCircle:
        info.mPos = Anchor();
        break;
    case kShapePoints:
    case kShapePerimeter:
    case kShapeArea:
    {
        info.mPos = Anchor();
        // No such polygon: the emitter stays at the anchor, as a point
        // shape would, and the index is not consumed.
        if (!onList)
            break;
        const std::vector<XeVector2d>& points = list[size_t(index)].mPoly;
        // The old points are copied before being replaced, so the spawn rate can be scaled by how
        // much the new polygon's size differs.
        const std::vector<XeVector2d> old = info.mPts;
        info.mPts = points;
        next = index + 1;
        float ratio = 1;
        if (info.mGenShape == kShapePerimeter)
        {
            if (MeasureRatio(old, points, false, ratio))
                info.mSpawnRate *= ratio;
        }
        else if (info.mGenShape == kShapeArea)
        {
            // The bounding rectangle is rebuilt from the unit square outward, as GrowRect
            // explains.
            info.mRect = FrameworkX::FRect(0, 0, 1, 1);
            for (const XeVector2d& p : points)
                GrowRect(info.mRect, p);
            if (MeasureRatio(old, points, true, ratio))
            {
                const float before = info.mSpawnRate;
                float after = before * ratio;
                // The scaled rate has floors: a rate of 1 scaled by 0.01 gives 0.01, raised to
                // 0.02. A rate of 10 scaled by 0.3 gives 3, raised to half its old rate, 5.
                if (before > 0.1f && after < 0.02f)
                    after = 0.02f;
                else if (before > 5 && after < before / 2)
                    after = before / 2;
                info.mSpawnRate = after;
            }
        }
        break;
    }
    default:
        break;
    }
    if (mPsysRelative)
        info.mPos = XeVector2d();
    emitter.Restart();
    // An index past the end is not handed on. With 2 polygons and index 1, next is 2, so 1 is
    // returned and later emitters reuse the last polygon.
    return next >= 0 && size_t(next) < list.size() ? next : index;
}

void MvGameObject::StopParticleEmission(bool kill)
{
    // -1 is passed for the emitter index; kill is passed through as given.
    StopParticleSystemEmission(-1, mPsys, kill);
}

bool MvGameObject::ParticleSystemOn() const
{
    return IsParticleSystemAlive(mPsys);
}

bool MvGameObject::ParticleSystemFinished() const
{
    return IsParticleSystemEmissionDone(mPsys);
}

void MvGameObject::SetEmitterColors(unsigned index, const FrameworkX::Color& c1,
                                    const FrameworkX::Color& c2, const FrameworkX::Color& c3)
{
    // An emitter index out of range is ignored.
    if (index >= mPsys.mEmitters.size())
        return;
    XeParticleInitInfo& info = mPsys.mEmitters[index]->mInfo;
    info.mStartColor = ToColorF(c1);
    info.mMidColor = ToColorF(c2);
    info.mEndColor = ToColorF(c3);
}

void MvGameObject::DrawParticles(FrameworkX::Graphics* pG)
{
    if (mPsysRelative)
    {
        const XeVector2d anchor = Anchor();
        // Emitters of a relative system sit at the origin, so the graphics are moved to the anchor
        // before drawing.
        pG->TranslateF(anchor.x, anchor.y);
    }
    DrawParticleSystem(pG, mPsys);
}

// --- Saving ----------------------------------------------------------------------------

void MvGameObject::ToXml(TiXmlNode* parent, const std::string& name) const
{
    TiXmlElement* element = WriteState(parent, name);
    // The close button is written as a child named "mCb" after the object state.
    MvObjCloseBtnToXml(element, "mCb", mCb);
}

int MvGameObject::FromElement(const TiXmlElement* e)
{
    const int result = ReadState(e, false);
    // Any read result other than 2 is returned before the close button is read.
    if (result != 2)
        return result;
    // The particle system is not saved: a discovered object gets its
    // sparkle back on its first move step.
    MvObjCloseBtnFromXml(mCb, e, "mCb");
    return result;
}

// --- Factory ---------------------------------------------------------------------------

MvGameObjectFactory::MvGameObjectFactory(XeLevelHost* services, XeLevelPlayData* pdata)
    : mGobj(ApplicationOf(services)), mPdata(pdata)
{
}

std::unique_ptr<MorvessaObject> MvGameObjectFactory::CopyObject(const MorvessaObject& source)
{
    // Each template copy becomes a game object bound to the factory's application object and
    // level.
    return std::make_unique<MvGameObject>(source, mGobj, mPdata);
}
