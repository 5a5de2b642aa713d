// "cfg.xml" as the start-up reads it: a file that does not load gives way to
// a fresh document, the root is made sure of, "FirstRun" is set and the file
// is written back (the exit writes it again). What was written must load,
// with every key the game reads as it was set, and be written back unchanged
// byte for byte.

#include "fuzz_documents.h"

using namespace xefuzz;

namespace
{

struct Keys
{
    int firstRunRead = 0, firstRun = 0;
    int loadStageRead = 0, loadStage = 0;

    explicit Keys(const TiXmlDocument& cfg)
    {
        firstRunRead = XeXmlData::get_int(cfg, "FirstRun", firstRun);
        loadStageRead = XeXmlData::get_int(cfg, "LoadStage", loadStage);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput("cfg.xml", data, size);
    TiXmlDocument cfg;
    std::string error;
    if (Refused([&] { XeXmlData::load(cfg, path); }, error))
        cfg = TiXmlDocument();
    XeXmlData::ensure_child(&cfg, "XE_GAME_CONFIG");
    const Keys before(cfg);
    const int firstRun = before.firstRunRead == XeXmlData::kRead ? 0 : 1;
    const int set = XeXmlData::set_int(cfg, "FirstRun", firstRun);
    XE_FUZZ_CHECK(!Refused([&] { XeXmlData::write(cfg, path); }, error), error);
    const std::string first = SavedContent(path);

    TiXmlDocument back;
    XE_FUZZ_CHECK(!Refused([&] { XeXmlData::load(back, path); }, error), error + "\n" + first);
    const Keys after(back);
    if (set == XeXmlData::kRead)
        XE_FUZZ_CHECK(after.firstRunRead == XeXmlData::kRead && after.firstRun == firstRun,
                      "FirstRun is not read back");
    XE_FUZZ_CHECK(after.loadStageRead == before.loadStageRead &&
                      after.loadStage == before.loadStage,
                  "LoadStage " + std::to_string(before.loadStage) + " read back as " +
                      std::to_string(after.loadStage));
    XE_FUZZ_CHECK(!Refused([&] { XeXmlData::write(back, path); }, error), error);
    const std::string second = SavedContent(path);
    XE_FUZZ_CHECK(first == second, Difference(first, second));
    return 0;
}
