// The script list ("data\misc\scripts.xml") read as the data tables read it;
// its entries may name "scripts\boot.lua" in the work folder or the input
// itself ("scripts.xml"). Every entry is stored under its id with its file's
// text, a script file that cannot be read is named in a warning, and the
// script cursor visits every id once, in order, then answers "" and starts
// over.

#include "fuzz_lists.h"

using namespace xefuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareListFolder();
    const std::string path = WriteInput("scripts.xml", data, size);
    ListOwner owner;
    MvDataManager tables(&owner);
    std::string error;
    if (Refused([&] { tables.LoadScripts(path); }, error))
    {
        XE_FUZZ_CHECK(NamesFile(error, path), error);
        return 0;
    }
    const auto& scripts = tables.Scripts();
    XE_FUZZ_CHECK(scripts.size() <= size, "more scripts than bytes");
    for (const auto& entry : scripts)
    {
        XE_FUZZ_CHECK(entry.first == entry.second.mId, entry.first + " stored as " + entry.second.mId);
        std::string bytes;
        if (platform::ReadRegularFile(entry.second.mPath, bytes))
        {
            // Read in text mode: each CR LF pair of the file is one LF.
            size_t pairs = 0;
            for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2)
                ++pairs;
            XE_FUZZ_CHECK(entry.second.mText.size() + pairs == bytes.size(),
                          entry.first + ": " + std::to_string(entry.second.mText.size()) +
                              " bytes of text from " + std::to_string(bytes.size()));
        }
        else
        {
            bool warned = false;
            for (const std::string& line : owner.mLines)
                warned = warned || NamesFile(line, "[" + entry.second.mPath + "]");
            XE_FUZZ_CHECK(warned && entry.second.mText.empty(),
                          "an unreadable script file without a warning: " + entry.second.mPath);
        }
    }
    for (auto it = scripts.begin(); it != scripts.end(); ++it)
        XE_FUZZ_CHECK(tables.GetNextScriptId() == it->first, "the cursor skips " + it->first);
    XE_FUZZ_CHECK(tables.GetNextScriptId().empty(), "the cursor does not end");
    if (!scripts.empty())
        XE_FUZZ_CHECK(tables.GetNextScriptId() == scripts.begin()->first,
                      "the cursor does not start over");
    return 0;
}
