#pragma once
// What the level, its objects and its save file need of the application
// object that sits above them: the framework application (cursor, music
// level, update clock, resources, widget manager, frame time, screen size),
// the log, the configuration, the player profiles, the data tables, the
// sound player, the script host and the folders for profiles and saves. The
// game's application object implements it; level tests use a small host of
// their own.

#include <string>

class TiXmlDocument;
class XeDialogHost;
class XeGobj;
class XeLog;
class XeLua;
class XeProfileManager;
class MvDataManager;
class XeLevelPlayData;
class MvTunnelPictures;
class XeSoundPlayer;

namespace FrameworkX
{
class LumoAppBase;
class Widget;
} // namespace FrameworkX

class XeLevelHost
{
public:
    virtual ~XeLevelHost() = default;

    // The application object as the objects and scripts carry it (their
    // mGobj); never used through this pointer below the game library. Null
    // in tests.
    virtual XeGobj* LevelGobj() = 0;
    virtual FrameworkX::LumoAppBase& LevelApp() = 0;
    virtual XeLog& LevelLog() = 0;
    // The configuration document ("LoadStage", "LoadLevel").
    virtual TiXmlDocument& LevelConfig() = 0;
    virtual XeProfileManager& LevelProfiles() = 0;
    virtual MvDataManager& LevelData() = 0;
    virtual XeSoundPlayer& LevelSound() = 0;
    // What the engine dialogs opened for the level and the screens draw with.
    virtual XeDialogHost& LevelDialogHost() = 0;
    // Null before the script host is up.
    virtual XeLua* LevelLua() = 0;
    // Writes every profile to the profile folder.
    virtual void SaveAllProfiles() = 0;
    // Hands every profile to the save writer's thread; a failed write is
    // reported at a later update. Hosts without the writer write at once.
    virtual void QueueProfileSaves() { SaveAllProfiles(); }
    // The folder the level save files live in.
    virtual std::string LevelSaveFolder() = 0;
    // A new options panel in its level form, sized to the level and opening;
    // the level adds it as its child. The panel lives in a library above the
    // level, so the level asks for it here.
    virtual FrameworkX::Widget* NewInGameMenu(XeLevelPlayData& level) = 0;
    // Opens the journal over the level (the level's button with id 1). The
    // journal lives above the level too; hosts without one open nothing.
    virtual void OpenJournal(XeLevelPlayData& level) { (void)level; }
    // The tunnel's pictures made ahead of the level; null without them.
    virtual MvTunnelPictures* LevelTunnelPictures() { return nullptr; }
};
