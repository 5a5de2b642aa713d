// A stage file ("data\StageNN.xml") read as the data tables read it. A stage
// that reads must hold what the level plays on, and its written form (the
// one the level save keeps of its stage copy) must read back and be written
// again unchanged.

#include "fuzz_support.h"
#include "gamedata/xe_object_xml.h"
#include "gamedata/xe_stage.h"
#include "gamedata/xe_xml_data.h"

using namespace xefuzz;

namespace
{

std::string Written(const MvStage& stage, const std::string& path)
{
    TiXmlDocument document;
    XeXmlData::ensure_child(&document, "StageFile");
    mvStageToXml(document.FirstChild(), stage, "GameStage");
    XeXmlData::write(document, path);
    return ReadBytes(path);
}

void CheckStage(const MvStage& stage, size_t size)
{
    // Every location and object comes from an element of its own.
    size_t entries = stage.mLocations.size() + stage.mDbObjects.size();
    for (const auto& location : stage.mLocations)
    {
        XE_FUZZ_CHECK(location, "a null location");
        for (const auto& object : location->mObjects)
            XE_FUZZ_CHECK(object, "a null object in " + location->mName);
        entries += location->mObjects.size();
    }
    for (const auto& object : stage.mDbObjects)
        XE_FUZZ_CHECK(object, "a null database object");
    XE_FUZZ_CHECK(entries <= size, std::to_string(entries) + " entries");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput("Stage00.xml", data, size);
    std::unique_ptr<MvStage> stage;
    std::string error;
    if (Refused([&] { stage = MvLoadStage(path); }, error))
    {
        XE_FUZZ_CHECK(error.rfind("MvLoadStage(): Stage loading failed: ", 0) == 0, error);
        XE_FUZZ_CHECK(NamesFile(error, path), error);
        return 0;
    }
    XE_FUZZ_CHECK(stage, "no stage and no refusal");
    CheckStage(*stage, size);

    const std::string again = WorkDir() + "/again.xml";
    const std::string first = Written(*stage, again);
    std::unique_ptr<MvStage> back;
    XE_FUZZ_CHECK(!Refused([&] { back = MvLoadStage(again); }, error), error + "\n" + first);
    XE_FUZZ_CHECK(back->mLocations.size() == stage->mLocations.size() &&
                      back->mDbObjects.size() == stage->mDbObjects.size(),
                  "the written stage reads back with other counts");
    const std::string second = Written(*back, again);
    XE_FUZZ_CHECK(first == second, Difference(first, second));
    return 0;
}
