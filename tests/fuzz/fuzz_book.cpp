// A book file ("data\books\*Book*.xml") read as the data tables read it. A
// book is stored under a name and only with pages, no page is empty, and a
// refusal for the file's shape names the file.

#include "fuzz_support.h"
#include "gamedata/xe_data_files.h"

using namespace xefuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput("TestBook.xml", data, size);
    std::map<std::string, MvBookPages> books;
    std::string error;
    if (Refused([&] { LoadBook(path, books); }, error))
    {
        XE_FUZZ_CHECK(books.empty(), "a book stored by a refused read");
        if (error.rfind("LoadBook(): ", 0) == 0)
            XE_FUZZ_CHECK(NamesFile(error, path), error);
        return 0;
    }
    XE_FUZZ_CHECK(books.size() <= 1, std::to_string(books.size()) + " books from one file");
    for (const auto& entry : books)
    {
        XE_FUZZ_CHECK(!entry.first.empty(), "a book without a name");
        XE_FUZZ_CHECK(!entry.second.mPages.empty(), entry.first + " stored without pages");
        size_t paragraphs = 0;
        for (const MvBookPages::Page& page : entry.second.mPages)
        {
            XE_FUZZ_CHECK(!page.empty(), entry.first + " has an empty page");
            for (const MvBookParagraph& paragraph : page)
                XE_FUZZ_CHECK(paragraph.mIsPicture == 0 || paragraph.mIsPicture == 1,
                              std::to_string(paragraph.mIsPicture));
            paragraphs += page.size();
        }
        XE_FUZZ_CHECK(paragraphs <= size, "more paragraphs than bytes");
    }
    return 0;
}
