#pragma once
// The scene object a level runs. It adds to the object data a link to the
// application and the level, a particle system and the close button of its
// close-up view. Its behaviour lives in the content scripts: every event
// operation calls the function of the same role in the global table named
// by mScriptTag, with the object itself first. The object itself keeps only
// what must run every frame or needs exact geometry: the update and move
// steps, the hit test against its polygons and close-up box, the sparkle of
// discovered objects and the drawing styles (xe_object_styles.cpp).
//
// What it needs of the application and the level comes through the selected
// MvGameObjectHost; mGobj and mPdata are carried for the scripts (the
// application object is never used through mGobj below the game library),
// and the level is handed back to the host.

#include "app/core/xe_profiler.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_morvessa_object.h"
#include "graphics/xe_color.h"
#include "level/xe_close_button.h"
#include "level/xe_game_object_host.h"
#include "widgets/xe_particle_tav.h"

#include <luabind/object_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class XeGobj;
class XeLevelHost;
class XeLevelPlayData;

namespace FrameworkX
{
class Image;
}

// One profiler sample of a game object's operation, named after the object;
// the name is built only while the profiler runs.
class MvObjectSample
{
public:
    MvObjectSample(const std::string& objectName, const char* operation)
    {
        if (XeProfiler::IsRunning())
            mScope.emplace(objectName + operation);
    }

private:
    std::optional<XeProfileScope> mScope;
};

class MvGameObject : public MorvessaObject
{
public:
    XeGobj* mGobj = nullptr;
    XeLevelPlayData* mPdata = nullptr;
    XeParticleSystem mPsys;
    std::string mPsysId; // the particle system last set up
    MvObjCloseBtn mCb;

    // Emitter spawn shapes that the polygon placement knows.
    static constexpr int kShapePoint = 0;
    static constexpr int kShapePoints = 1;
    static constexpr int kShapePerimeter = 2;
    static constexpr int kShapeCircle = 3;
    static constexpr int kShapeArea = 5;

    // The script constructors too.
    MvGameObject(XeGobj* gobj, XeLevelPlayData* pdata);
    explicit MvGameObject(XeGobj* gobj) : MvGameObject(gobj, nullptr) {}
    // Copies every scene-object field of the template; the particle system
    // and the close button start fresh.
    MvGameObject(const MorvessaObject& source, XeGobj* gobj, XeLevelPlayData* pdata);
    // The same from the level's services, which name the application object.
    MvGameObject(XeLevelHost* services, XeLevelPlayData* pdata);
    MvGameObject(const MorvessaObject& source, XeLevelHost* services, XeLevelPlayData* pdata);
    // No application object (tests, tools): neither form is meant.
    MvGameObject(std::nullptr_t, XeLevelPlayData* pdata)
        : MvGameObject(static_cast<XeGobj*>(nullptr), pdata)
    {
    }
    MvGameObject(const MorvessaObject& source, std::nullptr_t, XeLevelPlayData* pdata)
        : MvGameObject(source, static_cast<XeGobj*>(nullptr), pdata)
    {
    }
    ~MvGameObject() override;
    MvGameObject(const MvGameObject&) = delete;
    MvGameObject& operator=(const MvGameObject&) = delete;

    // --- The level's operations ----------------------------------------------
    bool GetCursorInfo(XeVector2d& origin, MvClickPoly& poly, int& cursor) override;
    bool GetParticleSystemInfo(XeVector2d& origin, MvClickPoly& poly,
                               std::string& systemId) override;
    void Update() override;
    void Move(float pScale) override;
    void Draw(FrameworkX::Graphics* pG) override;
    int GetPolyAt(int x, int y, bool testClose, bool* inBox) override;
    void OnInit() override;
    void OnLoad() override;
    void OnSave() override;
    void OnLevelLoad() override;
    void OnLevelExit() override;
    void OnMoused() override;
    void OnUnMoused() override;
    bool OnClick(int x, int y, int poly, MorvessaObject* held) override;
    void OnMouseEnter(int poly, MorvessaObject* held) override;
    void OnMouseLeave(int poly, MorvessaObject* held) override;
    // Both shift the particle system by the move unless mPsysRelative.
    void SetPosition(const XeVector2d& pos) override;
    void SetPosition(float x, float y) override;
    // The object state element and "mCb" last.
    void ToXml(TiXmlNode* parent, const std::string& name) const override;
    // As the base, with "mAlpha" optional, then "mCb" (its result ignored).
    int FromElement(const TiXmlElement* e) override;

    // Calls the function of the object's table with the object alone.
    void CallScriptFunction(const std::string& name);
    // The object's value in the scripts of L: the same one at every call,
    // kept in the state's registry until the object goes. A new value at
    // every handler call made garbage whose collection, finalisers and all,
    // held up single updates.
    luabind::object ScriptSelf(lua_State* L);

    // --- Script methods --------------------------------------------------------
    // Throws std::runtime_error for an id the data tables do not list; the
    // system then stays as it was.
    void SetupParticleSystem(const std::string& id);
    void StartParticleEmission();
    void StartParticleEmission(int poly);
    void StopParticleEmission(bool kill);
    bool ParticleSystemOn() const;
    bool ParticleSystemFinished() const;
    void SetEmitterColors(unsigned index, const FrameworkX::Color& c1, const FrameworkX::Color& c2,
                          const FrameworkX::Color& c3);
    // Always shifts the particle system by the move.
    void SetPos(const XeVector2d& pos);
    // Shifts it only when mPsysRelative is clear.
    void SetPos(float x, float y);
    void StartFadeRects(int time);
    int GetMouseOverPoly();

    // --- Helpers ---------------------------------------------------------------
    XeVector2d GetPosition() const { return mMover.GetPos(); }
    // mBigPos while zoomed, else the position.
    XeVector2d Anchor() const;
    // Places one emitter on polygon index of the list in use and returns the
    // index for the next emitter. An index outside the list (or an empty
    // list) places the emitter at the anchor, as a point shape would be.
    int PlaceEmitterOnPoly(XeParticleEmitter& emitter, int index);
    void DrawParticles(FrameworkX::Graphics* pG);

private:
    void MoveTo(const XeVector2d& pos, bool shiftParticles);
    void ShiftParticles(const XeVector2d& delta);
    const std::vector<MvClickPoly>& ListInUse() const;
    // The hit test in the close-up, apart so that the scene's test, run over
    // every object at each hover, stays short.
    int CloseUpPolyAt(int x, int y, bool testClose, bool& boxHit);
    MvLevelMouseState LevelMouse() const;
    // The polygon under the level's mouse when this object is the one under
    // it, with the object's anchor and that polygon; -1 otherwise.
    int HoveredPoly(const MvLevelMouseState& level, XeVector2d& origin, MvClickPoly& poly);
    lua_State* ScriptState() const;
    // Drops the value ScriptSelf kept, when its state is still the host's.
    void ForgetScriptSelf() noexcept;

    // The drawing styles, by the name in mDrawer (xe_object_styles.cpp).
    // False when the name matches no style.
    bool DrawStyle(FrameworkX::Graphics* pG);
    // One step of the cel cycle of n cels of d updates each; nothing when
    // either is not positive.
    void RunCelCycle(int n, int d);

    // The key of ScriptSelf's value (0: none kept yet) and its state.
    uint64_t mScriptSelfKey = 0;
    lua_State* mScriptSelfState = nullptr;
};

// Makes the level's copies of the stage templates: every object a game
// object bound to the level.
class MvGameObjectFactory : public MvStageObjectFactory
{
public:
    MvGameObjectFactory(XeGobj* gobj, XeLevelPlayData* pdata) : mGobj(gobj), mPdata(pdata) {}
    MvGameObjectFactory(XeLevelHost* services, XeLevelPlayData* pdata);
    MvGameObjectFactory(std::nullptr_t, XeLevelPlayData* pdata) : mGobj(nullptr), mPdata(pdata) {}
    std::unique_ptr<MorvessaObject> CopyObject(const MorvessaObject& source) override;

private:
    XeGobj* mGobj;
    XeLevelPlayData* mPdata;
};
