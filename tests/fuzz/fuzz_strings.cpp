// The string table ("data\misc\strings.xml") read as the data tables read it:
// every text narrowed to the game's single-byte code page, never longer
// than its UTF-8, and found by its id.

#include "fuzz_lists.h"

using namespace xefuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareListFolder();
    const std::string path = WriteInput("strings.xml", data, size);
    ListOwner owner;
    MvDataManager tables(&owner);
    std::string error;
    if (Refused([&] { tables.LoadStrings(path); }, error))
    {
        XE_FUZZ_CHECK(NamesFile(error, path), error);
        return 0;
    }
    XE_FUZZ_CHECK(tables.Strings().size() <= size, "more strings than bytes");
    for (const auto& entry : tables.Strings())
    {
        XE_FUZZ_CHECK(entry.second.size() <= size, entry.first + " is longer than the file");
        if (!entry.first.empty())
            XE_FUZZ_CHECK(tables.GetString(entry.first) == entry.second, entry.first);
    }
    return 0;
}
