// The data manager: its tables, the palette, the lookups and the music ids.
// Everything is loaded once; the lookups copy so that no caller can change a
// table by accident. Warnings about the data go to the owner's log: a
// missing script file or music file is not fatal, but it must not go unseen.

#include "gamedata/xe_data_manager.h"

#include "app/core/xe_common.h"
#include "gamedata/xe_data_load.h"
#include "gamedata/xe_data_owner.h"
#include "gamedata/xe_xml_data.h"
#include "resources/xe_music_interface.h"

#include <tinyxml.h>

#include <stdexcept>

namespace
{

// The id of the script the game runs first.
const char kBootScriptId[] = "01_BOOT";

std::string Attribute(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value ? value : std::string();
}

} // namespace

MvDataManager::MvDataManager(MvDataOwner* owner) : mOwner(owner)
{
    InitColorPalette();
    mScriptCursor = mScripts.end();
}

MvDataManager::~MvDataManager() = default;

void MvDataManager::InitColorPalette()
{
    using FrameworkX::Color;
    if (mPalette.size() < size_t(kPaletteSize))
        mPalette.resize(kPaletteSize);
    static const Color kColors[kPaletteSize] = {
        {234, 181, 89},  {84, 22, 14, 100}, {255, 173, 30},  {255, 209, 128}, {46, 29, 0},
        {255, 173, 30},  {255, 209, 128},   {46, 29, 0},     {84, 22, 14},    {23, 16, 10},
        {255, 173, 30},  {255, 173, 30},    {255, 209, 128}, {84, 22, 14},    {84, 22, 14},
        {255, 173, 30},  {23, 16, 10},      {255, 173, 30},  {84, 22, 14}};
    for (int i = 0; i < kPaletteSize; ++i)
        mPalette[size_t(i)] = kColors[i];
}

std::string MvDataManager::Property(const std::string& id) const
{
    return mOwner ? mOwner->GetPropertyText(id) : std::string();
}

void MvDataManager::Log(const std::string& line) const
{
    if (mOwner)
        mOwner->LogLine(line);
    else
        FrameworkX::DebugPrintf("%s\n", line.c_str());
}

// --- Resource lists -------------------------------------------------------------

void MvDataManager::LoadScripts(const std::string& path)
{
    const auto document = LoadXml("LoadScripts(): Scripts loading failed: ", path);
    WalkResourceList(*document, MvListScope::Group, true,
                     [&](const std::string& id, const std::string& file, const TiXmlElement&) {
                         bool opened = false;
                         MvScriptEntry entry{id, file, ReadFileToString(file, &opened)};
                         if (!opened)
                             Log("MvDataManager :: LoadScripts(): warning: script file [" + file +
                                 "] of script [" + id + "] cannot be read; its text is empty");
                         mScripts[id] = std::move(entry);
                     });
    if (!mScripts.count(kBootScriptId))
        Log(std::string("MvDataManager :: LoadScripts(): warning: no script [") + kBootScriptId +
            "] in [" + path + "]; the game has nothing to start with");
    mScriptCursor = mScripts.begin();
}

void MvDataManager::LoadStrings(const std::string& path)
{
    const auto document = LoadXml("LoadStrings(): Failed to load data: ", path);
    WalkResourceList(*document, MvListScope::File, false,
                     [&](const std::string& id, const std::string&, const TiXmlElement& entry) {
                         mStrings[id] = Utf8ToLatin1(Attribute(entry, "Value"));
                     });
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
    return (mScriptCursor++)->first;
}

bool MvDataManager::FindEmitterInfos(const std::string& id,
                                     std::vector<XeParticleInitInfo>& out) const
{
    const auto it = mEmitters.find(id);
    if (it == mEmitters.end())
        return false;
    out = it->second.mInfos;
    return true;
}

const FrameworkX::Color& MvDataManager::GetColor(unsigned n) const
{
    return n < mPalette.size() ? mPalette[n] : FrameworkX::Color::White;
}

int MvDataManager::GetMusicId(const std::string& name)
{
    if (name.empty())
        return -1;
    const auto it = mMusicIds.find(name);
    if (it != mMusicIds.end())
        return it->second;

    const int id = mNextMusicId++;
    const std::string path = Property("MvMusicDir") + "\\" + name;
    FrameworkX::MusicInterface* music = mOwner ? mOwner->GetMusicInterface() : nullptr;
    if (!music || !music->LoadTrack(id, path))
        Log("MvDataManager :: GetMusicId(): music file [" + path + "] could not be loaded as " +
            "music id " + std::to_string(id));
    mMusicIds[name] = id;
    return id;
}
