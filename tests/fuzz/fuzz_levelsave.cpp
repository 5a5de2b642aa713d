// The level save ("saves\<player>_save.xml") resumed as the level resumes it:
// read into a fresh level through the resume that sets a refused file aside.
// A refused save must be logged by name and moved to ".bad"; a save that
// reads must be one the level can play on, and written, read back and
// written again it must give the same file.

#include "fuzz_support.h"
#include "gamedata/levelsave/xe_level_save.h"
#include "level/xe_level_play_data.h"
#include "platform/files.h"

#include <memory>
#include <vector>

using namespace xefuzz;

namespace
{

void CheckLevel(const XeLevelPlayData& level, size_t size)
{
    XE_FUZZ_CHECK(level.mStage, "a level read without a stage");
    // The same refusal the reader makes: it must have made it already.
    std::string error;
    XE_FUZZ_CHECK(!Refused([&] { CheckResumable(level); }, error), error);
    for (const MorvessaObject* obj : level.mObjs)
        XE_FUZZ_CHECK(obj, "a null carried object");
    XE_FUZZ_CHECK(level.mObjs.size() + level.mBar.mSlots.size() <= size, "more records than bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput("save.xml", data, size);
    const std::string aside = path + ".bad";
    std::remove(aside.c_str());

    std::vector<std::string> lines;
    auto level = std::make_unique<XeLevelPlayData>(nullptr);
    const bool resumed = ResumeOrSetAside(
        path,
        [&](const std::string& file)
        {
            ReadLevelPlayState(nullptr, file, level.get());
            CheckResumable(*level);
        },
        [&](const std::string& line) { lines.push_back(line); });
    if (!resumed)
    {
        XE_FUZZ_CHECK(!lines.empty() && NamesFile(lines.front(), path), "a refusal not logged by name");
        XE_FUZZ_CHECK(platform::FileExists(aside) && !platform::FileExists(path),
                      "the refused save was not set aside");
        return 0; // what the read left goes with the level, as in the game
    }
    XE_FUZZ_CHECK(lines.empty(), lines.front());
    CheckLevel(*level, size);

    const std::string again = WorkDir() + "/again.xml";
    WriteLevelPlayState(level.get(), again);
    const std::string first = ReadBytes(again);
    auto back = std::make_unique<XeLevelPlayData>(nullptr);
    std::string error;
    XE_FUZZ_CHECK(!Refused([&] { ReadLevelPlayState(nullptr, again, back.get()); }, error),
                  error + "\n" + first);
    WriteLevelPlayState(back.get(), again);
    const std::string second = ReadBytes(again);
    XE_FUZZ_CHECK(first == second, Difference(first, second));
    return 0;
}
