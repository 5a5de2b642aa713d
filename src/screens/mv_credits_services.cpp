/*
 * Serves the credits screens from the running game. Each override forwards one request to the
 * level host's application, data tables, music player or log, and adds nothing of its own except
 * the guard around sound effects. The host is held by reference, so it must outlive the object
 * MakeHostCreditsServices returns.
 */
#include "screens/mv_credits_services.h"

#include "app/core/xe_log.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "level/xe_level_host.h"
#include "resources/player/xe_sound_player.h"
#include "scripting/xe_script_app.h"
#include "widgets/xe_font_wrap.h"
#include "widgets/xe_image_wrap.h"

#include <exception>

namespace
{

class HostCreditsServices : public MvCreditsServices
{
public:
    explicit HostCreditsServices(XeLevelHost& host) : mHost(host) {}

    int CreditsScreenWidth() override { return mHost.LevelApp().mWidth; }
    int CreditsScreenHeight() override { return mHost.LevelApp().mHeight; }
    bool CreditsRecord(int n, MvCreditsRecord& out) override
    {
        return mHost.LevelData().GetCreditsEntry(n, out);
    }
    // Both go through the script handles' resource manager, the one the
    // game's pictures and fonts are loaded into.
    FrameworkX::Image* CreditsImage(const std::string& id) override
    {
        // A throwaway handle is made on each call; the picture it returns stays with the resources
        // after the handle goes.
        return XeImageWrap(id).GetImage();
    }
    FrameworkX::Font* CreditsFont(const std::string& id) override { return XeFontWrap(id).mFont; }
    void CreditsPlayMusic(const std::string& name, int delay, float fadeIn, float fadeOut,
                          bool loop) override
    {
        mHost.LevelSound().PlayMusic(name, delay, fadeIn, fadeOut, loop);
    }
    void CreditsSetCursor(int cursor) override { mHost.LevelApp().ChangeCursor(cursor); }
    void CreditsLog(const std::string& text) override { mHost.LevelLog().WriteString(text); }
    FrameworkX::Color CreditsColor(unsigned index) override
    {
        return mHost.LevelData().GetColor(index);
    }
    std::string CreditsString(const std::string& id) override
    {
        return mHost.LevelData().GetString(id);
    }
    // Through the application's sound manager, as the options panel's
    // clicks go.
    void CreditsPlaySfx(const std::string& id) override
    {
        // A failed lookup of the effect id is caught here, so a missing sound only leaves a log
        // line and never ends the credits. The header's promise that an unknown id plays nothing
        // rests on this catch.
        try
        {
            mHost.LevelApp().PlaySoundById(XeGetSound(id));
        }
        catch (const std::exception& e)
        {
            CreditsLog("Credits: " + std::string(e.what()) + "; nothing played\n");
        }
    }
    void CreditsDeferDelete(FrameworkX::Widget* widget) override
    {
        mHost.LevelApp().DeferWidgetDelete(widget);
    }

private:
    XeLevelHost& mHost;
};

} // namespace

// The caller owns the result. Nothing is cached, so each call makes a fresh adapter over the same
// host.
std::unique_ptr<MvCreditsServices> MakeHostCreditsServices(XeLevelHost& host)
{
    return std::make_unique<HostCreditsServices>(host);
}
