#pragma once
// The game's read-only data tables: stages, scripts, emitters, strings,
// conversations, books, credits, the puzzle records and a fixed palette. All
// are read once at start-up from the data folder the properties name
// (LoadData) and then answer lookups by id or index for the whole game; only
// the music ids grow later, one per music file on its first request.
//
// Lookups hand out copies: callers own what they get. Maps compare their keys
// byte by byte and keep the entry read last for an id given twice.

#include "gamedata/xe_book_data.h"
#include "gamedata/xe_data_lists.h"
#include "gamedata/xe_dialog_data.h"
#include "gamedata/xe_puzzle_data.h"
#include "gamedata/xe_stage.h"
#include "graphics/xe_color.h"
#include "resources/player/xe_sound_player.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class MvDataOwner;

// Makes the objects of the stage copies levels play on: the level turns
// every template into a game object of its own, bound to itself. The level
// implements it; a plain copy serves the tools and tests.
class MvStageObjectFactory
{
public:
    virtual ~MvStageObjectFactory() = default;
    virtual std::unique_ptr<MorvessaObject> CopyObject(const MorvessaObject& source) = 0;
};

class MvDataManager : public XeMusicIdSource
{
public:
    static constexpr int kPaletteSize = 19;
    // The palette entry conversations take as their text colour.
    static constexpr unsigned kDialogTextColor = 2;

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

    // Reads every table, in a fixed order, from the data folder of the
    // property "MvDataDir"; separator joins the folders and file names of the
    // properties. The first failure throws its loader's std::runtime_error,
    // unchanged, after a log line naming the file; the tables read before it
    // stay filled.
    void LoadData(const std::string& separator);

    // The resource lists. Each throws std::runtime_error when its document
    // cannot be read; a list without its root loads nothing, silently.
    // Script files are read from the file system relative to the current
    // folder; one that cannot be read gets an empty text and a warning.
    void LoadScripts(const std::string& path);
    void LoadStrings(const std::string& path);
    // An emitter file that cannot be read throws its reader's error.
    void LoadEmitters(const std::string& path);

    // --- Lookups by id ---------------------------------------------------------

    // Empty for an empty or unknown id.
    std::string GetString(const std::string& id) const;
    std::string GetScript(const std::string& id) const;
    // Every script id once in id order, then "" once, then from the start.
    std::string GetNextScriptId();
    // Replaces out with the system's descriptions; false (out untouched) for
    // an empty or unknown id.
    bool FindEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) const;
    // False, out untouched, for an unknown id.
    bool GetDialog(const std::string& id, MvDialogData& out) const;
    bool GetBook(const std::string& name, MvBookPages& out) const;

    // -1 for an empty name. A new name is loaded into the owner's music
    // player under the next id (0, 1, 2, ... in order of first request) and
    // keeps that id even when its file could not be loaded.
    int GetMusicId(const std::string& name) override;
    // Opens the name's music file ahead in the owner's music player, from
    // any thread (the loading thread), so that its first GetMusicId is
    // quick. Hands out no id: ids still follow the order of requests.
    void PrepareMusic(const std::string& name) const;

    // --- Lookups by index ------------------------------------------------------
    // An index is bad below 0 or from the table's size on.

    // False, out untouched, for a bad index.
    bool GetCircuitInfo(int n, MvCircuitInfo& out) const;
    bool GetCreditsEntry(int n, MvCreditsRecord& out) const;
    bool GetRiddleInfo(int n, MvRiddleInfo& out) const;
    // An empty record for a bad index.
    MvJigsawInfo GetJigsawInfo(int n) const;
    MvSequenceInfo GetSequenceInfo(int n) const;
    MvPasswordInfo GetPasswordInfo(int n) const;
    // White for an index outside the palette (a negative one included).
    const FrameworkX::Color& GetColor(unsigned n) const;

    // The slider records. Height answers the record's first field and width
    // its second: the slider puzzle was written against them that way round.
    // For a bad n: 1, -1, 1, -1 and false.
    int GetSliderPuzzleHeight(int n) const;
    int GetSliderPuzzleWidth(int n) const;
    int GetSliderPuzzleKey(int n) const;
    int GetSliderPuzzleSliderCount(int n) const;
    bool GetSliderPuzzleSlider(int n, int i, MvSliderEntry& out) const;

    // --- Stage copies ----------------------------------------------------------

    // A deep copy of stage n whose objects factory makes; the caller owns it
    // and the stored stage never changes. Throws std::runtime_error
    // "MvDataManager :: GetStageCopy(): Invalid index" for a bad n.
    std::unique_ptr<MvStage> GetStageCopy(int n, MvStageObjectFactory& factory) const;
    static std::unique_ptr<MvStage> DuplicateStage(const MvStage& source,
                                                   MvStageObjectFactory& factory);

    // --- Tables, read-only (for tools and tests) -------------------------------

    const std::vector<std::unique_ptr<MvStage>>& Stages() const { return mStages; }
    const std::map<std::string, MvScriptEntry>& Scripts() const { return mScripts; }
    const std::map<std::string, MvEmitterEntry>& Emitters() const { return mEmitters; }
    const std::map<std::string, std::string>& Strings() const { return mStrings; }
    const std::vector<MvSequenceInfo>& Sequences() const { return mSequences; }
    const std::vector<MvJigsawInfo>& Jigsaws() const { return mJigsaws; }
    const std::vector<MvSliderPuzzleInfo>& Sliders() const { return mSliders; }
    const std::vector<MvPasswordInfo>& Passwords() const { return mPasswords; }
    const std::vector<MvRiddleInfo>& Riddles() const { return mRiddles; }
    const std::vector<MvCreditsRecord>& Credits() const { return mCredits; }
    const std::map<std::string, MvBookPages>& Books() const { return mBooks; }
    const std::vector<MvCircuitInfo>& Circuits() const { return mCircuits; }
    const std::map<std::string, MvDialogData>& Dialogs() const { return mDialogs; }
    const std::vector<MvArcadeInfo>& Arcades() const { return mArcades; }
    const std::vector<FrameworkX::Color>& Palette() const { return mPalette; }

private:
    void InitColorPalette();
    std::string Property(const std::string& id) const;
    std::string MusicPath(const std::string& name) const;
    void Log(const std::string& line) const;

    std::map<std::string, MvScriptEntry>::const_iterator mScriptCursor;
    MvDataOwner* mOwner = nullptr;
    std::vector<FrameworkX::Color> mPalette;
    std::vector<std::unique_ptr<MvStage>> mStages;
    std::map<std::string, MvScriptEntry> mScripts;
    std::map<std::string, MvEmitterEntry> mEmitters;
    std::map<std::string, std::string> mStrings;
    std::vector<MvSequenceInfo> mSequences;
    std::vector<MvJigsawInfo> mJigsaws;
    std::vector<MvSliderPuzzleInfo> mSliders;
    std::vector<MvPasswordInfo> mPasswords;
    std::vector<MvRiddleInfo> mRiddles;
    std::map<std::string, int> mMusicIds;
    int mNextMusicId = 0;
    std::vector<MvCreditsRecord> mCredits;
    std::map<std::string, MvBookPages> mBooks;
    std::vector<MvCircuitInfo> mCircuits;
    std::map<std::string, MvDialogData> mDialogs;
    std::vector<MvArcadeInfo> mArcades;
};
