#pragma once
// The resource-list targets (scripts, strings, emitters): a data owner that
// keeps the warnings the tables log, and a work folder, made the current one,
// holding the files a list's entries may name ("scripts\boot.lua",
// "data\misc\emitters\E.xml") beside the input itself. Give libFuzzer
// absolute corpus paths.

#include "fuzz_support.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_data_owner.h"
#include "platform/files.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace xefuzz
{

class ListOwner : public MvDataOwner
{
public:
    std::string GetPropertyText(const std::string&) override { return std::string(); }
    FrameworkX::MusicInterface* GetMusicInterface() override { return nullptr; }
    void LogLine(const std::string& line) override { mLines.push_back(line); }

    std::vector<std::string> mLines;
};

inline void PrepareListFolder()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!platform::SetCurrentDirectory(WorkDir()) || !platform::MakeDirectories("scripts") ||
        !platform::MakeDirectories("data/misc/emitters"))
        std::abort();
    const std::string script = "-- boot\r\nprint('x')\r\n";
    WriteInput("scripts/boot.lua", reinterpret_cast<const uint8_t*>(script.data()), script.size());
    const std::string emitter =
        "<XeParticleInitInfoList><XeParticleInitInfo0><mSpawnRate Value=\"2\"/>"
        "<mMaxLife Value=\"9\"/><mMinLife Value=\"3\"/><mGenShape Value=\"3\"/><mR Value=\"5\"/>"
        "<mUndying Value=\"1\"/></XeParticleInitInfo0></XeParticleInitInfoList>";
    WriteInput("data/misc/emitters/E.xml", reinterpret_cast<const uint8_t*>(emitter.data()),
               emitter.size());
}

} // namespace xefuzz
