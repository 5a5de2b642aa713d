#pragma once
// The main menu's content for tests, small: every picture the menu may look
// up (with its cel size and grid), its strings, and emitter files for its
// particle systems. The clouds and the leaves die out after a few updates;
// rain and stars never do.

#include "gamedata/xe_data_manager.h"

#include "../gamedata/data_tree_fixture.h"
#include "../support/xe_test_support.h"

#include <map>
#include <string>
#include <vector>

namespace menutest
{

struct Picture
{
    std::string id;
    int celW = 4;
    int celH = 4;
    int cols = 1;
};

// Board cels are 180 x 100, three in a row; the welcome box 60 x 40.
inline std::vector<Picture> MenuPictures()
{
    std::vector<Picture> out;
    for (const char* board : {"PLAY", "OPTION", "EXIT", "PROFILE"})
    {
        const std::string id = std::string("MV_IMG_MENU_") + board;
        out.push_back({id, 180, 100, 3});
        for (const char* suffix : {"0", "1", "2"})
            out.push_back({id + suffix, 180, 100, 3});
    }
    for (const char* id :
         {"MV_IMG_MENU_HIGHLIGHT_PLAY", "MV_IMG_MENU_HIGHLIGHT_OPTION",
          "MV_IMG_MENU_HIGHLIGHT_EXIT", "MV_IMG_MENU_HIGHLIGHT_PROFILES",
          "MV_IMG_MENU_BLUE_SKY_CLEAR", "MV_IMG_MENU_BLUE_SKY_RAINY",
          "MV_IMG_MENU_BLACK_SKY_CLEAR", "MV_IMG_MENU_BLACK_SKY_RAINY", "MV_IMG_MENU_MENU_BG",
          "MV_IMG_MENU_MENU_BG_NIGHT", "MV_IMG_MENU_MENU_BG_NIGHT0", "MV_IMG_MENU_MENU_BG_NIGHT1",
          "MV_IMG_MENU_MENU_BG_NIGHT2", "MV_IMG_MENU_POLE", "MV_IMG_MENU_POLE0",
          "MV_IMG_MENU_POLE1", "MV_IMG_MENU_POLE2", "MV_IMG_MENU_MENU_BOARD",
          "MV_IMG_MENU_MORVESSA", "MV_IMG_EFFECT_big_cloud", "MV_IMG_PARTICLE_SPARKLE02",
          "MV_IMG_TEST_PARTICLE"})
        out.push_back({id});
    out.push_back({"MV_IMG_MENU_PLAYER_NAME_BG", 60, 40, 1});
    for (int i = 0; i <= 138; ++i)
        out.push_back({"MV_IMG_MENU_" + std::to_string(i), 4, 60}); // drawn at y -49
    return out;
}

inline std::map<std::string, std::string> MenuStrings()
{
    return {{"MV_MENU_INFO_PROFILE", "Who plays"},
            {"MV_MENU_INFO_PLAY", "Play the game"},
            {"MV_MENU_INFO_EXIT", "Leave"},
            {"MV_MENU_INFO_OPTIONS", "Settings"},
            {"MV_INTF_WELCOME", "Welcome, "}};
}

inline std::vector<std::string> MenuEmitterIds()
{
    std::vector<std::string> ids = {"MV_PSYS_MENU_RAIN", "MV_PSYS_MENU_STARS",
                                    "MV_PSYS_MENU_LEAVES"};
    for (int i = 1; i <= 5; ++i)
    {
        ids.push_back("MV_PSYS_MENU_CLOUDS_CLEAR" + std::to_string(i));
        ids.push_back("MV_PSYS_MENU_CLOUDS" + std::to_string(i));
    }
    return ids;
}

// One emitter of a small particle; maxAge 0 emits for ever.
inline std::string EmitterFile(int maxAge)
{
    return "<Emitters><XeParticleInitInfo0><mMaxAge Value=\"" + std::to_string(maxAge) +
           "\"/><mSpawnRate Value=\"1\"/><mMaxLife Value=\"5\"/><mMinLife Value=\"5\"/>"
           "<mMaxStartSize Value=\"1\"/><mMinStartSize Value=\"1\"/><mMidSize Value=\"1\"/>"
           "<mEndSize Value=\"1\"/><mPos X=\"10\" Y=\"10\"/>"
           "<mImage Value=\"MV_IMG_TEST_PARTICLE\"/></XeParticleInitInfo0></Emitters>";
}

// Writes the emitter files under dir and loads them, leaving out the ids
// named in missing.
inline void LoadMenuEmitters(MvDataManager& data, const std::string& dir,
                             const std::vector<std::string>& missing = {})
{
    datatree::Files files;
    std::string list = "<ResourceManifest><Resources>";
    for (const std::string& id : MenuEmitterIds())
    {
        bool skip = false;
        for (const std::string& m : missing)
            skip = skip || m == id;
        if (skip)
            continue;
        const bool endless = id == "MV_PSYS_MENU_RAIN" || id == "MV_PSYS_MENU_STARS";
        list += "<Emitter id=\"" + id + "\" Path=\"" + id + ".xml\"/>";
        files.push_back({id + ".xml", EmitterFile(endless ? 0 : 3)});
    }
    files.push_back({"menu_emitters.xml", list + "</Resources></ResourceManifest>"});
    datatree::Write(dir, files);
    datatree::CurrentFolder here(dir);
    data.LoadEmitters("menu_emitters.xml");
}

} // namespace menutest
