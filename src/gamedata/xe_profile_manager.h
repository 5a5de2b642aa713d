#pragma once
// The player profiles: one XML document per player (root XE_PLAYER_DATA, keys
// in the document family of the value convention), kept in memory for the
// whole run and stored as one file each in the per-user profile folder. One
// profile is current; everything that reads or writes progress uses it.
//
// The file names a profile carries (SaveName in the profile folder,
// SaveGameFile in the save folder) come from files a player can edit, so they
// are used only while they are bare names of the form this program makes
// (see IsProperProfileFileName); anything else is replaced by a name made from
// the player's name. No two profiles share a file, and no file of the folder
// that is not a profile's own is ever overwritten, moved onto or deleted.
//
// Paths are UTF-8 and joined as folder + separator + name; names are never
// converted, since they may hold Latin-1 bytes.

#include <tinyxml.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class XeProfileManager
{
public:
    XeProfileManager();
    virtual ~XeProfileManager();
    XeProfileManager(const XeProfileManager&) = delete;
    XeProfileManager& operator=(const XeProfileManager&) = delete;

    // Reads every "*.xml" file of the folder whose name does not begin with a
    // dot as a profile, in byte order of the file names. A file that is not a
    // readable profile is skipped with a log line and left on disk; of two
    // files with the same Name the first wins. A declaration before the root
    // is dropped.
    // Afterwards at least one profile exists (a new one named after the
    // user when none was read) and exactly one is current.
    void load_profiles(const std::string& folder, const std::string& separator);
    // Writes every profile to folder + separator + its SaveName. A failed
    // write does not stop the others; the first failure is thrown afterwards.
    void save_profiles(const std::string& folder, const std::string& separator);
    // As save_profiles, but the files are handed to the save writer's thread
    // (platform::SaveFileWriter) and this returns at once; a failure is
    // reported by report_queued_saves at a later update. A file left behind
    // by a failed move stays until the next save_profiles.
    void queue_saves(const std::string& folder, const std::string& separator);
    // Logs every queued profile write that failed since the last call, as
    // save_profiles logs a failure, and throws the first as it would have.
    void report_queued_saves();

    // Adds a profile unless the name is empty or profile_exists finds it; the
    // current name is not changed. Its SaveName and SaveGameFile are made
    // from the name and used by no other profile, nor by any file in the
    // profile folder (known from the last load, save, rename or delete) or
    // the save folder (set_save_folder).
    bool create_profile(const std::string& name, bool makeCurrent);
    // Null when there are no profiles; throws std::runtime_error "Could not
    // find current profile!" when the current name names none of them.
    TiXmlDocument* get_current_profile();
    // The profile of exactly that name (case counts); null when none.
    TiXmlDocument* find_profile(const std::string& name);
    void select_profile(const std::string& name);
    // Removes the profile and its file; never the last profile. When it was
    // current, the first remaining one becomes current. Its level save file
    // is left alone (see DeleteSaveGameFile).
    bool delete_profile(const std::string& name, const std::string& folder,
                        const std::string& separator);
    // Renames the profile and moves its file. Refused (false, nothing
    // changed) when the new name is another profile's, ignoring case; a
    // change of case alone is allowed. SaveGameFile stays.
    bool rename_profile(const std::string& oldName, const std::string& newName,
                        const std::string& folder, const std::string& separator);
    // Appends every profile document in name order.
    void get_all_profiles(std::vector<TiXmlDocument*>& out);
    // True when a profile's name equals name ignoring the case of ASCII
    // letters.
    bool profile_exists(const std::string& name) const;

    const std::string& get_current_name() const { return mCurrentName; }
    // The folder and separator of the last load, save, rename or delete;
    // the folder is empty before any of them.
    const std::string& get_profile_folder() const { return mProfileFolder; }
    const std::string& get_separator() const { return mSeparator; }
    // Where new level save files go, so a new profile's SaveGameFile never
    // names one that exists. Unset, only the other profiles are checked.
    void set_save_folder(const std::string& folder) { mSaveFolder = folder; }

protected:
    // What the manager asks of the system, replaceable so tests can make a
    // move or a delete fail and choose the login name.
    virtual bool move_file(const std::string& from, const std::string& to);
    virtual bool remove_file(const std::string& path);
    virtual std::string user_name() const;

private:
    struct Profile
    {
        std::unique_ptr<TiXmlDocument> doc;
        // The file it was read from; empty for a profile made in this run.
        std::string sourceFile;
        // A file left behind by a move that failed, removed once the profile
        // is written under its new name.
        std::string staleFile;
    };
    using ProfileMap = std::map<std::string, Profile>;

    // The names every profile holds under one key while a batch of new names
    // is handed out: counted by their lower case, and for each base the
    // first N its search has not passed over yet. A name passed over stays
    // taken for the rest of the batch, so thousands of profiles are named
    // without a walk over every profile per candidate. Keys change through
    // SetName while it is in use.
    struct NameBatch
    {
        std::string key;
        std::map<std::string, int> held;
        std::map<std::string, int> next;
    };
    NameBatch StartBatch(const std::string& key) const;
    void SetName(NameBatch& batch, Profile& profile, const std::string& name);

    std::string Join(const std::string& folder, const std::string& name) const;
    // Whether another profile than `self` uses the file name as key.
    bool NameTaken(const std::string& key, const std::string& fileName, const Profile* self) const;
    // base + suffix, or base + N + suffix (N = 1, 2, ...), whichever comes
    // first that no profile but self uses and no file in folder occupies
    // (self's own files excepted).
    std::string UniqueFileName(const std::string& key, const std::string& base,
                               const std::string& suffix, const std::string& folder,
                               const Profile* self, NameBatch* batch = nullptr) const;
    // Gives every profile a proper SaveName and SaveGameFile of its own.
    void FixFileNames();
    void MarkCurrent(const std::string& name);
    void SaveAll(const std::string& folder, const std::string& separator, bool queued);

    std::string mCurrentName;
    ProfileMap mProfiles;
    std::string mProfileFolder;
    std::string mSeparator = "/";
    std::string mSaveFolder;
};

// Longest typed player name kept (in bytes, before sanitising), so the names
// of a player's files stay well within what file systems allow.
constexpr size_t kMaxProfileNameBytes = 64;

// The text without every character outside "A-Z a-z 0-9 _ - . " and space.
std::string sanitize_file_name(const std::string& text);
// A name typed by a player: cut to kMaxProfileNameBytes, sanitised, and
// without spaces at either end.
std::string CleanProfileName(const std::string& typed);
// A file name read from a profile is used only when it is a bare name that
// does not begin with a dot (load_profiles passes over such files), keeps to
// the sanitised characters, is not overlong and ends in suffix with
// something before it.
bool IsProperProfileFileName(const std::string& name, const std::string& suffix);

// Adds each progress key that is missing or (for a number) not a number,
// with its default.
void AddProfileDefaults(TiXmlDocument& profile);
void AddAllProfileDefaults(const std::vector<TiXmlDocument*>& profiles);
// Keeps the profile's CurrentStage one of the stageCount stages the game has,
// so that Play can start it: a stage below 0, past the last one, or a text
// that is no number becomes the stage savedStage answers (that of the
// player's level save) when it is one of the game's, else 0, logged.
// savedStage is asked only then, and may be empty. Nothing changes when
// stageCount is not positive. True when the stage was reset.
bool RepairCurrentStage(TiXmlDocument& profile, int stageCount,
                        const std::function<int()>& savedStage = {});
// Keeps the configuration's "LoadStage" (when it is a number) one of the
// game's stages and its "LoadLevel" one of that stage's locations
// (locationCounts[stage] of them), so that a start never fails on them: a
// stage outside becomes the nearest one, a location outside 0, logged. True
// when something was changed.
bool RepairLoadStage(TiXmlDocument& cfg, const std::vector<int>& locationCounts);
// The progress of a game started over.
void ResetProfileForNewGame(TiXmlDocument& profile);

// Sets a key of a profile to a text, creating it when missing. Throws
// std::runtime_error naming the key when it is not an XML name, since such
// a key would make the profile file unreadable.
void SetProfileData(TiXmlDocument& profile, const std::string& key, const std::string& value);

// The script functions over the current profile. The flag is the key read as
// an int: true when it is not 0, false when missing or not a number ("1"
// reads true, "true" false).
bool GetCurrentProfileDataBool(XeProfileManager& profiles, const std::string& key);
void SetCurrentProfileData(XeProfileManager& profiles, const std::string& key,
                           const std::string& value);

// saveFolder/SaveGameFile of the profile; empty (and logged) when the name is
// missing or not a proper file name.
std::string GetSaveGameFilePath(const std::string& saveFolder, const TiXmlDocument& profile);
std::string GetCurrentSaveGameFilePath(XeProfileManager& profiles, const std::string& saveFolder);
// Deletes the profile's level save file; a failure is logged.
void DeleteSaveGameFile(const std::string& saveFolder, const TiXmlDocument& profile);

// Where the profile code's log lines go: the application's log by default.
// Returns the sink it replaces; an empty function restores the default.
using ProfileLogSink = std::function<void(const std::string&)>;
ProfileLogSink SetProfileLogSink(ProfileLogSink sink);
