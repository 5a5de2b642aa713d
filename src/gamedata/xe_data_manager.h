#pragma once
// The game's read-only data tables: stages, scripts, emitters, strings,
// conversations, books, credits, the puzzle records and a fixed palette. All
// are read once at start-up from the data folder the properties name
// (LoadData) and then answer lookups by id or index for the whole game; only
// the music ids grow later, one per music file on its first request.
//
// Lookups hand out copies: callers own what they get. Maps compare their keys
// byte by byte and keep the entry read last for an id given twice.

#include "gamedata/xe_data_lists.h"
#include "graphics/xe_color.h"
#include "resources/player/xe_sound_player.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class MvDataOwner;

class MvDataManager : public XeMusicIdSource
{
public:
    static constexpr int kPaletteSize = 19;

    // The owner may be set later (SetOwner), before anything is loaded;
    // without one every property reads empty and there is no music.
    explicit MvDataManager(MvDataOwner* owner = nullptr);
    ~MvDataManager() override;
    // The script cursor points into the table: a copy would point into the
    // wrong one.
    MvDataManager(const MvDataManager&) = delete;
    MvDataManager& operator=(const MvDataManager&) = delete;

    void SetOwner(MvDataOwner* owner) { mOwner = owner; }

    // --- Loading ---------------------------------------------------------------

    // The resource lists. Each throws std::runtime_error when its document
    // cannot be read; a list without its root loads nothing, silently.
    // Script files are read from the file system relative to the current
    // folder; one that cannot be read gets an empty text and a warning.
    void LoadScripts(const std::string& path);
    void LoadStrings(const std::string& path);
    void LoadEmitters(const std::string& path);

    // --- Lookups ---------------------------------------------------------------

    // Empty for an empty or unknown id.
    std::string GetString(const std::string& id) const;
    std::string GetScript(const std::string& id) const;
    // Every script id once in id order, then "" once, then from the start.
    std::string GetNextScriptId();
    // Replaces out with the system's descriptions; false (out untouched) for
    // an empty or unknown id.
    bool FindEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) const;
    // White for an index outside the palette (a negative one included).
    const FrameworkX::Color& GetColor(unsigned n) const;

    // -1 for an empty name. A new name is loaded into the owner's music
    // player under the next id (0, 1, 2, ... in order of first request) and
    // keeps that id even when its file could not be loaded.
    int GetMusicId(const std::string& name) override;

    // --- Tables, read-only (for tools and tests) -------------------------------

    const std::map<std::string, MvScriptEntry>& Scripts() const { return mScripts; }
    const std::map<std::string, MvEmitterEntry>& Emitters() const { return mEmitters; }
    const std::map<std::string, std::string>& Strings() const { return mStrings; }
    const std::vector<FrameworkX::Color>& Palette() const { return mPalette; }

private:
    void InitColorPalette();
    std::string Property(const std::string& id) const;
    void Log(const std::string& line) const;

    std::map<std::string, MvScriptEntry>::const_iterator mScriptCursor;
    MvDataOwner* mOwner = nullptr;
    std::vector<FrameworkX::Color> mPalette;
    std::map<std::string, MvScriptEntry> mScripts;
    std::map<std::string, MvEmitterEntry> mEmitters;
    std::map<std::string, std::string> mStrings;
    std::map<std::string, int> mMusicIds;
    int mNextMusicId = 0;
};
