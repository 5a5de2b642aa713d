/*
 * Provides the XeBoxServices every box uses: the set that SelectBoxServices installed, or else one
 * static LevelBoxServices pointed at the host that asked. LevelBoxServices forwards to the host's
 * level data, sound and log, and to the application's resource and sound managers. Missing
 * resources come back as null, -1, an empty string, white or 0 rather than as exceptions. Because
 * each BoxServices call repoints the static, a reference kept from an earlier call serves the host
 * that asked last.
 */
#include "level/xe_box_services.h"

#include "app/core/xe_log.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "level/xe_level_host.h"
#include "resources/player/xe_sound_player.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_resource_manager.h"
#include "scripting/xe_script_app.h"

namespace
{

// This stays null until SelectBoxServices sets it; while it is set, every BoxServices call returns
// it.
XeBoxServices* gSelected = nullptr;

// The application's services, over its level services.
class LevelBoxServices : public XeBoxServices
{
public:
    XeLevelHost* mApp = nullptr;

    FrameworkX::Image* BoxImage(const std::string& id) override
    {
        // Without a host every lookup finds nothing.
        if (!mApp)
            return nullptr;
        // The resource manager's exception for an unknown id becomes null, so callers such as
        // NeedImage decide what to do.
        try
        {
            return XeGetImage(id);
        }
        catch (const FrameworkX::ResourceManagerException&)
        {
            return nullptr;
        }
    }
    FrameworkX::Font* BoxFont(const std::string& id) override
    {
        if (!mApp)
            return nullptr;
        try
        {
            return XeGetFont(id);
        }
        catch (const FrameworkX::ResourceManagerException&)
        {
            return nullptr;
        }
    }
    bool BoxEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) override
    {
        return mApp && mApp->LevelData().FindEmitterInfos(id, out);
    }
    std::string BoxString(const std::string& id) override
    {
        return mApp ? mApp->LevelData().GetString(id) : std::string();
    }
    FrameworkX::Color BoxColor(unsigned index) override
    {
        // Without a host, white stands in for every colour index.
        return mApp ? mApp->LevelData().GetColor(index) : FrameworkX::Color::White;
    }
    void BoxPlaySfx(const std::string& id) override
    {
        if (!mApp)
            return;
        // A box's sound is decoration: one missing from the content must not
        // end the update that closes or opens the box.
        try
        {
            mApp->LevelSound().PlaySfx(id);
        }
        catch (const FrameworkX::ResourceManagerException&)
        {
        }
    }
    int BoxFindSound(const std::string& id) override
    {
        FrameworkX::ResourceManager* resources = Resources();
        return resources ? resources->FindSoundId(id) : -1;
    }
    int BoxLoadSound(const std::string& id) override
    {
        FrameworkX::ResourceManager* resources = Resources();
        FrameworkX::SoundManager* sounds = Sounds();
        if (!resources || !sounds)
            return -1;
        const std::string path = resources->FindResourcePath(id);
        // An id with no resource path gives -1 without trying to load.
        return path.empty() ? -1 : sounds->LoadSoundByName(path);
    }
    void BoxFreeSound(int soundId) override
    {
        if (FrameworkX::SoundManager* sounds = Sounds())
            sounds->FreeSound(soundId);
    }
    FrameworkX::SoundInstance* BoxCreateInstance(int soundId) override
    {
        FrameworkX::SoundManager* sounds = Sounds();
        return sounds ? sounds->CreateInstance(soundId) : nullptr;
    }
    void BoxLog(const std::string& text) override
    {
        if (mApp)
            mApp->LevelLog().WriteString(text);
    }
    // Without a host the screen size is 1024 by 768.
    int BoxScreenWidth() override { return mApp ? mApp->LevelApp().mWidth : 1024; }
    int BoxScreenHeight() override { return mApp ? mApp->LevelApp().mHeight : 768; }
    bool BoxDialog(const std::string& id, MvDialogData& out) override
    {
        return mApp && mApp->LevelData().GetDialog(id, out);
    }
    float BoxSoundDuration(int soundId) override
    {
        return mApp ? mApp->LevelSound().GetSfxDuration(soundId) : 0.0f;
    }

private:
    FrameworkX::ResourceManager* Resources()
    {
        return mApp ? mApp->LevelApp().mResourceManager.get() : nullptr;
    }
    FrameworkX::SoundManager* Sounds()
    {
        return mApp ? mApp->LevelApp().mSoundManager.get() : nullptr;
    }
};

} // namespace

XeBoxServices& BoxServices(XeLevelHost* gobj)
{
    if (gSelected)
        return *gSelected;
    // Everything runs on the main thread: one wrapper, pointed at the asker.
    static LevelBoxServices level;
    level.mApp = gobj;
    return level;
}

void SelectBoxServices(XeBoxServices* services)
{
    gSelected = services;
}
