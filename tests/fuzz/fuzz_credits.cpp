// The credits file ("data\misc\credits.xml") read as the data tables read
// it: one record per line of the roll, each of a kind the roll draws, with
// the text or picture id of its kind only; a refusal for the file's shape
// names the file.

#include "fuzz_support.h"
#include "gamedata/xe_data_files.h"

using namespace xefuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput("credits.xml", data, size);
    std::vector<MvCreditsRecord> credits;
    std::string error;
    if (Refused([&] { LoadCredits(path, credits); }, error))
    {
        if (error.rfind("LoadCredits(): ", 0) == 0)
            XE_FUZZ_CHECK(NamesFile(error, path), error);
        return 0;
    }
    XE_FUZZ_CHECK(credits.size() <= size, "more lines than bytes");
    for (const MvCreditsRecord& line : credits)
    {
        if (line.mKind == MvCreditsRecord::kImage)
            XE_FUZZ_CHECK(line.mText.empty(), "a picture line with a text");
        else
            XE_FUZZ_CHECK((line.mKind == MvCreditsRecord::kHeader ||
                           line.mKind == MvCreditsRecord::kText) &&
                              line.mImageId.empty(),
                          "line kind " + std::to_string(line.mKind));
    }
    return 0;
}
