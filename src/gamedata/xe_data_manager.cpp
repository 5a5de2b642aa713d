// The data manager: its tables, the palette, the lookups and the music ids.
// Everything is loaded once; the lookups copy so that no caller can change a
// table by accident. Warnings about the data go to the owner's log: a
// missing script file or music file is not fatal, but it must not go unseen.

#include "gamedata/xe_data_manager.h"

#include "app/core/xe_common.h"
#include "gamedata/xe_data_files.h"
#include "gamedata/xe_data_load.h"
#include "gamedata/xe_data_owner.h"
#include "gamedata/xe_object_xml.h"
#include "gamedata/xe_puzzle_files.h"
#include "resources/xe_music_interface.h"

#include <tinyxml.h>

#include <functional>
#include <stdexcept>

namespace
{

// The id of the script the game runs first.
const char kBootScriptId[] = "01_BOOT";

// The attribute's text, or an empty string when the element lacks it, so no std::string is ever
// built from a null pointer.
std::string Attribute(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value ? value : std::string();
}

} // namespace

// The palette is filled here rather than by LoadData, so GetColor answers before any file is read.
MvDataManager::MvDataManager(MvDataOwner* owner) : mOwner(owner)
{
    InitColorPalette();
    // With the cursor at end of the empty map, a GetNextScriptId before any load returns "" and
    // rewinds.
    mScriptCursor = mScripts.end();
}

MvDataManager::~MvDataManager() = default;

void MvDataManager::InitColorPalette()
{
    using FrameworkX::Color;
    // Only grows the vector: a palette that is already long enough keeps its size, and the loop
    // overwrites its first kPaletteSize entries.
    if (mPalette.size() < size_t(kPaletteSize))
        mPalette.resize(kPaletteSize);
    static const Color kColors[kPaletteSize] = {
        {234, 181, 89}, {84, 22, 14, 100}, {255, 173, 30},  {255, 209, 128}, {46, 29, 0},
        {255, 173, 30}, {255, 209, 128},   {46, 29, 0},     {84, 22, 14},    {23, 16, 10},
        {255, 173, 30}, {255, 173, 30},    {255, 209, 128}, {84, 22, 14},    {84, 22, 14},
        {255, 173, 30}, {23, 16, 10},      {255, 173, 30},  {84, 22, 14}};
    for (int i = 0; i < kPaletteSize; ++i)
        mPalette[size_t(i)] = kColors[i];
}

// Without an owner every property reads empty, and LoadData then logs each step's property as not
// set.
std::string MvDataManager::Property(const std::string& id) const
{
    return mOwner ? mOwner->GetPropertyText(id) : std::string();
}

void MvDataManager::Log(const std::string& line) const
{
    // Without an owner the line still reaches the debug output instead of being dropped.
    if (mOwner)
        mOwner->LogLine(line);
    else
        FrameworkX::DebugPrintf("%s\n", line.c_str());
}

// --- Loading --------------------------------------------------------------------

void MvDataManager::LoadData(const std::string& separator)
{
    // An unset data folder is logged, not fatal: with separator "/", the misc folder becomes
    // "/misc/".
    const std::string dataDir = Property("MvDataDir");
    if (dataDir.empty())
        Log("MvDataManager :: LoadData(): property [MvDataDir] is not set");
    const std::string misc = dataDir + separator + "misc" + separator;
    const std::string puzzles = dataDir + separator + "puzzles" + separator;

    // A failure is logged with the file it came from, once, then passed on
    // unchanged: several loaders pass on errors that do not name their file.
    bool logged = false;
    // Runs one load. On the first failure of the whole LoadData it logs the path once; guard also
    // wraps each file of a folder scan, so a failing stage file is logged by the inner guard with
    // its own path, and the outer guard, finding logged already set, stays silent.
    const auto guard = [&](const std::string& path, const std::function<void()>& load)
    {
        try
        {
            load();
        }
        catch (const std::exception& e)
        {
            if (!logged)
                Log("MvDataManager :: LoadData(): loading [" + path + "] failed: " + e.what());
            logged = true;
            // A bare throw rethrows the same object, so a std::runtime_error reaches LoadData's
            // caller with its type and text intact, not sliced to std::exception.
            throw;
        }
        catch (...)
        {
            if (!logged)
                Log("MvDataManager :: LoadData(): loading [" + path + "] failed");
            logged = true;
            throw;
        }
    };
    // The kinds that come one file per item, found by a folder scan.
    const auto scan = [&](const std::string& folder, const char* fragment, const char* prefix,
                          const char* notFound, const std::function<void(const std::string&)>& load)
    {
        // Each file found is wrapped in guard with its full path, so the log names the failing
        // file rather than the folder.
        ScanDataFolder(folder, separator, fragment, prefix, notFound,
                       [&](const std::string& path) { guard(path, [&] { load(path); }); });
    };

    // One step per table, in this order; each reads its property when it
    // runs.
    struct Step
    {
        const char* property; // null: the data folder itself
        std::string where;    // the folder the property's name is joined to
        // Receives where joined with the property's value: a file path for the file steps, a
        // folder for the scan steps.
        std::function<void(const std::string& path)> load;
    };
    // The steps run in array order. Stages use the data folder itself and books join their
    // property to the data folder plus separator, while the other steps use misc or puzzles. The
    // dialogs step reads GetColor, which needs only the palette from the constructor.
    const Step steps[] = {
        {nullptr, dataDir,
         [&](const std::string& folder)
         {
             // Only names containing "Stage" load, in byte-wise order, so stage index n follows
             // that order: Stage10 is loaded before Stage2.
             scan(folder, "Stage", "MvDataManager :: LoadData(): ", "No stages found in [",
                  [&](const std::string& path) { mStages.push_back(MvLoadStage(path)); });
         }},
        {"MvScriptsFile", misc, [&](const std::string& path) { LoadScripts(path); }},
        {"MvEmittersFile", misc, [&](const std::string& path) { LoadEmitters(path); }},
        {"MvStringsFile", misc, [&](const std::string& path) { LoadStrings(path); }},
        {"MvSeqPuzzleFile", puzzles,
         [&](const std::string& path) { LoadSequences(path, mSequences); }},
        {"MvRiddlesFile", puzzles, [&](const std::string& path) { LoadRiddles(path, mRiddles); }},
        {"MvCreditsFile", misc, [&](const std::string& path) { LoadCredits(path, mCredits); }},
        {"MvPasswordPuzzleFile", puzzles,
         [&](const std::string& path) { LoadPasswordPuzzles(path, mPasswords); }},
        {"MvBooksDir", dataDir + separator,
         [&](const std::string& folder)
         {
             scan(folder, "Book", "MvDataManager :: LoadBooks(): ", "No books found in [",
                  [&](const std::string& path) { LoadBook(path, mBooks); });
         }},
        {"MvJigsawPuzzleDir", puzzles,
         [&](const std::string& folder)
         {
             scan(folder, "jigsaw_pcs",
                  "MvDataManager :: LoadJigsaws(): ", "No Jigsaw puzzles found in [",
                  [&](const std::string& path) { MvLoadJigsawFromXml(path, mJigsaws); });
         }},
        {"MvSliderPuzzleDir", puzzles,
         [&](const std::string& folder)
         {
             scan(folder, "slider_puzzle",
                  "MvDataManager :: LoadSliderPuzzleData(): ", "No slider puzzles found in [",
                  [&](const std::string& path) { MvLoadSliderDataFromXml(path, mSliders); });
         }},
        {"MvCircuitsFile", puzzles,
         [&](const std::string& path) { LoadCircuitPuzzles(path, mCircuits); }},
        {"MvDialogsFile", misc,
         [&](const std::string& path) { LoadDialogs(path, GetColor(kDialogTextColor), mDialogs); }},
        {"MvArcadeFile", puzzles,
         [&](const std::string& path) { LoadArcadePuzzles(path, mArcades); }},
    };
    // Each property is read only when its step runs; an unset one is logged and the step still
    // runs with where alone as its path.
    for (const Step& step : steps)
    {
        std::string path = step.where;
        if (step.property)
        {
            const std::string value = Property(step.property);
            if (value.empty())
                Log(std::string("MvDataManager :: LoadData(): property [") + step.property +
                    "] is not set");
            path += value;
        }
        // path is captured by reference; the lambda runs inside guard before path leaves scope.
        guard(path, [&] { step.load(path); });
    }
}

// --- Resource lists -------------------------------------------------------------

void MvDataManager::LoadScripts(const std::string& path)
{
    // A document that cannot be read throws here, before any entry is added.
    const auto document = LoadXml("LoadScripts(): Scripts loading failed: ", path);
    WalkResourceList(*document, MvListScope::Group, true,
                     [&](const std::string& id, const std::string& file, const TiXmlElement&)
                     {
                         bool opened = false;
                         // An unreadable file still gets an entry, with empty text, so GetScript
                         // returns "" for it just as for an unknown id; only the log tells them
                         // apart.
                         MvScriptEntry entry{id, file, ReadFileToString(file, &opened)};
                         if (!opened)
                             Log("MvDataManager :: LoadScripts(): warning: script file [" + file +
                                 "] of script [" + id + "] cannot be read; its text is empty");
                         // Assignment keeps the entry read last for an id given twice.
                         mScripts[id] = std::move(entry);
                     });
    if (!mScripts.count(kBootScriptId))
        Log(std::string("MvDataManager :: LoadScripts(): warning: no script [") + kBootScriptId +
            "] in [" + path + "]; the game has nothing to start with");
    // Restarts the cursor: a cursor left at end from the constructor would otherwise make the next
    // GetNextScriptId return "" instead of the first id.
    mScriptCursor = mScripts.begin();
}

void MvDataManager::LoadEmitters(const std::string& path)
{
    const auto document = LoadXml("LoadEmitters(): Particle Emitter data loading failed: ", path);
    WalkResourceList(*document, MvListScope::File, true,
                     [&](const std::string& id, const std::string& file, const TiXmlElement&)
                     {
                         MvEmitterEntry entry{id, file, {}};
                         // A reader that throws leaves the emitters before it in the table and
                         // adds none after it.
                         XeParticleInitInfoListFromXml(file, entry.mInfos);
                         mEmitters[id] = std::move(entry);
                     });
}

void MvDataManager::LoadStrings(const std::string& path)
{
    const auto document = LoadXml("LoadStrings(): Failed to load data: ", path);
    // Values are narrowed with Utf8ToLatin1, so é stored as two UTF-8 bytes becomes the single
    // byte 0xE9; a missing Value stores an empty string.
    WalkResourceList(*document, MvListScope::File, false,
                     [&](const std::string& id, const std::string&, const TiXmlElement& entry)
                     { mStrings[id] = Utf8ToLatin1(Attribute(entry, "Value")); });
}

// --- Lookups --------------------------------------------------------------------

std::string MvDataManager::GetString(const std::string& id) const
{
    const auto it = mStrings.find(id);
    return it == mStrings.end() ? std::string() : it->second;
}

std::string MvDataManager::GetScript(const std::string& id) const
{
    const auto it = mScripts.find(id);
    return it == mScripts.end() ? std::string() : it->second.mText;
}

std::string MvDataManager::GetNextScriptId()
{
    if (mScriptCursor == mScripts.end())
    {
        mScriptCursor = mScripts.begin();
        return std::string();
    }
    // Post-increment hands out the current key and moves on. With scripts A and B the calls return
    // A, B, "", A, and so on.
    return (mScriptCursor++)->first;
}

bool MvDataManager::FindEmitterInfos(const std::string& id,
                                     std::vector<XeParticleInitInfo>& out) const
{
    const auto it = mEmitters.find(id);
    if (it == mEmitters.end())
        return false;
    // Assignment replaces everything out held before.
    out = it->second.mInfos;
    return true;
}

const FrameworkX::Color& MvDataManager::GetColor(unsigned n) const
{
    // The reference points into mPalette or at Color::White; a caller that keeps it relies on the
    // palette not being resized after construction.
    return n < mPalette.size() ? mPalette[n] : FrameworkX::Color::White;
}

int MvDataManager::GetMusicId(const std::string& name)
{
    if (name.empty())
        return -1;
    const auto it = mMusicIds.find(name);
    if (it != mMusicIds.end())
        return it->second;

    // The id is taken before the load and stored even when the load fails, so a failing file is
    // tried only once. First requests for a and b get 0 and 1; a later a returns 0 without
    // touching the player.
    const int id = mNextMusicId++;
    const std::string path = MusicPath(name);
    FrameworkX::MusicInterface* music = mOwner ? mOwner->GetMusicInterface() : nullptr;
    // Without an owner or a music player each new name still gets its id, along with a log line.
    if (!music || !music->LoadTrack(id, path))
        Log("MvDataManager :: GetMusicId(): music file [" + path + "] could not be loaded as " +
            "music id " + std::to_string(id));
    mMusicIds[name] = id;
    return id;
}

void MvDataManager::PrepareMusic(const std::string& name) const
{
    if (name.empty() || !mOwner)
        return;
    // Touches neither mMusicIds nor mNextMusicId, so ids follow only the order of GetMusicId
    // calls.
    if (FrameworkX::MusicInterface* music = mOwner->GetMusicInterface())
        music->PrepareTrack(MusicPath(name));
}

std::string MvDataManager::MusicPath(const std::string& name) const
{
    // Joined with a single backslash, not LoadData's separator; an unset MvMusicDir gives a
    // backslash followed by the name.
    return Property("MvMusicDir") + "\\" + name;
}

bool MvDataManager::GetDialog(const std::string& id, MvDialogData& out) const
{
    const auto it = mDialogs.find(id);
    if (it == mDialogs.end())
        return false;
    out = it->second;
    return true;
}

bool MvDataManager::GetBook(const std::string& name, MvBookPages& out) const
{
    const auto it = mBooks.find(name);
    if (it == mBooks.end())
        return false;
    // Copies only mPages, not the whole stored record.
    out.mPages = it->second.mPages;
    return true;
}

// --- Lookups by index -----------------------------------------------------------

namespace
{

// Null for a bad index, so each lookup below picks its own fallback: CopyAt leaves out untouched,
// CopyOrEmpty returns a default-constructed T.
template <typename T> const T* At(const std::vector<T>& table, int n)
{
    return n >= 0 && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

template <typename T> bool CopyAt(const std::vector<T>& table, int n, T& out)
{
    const T* record = At(table, n);
    if (record)
        out = *record;
    return record != nullptr;
}

template <typename T> T CopyOrEmpty(const std::vector<T>& table, int n)
{
    const T* record = At(table, n);
    return record ? *record : T();
}

} // namespace

bool MvDataManager::GetCircuitInfo(int n, MvCircuitInfo& out) const
{
    return CopyAt(mCircuits, n, out);
}

bool MvDataManager::GetCreditsEntry(int n, MvCreditsRecord& out) const
{
    return CopyAt(mCredits, n, out);
}

bool MvDataManager::GetRiddleInfo(int n, MvRiddleInfo& out) const
{
    return CopyAt(mRiddles, n, out);
}

MvJigsawInfo MvDataManager::GetJigsawInfo(int n) const
{
    return CopyOrEmpty(mJigsaws, n);
}

MvSequenceInfo MvDataManager::GetSequenceInfo(int n) const
{
    return CopyOrEmpty(mSequences, n);
}

MvPasswordInfo MvDataManager::GetPasswordInfo(int n) const
{
    return CopyOrEmpty(mPasswords, n);
}

int MvDataManager::GetSliderPuzzleHeight(int n) const
{
    // The :: prefix calls the global functions of the same name, passing the slider table, rather
    // than recursing into these members.
    return ::GetSliderPuzzleHeight(mSliders, n);
}

int MvDataManager::GetSliderPuzzleWidth(int n) const
{
    return ::GetSliderPuzzleWidth(mSliders, n);
}

int MvDataManager::GetSliderPuzzleKey(int n) const
{
    return ::GetSliderPuzzleKey(mSliders, n);
}

int MvDataManager::GetSliderPuzzleSliderCount(int n) const
{
    return ::GetSliderPuzzleSliderCount(mSliders, n);
}

bool MvDataManager::GetSliderPuzzleSlider(int n, int i, MvSliderEntry& out) const
{
    return ::GetSliderPuzzleSlider(mSliders, n, i, out);
}

// --- Stage copies ---------------------------------------------------------------

std::unique_ptr<MvStage> MvDataManager::GetStageCopy(int n, MvStageObjectFactory& factory) const
{
    const auto* stage = At(mStages, n);
    if (!stage)
        throw std::runtime_error("MvDataManager :: GetStageCopy(): Invalid index");
    // At yields a pointer to the stored unique_ptr, hence two dereferences: one for the slot, one
    // for the stage.
    return DuplicateStage(**stage, factory);
}

std::unique_ptr<MvStage> MvDataManager::DuplicateStage(const MvStage& source,
                                                       MvStageObjectFactory& factory)
{
    // Copy receives a callback that turns one MorvessaObject into a new owned one through the
    // factory; being static, this also copies a stage that is not in the table.
    return source.Copy([&factory](const MorvessaObject& object)
                       { return factory.CopyObject(object); });
}
