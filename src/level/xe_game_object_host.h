#pragma once
// What game objects need of the application object and of their level: the
// script state their handlers run in, the emitter descriptions of the data
// tables, images and fonts by resource id, and the level's mouse state. One
// host is selected for the whole process: the application object selects an
// MvLevelObjectHost over its level services while it exists, tests select a
// host of their own. The level is asked through the host so that objects can
// be tested without a running level.

#include "widgets/xe_particle_init_info.h"

#include <string>
#include <vector>

struct lua_State;
class MorvessaObject;
class XeLevelPlayData;

namespace FrameworkX
{
class Font;
class Image;
} // namespace FrameworkX

// What an object reads of its level for the cursor, the particle questions,
// the stack count and the hover-lit styles.
struct MvLevelMouseState
{
    int mMouseOldX = 0; // the level's last mouse position
    int mMouseOldY = 0;
    MorvessaObject* mMousedObj = nullptr;       // held at the mouse, or null
    MorvessaObject* mMouseOverObject = nullptr; // under the mouse, or null
};

// The level's mouse as its own fields hold it; empty without a level.
MvLevelMouseState ReadLevelMouseState(XeLevelPlayData* level);

class MvGameObjectHost
{
public:
    virtual ~MvGameObjectHost() = default;
    // The state the objects' script handlers run in.
    virtual lua_State* ObjectScriptState() = 0;
    // Replaces out with the descriptions of the particle-system id; false,
    // out untouched, for an empty or unknown id.
    virtual bool ObjectEmitterInfos(const std::string& id,
                                    std::vector<XeParticleInitInfo>& out) = 0;
    // Null when the id is unknown or not loaded.
    virtual FrameworkX::Image* FindObjectImage(const std::string& id) = 0;
    virtual FrameworkX::Font* FindObjectFont(const std::string& id) = 0;
    // The mouse state of the level; all zero and null for a null level.
    virtual MvLevelMouseState LevelMouseState(XeLevelPlayData* level) = 0;
};

// Null while no host is selected: objects then draw nothing, measure every
// image as 0 by 0, and their script calls fail as script errors.
MvGameObjectHost* GetGameObjectHost();
void SetGameObjectHost(MvGameObjectHost* host);

class XeLevelHost;

// The host of the running game: scripts, data and resources through the
// application's level services, the mouse state from the level's own
// fields. The application object keeps one and selects it.
class MvLevelObjectHost : public MvGameObjectHost
{
public:
    explicit MvLevelObjectHost(XeLevelHost& app) : mApp(app) {}

    lua_State* ObjectScriptState() override;
    bool ObjectEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) override;
    FrameworkX::Image* FindObjectImage(const std::string& id) override;
    FrameworkX::Font* FindObjectFont(const std::string& id) override;
    MvLevelMouseState LevelMouseState(XeLevelPlayData* level) override;

private:
    XeLevelHost& mApp;
};
