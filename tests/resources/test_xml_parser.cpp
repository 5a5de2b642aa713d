#include "app/core/xe_common.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/named_slot.h"
#include "resources/xe_pak.h"
#include "resources/xe_xml_parser.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameworkX;

namespace
{

// Every item in a compact form, then how the reading ended: "." at a clean
// end, or "!error@line" on a failure.
std::string Dump(XMLParser& parser)
{
    std::string out;
    XMLItem item;
    while (parser.ReadItem(item))
    {
        static const char* const kinds[] = {"?", "S", "E", "T", "I", "C"};
        out += kinds[item.mKind];
        out += ":" + item.mName;
        if (!item.mInstruction.empty())
            out += "|" + item.mInstruction;
        if (!item.mAttributes.empty())
        {
            out += "{";
            for (const auto& a : item.mAttributes)
                out += a.first + "=" + a.second + ";";
            out += "}";
        }
        out += " ";
    }
    if (parser.HasFailed())
        out += "!" + parser.ErrorText() + "@" + std::to_string(parser.LineNumber());
    else
        out += ".";
    return out;
}

std::string DumpText(const std::string& text)
{
    XMLParser parser;
    parser.SetTextSource(WidenString(text));
    return Dump(parser);
}

TEST(XMLParser, ReaderQuirks)
{
    const struct
    {
        const char* input;
        const char* expected;
    } cases[] = {
        // A quoted stretch of text keeps '<' and its quote marks.
        {"<a>say \"x < y\" now</a>", "S:a T:say \"x < y\" now E:a ."},
        // Both self-closing forms, with and without attributes.
        {"<r><a/><b /><c x=\"1\"/><d x=\"1\" /></r>",
         "S:r S:a E:a S:b E:b S:c{x=1;} E:c S:d{x=1;} E:d E:r ."},
        // Unquoted values; attributes without whitespace merge.
        {"<a x=1 y=\"2\"z=\"3\" e=\"\" f></a>", "S:a{e=;f=;x=1;y=2z3;} E:a ."},
        // Entities are decoded once; unknown ones keep only the '&'.
        {"<a t=\"&amp;lt;\">&amp;gt; &copy;x &lt;b&gt; a & b; c</a>",
         "S:a{t=&lt;;} T:&gt; &x <b> a & c E:a ."},
        // Whitespace runs in text become one blank; edges are dropped.
        {"<a>\n  two \t\n words  </a >", "S:a T:two words E:a ."},
        {"<?xml version=\"1.0\"?>\n<r/>", "I:xml| version=\"1.0\" S:r E:r ."},
        // A comment needs whitespace after its opening.
        {"<r><!-- note <x> --><a/></r>", "S:r S:a E:a E:r ."},
        {"<r><!--x--></r>", "S:r S:!--x-- !End 'r' Doesn't Match Start '!--x--'@1"},
        // Trailing whitespace ends quietly, trailing text does not.
        {"<r/> \n ", "S:r E:r ."},
        {"<r/>junk", "S:r E:r !Unexpected End of File@1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DumpText(c.input), c.expected) << c.input;
}

// Inside double quotes '=' and a trailing '/' are part of the value; only a
// '/' outside quotes closes the tag. Single quotes are not quotes.
TEST(XMLParser, QuotedValuesStayWhole)
{
    const struct
    {
        const char* input;
        const char* expected;
    } cases[] = {
        {"<a src=\"x.js?v=3.15\"/>", "S:a{src=x.js?v=3.15;} E:a ."},
        {"<a q=\"a=b=c\" r=\"=\"></a>", "S:a{q=a=b=c;r==;} E:a ."},
        {"<r><a path=\"images/\"><b/></a></r>", "S:r S:a{path=images/;} S:b E:b E:a E:r ."},
        {"<a path=\"images/\"/>", "S:a{path=images/;} E:a ."},
        {"<a path=\"images/\" />", "S:a{path=images/;} E:a ."},
        {"<a path=images/>", "S:a{path=images;} E:a ."},
        {"<a p='x=y'/>", "S:a{p='xy';} E:a ."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DumpText(c.input), c.expected) << c.input;
}

// The path of open elements handed out with each item, through a name beyond
// Latin-1 (the path then reads ""), and the bounds on its depth and length.
TEST(XMLParser, OpenElementPathIsKeptAndBounded)
{
    XMLParser parser;
    parser.SetTextSource(L"<r><\x0420x><b>t</b></\x0420x><c a=\"1\"/><d/e>u</e></d></r>");
    std::string sections;
    XMLItem item;
    while (parser.ReadItem(item))
        sections += "[" + item.mSection + "]";
    EXPECT_FALSE(parser.HasFailed()) << parser.ErrorText();
    EXPECT_EQ(sections, "[][r][][][][][r][r/c][r][r/d/e][r/d/e][r/d][r]");

    auto nested = [](int depth, const std::string& name)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<" + name + ">";
        text += "x";
        for (int i = 0; i < depth; ++i)
            text += "</" + name + ">";
        return text;
    };
    const std::string deepest = DumpText(nested(XMLParser::kMaxDepth, "a"));
    EXPECT_EQ(deepest.substr(deepest.size() - 5), "E:a .");
    const std::string tooDeep = nested(XMLParser::kMaxDepth + 1, "a");
    EXPECT_NE(DumpText(tooDeep).find("!Elements Nested Too Deeply@1"), std::string::npos);
    const std::string longPath = nested(3, std::string(XMLParser::kMaxSectionLength / 3, 'n'));
    EXPECT_NE(DumpText(longPath).find("!Elements Nested Too Deeply@1"), std::string::npos);
    EXPECT_NE(DumpText(nested(100000, "a")).find("!Elements Nested Too Deeply@1"),
              std::string::npos);
}

TEST(XMLParser, ErrorsAndLineNumbers)
{
    const struct
    {
        const char* input;
        const char* expected;
    } cases[] = {
        {"<r>\n<a>\n</b>", "S:r S:a !End 'b' Doesn't Match Start 'a'@3"},
        {"</a>", "!Unexpected End@1"},
        {"<a>\nx > y</a>", "S:a !Unexpected '>'@2"},
        {"<a<", "!Unexpected '<'@1"},
        {"<a>\x01</a>", "S:a !Illegal Character@1"},
        // Input that stops inside an item or an open element.
        {"<r>\n<a x=\"1", "S:r !Unexpected End of File@2"},
        {"<r>\n<a>text\n", "S:r S:a !Unexpected End of File@3"},
        {"<r>\n<a>text</a>\n\n", "S:r S:a T:text E:a !Unexpected End of File@4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DumpText(c.input), c.expected) << c.input;

    // The line number after an item that ends on the third line is 3.
    XMLParser parser;
    parser.SetTextSource(L"<r>\n\n<a\n/>");
    XMLItem item;
    ASSERT_TRUE(parser.ReadItem(item));
    EXPECT_EQ(parser.LineNumber(), 1);
    ASSERT_TRUE(parser.ReadItem(item));
    EXPECT_EQ(item.mName, "a");
    EXPECT_EQ(parser.LineNumber(), 4);
}

class XMLFileTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        EXPECT_TRUE(xetest::WriteFileBytes(mDir / name, bytes));
        return mDir / name;
    }
    std::string DumpFile(const std::string& path)
    {
        XMLParser parser;
        if (!parser.OpenFile(path))
            return "!" + parser.ErrorText() + "@" + std::to_string(parser.LineNumber());
        return Dump(parser);
    }
    xetest::TempDir mDir;
};

TEST_F(XMLFileTest, ByteOrderMarksChooseTheEncoding)
{
    auto utf16 = [](const std::u16string& text, bool bigEndian)
    {
        std::string bytes;
        for (char16_t c : text)
        {
            char lo = char(c & 0xFF), hi = char(c >> 8);
            bytes += bigEndian ? hi : lo;
            bytes += bigEndian ? lo : hi;
        }
        return bytes;
    };
    const std::u16string doc = u"\xFEFF<a t=\"\xE9\">\xE9t\xE9</a>";
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain.xml", "<a t=\"\xE9\">\xE9t\xE9</a>"},
        {"utf8.xml", "\xEF\xBB\xBF<a t=\"\xC3\xA9\">\xC3\xA9t\xC3\xA9</a>"},
        {"utf16le.xml", utf16(doc, false)},
        {"utf16be.xml", utf16(doc, true)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DumpFile(Write(c.name, c.bytes)), "S:a{t=\xE9;} T:\xE9t\xE9 E:a .") << c.name;

    // A surrogate pair gives a character beyond Latin-1: the text cannot be
    // narrowed. A cut pair ends the input.
    EXPECT_EQ(DumpFile(Write("pair.xml", utf16(u"\xFEFF<a>\xD83D\xDE00</a>", false))),
              "S:a T: E:a .");
    EXPECT_EQ(DumpFile(Write("cut.xml", utf16(u"\xFEFF<a>\xD83Dx</a>", false))),
              "S:a !Unexpected End of File@1");
    // A malformed UTF-8 sequence inside an item and between items.
    EXPECT_EQ(DumpFile(Write("bad8.xml", "\xEF\xBB\xBF<a>x\xC0\x80</a>")),
              "S:a !Unexpected End of File@1");
    EXPECT_EQ(DumpFile(Write("bad8b.xml", "\xEF\xBB\xBF<a/>\n\xFF")),
              "S:a E:a !Illegal Character@2");
}

TEST_F(XMLFileTest, MissingAndTruncatedFilesNameTheFileAndLine)
{
    const std::string missing = mDir / "missing.xml";
    EXPECT_EQ(DumpFile(missing), "!Unable to open file " + missing + "@0");

    const std::string path = Write("cut.xml", "<r>\r\n  <a x=\"1\"/>\r\n  <b>te");
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(path));
    EXPECT_EQ(Dump(parser), "S:r S:a{x=1;} E:a S:b !Unexpected End of File@3");
    EXPECT_EQ(parser.FileName(), path);
}

// A file reads the same from the archive as loose, carriage returns included.
TEST_F(XMLFileTest, ArchivedFileReadsLikeTheLooseOne)
{
    const std::string doc = "\xEF\xBB\xBF<r>\r\n<a v=\"x\r\ny\"/>\r\n</r>\r\n<oops";
    Write("loose.xml", doc);
    PakEntry entry;
    entry.mName = "packed.xml";
    entry.mData = doc;
    std::string bytes, error;
    ASSERT_TRUE(BuildPakArchive({entry}, bytes, error));
    Write("main.pak", bytes);
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive(mDir / "main.pak")) << pak.ErrorText();

    // Archived names are relative to the current folder.
    const std::string oldCwd = platform::CurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(mDir.Path()));
    const std::string slot = "gPakInterfaceP_" + std::to_string(platform::ProcessId());
    void* oldPak = platform::GetNamedSlot(slot);
    platform::SetNamedSlot(slot, &pak);
    const std::string packed = DumpFile("packed.xml");
    const std::string loose = DumpFile("loose.xml");
    platform::SetNamedSlot(slot, oldPak);
    platform::SetCurrentDirectory(oldCwd);

    EXPECT_EQ(packed, "S:r S:a{v=x\r\ny;} E:a E:r !Unexpected End of File@5");
    EXPECT_EQ(loose, packed);
}

} // namespace
