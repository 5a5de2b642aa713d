// The player profiles. Loading never gives up on the folder: a file that is
// not a readable profile is logged and left where it is, so one stray or
// damaged file cannot lock every player out, and the load always ends with a
// current profile. The file names a profile carries are checked whenever they
// are about to be used (a script can change them too), and new ones are
// chosen so that no two players ever share a file.

#include "gamedata/xe_profile_manager.h"

#include "app/core/xe_common.h"
#include "app/core/xe_exception.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_xml_data.h"
#include "platform/file_writer.h"
#include "platform/files.h"
#include "platform/folders.h"

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>

namespace
{

// The element every profile key hangs under; both loading and create_profile make sure a document
// has it before any key is read or written.
const char kRootName[] = "XE_PLAYER_DATA";
const char kDefaultName[] = "NewPlayer";
const char kFileSuffix[] = ".xml";
const char kSaveGameInfix[] = "Save";

// Stored file names longer than this are not used: with the temporary name a
// write adds, they would come close to the file systems' name limit.
constexpr size_t kMaxFileNameBytes = 128;

// The only characters sanitize_file_name keeps. The space is among them so typed names keep their
// inner spaces; CleanProfileName trims the ones at the ends.
const char kAllowedChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-. ";

// Held in a function-local static, so the sink exists on first use whatever the order of static
// initialisation. SetProfileLogSink swaps its contents.
ProfileLogSink& Sink()
{
    static ProfileLogSink sink;
    return sink;
}

// Sends a line to the first of three outputs: the sink when one is set and tests true, else the
// application's log once gAppBase exists, else the debug output.
void Log(const std::string& line)
{
    if (Sink())
        Sink()(line);
    else if (FrameworkX::gAppBase)
        FrameworkX::gAppBase->LogLine(line);
    else
        FrameworkX::DebugPrintf("%s\n", line.c_str());
}

// Only ASCII A to Z are changed, so bytes of UTF-8 characters pass through as they are. For
// example, "Ann.XML" becomes "ann.xml".
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Comparing the sizes first skips lowering both strings when they cannot match.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && Lower(a) == Lower(b);
}

// An absent key gives an empty string, the same as a key stored empty. Callers that must tell the
// two apart pass found.
std::string ReadKey(const TiXmlDocument& doc, const std::string& key, bool* found = nullptr)
{
    std::string value;
    const bool read = XeXmlData::get_string(doc, key, value) == XeXmlData::kRead;
    if (found)
        *found = read;
    return value;
}

// Adds the separator only when the folder does not already end with it. For example, both "saves"
// and "saves/" joined with "a.xml" give "saves/a.xml".
std::string JoinPath(const std::string& folder, const std::string& separator,
                     const std::string& name)
{
    const bool ends =
        folder.size() >= separator.size() &&
        folder.compare(folder.size() - separator.size(), separator.size(), separator) == 0;
    return ends ? folder + name : folder + separator + name;
}

// The start of a player's file names: the name as it may stand in a file name,
// without leading dots, since the folder's reader passes over hidden files.
std::string FileBase(const std::string& name)
{
    // CleanProfileName drops disallowed characters and trims spaces. The erase then removes
    // leading dots, and with no dot-free character it empties the string. For example, " .Ann? "
    // becomes ".Ann" and then "Ann", while "..." ends up as "NewPlayer".
    std::string base = CleanProfileName(name);
    base.erase(0, base.find_first_not_of('.'));
    return base.empty() ? kDefaultName : base;
}

// Drops the keys that are not XML names, which would make the whole file
// unreadable; only code that bypasses SetProfileData can have added them.
void RemoveInvalidKeys(TiXmlDocument& doc, const std::string& path)
{
    // Only a document whose first node is an element is walked; any other document is left as it
    // is.
    TiXmlNode* first = doc.FirstChild();
    TiXmlElement* root = first ? first->ToElement() : nullptr;
    if (!root)
        return;
    TiXmlNode* child = root->FirstChild();
    while (child)
    {
        // The next sibling is taken before RemoveChild, which frees the child, so the walk can
        // carry on past a removed key.
        TiXmlNode* next = child->NextSibling();
        // Only element children are tested; text and comment nodes under the root stay.
        if (child->ToElement() && !XeXmlData::IsXmlName(child->ValueStr()))
        {
            Log("Profile key '" + child->ValueStr() + "' is not an XML name; left out of " + path);
            root->RemoveChild(child);
        }
        child = next;
    }
}

// The folder's own files: "<name>.xml". Hidden files, among them the
// temporaries of a write that was interrupted (which would sort first and
// win over the profile they were to replace), and files of other kinds are
// not profiles.
bool IsProfileFile(const std::string& name)
{
    // The size test needs at least one character before the suffix. The suffix is matched
    // regardless of case, so "Ann.XML" counts, while ".Ann.xml" and "Ann.xml.tmp" do not.
    return name.size() > 4 && name[0] != '.' && Lower(name.substr(name.size() - 4)) == kFileSuffix;
}

// Profiles this program writes never begin with a declaration, and their
// keys hang under the document's first node; a file made elsewhere that
// begins with one is read (and written back) without it.
void DropLeadingDeclarations(TiXmlDocument& doc)
{
    // Removes every declaration at the front, one after another, and stops at the first node of
    // another kind.
    while (TiXmlNode* first = doc.FirstChild())
    {
        if (!first->ToDeclaration())
            break;
        doc.RemoveChild(first);
    }
}

// A key becomes an element name; one that is not an XML name would make the
// whole file unreadable (or vanish on the next load).
void CheckProfileKey(const std::string& key)
{
    // Throws before anything is written, so SetProfileData and SetCurrentProfileData leave the
    // document unchanged for a bad key.
    if (!XeXmlData::IsXmlName(key))
        throw std::runtime_error("Invalid profile key '" + key +
                                 "': a key must start with a letter or '_' and hold only "
                                 "letters, digits, '_', '-', '.' or ':'");
}

// A default value for one progress key. number is used when text is null; otherwise the key is a
// text key and text is its default.
struct ProgressDefault
{
    const char* key;
    int number;
    const char* text; // set for the one text key
};

// In the order they are added.
const ProgressDefault kProgressDefaults[] = {
    {"HelpShown", 0, nullptr},
    {"ShowHints", 1, nullptr},
    {"NewGame", 1, nullptr},
    {"OldStage", 0, nullptr},
    {"CurrentStage", 0, nullptr},
    {"InLocation", 0, nullptr},
    {"SwitchToMap", 0, nullptr},
    {"TotalPlayTime", 0, nullptr},
    {"CurrentCutSceneId", 0, "CsIntro"},
    {"CurrentLoadingHelpStr", 0, nullptr},
    {"GameFinished", 0, nullptr},
    {"SliderHelpShown", 0, nullptr},
    {"JigsawHelpShown", 0, nullptr},
    {"GameCompletedCount", 0, nullptr},
    {"PreviousMenuScene", 0, nullptr},
    {"GameExited", 0, nullptr},
};

} // namespace

// --- Free functions ------------------------------------------------------------------

std::string sanitize_file_name(const std::string& text)
{
    // Keeps the characters found in kAllowedChars and drops all others, including any byte of a
    // non-ASCII character. The length passed excludes the array's terminator. For example, "Zoë/1"
    // becomes "Zo1".
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\0' && std::char_traits<char>::find(kAllowedChars, sizeof kAllowedChars - 1, c))
            out += c;
    return out;
}

// The cut to kMaxProfileNameBytes happens before cleaning. A multibyte character split by the cut
// loses its bytes in sanitize_file_name anyway.
std::string CleanProfileName(const std::string& typed)
{
    // Spaces at either end are invisible in the list but would stand in the
    // player's file names and tell "Ann" from "Ann ".
    std::string name = sanitize_file_name(typed.substr(0, kMaxProfileNameBytes));
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    // find_last_not_of cannot fail here, since a non-space character was found. For example, "
    // Ann Lee  " gives "Ann Lee".
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// Every test must hold: a bare name with no leading dot, longer than the suffix, at most
// kMaxFileNameBytes, ending in the suffix with exact case, and made only of kept characters. So
// "Ann.xml" passes, while "Ann.XML", ".xml" and "Ann?.xml" fail.
bool IsProperProfileFileName(const std::string& name, const std::string& suffix)
{
    // A leading dot would hide the file from the next load_profiles.
    return platform::IsBareFileName(name) && name[0] != '.' && name.size() > suffix.size() &&
           name.size() <= kMaxFileNameBytes &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           sanitize_file_name(name) == name;
}

// Only adds keys that cannot be read; stored values are never overwritten. Calling it twice
// therefore changes nothing the second time.
void AddProfileDefaults(TiXmlDocument& profile)
{
    for (const ProgressDefault& entry : kProgressDefaults)
    {
        if (entry.text)
        {
            std::string text;
            if (XeXmlData::get_string(profile, entry.key, text) != XeXmlData::kRead)
                XeXmlData::set_string(profile, entry.key, entry.text);
            continue;
        }
        int value = 0;
        if (XeXmlData::get_int(profile, entry.key, value) != XeXmlData::kRead)
            XeXmlData::set_int(profile, entry.key, entry.number);
        // HelpShown alone also carries a HelpFlags attribute, which is added as 0 when it cannot
        // be read.
        if (std::string(entry.key) == "HelpShown" &&
            XeXmlData::get_attribute_int(profile, entry.key, "HelpFlags", value) !=
                XeXmlData::kRead)
        {
            XeXmlData::set_attribute_int(profile, entry.key, "HelpFlags", 0);
        }
    }
}

// Returns true only when it wrote a new stage. Nothing changes when stageCount is not positive.
// For example, with 5 stages and a stored "9", a saved stage of 3 gives 3, while a saved stage of
// 7, or no savedStage, gives 0.
bool RepairCurrentStage(TiXmlDocument& profile, int stageCount,
                        const std::function<int()>& savedStage)
{
    if (stageCount <= 0)
        return false;
    int stage = 0;
    const bool read = XeXmlData::get_int(profile, "CurrentStage", stage) == XeXmlData::kRead;
    if (read && stage >= 0 && stage < stageCount)
        return false;
    // The stage of the player's save, so that the save still resumes; any
    // other stage would refuse it and set it aside.
    const int saved = savedStage ? savedStage() : -1;
    const int valid = saved >= 0 && saved < stageCount ? saved : 0;
    std::string text;
    // The raw text is read so the log shows what was stored, even when it is not a number.
    XeXmlData::get_string(profile, "CurrentStage", text);
    Log("Profile '" + ReadKey(profile, "Name") + "': CurrentStage '" + text +
        "' is not a stage of this game (0 to " + std::to_string(stageCount - 1) + "); stage " +
        std::to_string(valid) + (valid == saved ? ", the stage of its save," : "") + " is played");
    XeXmlData::set_int(profile, "CurrentStage", valid);
    return true;
}

// Returns false without changes when no counts are given or LoadStage cannot be read as an
// integer. An out-of-range stage is clamped to the nearest end. For example, with 4 stages, 7
// becomes 3 and -2 becomes 0.
bool RepairLoadStage(TiXmlDocument& cfg, const std::vector<int>& locationCounts)
{
    int stage = 0;
    if (locationCounts.empty() || XeXmlData::get_int(cfg, "LoadStage", stage) != XeXmlData::kRead)
        return false;
    bool repaired = false;
    const int last = int(locationCounts.size()) - 1;
    if (stage < 0 || stage > last)
    {
        const int valid = std::clamp(stage, 0, last);
        Log("cfg.xml: LoadStage " + std::to_string(stage) + " is not a stage of this game (0 to " +
            std::to_string(last) + "); stage " + std::to_string(valid) + " is loaded");
        XeXmlData::set_int(cfg, "LoadStage", valid);
        stage = valid;
        repaired = true;
    }
    int level = 0;
    // stage lies between 0 and last here, after the clamp, so the index is in range.
    const int locations = locationCounts[size_t(stage)];
    // LoadLevel is checked against the location count of the stage after repair. A stage with no
    // locations leaves LoadLevel untouched.
    if (XeXmlData::get_int_from_real(cfg, "LoadLevel", level) == XeXmlData::kRead &&
        (level < 0 || level >= locations) && locations > 0)
    {
        Log("cfg.xml: LoadLevel " + std::to_string(level) + " is not a location of stage " +
            std::to_string(stage) + " (0 to " + std::to_string(locations - 1) +
            "); location 0 is loaded");
        XeXmlData::set_int(cfg, "LoadLevel", 0);
        repaired = true;
    }
    return repaired;
}

// Null entries in the list are passed over.
void AddAllProfileDefaults(const std::vector<TiXmlDocument*>& profiles)
{
    for (TiXmlDocument* profile : profiles)
        if (profile)
            AddProfileDefaults(*profile);
}

// Resets only the progress keys listed. Play time, completion count, help flags and every other
// key are kept.
void ResetProfileForNewGame(TiXmlDocument& profile)
{
    XeXmlData::set_int(profile, "NewGame", 1);
    XeXmlData::set_int(profile, "CurrentStage", 0);
    XeXmlData::set_int(profile, "InLocation", 0);
    XeXmlData::set_int(profile, "SwitchToMap", 0);
    XeXmlData::set_int(profile, "GameFinished", 0);
    XeXmlData::set_string(profile, "CurrentCutSceneId", "CsIntro");
}

void SetProfileData(TiXmlDocument& profile, const std::string& key, const std::string& value)
{
    CheckProfileKey(key);
    XeXmlData::set_string(profile, key, value);
}

// Gives false when there is no profile, or when the key is absent, not an integer or zero.
// get_current_profile can still throw when the current name is not found.
bool GetCurrentProfileDataBool(XeProfileManager& profiles, const std::string& key)
{
    TiXmlDocument* profile = profiles.get_current_profile();
    int value = 0;
    return profile && XeXmlData::get_int(*profile, key, value) == XeXmlData::kRead && value != 0;
}

void SetCurrentProfileData(XeProfileManager& profiles, const std::string& key,
                           const std::string& value)
{
    // The key is checked even when there is no current profile, so a bad key always throws.
    CheckProfileKey(key);
    if (TiXmlDocument* profile = profiles.get_current_profile())
        XeXmlData::set_string(*profile, key, value);
}

// Gives an empty string, after a log line, when the key is absent or is not a proper file name.
// The path is always joined with "/", not with the manager's separator.
std::string GetSaveGameFilePath(const std::string& saveFolder, const TiXmlDocument& profile)
{
    bool found = false;
    const std::string name = ReadKey(profile, "SaveGameFile", &found);
    if (!found)
    {
        Log("Profile '" + ReadKey(profile, "Name") + "' names no level save file");
        return std::string();
    }
    if (!IsProperProfileFileName(name, kFileSuffix))
    {
        Log("Profile '" + ReadKey(profile, "Name") + "': level save file name '" + name +
            "' is not a plain file name; not used");
        return std::string();
    }
    return JoinPath(saveFolder, "/", name);
}

std::string GetCurrentSaveGameFilePath(XeProfileManager& profiles, const std::string& saveFolder)
{
    TiXmlDocument* profile = profiles.get_current_profile();
    return profile ? GetSaveGameFilePath(saveFolder, *profile) : std::string();
}

void DeleteSaveGameFile(const std::string& saveFolder, const TiXmlDocument& profile)
{
    const std::string path = GetSaveGameFilePath(saveFolder, profile);
    // A queued write of the save must not bring it back.
    platform::SaveFileWriter().Wait();
    // A file that is already gone is not an error; only a failed removal is logged.
    if (!path.empty() && platform::FileExists(path) && !platform::RemoveFile(path))
        Log("Could not delete the level save file " + path);
}

// Returns the previous sink so a caller can put it back. A sink that tests false sends lines to
// the fallbacks in Log again.
ProfileLogSink SetProfileLogSink(ProfileLogSink sink)
{
    ProfileLogSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

// --- XeProfileManager --------------------------------------------------------------

XeProfileManager::XeProfileManager() = default;
XeProfileManager::~XeProfileManager() = default;

bool XeProfileManager::move_file(const std::string& from, const std::string& to)
{
    return platform::RenameFile(from, to);
}

bool XeProfileManager::remove_file(const std::string& path)
{
    return platform::RemoveFile(path);
}

std::string XeProfileManager::user_name() const
{
    return platform::UserName();
}

// Falls back to "/" while no load or save has set a separator yet.
std::string XeProfileManager::Join(const std::string& folder, const std::string& name) const
{
    return JoinPath(folder, mSeparator.empty() ? "/" : mSeparator, name);
}

// Counts how many profiles hold each value of the key, lowercased. Profiles without the key count
// under "". UniqueFileName can then look a candidate up instead of scanning every profile.
XeProfileManager::NameBatch XeProfileManager::StartBatch(const std::string& key) const
{
    NameBatch batch;
    batch.key = key;
    for (const auto& entry : mProfiles)
        ++batch.held[Lower(ReadKey(*entry.second.doc, key))];
    return batch;
}

// Keeps the batch counts in step with the documents: one off for the old value, one on for the
// new. Every change made while a batch is in use must go through here, or the counts drift.
void XeProfileManager::SetName(NameBatch& batch, Profile& profile, const std::string& name)
{
    --batch.held[Lower(ReadKey(*profile.doc, batch.key))];
    XeXmlData::set_string(*profile.doc, batch.key, name);
    ++batch.held[Lower(name)];
}

// Compares regardless of case. The profile passed as self is left out, and a null self checks
// every profile.
bool XeProfileManager::NameTaken(const std::string& key, const std::string& fileName,
                                 const Profile* self) const
{
    for (const auto& entry : mProfiles)
        if (&entry.second != self && SameIgnoringCase(ReadKey(*entry.second.doc, key), fileName))
            return true;
    return false;
}

// Tries base+suffix, then base1+suffix, base2+suffix and so on, until a name is neither held by
// another profile nor on disk in the folder. For example, with "ann.xml" held elsewhere, base
// "Ann" gives "Ann1.xml". An empty folder skips the disk check.
std::string XeProfileManager::UniqueFileName(const std::string& key, const std::string& base,
                                             const std::string& suffix, const std::string& folder,
                                             const Profile* self, NameBatch* batch) const
{
    int unused = 0;
    // With a batch, the first number not yet ruled out for this base is remembered, so later calls
    // for the same base start past the names already taken.
    int& next = batch ? batch->next[Lower(base + suffix)] : unused;
    const std::string current = self ? ReadKey(*self->doc, key) : std::string();
    for (int n = next;; ++n)
    {
        const std::string candidate = base + (n ? std::to_string(n) : std::string()) + suffix;
        bool taken = false;
        if (batch)
        {
            const auto held = batch->held.find(Lower(candidate));
            // The profile's own current value is included in the batch count, so a candidate equal
            // to it is taken only when some other profile also holds it.
            const int own = SameIgnoringCase(current, candidate) ? 1 : 0;
            taken = held != batch->held.end() && held->second > own;
        }
        else
            taken = NameTaken(key, candidate, self);
        if (taken)
        {
            next = n + 1;
            continue;
        }
        // A name that is this profile's own is not rejected for existing on disk. That covers its
        // current proper name and, for SaveName, the file it was loaded from.
        const bool own =
            self && ((IsProperProfileFileName(current, kFileSuffix) &&
                      SameIgnoringCase(candidate, current)) ||
                     (key == "SaveName" && SameIgnoringCase(candidate, self->sourceFile)));
        // The file layer finds names regardless of case, so this is
        // conservative on a case-sensitive file system.
        if (!own && !folder.empty() && platform::FileExists(Join(folder, candidate)))
        {
            next = n + 1;
            continue;
        }
        return candidate;
    }
}

// Settles SaveName in three passes. First come names equal to the profile's source file, then
// other proper stored names that are no profile's source, then repairs for the rest. For example,
// if A loaded from "a.xml" and B loaded from "b.xml" both store "a.xml", A keeps it and B gets
// "b.xml".
void XeProfileManager::FixFileNames()
{
    // A profile whose stored name is the file it came from keeps it first,
    // then the other stored names in name order, except those naming another
    // profile's file; a name already settled is not given to a second profile.
    std::set<std::string> settled, sources;
    // Each profile starts here and leaves once its SaveName is settled, so the third pass touches
    // only the ones still without a name.
    std::set<const Profile*> unsettled;
    for (const auto& entry : mProfiles)
    {
        unsettled.insert(&entry.second);
        if (!entry.second.sourceFile.empty())
            sources.insert(Lower(entry.second.sourceFile));
    }
    const auto settle = [&](const Profile& profile, const std::string& name)
    {
        settled.insert(Lower(name));
        unsettled.erase(&profile);
    };
    for (const auto& entry : mProfiles)
    {
        const std::string stored = ReadKey(*entry.second.doc, "SaveName");
        if (IsProperProfileFileName(stored, kFileSuffix) && stored == entry.second.sourceFile &&
            !settled.count(Lower(stored)))
        {
            settle(entry.second, stored);
        }
    }
    for (const auto& entry : mProfiles)
    {
        const std::string stored = ReadKey(*entry.second.doc, "SaveName");
        if (unsettled.count(&entry.second) && IsProperProfileFileName(stored, kFileSuffix) &&
            !settled.count(Lower(stored)) && !sources.count(Lower(stored)))
        {
            settle(entry.second, stored);
        }
    }
    NameBatch saveNames = StartBatch("SaveName");
    for (auto& entry : mProfiles)
    {
        Profile& profile = entry.second;
        if (!unsettled.count(&profile))
            continue;
        const std::string stored = ReadKey(*profile.doc, "SaveName");
        // Cleared first so a rejected name does not count as this profile's own.
        SetName(saveNames, profile, "");
        // Written back where it came from when that file's name will do, so
        // repairing a profile makes no new file.
        std::string name = profile.sourceFile;
        // The source file is reused unless it is improper or another profile already settled it;
        // only then is a new name made.
        if (!IsProperProfileFileName(name, kFileSuffix) || settled.count(Lower(name)))
        {
            name = UniqueFileName("SaveName", FileBase(entry.first), kFileSuffix, mProfileFolder,
                                  &profile, &saveNames);
        }
        Log("Profile '" + entry.first + "': profile file name '" + stored +
            "' is not a plain file name of its own; using '" + name + "'");
        SetName(saveNames, profile, name);
        settle(profile, name);
    }

    // SaveGameFile is settled separately: the first profile, in iteration order, to hold each
    // proper name keeps it, and later holders and improper names get a new "<base>Save" name in
    // the save folder.
    settled.clear();
    std::vector<std::pair<const std::string*, Profile*>> regenerate;
    for (auto& entry : mProfiles)
    {
        const std::string stored = ReadKey(*entry.second.doc, "SaveGameFile");
        if (IsProperProfileFileName(stored, kFileSuffix) && !settled.count(Lower(stored)))
            settled.insert(Lower(stored));
        else
            regenerate.emplace_back(&entry.first, &entry.second);
    }
    NameBatch saveGameFiles = StartBatch("SaveGameFile");
    for (auto& item : regenerate)
    {
        Profile& profile = *item.second;
        const std::string stored = ReadKey(*profile.doc, "SaveGameFile");
        // Cleared first so a shared name does not count as this profile's own.
        SetName(saveGameFiles, profile, "");
        const std::string name =
            UniqueFileName("SaveGameFile", FileBase(*item.first) + kSaveGameInfix, kFileSuffix,
                           mSaveFolder, &profile, &saveGameFiles);
        Log("Profile '" + *item.first + "': level save file name '" + stored +
            "' is not a plain file name of its own; using '" + name + "'");
        SetName(saveGameFiles, profile, name);
    }
}

// Does nothing for an unknown name. It does not clear the old current profile's flag;
// select_profile does that before calling it.
void XeProfileManager::MarkCurrent(const std::string& name)
{
    auto it = mProfiles.find(name);
    if (it == mProfiles.end())
        return;
    XeXmlData::set_int(*it->second.doc, "IsCurrent", 1);
    mCurrentName = name;
}

void XeProfileManager::load_profiles(const std::string& folder, const std::string& separator)
{
    // Waits for queued writes first, so the folder listing and the reads see their finished files.
    platform::SaveFileWriter().Wait();
    mProfileFolder = folder;
    mSeparator = separator.empty() ? "/" : separator;

    std::vector<std::string> files;
    // Earlier entries in mProfiles are not cleared, so a name already held, from this folder or
    // from before this call, causes the file to be skipped.
    list_directory_files(folder, mSeparator, files);
    for (const std::string& file : files)
    {
        if (!IsProfileFile(file))
            continue;
        const std::string path = Join(folder, file);
        auto doc = std::make_unique<TiXmlDocument>();
        try
        {
            // Both exception kinds are caught, so an unreadable file costs only itself and the
            // loop goes on.
            XeXmlData::load(path, *doc);
        }
        catch (const XeException& e)
        {
            Log("Profile file skipped, it cannot be read: " + path + ": " + e.MessageUtf8());
            continue;
        }
        catch (const std::exception& e)
        {
            Log("Profile file skipped, it cannot be read: " + path + ": " + e.what());
            continue;
        }
        DropLeadingDeclarations(*doc);
        XeXmlData::ensure_child(doc.get(), kRootName);

        bool hasSaveName = false, hasName = false;
        ReadKey(*doc, "SaveName", &hasSaveName);
        const std::string name = ReadKey(*doc, "Name", &hasName);
        // Both a SaveName key and a non-empty Name are required; a stored empty SaveName is still
        // accepted here and repaired by FixFileNames.
        if (!hasSaveName || !hasName || name.empty())
        {
            Log("Profile file skipped, it holds no player name or file name: " + path);
            continue;
        }
        if (mProfiles.count(name))
        {
            Log("Profile file skipped, player '" + name +
                "' was read from an earlier file: " + path);
            continue;
        }

        // A missing or unreadable IsCurrent is written back as 0, so every loaded profile carries
        // the flag.
        int current = 0;
        if (XeXmlData::get_int(*doc, "IsCurrent", current) != XeXmlData::kRead)
        {
            current = 0;
            XeXmlData::set_int(*doc, "IsCurrent", 0);
        }
        Profile& profile = mProfiles[name];
        profile.doc = std::move(doc);
        profile.sourceFile = file;
        if (current == 0)
            continue;
        // The first profile marked current wins, unless mCurrentName is left over from before and
        // names no loaded profile. Later marked profiles have their flag cleared.
        if (mCurrentName.empty() || !mProfiles.count(mCurrentName))
        {
            mCurrentName = name;
        }
        else if (mCurrentName != name)
        {
            Log("Profile '" + name + "' was marked current as well as '" + mCurrentName + "'; '" +
                mCurrentName + "' stays current");
            XeXmlData::set_int(*profile.doc, "IsCurrent", 0);
        }
    }
    // Runs before the fallback below, so a profile created there picks its file names against
    // names that are already settled.
    FixFileNames();

    if (mProfiles.empty())
    {
        // With no usable profile, the account's user name, cleaned, becomes the player's name, or
        // "NewPlayer" when nothing of it is left.
        std::string name = CleanProfileName(user_name());
        if (name.empty())
            name = kDefaultName;
        create_profile(name, true);
        mCurrentName = name;
    }
    else if (!mProfiles.count(mCurrentName))
    {
        // When no profile is marked, the first in mProfiles' order is made current.
        Log("No profile was marked current; '" + mProfiles.begin()->first + "' is made current");
        MarkCurrent(mProfiles.begin()->first);
    }
}

void XeProfileManager::save_profiles(const std::string& folder, const std::string& separator)
{
    SaveAll(folder, separator, false);
}

void XeProfileManager::queue_saves(const std::string& folder, const std::string& separator)
{
    SaveAll(folder, separator, true);
}

void XeProfileManager::report_queued_saves()
{
    std::exception_ptr firstFailure;
    // Every failure is logged before the first one is rethrown, so one failed write does not hide
    // the others.
    for (const auto& failure : platform::SaveFileWriter().TakeFailures(XeXmlData::kProfileWrite))
    {
        const XeException e = XeXmlData::write_failure(failure.error, failure.path);
        Log("Could not write profile " + failure.path + ": " + e.MessageUtf8());
        if (!firstFailure)
            firstFailure = std::make_exception_ptr(e);
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

// Records the folder and separator for later calls. A profile without a SaveName key is not
// written at all.
void XeProfileManager::SaveAll(const std::string& folder, const std::string& separator, bool queued)
{
    mProfileFolder = folder;
    mSeparator = separator.empty() ? "/" : separator;

    std::exception_ptr firstFailure;
    std::set<std::string> written;
    for (auto& entry : mProfiles)
    {
        Profile& profile = entry.second;
        bool found = false;
        std::string saveName = ReadKey(*profile.doc, "SaveName", &found);
        if (!found)
            continue;
        // written makes sure two profiles never write the same file in one pass: a later profile
        // holding an already written name gets a new one.
        if (!IsProperProfileFileName(saveName, kFileSuffix) || written.count(Lower(saveName)))
        {
            // Cleared first, so the rejected name does not count as this profile's own when
            // UniqueFileName checks the disk.
            XeXmlData::set_string(*profile.doc, "SaveName", "");
            const std::string name =
                UniqueFileName("SaveName", FileBase(entry.first), kFileSuffix, folder, &profile);
            Log("Profile '" + entry.first + "': profile file name '" + saveName +
                "' is not a plain file name of its own; using '" + name + "'");
            saveName = name;
            XeXmlData::set_string(*profile.doc, "SaveName", saveName);
        }
        written.insert(Lower(saveName));

        const std::string path = Join(folder, saveName);
        RemoveInvalidKeys(*profile.doc, path);
        if (queued)
        {
            XeXmlData::queue_write(*profile.doc, path, XeXmlData::kProfileWrite);
            // Queued writes skip the stale-file step below, so staleFile stays set until a direct
            // save succeeds.
            continue;
        }
        try
        {
            XeXmlData::write(*profile.doc, path);
        }
        catch (const XeException& e)
        {
            Log("Could not write profile " + path + ": " + e.MessageUtf8());
            // After a failure the loop goes on with the other profiles, and the first failure is
            // rethrown at the end.
            if (!firstFailure)
                firstFailure = std::current_exception();
            continue;
        }

        if (!profile.staleFile.empty())
        {
            const std::string stale = Join(folder, profile.staleFile);
            // The old file is removed only when it differs from the new name, when no profile
            // still names it, and when it exists.
            if (!SameIgnoringCase(profile.staleFile, saveName) &&
                !NameTaken("SaveName", profile.staleFile, nullptr) && platform::FileExists(stale) &&
                !remove_file(stale))
            {
                Log("Could not delete the old profile file " + stale);
            }
            profile.staleFile.clear();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

// Refuses an empty name or one matching an existing profile regardless of case. The name is stored
// as given and only FileBase cleans it for file names. makeCurrent sets the stored flag alone;
// mCurrentName is left to the caller, as load_profiles does.
bool XeProfileManager::create_profile(const std::string& name, bool makeCurrent)
{
    if (name.empty() || profile_exists(name))
        return false;
    auto doc = std::make_unique<TiXmlDocument>();
    XeXmlData::ensure_child(doc.get(), kRootName);
    const std::string base = FileBase(name);
    XeXmlData::set_string(*doc, "Name", name);
    XeXmlData::set_string(*doc, "SaveName",
                          UniqueFileName("SaveName", base, kFileSuffix, mProfileFolder, nullptr));
    XeXmlData::set_string(
        *doc, "SaveGameFile",
        UniqueFileName("SaveGameFile", base + kSaveGameInfix, kFileSuffix, mSaveFolder, nullptr));
    XeXmlData::set_int(*doc, "IsCurrent", makeCurrent ? 1 : 0);
    mProfiles[name].doc = std::move(doc);
    return true;
}

// Gives null only when there are no profiles. When profiles exist but none has the current name,
// it throws.
TiXmlDocument* XeProfileManager::get_current_profile()
{
    if (mProfiles.empty())
        return nullptr;
    auto it = mProfiles.find(mCurrentName);
    if (it == mProfiles.end())
        throw std::runtime_error("Could not find current profile!");
    return it->second.doc.get();
}

// Matches the name exactly, with case, unlike profile_exists.
TiXmlDocument* XeProfileManager::find_profile(const std::string& name)
{
    auto it = name.empty() ? mProfiles.end() : mProfiles.find(name);
    return it == mProfiles.end() ? nullptr : it->second.doc.get();
}

void XeProfileManager::select_profile(const std::string& name)
{
    // Does nothing for an empty or unknown name, or for the profile that is already current.
    if (name.empty() || name == mCurrentName || !mProfiles.count(name))
        return;
    auto current = mProfiles.find(mCurrentName);
    if (current != mProfiles.end())
        XeXmlData::set_int(*current->second.doc, "IsCurrent", 0);
    MarkCurrent(name);
}

bool XeProfileManager::delete_profile(const std::string& name, const std::string& folder,
                                      const std::string& separator)
{
    // Refuses to delete the last profile, so a current profile is always left. Once a known
    // profile is removed it returns true, even when its files stay on disk.
    if (name.empty() || mProfiles.size() <= 1)
        return false;
    auto it = mProfiles.find(name);
    if (it == mProfiles.end())
        return false;
    mProfileFolder = folder;
    mSeparator = separator.empty() ? "/" : separator;
    // A queued write of the file must not bring it back.
    platform::SaveFileWriter().Wait();

    Profile profile = std::move(it->second);
    mProfiles.erase(it);
    // The profile is already erased, so begin() is one of the remaining profiles.
    if (mCurrentName == name)
        MarkCurrent(mProfiles.begin()->first);

    bool found = false;
    const std::string saveName = ReadKey(*profile.doc, "SaveName", &found);
    // Removes both the profile's file and any file left by a failed move. The level save file is
    // not touched.
    for (const std::string& file : {found ? saveName : std::string(), profile.staleFile})
    {
        if (file.empty())
            continue;
        const std::string path = Join(folder, file);
        // The profile is already erased, so a null self checks every remaining profile. A file
        // another profile still names is kept.
        if (!IsProperProfileFileName(file, kFileSuffix) || NameTaken("SaveName", file, nullptr))
            Log("Profile file " + path + " is not deleted: it is not a file of this profile alone");
        else if (platform::FileExists(path) && !remove_file(path))
            Log("Could not delete the profile file " + path);
    }
    return true;
}

bool XeProfileManager::rename_profile(const std::string& oldName, const std::string& newName,
                                      const std::string& folder, const std::string& separator)
{
    if (oldName == newName || oldName.empty() || newName.empty())
        return false;
    auto it = mProfiles.find(oldName);
    if (it == mProfiles.end())
        return false;
    // The clash check leaves out the profile itself, so a change of case alone, such as "Ann" to
    // "ann", is allowed.
    for (const auto& entry : mProfiles)
    {
        if (entry.first != oldName && SameIgnoringCase(entry.first, newName))
        {
            Log("Profile '" + oldName + "' is not renamed: '" + entry.first + "' exists");
            return false;
        }
    }
    mProfileFolder = folder;
    mSeparator = separator.empty() ? "/" : separator;
    // A queued write of the old file must not land after its move.
    platform::SaveFileWriter().Wait();

    // Taken out of the map before a new file name is chosen, so no other profile's check sees it.
    // Its own current name still counts as its own, through self.
    Profile profile = std::move(it->second);
    mProfiles.erase(it);
    const std::string oldSave = ReadKey(*profile.doc, "SaveName");
    const std::string newSave =
        UniqueFileName("SaveName", FileBase(newName), kFileSuffix, folder, &profile);
    XeXmlData::set_string(*profile.doc, "Name", newName);
    XeXmlData::set_string(*profile.doc, "SaveName", newSave);
    Profile& moved = mProfiles[newName];
    moved = std::move(profile);
    if (mCurrentName == oldName)
        mCurrentName = newName;

    // For example, renaming "Ann" to "ann" with SaveName "Ann.xml" gives "ann.xml", because the
    // old name is the profile's own, and the file is moved.
    if (oldSave == newSave)
        return true;
    const std::string from = Join(folder, oldSave);
    if (!IsProperProfileFileName(oldSave, kFileSuffix))
    {
        Log("Profile file " + from + " is not moved: it is not a plain file name");
        return true;
    }
    // When the move fails, the old name is kept in staleFile, so a later direct save or a deletion
    // can remove it. An earlier stale name is not overwritten.
    if (platform::FileExists(from) && !move_file(from, Join(folder, newSave)))
    {
        Log("Could not move the profile file " + from + " to " + newSave +
            "; it is removed once the profile is saved");
        if (moved.staleFile.empty())
            moved.staleFile = oldSave;
    }
    return true;
}

// Appends to out without clearing it first.
void XeProfileManager::get_all_profiles(std::vector<TiXmlDocument*>& out)
{
    for (auto& entry : mProfiles)
        out.push_back(entry.second.doc.get());
}

// Compares regardless of case, so "ann" and "Ann" cannot both be created.
bool XeProfileManager::profile_exists(const std::string& name) const
{
    for (const auto& entry : mProfiles)
        if (SameIgnoringCase(entry.first, name))
            return true;
    return false;
}
