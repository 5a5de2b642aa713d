/*
 * Checks PropertiesParser end to end by handing it raw bytes in a Buffer and recording whatever it
 * stores. FakeStore turns each property into tagged text ("s:", "b:", "i:", "d:"), and Dump
 * flattens the whole store into one string, so one expectation can compare everything stored.
 * Parse builds a fresh buffer, store and parser for each input. It returns the success flag, the
 * error text and the dump together.
 */
#include "resources/xe_buffer.h"
#include "resources/xe_properties.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

// Keeps every property as text, so a table can compare whole stores.
struct FakeStore : PropertyStore
{
    // Ordered by id, so Dump lists values alphabetically and a second value for the same id
    // overwrites the first.
    std::map<std::string, std::string> values;
    std::map<std::string, std::vector<std::string>> arrays;

    void SetPropertyText(const std::string& id, const std::wstring& text) override
    {
        // Each wide character is cut to its low byte. The "café" given as UTF-8 bytes C3 A9
        // therefore comes back as the single byte E9, which is what the expected dump holds.
        std::string narrow;
        for (wchar_t c : text)
            narrow += char(c);
        values[id] = "s:" + narrow;
    }
    void SetPropertyBool(const std::string& id, bool value) override
    {
        values[id] = value ? "b:1" : "b:0";
    }
    void SetPropertyInt(const std::string& id, int value) override
    {
        values[id] = "i:" + std::to_string(value);
    }
    void SetPropertyDouble(const std::string& id, double value) override
    {
        values[id] = "d:" + std::to_string(value);
    }
    // The parser writes arrays straight into this map, so the rule for a repeated id is the
    // parser's own; the test expects the first array to be kept.
    std::map<std::string, std::vector<std::string>>& StringArrayProperties() override
    {
        return arrays;
    }

    // Values come first and arrays after them. Each entry is followed by a space and each array
    // item by a comma, e.g. "Yes=b:1 List=[a,b c,] ".
    std::string Dump() const
    {
        std::string out;
        for (const auto& v : values)
            out += v.first + "=" + v.second + " ";
        for (const auto& a : arrays)
        {
            out += a.first + "=[";
            for (const auto& s : a.second)
                out += s + ",";
            out += "] ";
        }
        return out;
    }
};

struct Result
{
    bool ok;
    std::string error;
    std::string store;
};

// With no file name the error text has no " in File '...'" suffix, as the error table expects.
Result Parse(const std::string& text, const std::string& fileName = std::string())
{
    Buffer buffer;
    buffer.SetBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    FakeStore store;
    PropertiesParser parser(&store);
    Result r;
    // ErrorText is read even on success, where it must be empty.
    r.ok = parser.ParseBuffer(buffer, fileName);
    r.error = parser.ErrorText();
    r.store = store.Dump();
    return r;
}

TEST(PropertiesParser, StoresEveryType)
{
    // The byte-order mark and XML declaration are skipped. In Path the outer whitespace is
    // trimmed, an inner run of spaces and a newline becomes one space, and backslashes stay
    // literal. The String with no id is stored under an empty id, which sorts first. 0x1F reads as
    // 31, Off as false whatever its case, and -.5 prints as -0.500000 through std::to_string. Both
    // Properties sections are read.
    const Result r = Parse("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<Properties>\n"
                           "  <!-- paths are relative -->\n"
                           "  <String id=\"Path\">  data\\\\ \n   files </String>\n"
                           "  <String id=\"Dir\">data</String>\n"
                           "  <String id=\"Dir\">caf\xC3\xA9</String>\n"
                           "  <String id=\"Empty\"></String>\n"
                           "  <String>no id</String>\n"
                           "  <StringArray id=\"List\"><String>a</String><String>b c</String>"
                           "</StringArray>\n"
                           "  <StringArray id=\"List\"><String>later</String></StringArray>\n"
                           "  <Boolean id=\"Yes\">yes</Boolean><Boolean id=\"Off\">Off</Boolean>\n"
                           "  <Integer id=\"Hex\">0x1F</Integer><Integer id=\"Neg\">-12</Integer>\n"
                           "  <Double id=\"Half\">-.5</Double>\n"
                           "</Properties>\n"
                           "<Properties><Integer id=\"Second\">2</Integer></Properties>\n");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.error, "");
    // A later String replaces; the first StringArray of an id stays.
    EXPECT_EQ(r.store, "=s:no id Dir=s:caf\xE9 Empty=s: Half=d:-0.500000 Hex=i:31 Neg=i:-12 "
                       "Off=b:0 Path=s:data\\\\ files Second=i:2 Yes=b:1 List=[a,b c,] ");
}

// Each input must fail with exactly this text. The line is counted from 1 by newlines, and values
// parsed before the error stay stored. The Boolean row shows the bad word reported in upper case.
TEST(PropertiesParser, ErrorsKeepTheFirstTextWithItsLine)
{
    const struct
    {
        const char* input;
        const char* error;
        const char* store; // what was stored before the error
    } cases[] = {
        {"<Properties>\n<Boolean id=\"a\">maybe</Boolean>",
         "Invalid Boolean Value: 'MAYBE' on Line 2", ""},
        {"<Properties><Integer id=\"i\">7</Integer>\n\n<Integer id=\"a\">12abc</Integer>",
         "Invalid Integer Value: '12abc' on Line 3", "i=i:7 "},
        {"<Properties><Double id=\"a\">1e5</Double></Properties>",
         "Invalid Double Value: '1e5' on Line 1", ""},
        {"<Props/>", "Invalid Section 'Props' on Line 1", ""},
        {"<Properties><Float id=\"a\">1</Float></Properties>", "Invalid Section 'Float' on Line 1",
         ""},
        {"<Properties><StringArray id=\"a\"><Text>x</Text></StringArray></Properties>",
         "Invalid Section 'Text' on Line 1", ""},
        {"hello<Properties/>", "Element Not Expected 'hello' on Line 1", ""},
        {"<Properties>\nhello</Properties>", "Element Not Expected 'hello' on Line 2", ""},
        {"<Properties><String id=\"a\">x<b/></String></Properties>",
         "Unexpected Section: 'b' on Line 1", ""},
        {"<Properties>\n<String id=\"a\">x</Strin></Properties>",
         "End 'Strin' Doesn't Match Start 'String' on Line 2", ""},
        // A file cut short is an error, not an early success.
        {"<Properties>\n<String id=\"a\">x</String>\n", "Unexpected End of File on Line 3",
         "a=s:x "},
    };
    // No file name is passed, so none of these messages ends with a file suffix.
    for (const auto& c : cases)
    {
        const Result r = Parse(c.input);
        EXPECT_FALSE(r.ok) << c.input;
        EXPECT_EQ(r.error, c.error) << c.input;
        EXPECT_EQ(r.store, c.store) << c.input;
    }
}

// Text the reader cannot take whole says what is wrong and names the file,
// instead of reading as a document with no properties.
TEST(PropertiesParser, TextThatIsNotUtf8OrHoldsNoSectionIsAnError)
{
    const std::string doc = "<Properties><String id=\"a\">x</String></Properties>";
    // Builds UTF-16 from the ASCII document by pairing each byte with a zero byte: zero last for
    // little-endian, zero first for big-endian. It is optionally led by the matching byte-order
    // mark.
    auto utf16 = [&](bool bigEndian, bool mark)
    {
        std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (char c : doc)
        {
            bytes += bigEndian ? '\0' : c;
            bytes += bigEndian ? c : '\0';
        }
        return bytes;
    };
    const struct
    {
        const char* what;
        std::string bytes;
        const char* error; // without " in File '...'"
    } cases[] = {
        {"UTF-16 LE", utf16(false, true), "Text Is UTF-16, Not UTF-8 on Line 1"},
        {"UTF-16 BE", utf16(true, true), "Text Is UTF-16, Not UTF-8 on Line 1"},
        {"UTF-16 without a mark", utf16(false, false), "Text Is UTF-16, Not UTF-8 on Line 1"},
        {"only a mark", "\xEF\xBB\xBF", "No 'Properties' Section on Line 1"},
        {"empty", "", "No 'Properties' Section on Line 1"},
        {"only comments", "<?xml version=\"1.0\"?>\n<!-- none -->\n",
         "No 'Properties' Section on Line 3"},
        {"Latin-1 byte", "<Properties>\n<String id=\"a\">caf\xE9</String></Properties>",
         "Invalid UTF-8 Byte 0xE9 on Line 2"},
    };
    // Every refused input must leave the store empty.
    for (const auto& c : cases)
    {
        // With a file name given, each error ends in " in File '<name>'" after the line number.
        const Result r = Parse(c.bytes, "properties\\default.xml");
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error, std::string(c.error) + " in File 'properties\\default.xml'") << c.what;
        EXPECT_EQ(r.store, "") << c.what;
    }
    // An empty section is a choice, not an error.
    EXPECT_TRUE(Parse("\xEF\xBB\xBF<Properties/>", "p.xml").ok);
    // The same document as plain UTF-8 parses and stores its one String.
    EXPECT_EQ(Parse(doc, "p.xml").store, "a=s:x ");
}

} // namespace
