/*
 * Adapts the menu scene's service interface to the running game. A private class holds the level
 * host by reference and forwards each request to the host's application, data, sound or resource
 * wrappers, and MakeHostMenuServices hands it out as an owning interface pointer. Because only a
 * reference is kept, the host must outlive the returned object.
 */
#include "screens/mv_menu_services.h"

#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "level/xe_level_host.h"
#include "resources/player/xe_sound_player.h"
#include "widgets/xe_font_wrap.h"
#include "widgets/xe_image_wrap.h"

namespace
{

class HostMenuServices : public MvMenuServices
{
public:
    explicit HostMenuServices(XeLevelHost& host) : mHost(host) {}

    // Read from the application at each call rather than stored, so the scene always sees the
    // current size.
    int MenuScreenWidth() override { return mHost.LevelApp().mWidth; }
    int MenuScreenHeight() override { return mHost.LevelApp().mHeight; }
    // The script handles' resource manager holds the game's pictures and
    // fonts; the particle emitters draw from it too.
    FrameworkX::Image* MenuImage(const std::string& id) override
    {
        return XeImageWrap(id).GetImage();
    }
    FrameworkX::Font* MenuFont(const std::string& id) override { return XeFontWrap(id).mFont; }
    bool MenuEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) override
    {
        return mHost.LevelData().FindEmitterInfos(id, out);
    }
    void MenuPlaySfx(const std::string& id) override { mHost.LevelSound().PlaySfx(id); }
    void MenuFadeoutLoopingSfx(int time) override { mHost.LevelSound().FadeoutLoopingSfx(time); }

private:
    XeLevelHost& mHost;
};

} // namespace

std::unique_ptr<MvMenuServices> MakeHostMenuServices(XeLevelHost& host)
{
    return std::make_unique<HostMenuServices>(host);
}
