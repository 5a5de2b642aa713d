// The descriptor language on its own: a file cut into commands and each
// command's arguments read every way a subclass may read them, with "Define"
// entering values as the font descriptors do.

#include "fuzz_support.h"
#include "graphics/xe_desc_parser.h"

#include <cctype>
#include <vector>

using namespace FrameworkX;

namespace
{

class Reader : public DescParser
{
public:
    bool HandleCommand(ListDataElement* command) override
    {
        std::string name;
        if (!ReadText(command->mItems[0], &name))
            return Error("Bad Command");
        for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        std::vector<DataElement*>& args = command->mItems;
        if (name == "DEFINE")
        {
            if (args.size() != 3 || args[1]->mHoldsList)
                return Error("Invalid Define");
            const std::string& defined = static_cast<SingleDataElement*>(args[1])->mText;
            if (!args[2]->mHoldsList)
            {
                SetDefine(defined, args[2]->Clone());
                return true;
            }
            ListDataElement* resolved = new ListDataElement();
            if (!ResolveList(static_cast<ListDataElement*>(args[2]), resolved))
            {
                delete resolved;
                return false;
            }
            SetDefine(defined, resolved);
            return true;
        }
        for (size_t i = 1; i < args.size(); ++i)
        {
            std::string text;
            std::vector<std::string> texts;
            std::vector<int> ints;
            std::vector<double> reals;
            ListDataElement list;
            ReadText(args[i], &text);
            ReadTextList(args[i], &texts);
            ReadIntList(args[i], &ints);
            ReadRealList(args[i], &reals);
            ReadListValue(args[i], &list);
            FormatValue(args[i]);
        }
        // A command named "Stop" fails, so that a failure mid-file is reached too.
        return name != "STOP" || Error("Stopped");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = xefuzz::WriteInput("input.txt", data, size);
    Reader reader;
    if (!reader.ParseFile(path))
        XE_FUZZ_CHECK(!reader.mLastError.empty(), "failure without a text");
    XE_FUZZ_CHECK(reader.mCommandText.empty() && reader.mCommandLineNumber == 0,
                  "command state left behind");
    return 0;
}
