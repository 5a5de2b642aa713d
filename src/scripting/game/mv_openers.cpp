// The openers and the other free functions of the game's scripts. Each
// checks what a script may have passed as nil before it touches anything,
// so a bad call ends as a script error with nothing half made.

#include "scripting/game/mv_openers.h"

#include "app/engine/xe_gobj.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_profile_manager.h"
#include "level/xe_game_object.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "widgets/xe_particle_tav.h"

#include <stdexcept>
#include <vector>

namespace
{

// A level that can reach its application: a script's nil, or a level
// built without services, has none.
XeLevelHost& LevelServices(XeLevelPlayData* level, const char* function)
{
    if (!level || !level->mGobj)
        throw std::runtime_error(std::string(function) + "(): no level");
    return *level->mGobj;
}

template <class T> T& Required(T* object, const char* function, const char* what)
{
    if (!object)
        throw std::runtime_error(std::string(function) + "(): no " + what);
    return *object;
}

XeParticleInitInfo::ColorF ColorFromData(const MvCustomData& data, const char* part, int n)
{
    const std::string suffix = std::string("_") + part + "_" + std::to_string(n);
    return {float(data.GetInt("Red" + suffix)), float(data.GetInt("Green" + suffix)),
            float(data.GetInt("Blue" + suffix)), 255.0f};
}

} // namespace

void ChangeParticleSystemColor(XeLevelPlayData* level, MvGameObject* object,
                               const std::string& emitterId, int n)
{
    const char* const fn = "ChangeParticleSystemColor";
    XeLevelHost& services = LevelServices(level, fn);
    MvGameObject& obj = Required(object, fn, "object");

    std::vector<XeParticleInitInfo> infos;
    if (!services.LevelData().FindEmitterInfos(emitterId, infos))
        throw std::runtime_error(
            "MvGameObject::SetupParticleSystem(): Could not find emitter info for Id " + emitterId);
    obj.mPsysId = emitterId;
    if (!infos.empty())
    {
        XeParticleInitInfo& first = infos.front();
        first.mStartColor = ColorFromData(obj.mCsData, "s", n);
        first.mMidColor = ColorFromData(obj.mCsData, "m", n);
        first.mEndColor = ColorFromData(obj.mCsData, "e", n);
    }
    CreateParticleSystem(infos, obj.mPsys);
}

bool GetCurrentProfileDataBool(XeGobj* gobj, const std::string& key)
{
    return GetCurrentProfileDataBool(
        Required(gobj, "GetCurrentProfileDataBool", "application object").mProfileManager, key);
}

void SetCurrentProfileData(XeGobj* gobj, const std::string& key, const std::string& value)
{
    SetCurrentProfileData(
        Required(gobj, "SetCurrentProfileData", "application object").mProfileManager, key, value);
}
