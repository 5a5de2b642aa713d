// A level save that cannot be resumed is set aside rather than read again on
// every start: otherwise one corrupt or hand-edited file would lock its
// player out of the game for good. The file is kept under another name so
// that it can still be looked at.

#include "gamedata/levelsave/xe_level_save.h"

#include "gamedata/xe_stage.h"
#include "gamedata/xe_xml_data.h"
#include "platform/file_writer.h"
#include "platform/files.h"

#include <exception>

bool ResumeOrSetAside(const std::string& path, const LevelSaveReader& read, const LevelSaveLog& log)
{
    // The latest save, not one still on its way to the disk.
    platform::SaveFileWriter().Wait();
    std::string reason;
    try
    {
        read(path);
        return true;
    }
    catch (const std::exception& e)
    {
        reason = e.what();
    }
    const std::string aside = path + ".bad";
    log("The level save " + path + " cannot be resumed: " + reason);
    if (platform::RenameFile(path, aside))
        log("The level save was set aside as " + aside + "; the stage starts afresh");
    else if (platform::FileExists(path))
        log("Could not set the level save aside as " + aside + "; the stage starts afresh");
    else
        log("The stage starts afresh");
    return false;
}

int SavedStageIndex(const std::string& path, const std::vector<std::unique_ptr<MvStage>>& stages)
{
    if (path.empty())
        return -1;
    platform::SaveFileWriter().Wait();
    if (!platform::FileExists(path))
        return -1;
    TiXmlDocument document;
    try
    {
        XeXmlData::load(path, document);
    }
    catch (const std::exception&)
    {
        return -1; // the resume sets it aside with its reason
    }
    const TiXmlElement* level = FindChildElement(document.FirstChild(), "XeLevelPlayData");
    const TiXmlElement* stage = FindChildElement(level, "mStage");
    std::string name;
    if (!stage || XeXmlData::read_string("mName", stage, name) != XeXmlData::kRead)
        return -1;
    for (size_t i = 0; i < stages.size(); ++i)
        if (stages[i] && stages[i]->mName == name)
            return int(i);
    return -1;
}
