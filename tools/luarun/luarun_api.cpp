/*
 * Exposes a sprite class and a particle-system wrapper to Lua under the table LuaRun, together
 * with the script folder. Script Draw calls pass a Graphics pointer, and Context turns a null one
 * into a runtime_error that names the call. ToolParticles owns one XeParticleSystem: its
 * constructor builds it from a file's emitter descriptions, its destructor deletes it, and each
 * method forwards to a free particle function. RegisterLuaRunApi must run on a state before
 * scripts touch LuaRun.
 */
#include "luarun_api.h"

#include "gamedata/xe_object_xml.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "scripting/xe_lua_include.h"
#include "widgets/xe_particle_tav.h"
#include "widgets/xe_sprite_simple.h"

#include <stdexcept>
#include <string>
#include <vector>

using FrameworkX::Graphics;
using FrameworkX::Image;

namespace
{

// Throws, for example, "LuaRun.Sprite:Draw: no Graphics given", so a script error shows which call
// lacked its Graphics.
Graphics& Context(Graphics* g, const char* call)
{
    if (!g)
        throw std::runtime_error(std::string("LuaRun.") + call + ": no Graphics given");
    return *g;
}

// A free function whose first parameter is the sprite, so luabind binds it as a method and the
// script's object arrives as `sprite`; it checks g before the static draw.
void DrawSprite(XeSimpleSprite& sprite, Graphics* g)
{
    XeSimpleSprite::Draw(&Context(g, "Sprite:Draw"), sprite);
}

// A particle system of its own, built from the descriptions of one file.
class ToolParticles
{
public:
    explicit ToolParticles(const std::string& file)
    {
        std::vector<XeParticleInitInfo> infos;
        XeParticleInitInfoListFromXml(file, infos);
        // An empty list is rejected before CreateParticleSystem, and the message names the file.
        if (infos.empty())
            throw std::runtime_error("LuaRun.Particles: no emitter descriptions in " + file);
        CreateParticleSystem(infos, mSystem);
    }
    ~ToolParticles() { DeleteParticleSystem(mSystem); }
    // Copying is deleted because the destructor frees mSystem, and two copies would free it twice.
    ToolParticles(const ToolParticles&) = delete;
    ToolParticles& operator=(const ToolParticles&) = delete;

    void SetPos(float x, float y)
    {
        const float pos[2] = {x, y};
        SetParticleSystemPos(pos, mSystem);
    }
    void Offset(float dx, float dy)
    {
        const float delta[2] = {dx, dy};
        OffsetParticleSystem(delta, mSystem);
    }
    void Restart() { RestartParticleSystem(mSystem); }
    void Update(float dt) { UpdateParticleSystem(mSystem, dt); }
    void Move(float dt) { MoveParticleSystem(mSystem, dt); }
    void Draw(Graphics* g) { DrawParticleSystem(&Context(g, "Particles:Draw"), mSystem); }
    void Stop(bool kill) { StopParticleSystemEmission(-1, mSystem, kill); }
    bool IsAlive() const { return IsParticleSystemAlive(mSystem); }

private:
    XeParticleSystem mSystem;
};

} // namespace

void RegisterLuaRunApi(lua_State* L, const std::string& scriptFolder)
{
    using namespace luabind;
    module(L, "LuaRun")[class_<XeSimpleSprite>("Sprite")
                            .def(constructor<Image*>())
                            .def_readwrite("mScale", &XeSimpleSprite::mScale)
                            .def_readwrite("mAlpha", &XeSimpleSprite::mAlpha)
                            .def_readwrite("mRotation", &XeSimpleSprite::mRotation)
                            .def_readwrite("mMover", &XeSimpleSprite::mMover)
                            .def_readwrite("mAnimTime", &XeSimpleSprite::mAnimTime)
                            .def("Update", &XeSimpleSprite::Update)
                            .def("Draw", &DrawSprite)
                            .def("FadeIn", &XeSimpleSprite::FadeIn)
                            .def("FadeOut", &XeSimpleSprite::FadeOut),

                        class_<ToolParticles>("Particles")
                            .def(constructor<const std::string&>())
                            .def("SetPos", &ToolParticles::SetPos)
                            .def("Offset", &ToolParticles::Offset)
                            .def("Restart", &ToolParticles::Restart)
                            .def("Update", &ToolParticles::Update)
                            .def("Move", &ToolParticles::Move)
                            .def("Draw", &ToolParticles::Draw)
                            .def("Stop", &ToolParticles::Stop)
                            .def("IsAlive", &ToolParticles::IsAlive)];
    // Runs after module() has created the LuaRun table, which this assignment indexes into.
    luabind::globals(L)["LuaRun"]["ScriptFolder"] = scriptFolder;
}
