// The properties file ("properties\default.xml") read as the application
// reads it: the whole file into a buffer, then every property stored.

#include "fuzz_support.h"
#include "resources/xe_buffer.h"
#include "resources/xe_properties.h"

#include <map>
#include <vector>

using namespace FrameworkX;

namespace
{

// Each property is kept by id in the map for its kind; setting the same id again replaces the
// earlier value.
struct Store : PropertyStore
{
    std::map<std::string, std::wstring> mTexts;
    std::map<std::string, double> mNumbers;
    std::map<std::string, std::vector<std::string>> mArrays;

    void SetPropertyText(const std::string& id, const std::wstring& text) override
    {
        mTexts[id] = text;
    }
    // Bools, ints and doubles share mNumbers, so a bool is stored as 0 or 1 and overwrites any
    // number with the same id.
    void SetPropertyBool(const std::string& id, bool value) override { mNumbers[id] = value; }
    void SetPropertyInt(const std::string& id, int value) override { mNumbers[id] = value; }
    void SetPropertyDouble(const std::string& id, double value) override { mNumbers[id] = value; }
    // A reference to the store's own map is returned, so the parser fills the arrays in place.
    std::map<std::string, std::vector<std::string>>& StringArrayProperties() override
    {
        return mArrays;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Buffer buffer;
    buffer.SetBytes(data, size);
    Store store;
    PropertiesParser parser(&store);
    // Only a failure is checked: it must come with error text.
    if (!parser.ParseBuffer(buffer))
        XE_FUZZ_CHECK(!parser.ErrorText().empty(), "failure without a text");
    return 0;
}
