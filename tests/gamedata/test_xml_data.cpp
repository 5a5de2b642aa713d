#include "gamedata/xe_xml_data.h"

#include "app/core/xe_exception.h"
#include "platform/files.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// A document parsed from text; the test fails when it does not parse.
struct Doc
{
    TiXmlDocument doc;
    explicit Doc(const std::string& text)
    {
        doc.Parse(text.c_str());
        EXPECT_FALSE(doc.Error()) << text << ": " << doc.ErrorDesc();
    }
    TiXmlElement* Root() { return doc.RootElement(); }
    std::string Print()
    {
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        doc.Accept(&printer);
        return printer.Str();
    }
};

std::string ValueOf(TiXmlNode* node, const char* name)
{
    TiXmlNode* child = node->FirstChild(name);
    const char* text =
        child && child->ToElement() ? child->ToElement()->Attribute("Value") : nullptr;
    return text ? text : "<none>";
}

// The message a load throws, and whether it came as the engine's exception.
std::string LoadError(bool wide, TiXmlDocument& doc, const std::string& path,
                      bool* engine = nullptr)
{
    try
    {
        if (wide)
            XeXmlData::load(path, doc);
        else
            XeXmlData::load(doc, path);
    }
    catch (const XeException& e)
    {
        if (engine)
            *engine = true;
        return e.MessageUtf8();
    }
    catch (const std::runtime_error& e)
    {
        if (engine)
            *engine = false;
        return e.what();
    }
    return "<loaded>";
}

std::string WriteError(TiXmlDocument& doc, const std::string& path)
{
    try
    {
        XeXmlData::write(doc, path);
    }
    catch (const XeException& e)
    {
        return e.MessageUtf8();
    }
    return "<written>";
}

// --- Number texts ----------------------------------------------------------------------

enum class Kind
{
    Int,
    Uint,
    Bool,
    Float,
    Double,
    String
};

TEST(XmlData, NodeFamilyReadsNumberTextsAsStreamsDo)
{
    struct Case
    {
        Kind kind;
        const char* text;
        int result;
        double value; // compared for the numeric kinds
    };
    const Case cases[] = {
        {Kind::Int, "12abc", 2, 12},
        {Kind::Int, "1.9", 2, 1},
        {Kind::Int, "  -12", 2, -12},
        {Kind::Int, "abc", 1, 0},
        {Kind::Int, "", 1, 0},
        {Kind::Int, "99999999999", 1, 0},
        {Kind::Uint, "4000000000", 2, 4000000000.0},
        {Kind::Bool, "1", 2, 1},
        {Kind::Bool, "01", 2, 1},
        {Kind::Bool, "0", 2, 0},
        {Kind::Bool, "true", 1, 0},
        {Kind::Bool, "2", 1, 0},
        {Kind::Float, "0.1", 2, 0.1f},
        {Kind::Float, "1e+006", 2, 1e6},
        {Kind::Float, "1e+06", 2, 1e6},
        {Kind::Float, "1.5e-005", 2, 1.5e-5f},
        {Kind::Float, "inf", 1, 0},
        {Kind::Float, "nan", 1, 0},
        {Kind::Float, "", 1, 0},
        {Kind::Double, "1.23457e+006", 2, 1234570},
        {Kind::Double, "-0.5xyz", 2, -0.5},
    };
    for (const Case& c : cases)
    {
        Doc d("<Root><K/></Root>");
        d.Root()->FirstChildElement("K")->SetAttribute("Value", c.text);
        SCOPED_TRACE(c.text);
        // Targets start at a sentinel that a failed read must leave alone.
        int i = 77;
        unsigned u = 77;
        bool b = true;
        float f = 77;
        double v = 77;
        int result = 0;
        double got = 0;
        switch (c.kind)
        {
        case Kind::Int:
            result = XeXmlData::read_int(d.Root(), "K", i);
            got = i;
            break;
        case Kind::Uint:
            result = XeXmlData::read_uint(d.Root(), "K", u);
            got = u;
            break;
        case Kind::Bool:
            b = c.text[0] != '1' && c.text[1] != '1'; // the opposite of any success
            result = XeXmlData::read_bool(d.Root(), "K", b);
            got = b;
            break;
        case Kind::Float:
            result = XeXmlData::read_float(d.Root(), "K", f);
            got = f;
            break;
        case Kind::Double:
            result = XeXmlData::read_double(d.Root(), "K", v);
            got = v;
            break;
        case Kind::String:
            break;
        }
        EXPECT_EQ(result, c.result);
        if (c.result == 2 && c.kind == Kind::Float)
        {
            EXPECT_FLOAT_EQ(f, float(c.value));
        }
        else if (c.result == 2)
        {
            EXPECT_DOUBLE_EQ(got, c.value);
        }
        else if (c.kind != Kind::Bool)
        {
            EXPECT_EQ(got, 77);
        }
    }

    // Text: an empty value is a value.
    Doc d("<Root><K Value=\"\"/><N/></Root>");
    std::string s = "kept";
    EXPECT_EQ(XeXmlData::read_string("K", d.Root(), s), 2);
    EXPECT_EQ(s, "");
    s = "kept";
    EXPECT_EQ(XeXmlData::read_string("N", d.Root(), s), 1);
    EXPECT_EQ(s, "kept");
}

TEST(XmlData, NodeFamilyWritesTheGamesNumberTexts)
{
    const float inf = std::numeric_limits<float>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        Kind kind;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {Kind::Int, -12, "-12"},
        {Kind::Int, 1234567, "1234567"},
        {Kind::Uint, 4000000000.0, "4000000000"},
        {Kind::Bool, 1, "1"},
        {Kind::Bool, 0, "0"},
        {Kind::Float, 0.1f, "0.1"},
        {Kind::Float, 0.5f, "0.5"},
        {Kind::Float, 1000000.0f, "1e+006"},
        {Kind::Float, 1.5e-5f, "1.5e-005"},
        {Kind::Float, 0.0001f, "0.0001"},
        {Kind::Float, -2.5e-7f, "-2.5e-007"},
        {Kind::Float, inf, "0"},
        {Kind::Float, -inf, "0"},
        {Kind::Float, float(nan), "0"},
        {Kind::Double, 1234.5678, "1234.57"},
        {Kind::Double, 1234567.0, "1.23457e+006"},
        {Kind::Double, 1e100, "1e+100"},
        {Kind::Double, 100000, "100000"},
        {Kind::Double, nan, "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Doc d("<Root/>");
        switch (c.kind)
        {
        case Kind::Int:
            XeXmlData::write_int("K", d.Root(), int(c.value));
            break;
        case Kind::Uint:
            XeXmlData::write_uint("K", d.Root(), unsigned(c.value));
            break;
        case Kind::Bool:
            XeXmlData::write_bool("K", d.Root(), c.value != 0);
            break;
        case Kind::Float:
            XeXmlData::write_float("K", d.Root(), float(c.value));
            break;
        case Kind::Double:
            XeXmlData::write_double("K", d.Root(), c.value);
            break;
        case Kind::String:
            break;
        }
        EXPECT_EQ(ValueOf(d.Root(), "K"), c.text);
    }

    // What the writers produce reads back (a bool through the bool reader).
    Doc d("<Root/>");
    XeXmlData::write_float("F", d.Root(), 1000000.0f);
    XeXmlData::write_bool("B", d.Root(), true);
    float f = 0;
    bool b = false;
    EXPECT_EQ(XeXmlData::read_float(d.Root(), "F", f), 2);
    EXPECT_EQ(f, 1000000.0f);
    EXPECT_EQ(XeXmlData::read_bool(d.Root(), "B", b), 2);
    EXPECT_TRUE(b);
}

// --- Result codes --------------------------------------------------------------------------

TEST(XmlData, NodeFamilyUpdatesOneElementAndSkipsKeysThatAreNoElements)
{
    Doc d("<Root><Score Value=\"1\" Other=\"o\"><Kid/></Score><!--Note--></Root>");
    XeXmlData::write_int("Score", d.Root(), 5);
    XeXmlData::write_int("Score", d.Root(), 6);
    XeXmlData::write_string("Fresh", d.Root(), "a&b");
    // A comment whose text is the key holds the name: nothing is written.
    XeXmlData::write_int("Note", d.Root(), 9);
    EXPECT_EQ(d.Print(), "<Root><Score Value=\"6\" Other=\"o\"><Kid /></Score><!--Note-->"
                         "<Fresh Value=\"a&amp;b\" /></Root>");

    int v = 42;
    EXPECT_EQ(XeXmlData::read_int(d.Root(), "Note", v), 1);
    EXPECT_EQ(XeXmlData::read_int(d.Root(), "Kid", v), 1);
    EXPECT_EQ(XeXmlData::read_int(d.Root(), "score", v), 1);
    EXPECT_EQ(XeXmlData::read_int(nullptr, "Score", v), 1);
    EXPECT_EQ(v, 42);
    XeXmlData::write_int("Score", nullptr, 1);

    TiXmlElement* root = d.Root();
    XeXmlData::ensure_child(root, "Fresh");
    XeXmlData::ensure_child(root, "");
    XeXmlData::ensure_child(root, "Added");
    XeXmlData::ensure_child(root, "Added");
    EXPECT_EQ(d.Print(), "<Root><Score Value=\"6\" Other=\"o\"><Kid /></Score><!--Note-->"
                         "<Fresh Value=\"a&amp;b\" /><Added /></Root>");
}

TEST(XmlData, DocumentFamilyResultCodes)
{
    Doc d("<Cfg><A Value=\" 12abc\" Other=\"x\"/><R Value=\"-7.9\"/><N Value=\"nan\"/>"
          "<Big Value=\"1e20\"/><T Value=\"word\"/><!--C--></Cfg>");
    int i = 99;
    std::string s;
    EXPECT_EQ(XeXmlData::get_int(d.doc, "A", i), 2);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(XeXmlData::get_attribute_string(d.doc, "Other", "A", s), 2);
    EXPECT_EQ(s, "x");
    EXPECT_EQ(XeXmlData::get_int_from_real(d.doc, "R", i), 2);
    EXPECT_EQ(i, -7);
    i = 99;
    EXPECT_EQ(XeXmlData::get_int(d.doc, "R", i), 2);
    EXPECT_EQ(i, -7);
    i = 99;
    for (const char* key : {"N", "Big", "T", "Missing", "C"})
    {
        EXPECT_EQ(XeXmlData::get_int_from_real(d.doc, key, i), 1) << key;
        if (std::string(key) != "N" && std::string(key) != "Big")
        {
            EXPECT_EQ(XeXmlData::get_int(d.doc, key, i), 1) << key;
        }
    }
    EXPECT_EQ(i, 99);
    EXPECT_EQ(XeXmlData::get_attribute_int(d.doc, "A", "None", i), 1);

    EXPECT_EQ(XeXmlData::set_int(d.doc, "A", -3), 2);
    EXPECT_EQ(XeXmlData::set_attribute_string(d.doc, "A", "Other", "y"), 2);
    EXPECT_EQ(XeXmlData::set_cstring(d.doc, "S", nullptr), 2);
    EXPECT_EQ(XeXmlData::set_string(d.doc, "S2", "t"), 2);
    // The comment carrying the key is passed over and an element appended,
    // which the readers find behind it.
    EXPECT_EQ(XeXmlData::set_int(d.doc, "C", 1), 2);
    EXPECT_EQ(XeXmlData::get_int(d.doc, "C", i), 2);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(d.Print(), "<Cfg><A Value=\"-3\" Other=\"y\" /><R Value=\"-7.9\" />"
                         "<N Value=\"nan\" /><Big Value=\"1e20\" /><T Value=\"word\" /><!--C-->"
                         "<S Value=\"\" /><S2 Value=\"t\" /><C Value=\"1\" /></Cfg>");

    // A document that starts with a declaration, or has no node at all,
    // answers 1 to everything and is left as it was.
    for (const char* text : {"<?xml version=\"1.0\"?><Cfg><A Value=\"5\"/></Cfg>", ""})
    {
        TiXmlDocument doc;
        doc.Parse(text);
        const std::string before = Doc(text[0] ? text : "<x/>").Print();
        i = 99;
        EXPECT_EQ(XeXmlData::get_int(doc, "A", i), 1);
        EXPECT_EQ(XeXmlData::get_string(doc, "A", s), 1);
        EXPECT_EQ(XeXmlData::get_int_from_real(doc, "A", i), 1);
        EXPECT_EQ(XeXmlData::set_int(doc, "A", 1), 1);
        EXPECT_EQ(XeXmlData::set_string(doc, "B", "b"), 1);
        EXPECT_EQ(i, 99);
        if (text[0])
        {
            TiXmlPrinter printer;
            printer.SetStreamPrinting();
            doc.Accept(&printer);
            EXPECT_EQ(printer.Str(), before);
        }
    }
}

// A comment or a text of a key's name before the key's element (a hand-edited
// profile or cfg.xml) must neither hide the key nor make every save append
// another element of it: the document family's readers and writers both take
// the first element of that name.
TEST(XmlData, DocumentKeysLookPastNodesThatAreNoElements)
{
    for (const std::string before : {"<!--IsCurrent-->", "IsCurrent"})
    {
        for (const std::string key : {"<IsCurrent Value=\"1\" />", ""})
        {
            Doc d("<P>" + before + key + "</P>");
            int value = 0;
            EXPECT_EQ(XeXmlData::get_int(d.doc, "IsCurrent", value), key.empty() ? 1 : 2)
                << before << key;
            EXPECT_EQ(value, key.empty() ? 0 : 1) << before << key;
            for (int save = 0; save < 2; ++save)
                EXPECT_EQ(XeXmlData::set_int(d.doc, "IsCurrent", 7), 2);
            EXPECT_EQ(XeXmlData::get_int(d.doc, "IsCurrent", value), 2) << before << key;
            EXPECT_EQ(value, 7);
            EXPECT_EQ(d.Print(), "<P>" + before + "<IsCurrent Value=\"7\" /></P>") << before << key;
        }
    }
}

// --- Compound forms ------------------------------------------------------------------------

TEST(XmlData, CompoundReadersStoreWhatIsPresent)
{
    Doc d("<Root><Rect mX=\"1.5\" mY=\"2\" mW=\"3\"/><IRect mX=\"4\" mY=\"x\" mW=\"6\" mH=\"7\"/>"
          "<Col r=\"0.5\" g=\"1\" b=\"0\" a=\"1e-1\"/><Pt X=\"3\"/><!--Gone--></Root>");
    float fr[4] = {-1, -1, -1, -1};
    EXPECT_EQ(FRectFromXml("Rect", fr, d.Root()), 1);
    EXPECT_EQ(std::vector<float>(fr, fr + 4), (std::vector<float>{1.5f, 2, 3, -1}));

    int ir[4] = {-1, -1, -1, -1};
    EXPECT_EQ(RectFromXml("IRect", ir, d.Root()), 2); // a bad number is not a missing one
    EXPECT_EQ(std::vector<int>(ir, ir + 4), (std::vector<int>{4, -1, 6, 7}));

    float col[4] = {};
    EXPECT_EQ(ColorFromXml("Col", col, d.Root()), 2);
    EXPECT_EQ(std::vector<float>(col, col + 4), (std::vector<float>{0.5f, 1, 0, 0.1f}));

    XeVector2d p(9, 9);
    EXPECT_EQ(PointFromXml("Pt", d.Root(), p), 1);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 9);
    EXPECT_EQ(PointFromXml("Gone", d.Root(), p), 1);
    EXPECT_EQ(PointFromXml("Missing", d.Root(), p), 1);
    EXPECT_EQ(ColorFromXml("Gone", col, d.Root()), 1);
}

TEST(XmlData, PolygonStopsAtTheFirstGapAndAppends)
{
    Doc d("<Root><Poly><Point0 X=\"1\" Y=\"2\"/><Point1 X=\"3\" Y=\"4\"/><Point3 X=\"5\" Y=\"6\"/>"
          "</Poly><Half><Point0 X=\"1\" Y=\"1\"/><Point1 X=\"2\"/></Half><!--Note--></Root>");
    std::vector<XeVector2d> points{{-1, -1}};
    EXPECT_EQ(PolygonFromXml("Poly", points, d.Root()), 2);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].x, 1);
    EXPECT_EQ(points[2].y, 4);

    points.clear();
    EXPECT_EQ(PolygonFromXml("Half", points, d.Root()), 2);
    EXPECT_EQ(points.size(), 1u);

    points.clear();
    EXPECT_EQ(PolygonFromXml("Note", points, d.Root()), 2);
    EXPECT_EQ(PolygonFromXml("Missing", points, d.Root()), 1);
    EXPECT_TRUE(points.empty());
}

// Numbered keys found in one walk give what a search per number gives: the
// first child of each name, in number order, up to the first gap.
TEST(XmlData, NumberedChildrenMatchASearchPerNumber)
{
    // Each entry: what a node holds, "v" of an element or "<" + the Value of
    // another node.
    const auto Describe = [](const std::vector<const TiXmlNode*>& nodes)
    {
        std::string out;
        for (const TiXmlNode* node : nodes)
        {
            const TiXmlElement* e = node->ToElement();
            out += e ? (e->Attribute("v") ? e->Attribute("v") : "-") : "<" + node->ValueStr();
            out += ' ';
        }
        return out;
    };
    struct Case
    {
        const char* xml;
        const char* all;      // any node
        const char* elements; // elements only
    };
    const Case cases[] = {
        {"<R><P2 v='c'/><P0 v='a'/><x/><P1 v='b'/></R>", "a b c ", "a b c "},
        {"<R><P0 v='a'/><P2 v='c'/></R>", "a ", "a "},
        {"<R><P0 v='first'/><P0 v='second'/><P1 v='b'/></R>", "first b ", "first b "},
        {"<R><P00 v='z'/><P01 v='z'/><P0x v='z'/><P v='z'/><Q0 v='z'/><P0 v='a'/></R>", "a ", "a "},
        {"<R><!--P0--><P0 v='a'/><P1 v='b'/></R>", "<P0 b ", "a b "},
        {"<R><P0 v='a'/><P99999999999999999999999 v='z'/><P1 v='b'/></R>", "a b ", "a b "},
        {"<R><P1 v='b'/></R>", "", ""},
        {"<R/>", "", ""},
    };
    for (const Case& c : cases)
    {
        Doc d(c.xml);
        EXPECT_EQ(Describe(NumberedChildren(d.Root(), "P")), c.all) << c.xml;
        EXPECT_EQ(Describe(NumberedChildren(d.Root(), "P", true)), c.elements) << c.xml;
        std::vector<const TiXmlNode*> searched;
        for (int i = 0;
             const TiXmlNode* n = d.Root()->FirstChild(("P" + std::to_string(i)).c_str()); ++i)
            searched.push_back(n);
        EXPECT_EQ(NumberedChildren(d.Root(), "P"), searched) << c.xml;
    }
    EXPECT_TRUE(NumberedChildren(nullptr, "P").empty());
}

TEST(XmlData, CompoundWritersAppendFixedTexts)
{
    Doc d("<Root/>");
    PointToXml(d.Root(), "Pos", XeVector2d(12.5f, -3));
    PointToXml(d.Root(), "Pos", XeVector2d(1, 1));
    FRectToXml(d.Root(), "Box", 0.25f, std::nanf(""), std::numeric_limits<float>::infinity(), 1e6f);
    PolygonToXml(d.Root(), "Poly", {{1, 2}, {3.5f, -4}});
    EXPECT_EQ(d.Print(),
              "<Root><Pos X=\"12.500000\" Y=\"-3.000000\" /><Pos X=\"1.000000\" Y=\"1.000000\" />"
              "<Box mX=\"0.250000\" mY=\"0.000000\" mW=\"0.000000\" mH=\"1000000.000000\" />"
              "<Poly><Point0 X=\"1.000000\" Y=\"2.000000\" />"
              "<Point1 X=\"3.500000\" Y=\"-4.000000\" /></Poly></Root>");

    // Readers see the first of two same-named elements.
    XeVector2d p;
    EXPECT_EQ(PointFromXml("Pos", d.Root(), p), 2);
    EXPECT_EQ(p.x, 12.5f);
    std::vector<XeVector2d> points;
    EXPECT_EQ(PolygonFromXml("Poly", points, d.Root()), 2);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].y, -4);
}

// --- Loading and writing -----------------------------------------------------------------

TEST(XmlData, LoadFailuresCarryTinyXmlsDescription)
{
    xetest::TempDir tmp;
    xetest::WriteFileBytes(tmp / "empty.xml", "");
    xetest::WriteFileBytes(tmp / "blank.xml", " \r\n ");
    xetest::WriteFileBytes(tmp / "attr.xml", "<Root a b=\"1\"/>");
    xetest::WriteFileBytes(tmp / "open.xml", "<Root><A>");
    fs::create_directory(tmp / "folder.xml");
    struct Case
    {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"missing.xml", "Failed to open file"},    {"folder.xml", "Failed to open file"},
        {"empty.xml", "Error document empty."},    {"blank.xml", "Error document empty."},
        {"attr.xml", "Error reading Attributes."}, {"open.xml", "Error reading Element value."},
    };
    for (const Case& c : cases)
    {
        for (bool wide : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (wide ? " wide" : " narrow"));
            TiXmlDocument doc;
            bool engine = true;
            EXPECT_EQ(LoadError(wide, doc, tmp / c.name, &engine), c.message);
            EXPECT_FALSE(engine);
        }
    }

    // The message describes this load, not the one before it.
    TiXmlDocument doc;
    EXPECT_EQ(LoadError(false, doc, tmp / "attr.xml"), "Error reading Attributes.");
    EXPECT_EQ(LoadError(false, doc, tmp / "missing.xml"), "Failed to open file");
    EXPECT_EQ(LoadError(true, doc, tmp / "empty.xml"), "Error document empty.");
}

// Files nested too deep for TinyXML's recursive parser, or too large to read
// whole, are refused before the parser sees them, through both loaders and
// with a text of their own (a reader then takes its bad-file road).
TEST(XmlData, FilesTooDeepOrTooLargeAreRefusedBeforeParsing)
{
    const auto nested = [](size_t depth, const std::string& open)
    {
        std::string text;
        for (size_t i = 0; i < depth; ++i)
            text += open;
        for (size_t i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    const size_t limit = XeXmlData::kMaxDepth;
    const std::string deeper =
        "Document refused: elements nested deeper than " + std::to_string(limit) + " levels";
    xetest::TempDir tmp;
    struct Case
    {
        const char* name;
        std::string text;
        std::string error; // a prefix of it; "" when the file loads
    };
    const Case cases[] = {
        {"at the limit", nested(limit, "<a>"), ""},
        {"one deeper", nested(limit + 1, "<a>"), deeper + " at line 1"},
        // Deep enough to run the parser off the stack.
        {"a hundred thousand deep", nested(100000, "<a>\n"),
         deeper + " at line " + std::to_string(limit + 1)},
        // Latin-1 text is walked byte by byte, as it is parsed.
        {"Latin-1, one deeper", nested(limit + 1, "<a n=\"\xE9\">"), deeper},
        {"Latin-1, with a byte order mark", "\xEF\xBB\xBF" + nested(limit + 1, "<a n=\"\xE9\">"),
         deeper},
        {"self-closed elements do not nest", "<r>" + nested(limit - 1, "<a/><a>") + "</r>", ""},
    };
    for (const Case& c : cases)
    {
        const std::string path = tmp / "deep.xml";
        ASSERT_TRUE(xetest::WriteFileBytes(path, c.text));
        for (bool wide : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (wide ? " wide" : " narrow"));
            TiXmlDocument doc;
            bool engine = true;
            const std::string error = LoadError(wide, doc, path, &engine);
            if (c.error.empty())
            {
                EXPECT_EQ(error, "<loaded>");
                continue;
            }
            EXPECT_EQ(error.compare(0, c.error.size(), c.error), 0) << error;
            EXPECT_FALSE(engine);
            EXPECT_EQ(doc.FirstChild(), nullptr);
        }
    }

    // Sparse files: the size is refused before a byte is read.
    const std::string huge = tmp / "huge.xml";
    ASSERT_TRUE(xetest::WriteFileBytes(huge, ""));
    fs::resize_file(huge, uintmax_t(XeXmlData::kMaxFileBytes) + 1);
    for (bool wide : {false, true})
    {
        TiXmlDocument doc;
        doc.Parse("<Old/>");
        bool engine = true;
        EXPECT_EQ(LoadError(wide, doc, huge, &engine),
                  "File refused: larger than " + std::to_string(XeXmlData::kMaxFileBytes) +
                      " bytes");
        EXPECT_FALSE(engine);
        EXPECT_EQ(doc.FirstChild(), nullptr);
    }
    std::string bytes = "kept";
    bool tooLarge = false;
    EXPECT_FALSE(ReadFileWithinLimit(huge, bytes, &tooLarge));
    EXPECT_TRUE(tooLarge);
    EXPECT_EQ(bytes, "kept");
    // At the limit the file is read (its zeros end the text at once).
    fs::resize_file(huge, uintmax_t(XeXmlData::kMaxFileBytes));
    TiXmlDocument doc;
    EXPECT_EQ(LoadError(false, doc, huge), "Error document empty.");
    EXPECT_FALSE(ReadFileWithinLimit(tmp / "missing.xml", bytes, &tooLarge));
    EXPECT_FALSE(tooLarge);
}

// Whatever bytes a text holds, it reads back as written: TinyXML would read
// a file with a byte order mark or a UTF-8 declaration as UTF-8, where a
// byte from 0xC0 that leads nothing swallows the '&' or quote after it.
TEST(XmlData, TextsReadBackAsTheBytesWritten)
{
    std::string everyByte;
    for (int c = 1; c < 256; ++c)
        everyByte += char(c);
    const std::string texts[] = {
        "\xC3&amp;",
        "\xE9<\xC3>\xFF\"\xF0'",
        "ends with a lead \xC3",
        "caf\xE9 & co",
        "\xC3\xA9t\xC3\xA9 & \xE2\x82\xAC",
        "&#x41; &amp; &lt;",
        "\t\n\r",
        everyByte,
    };
    xetest::TempDir tmp;
    for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF"),
                                      std::string("<?xml version=\"1.0\" "
                                                  "encoding=\"UTF-8\"?>\n")})
    {
        for (const std::string& text : texts)
        {
            SCOPED_TRACE(::testing::PrintToString(prefix + "|" + text));
            TiXmlDocument doc;
            doc.LinkEndChild(new TiXmlElement("Root"));
            XeXmlData::write_string("Name", doc.RootElement(), text);
            TiXmlPrinter printer;
            doc.Accept(&printer);
            ASSERT_TRUE(xetest::WriteFileBytes(tmp / "t.xml", prefix + printer.Str()));
            for (int round = 0; round < 3; ++round)
            {
                TiXmlDocument back;
                ASSERT_EQ(LoadError(round % 2 == 1, back, tmp / "t.xml"), "<loaded>");
                std::string read = "<none>";
                EXPECT_EQ(XeXmlData::read_string("Name", back.RootElement(), read), 2);
                EXPECT_EQ(read, text) << "round " << round;
                XeXmlData::write(back, tmp / "t.xml");
            }
        }
    }
}

TEST(XmlData, LoadReplacesContentAndWriteKeepsTheByteOrderMark)
{
    xetest::TempDir tmp;
    xetest::WriteFileBytes(tmp / "Crlf.xml", "<Root>\r\n<A Value=\"x\r\ny\"/>\r</Root>\r\n");
    xetest::WriteFileBytes(tmp / "bom.xml", "\xEF\xBB\xBF<Root><A Value=\"1\"/></Root>");

    TiXmlDocument doc;
    doc.Parse("<Old/>");
    XeXmlData::load(doc, tmp.Path() + "\\crlf.XML"); // either separator, any case
    std::string s;
    EXPECT_EQ(XeXmlData::get_string(doc, "A", s), 2);
    EXPECT_EQ(s, "x\ny"); // CR LF became LF
    EXPECT_EQ(doc.FirstChild()->NextSibling(), nullptr);

    XeXmlData::write(doc, tmp / "plain.xml");
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "plain.xml"),
              "<Root>\n    <A Value=\"x&#x0A;y\" />\n</Root>\n");

    XeXmlData::load(tmp / "bom.xml", doc);
    XeXmlData::set_int(doc, "A", 2);
    XeXmlData::write(doc, tmp / "bom.xml");
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "bom.xml"),
              "\xEF\xBB\xBF<Root>\n    <A Value=\"2\" />\n</Root>\n");

    // Reloading a file without the mark drops it again.
    XeXmlData::load(tmp / "plain.xml", doc);
    XeXmlData::write(doc, tmp / "again.xml");
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "again.xml"), xetest::ReadFileBytes(tmp / "plain.xml"));
}

// What a file the loader accepts becomes after a save must load again, with
// the same keys, and be saved again unchanged: otherwise a damaged but
// readable cfg.xml or profile turns, at its next save, into one the next
// start refuses. Each file is read as the start-up reads cfg.xml: its root
// made sure of and a key set before the write.
TEST(XmlData, WhatALoadedFileIsSavedAsLoadsBackTheSame)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* key; // read from the root before and after, when it is read
    };
    const Case cases[] = {
        // TinyXML ends an unknown node at its first '>', quotes or not, and
        // stops reading the document at the text behind it; the nesting
        // check follows the quotes.
        {"unknown node with an open quote", "<?xmon='\xFF>'>\n<R><A Value=\"1\"/></R>", nullptr},
        {"stray end tag", "</X Value=\"`>\">\n<R><A Value=\"1\"/></R>", nullptr},
        {"unknown node inside the root", "<R><A Value=\"1\"/>< x '>'>text</R>", "A"},
        {"unknown node between texts", "<R><A Value=\"1\"/>a< x>b</R>", "A"},
        {"doctype before the root", "<!DOCTYPE R>\n<R><A Value=\"1\"/></R>", "A"},
        // A declaration's attributes are printed as they stand.
        {"declaration holding a quote", "<?xml version=\"1&quot;0\"?>\n<R><A Value=\"1\"/></R>",
         nullptr},
        {"declaration holding a '<'",
         "<R><?xml version='&lt;' encoding='&amp;'?><A Value=\"1\"/></R>", "A"},
        // A UTF-8 read skips a byte order mark where a name or a text
        // begins. This file is read byte by byte, as it is not UTF-8; written
        // without the stray byte, it is UTF-8.
        {"names and a text that begin with a mark",
         "\xEF\xBB\xBF<R><A Value=\"1\"/><\xEF\xBB\xBFl/><T \xEF\xBB\xBF"
         "b=\"2\">\xEF\xBB\xBFx</T>< \xFF></R>",
         "A"},
        // Read byte by byte for its value's stray byte, which the save
        // replaces, so that the saved file is read as UTF-8.
        {"a name that begins with a mark, in a file made UTF-8 by the save",
         "\xEF\xBB\xBF<R><A Value=\"1\"/><\xEF\xBF\xBFl \xEF\xBB\xBF"
         "b=\"2\" b=\"3\" \xEF\xBF\xBE=\"4\" \xEF\xBB\xBF"
         "9=\"5\">x</\xEF\xBF\xBFl><\xEF\xBB\xBF-/><FirstRun Value=\"\xFF\"/></R>",
         "A"},
        // Without a mark or a declaration, every read is byte by byte.
        {"a name that begins with a mark, in a file always read byte by byte",
         "<R><A Value=\"1\"/><T \xEF\xBB\xBF"
         "b=\"2\">&#xFEFF;x</T><FirstRun Value=\"\xFF\"/></R>",
         "A"},
        {"a text that begins with a mark, read as UTF-8",
         "\xEF\xBB\xBF<R><A Value=\"1\"/><T>&#xFEFF;x</T></R>", "A"},
        // A read trims and condenses the spaces of a text.
        {"spaces a read would condense",
         "<R><A Value=\" 1  \"/><B>&#x20;x&#32;&#32;y </B><C>z<D/>&#32;</C></R>", "A"},
    };
    xetest::TempDir tmp;
    const std::string path = tmp / "cfg.xml";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(xetest::WriteFileBytes(path, c.text));
        TiXmlDocument doc;
        ASSERT_EQ(LoadError(false, doc, path), "<loaded>");
        XeXmlData::ensure_child(&doc, "R");
        std::string before = "<none>", after = "<none>";
        if (c.key)
        {
            EXPECT_EQ(XeXmlData::get_string(doc, c.key, before), 2);
        }
        XeXmlData::set_int(doc, "FirstRun", 0);
        XeXmlData::write(doc, path);
        const std::string written = xetest::ReadFileBytes(path);

        TiXmlDocument back;
        const std::string error = LoadError(true, back, path);
        if (error != "<loaded>")
        {
            ADD_FAILURE() << error << " in\n" << written;
            continue;
        }
        if (c.key)
            XeXmlData::get_string(back, c.key, after);
        EXPECT_EQ(after, before);
        XeXmlData::write(back, path);
        EXPECT_EQ(xetest::ReadFileBytes(path), written);
    }
}

// The game's own files are printed as TinyXML's printer prints them, byte for
// byte, so that files written before read and compare as they did.
TEST(XmlData, WriteKeepsTinyXmlsLayout)
{
    Doc doc("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<!-- made by hand -->"
            "<XE_PLAYER_DATA>"
            "<Name Value=\"Ann &amp; &quot;Bo&quot; &lt;&gt; &apos; caf\xC3\xA9 &#x09;\" />"
            "<Quote Value='say \"hi\"' Other=\"2\"/>"
            "<Empty/>"
            "<Text>one two</Text>"
            "<Mixed>before<Inner A=\"1\"><Deeper/></Inner>after</Mixed>"
            "<Data><![CDATA[<raw> & ]]></Data>"
            "</XE_PLAYER_DATA>");
    TiXmlPrinter printer;
    doc.doc.Accept(&printer);
    xetest::TempDir tmp;
    XeXmlData::write(doc.doc, tmp / "p.xml");
    EXPECT_EQ(xetest::ReadFileBytes(tmp / "p.xml"), printer.Str());
}

// A UTF-8 file (it has the byte order mark) that ends inside a character: the
// parser steps over the whole character, past the end of the text, so what
// follows the text in memory must end the document, not be read as its
// content. The collapsed line ends leave room after the text, as a
// hand-edited file's would.
TEST(XmlData, LoadOfACutCharacterReadsNothingPastTheFile)
{
    xetest::TempDir tmp;
    for (const std::string cut : {"\xDF", "\xEF\xBB", "\xF0"})
    {
        std::string lines;
        for (int i = 0; i < 200; ++i)
            lines += "\r\n";
        xetest::WriteFileBytes(tmp / "cut.xml", "\xEF\xBB\xBF<Root>" + lines + "x" + cut);
        TiXmlDocument doc;
        EXPECT_THROW(XeXmlData::load(doc, tmp / "cut.xml"), std::runtime_error);
        const TiXmlNode* text = doc.RootElement() ? doc.RootElement()->FirstChild() : nullptr;
        const std::string read = text ? text->ValueStr() : "";
        // The cut character may be taken whole, with the end as its last bytes.
        EXPECT_EQ(read.find_first_not_of(std::string("\nx\0", 3) + cut), std::string::npos)
            << read.size() << " bytes read as text";
    }
}

TEST(XmlData, FailedWriteThrowsWithTheReasonAndKeepsTheOldFile)
{
    xetest::TempDir tmp;
    fs::create_directory(tmp / "folder");
    TiXmlDocument doc;
    doc.Parse("<Root/>");
    for (int i = 0; i < 400; ++i)
        XeXmlData::write_int("Key" + std::to_string(i), doc.RootElement(), i);

    EXPECT_EQ(WriteError(doc, tmp / "nofolder/cfg.xml"),
              "XeXmlData :: write(): No such file or directory");
    EXPECT_EQ(WriteError(doc, tmp / "folder"), "XeXmlData :: write(): Is a directory");
    EXPECT_TRUE(fs::is_directory(tmp / "folder"));

    // A disk that fills up mid-write: the old file stays whole.
    const std::string path = tmp / "cfg.xml";
    xetest::WriteFileBytes(path, "<Old />\n");
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = WriteError(doc, path);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, "XeXmlData :: write(): File too large");
    EXPECT_EQ(xetest::ReadFileBytes(path), "<Old />\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), fs::directory_iterator()), 2);

    // A document that carries an error description names it first.
    TiXmlDocument failed;
    EXPECT_EQ(LoadError(false, failed, tmp / "missing.xml"), "Failed to open file");
    EXPECT_EQ(WriteError(failed, tmp / "nofolder/x.xml"),
              "XeXmlData :: write(): Failed to open file");
}

// --- Folders and helpers -------------------------------------------------------------------

TEST(XmlData, CreatePathDirectoriesMakesEveryLevel)
{
    xetest::TempDir tmp;
    create_path_directories(tmp.Path() + "/a\\b/c/");
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
    create_path_directories(tmp / "a/b/d"); // existing levels are fine
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/d"));

    xetest::WriteFileBytes(tmp / "file", "f");
    create_path_directories(tmp / "file/sub"); // fails quietly
    EXPECT_TRUE(fs::is_regular_file(tmp / "file"));

    create_path_directories(tmp.Path() + "/long/" + std::string(5000, 'x'));
    EXPECT_FALSE(fs::exists(tmp / "long"));
}

TEST(XmlData, ListDirectoryFilesNamesFilesInByteOrder)
{
    xetest::TempDir tmp;
    for (const char* name : {"b.xml", "A.xml", "a.xml", "\xC3\xA9.xml"})
        xetest::WriteFileBytes(tmp / name, "x");
    fs::create_directory(tmp / "Sub");
    fs::create_directory_symlink(tmp / "Sub", tmp / "dirlink");
    fs::create_symlink(tmp / "b.xml", tmp / "filelink");
    const std::vector<std::string> expected{"A.xml", "a.xml", "b.xml", "filelink", "\xC3\xA9.xml"};

    std::vector<std::string> names{"kept"};
    EXPECT_EQ(list_directory_files(tmp.Path(), "/", names), 5);
    std::vector<std::string> withKept{"kept"};
    withKept.insert(withKept.end(), expected.begin(), expected.end());
    EXPECT_EQ(names, withKept);

    for (const std::string& folder : {tmp.Path() + "/", tmp.Path() + "\\"})
    {
        names.clear();
        EXPECT_EQ(list_directory_files(folder, folder.substr(folder.size() - 1), names), 5);
        EXPECT_EQ(names, expected);
    }

    names.clear();
    EXPECT_EQ(list_directory_files(tmp / "b.xml", "/", names), 0);
    EXPECT_EQ(list_directory_files(tmp / "missing", "/", names), 0);
    EXPECT_EQ(list_directory_files(tmp.Path(), "", names), 0);
    EXPECT_EQ(list_directory_files("", "/", names), 0);
    EXPECT_EQ(list_directory_files(tmp / "Sub", "/", names), 0);
    EXPECT_TRUE(names.empty());
}

TEST(XmlData, RemoveStrayTemporariesTakesOnlyTheWritersLeftovers)
{
    xetest::TempDir tmp;
    const std::vector<std::string> strays = {".Ash.xml.tmp4242_0", ".cfg.xml.tmp17_3"};
    const std::vector<std::string> kept = {"Ash.xml", ".hidden", "Ash.xml.tmp4242_0",
                                           ".Ash.xml.tmp_0", ".Ash.xml.bak"};
    for (const std::string& name : strays)
        ASSERT_TRUE(xetest::WriteFileBytes(tmp / name, "<XE_PLAYER_DATA/>"));
    for (const std::string& name : kept)
        ASSERT_TRUE(xetest::WriteFileBytes(tmp / name, "x"));
    fs::create_directory(tmp / ".Sub.tmp1_1");

    EXPECT_EQ(RemoveStrayTemporaries(tmp.Path(), "/"), 2);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(tmp.Path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    expected.push_back(".Sub.tmp1_1");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(RemoveStrayTemporaries(tmp / "missing", "/"), 0);
}

TEST(XmlData, ParseIntsRepeatsTheLastNumberAfterAFailure)
{
    struct Case
    {
        int count;
        const char* text;
        std::vector<int> ints;
    };
    const Case cases[] = {
        {3, "1 2 3 4", {1, 2, 3}},
        {3, " -4\n9\t10", {-4, 9, 10}},
        {4, "5 x 7", {5, 5, 5, 5}},
        {3, "8 9", {8, 9, 9}},
        {2, "", {0, 0}},
        {2, "1.5 2", {1, 1}},
        {0, "1", {}},
        {-1, "1", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<int> out{-9};
        XeXmlData::parse_ints(c.count, out, c.text);
        std::vector<int> expected{-9};
        expected.insert(expected.end(), c.ints.begin(), c.ints.end());
        EXPECT_EQ(out, expected);
    }
}

TEST(XmlData, IsXmlNameFollowsTinyXmlsNameRule)
{
    struct Case
    {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"CurrentStage", true}, {"_k", true},    {"a.b-c:d_9", true}, {"\xC3\xA9t\xC3\xA9", true},
        {"x\xFF", true},        {"", false},     {"1st", false},      {"-a", false},
        {".a", false},          {":a", false},   {"a b", false},      {"a<b", false},
        {"a&b", false},         {"a\"b", false}, {"a/b", false},      {"a=b", false},
        {"a\x7F", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XeXmlData::IsXmlName(c.name), c.valid) << c.name;

    // The rule is TinyXML's: a name it accepts survives a write and a read,
    // one it refuses does not come back.
    for (const Case& c : cases)
    {
        // TinyXML also takes DEL as a letter; we keep control characters out.
        if (!c.name[0] || std::string(c.name) == "a\x7F")
            continue;
        TiXmlDocument doc;
        doc.Parse("<Root/>");
        XeXmlData::write_int(c.name, doc.RootElement(), 1);
        TiXmlPrinter printer;
        doc.Accept(&printer);
        TiXmlDocument back;
        back.Parse(printer.CStr());
        int v = 0;
        const bool survived =
            !back.Error() && XeXmlData::read_int(back.RootElement(), c.name, v) == 2;
        EXPECT_EQ(survived, c.valid) << c.name;
    }
}

} // namespace
