// The framework's XML reader over a file, item by item to the end, as the
// manifest and properties readers drive it.

#include "fuzz_support.h"
#include "resources/xe_xml_parser.h"

using namespace FrameworkX;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = xefuzz::WriteInput("input.xml", data, size);
    XMLParser parser;
    XE_FUZZ_CHECK(parser.OpenFile(path), parser.ErrorText());
    XMLItem item;
    // Every call consumes input or stops, so the items are bounded by the size.
    size_t items = 0;
    while (parser.ReadItem(item))
        XE_FUZZ_CHECK(++items <= size, "more items than bytes");
    XE_FUZZ_CHECK(!parser.HasFailed() || !parser.ErrorText().empty(), "failure without a text");
    XE_FUZZ_CHECK(parser.LineNumber() >= 1, std::to_string(parser.LineNumber()));
    return 0;
}
