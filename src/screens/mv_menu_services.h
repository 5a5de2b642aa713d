#pragma once
// What the main menu's scene objects need of the application: the screen
// size, pictures and fonts by id, the emitter descriptions of a particle
// system id and the sound effects. The running game serves them from the
// level services of its application object (MakeHostMenuServices); tests
// give their own.

#include "widgets/xe_particle_init_info.h"

#include <memory>
#include <string>
#include <vector>

class XeLevelHost;

namespace FrameworkX
{
class Font;
class Image;
} // namespace FrameworkX

class MvMenuServices
{
public:
    virtual ~MvMenuServices() = default;

    virtual int MenuScreenWidth() = 0;
    virtual int MenuScreenHeight() = 0;
    // The resource of that id, kept by the resources. An unknown id throws an
    // error naming it.
    virtual FrameworkX::Image* MenuImage(const std::string& id) = 0;
    virtual FrameworkX::Font* MenuFont(const std::string& id) = 0;
    // Replaces out with the descriptions of the id; false, out untouched,
    // for an id without any.
    virtual bool MenuEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) = 0;
    virtual void MenuPlaySfx(const std::string& id) = 0;
    // Fades every looping effect out over that many updates.
    virtual void MenuFadeoutLoopingSfx(int time) = 0;
};

// The services of the game's application object, through its level services.
std::unique_ptr<MvMenuServices> MakeHostMenuServices(XeLevelHost& host);
