// The conversations file ("data\misc\dialogs.xml") read as the data tables
// read it. Every option the box shows has an action to run on a click, and
// every conversation and option comes from an element of its own.

#include "fuzz_support.h"
#include "gamedata/xe_data_files.h"

using namespace xefuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput("dialogs.xml", data, size);
    std::map<std::string, MvDialogData> dialogs;
    std::string error;
    if (Refused([&] { LoadDialogs(path, FrameworkX::Color(255, 209, 128), dialogs); }, error))
        return 0;
    size_t options = 0;
    for (const auto& entry : dialogs)
    {
        for (const MvDialogOption& option : entry.second.mOptions)
            XE_FUZZ_CHECK(!option.mActions.empty(), entry.first + ": option " + option.mName);
        options += entry.second.mOptions.size();
    }
    XE_FUZZ_CHECK(dialogs.size() + options <= size, "more records than bytes");
    return 0;
}
