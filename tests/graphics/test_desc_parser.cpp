/*
 * Exercises DescParser through a subclass that logs every dispatched command and every error,
 * checking tokenizing, command line numbers, error reports, the limit on definition expansion, the
 * value readers and loading files through a loader hook. RecordingParser overrides Error to
 * capture the parser's current line and command text before delegating, and overrides
 * HandleCommand to log the command and then run a few test-only commands that call the protected
 * readers. Each test builds a fresh parser, calls ParseText or ParseFile, and then reads back
 * mRun, mRead and mErrors. The file loader is process-wide, so the last test sets it back to
 * nullptr before it ends.
 */
#include "graphics/xe_desc_parser.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

using namespace FrameworkX;

namespace
{

// Records every command (as "value@line") and every error with the line and
// command text the parser held when it was raised. Understands a few commands
// of its own to reach the value readers:
//   Define name value   Texts value   Ints value   Reals value   Fail
class RecordingParser : public DescParser
{
public:
    // One entry per dispatched command: its FormatValue text, "@" and the line of the command's
    // first character; Runs joins them with " | ".
    std::vector<std::string> mRun;
    // One entry per reader command: the items it produced, with a leading '!' when the reader
    // returned false, even if it still produced some items.
    std::vector<std::string> mRead;
    struct Failure
    {
        std::string text;
        int line;
        std::string command;
    };
    std::vector<Failure> mErrors;

    bool Error(const std::string& text) override
    {
        // Captures mCommandLineNumber and mCommandText at the moment of the error; after a parse
        // both are back to 0 and empty, so this is the only point where they can be recorded.
        mErrors.push_back({text, mCommandLineNumber, mCommandText});
        // Delegating keeps the base behaviour, such as setting mLastError, which the broken-input
        // test compares with the recorded text.
        return DescParser::Error(text);
    }

    bool HandleCommand(ListDataElement* command) override
    {
        mRun.push_back(FormatValue(command) + "@" + std::to_string(mCommandLineNumber));
        // Item 0 is taken as a single element holding the command name, and the comparisons below
        // are case-sensitive, so only these exact spellings reach the test commands.
        std::string name = static_cast<SingleDataElement*>(command->mItems[0])->mText;
        const auto& items = command->mItems;
        if (name == "Fail")
            return Error("Command Failed");
        // A Define whose value is a list is resolved first, so names inside it are replaced by
        // their definitions; if resolving fails, the new list is freed and false stops the file.
        if (name == "Define" && items.size() == 3)
        {
            DataElement* value = items[2];
            // A single value that names an existing definition is replaced by a clone of that
            // definition, so 'Define Alias Name' stores Name's text; any other single value is
            // cloned as written.
            if (value->mHoldsList)
            {
                ListDataElement* resolved = new ListDataElement();
                if (!ResolveList(static_cast<ListDataElement*>(value), resolved))
                {
                    delete resolved;
                    return false;
                }
                // Keys pass through FormatValue of the name; later lookups ignore case, as 'Ints
                // sizes' and 'Ints SIZES' both find Sizes.
                SetDefine(FormatValue(items[1]), resolved);
            }
            else if (DataElement* existing = GetDefine(FormatValue(value)))
                SetDefine(FormatValue(items[1]), existing->Clone());
            else
                SetDefine(FormatValue(items[1]), value->Clone());
            return true;
        }
        // Reader commands need exactly one argument; other shapes are accepted and only show up in
        // mRun.
        if (items.size() != 2)
            return true;
        std::string out;
        bool ok = true;
        // A reader can return false without reporting, as Ints (1 'x' 3) does (logged as ![1], and
        // the file goes on), or it can report an undefined name, which must stop the file; so the
        // return value depends on the error count, not on ok.
        size_t errors = mErrors.size();
        if (name == "Texts")
        {
            std::vector<std::string> texts;
            ok = ReadTextList(items[1], &texts);
            for (const std::string& t : texts)
                out += "[" + t + "]";
        }
        else if (name == "Ints")
        {
            std::vector<int> ints;
            ok = ReadIntList(items[1], &ints);
            for (int v : ints)
                out += "[" + std::to_string(v) + "]";
        }
        else if (name == "Reals")
        {
            std::vector<double> reals;
            ok = ReadRealList(items[1], &reals);
            for (double v : reals)
                out += "[" + std::to_string(v).substr(0, 5) + "]";
        }
        else if (name == "Text")
        {
            ok = ReadText(items[1], &out);
        }
        else
            return true;
        mRead.push_back((ok ? "" : "!") + out);
        return mErrors.size() == errors; // a reported error stops the file
    }

    std::string Runs() const { return Join(mRun); }
    std::string Reads() const { return Join(mRead); }

    // The separator goes before every item except the first; an empty vector gives an empty
    // string.
    static std::string Join(const std::vector<std::string>& v)
    {
        std::string s;
        for (size_t i = 0; i < v.size(); ++i)
            s += (i ? " | " : "") + v[i];
        return s;
    }
};

TEST(DescParser, CommandsAndLines)
{
    // Each case pairs an input with its expected mRun log: items are comma-separated, quoted
    // tokens keep their quotes, nested lists are parenthesised, and the line is that of the
    // command's first character.
    struct Case
    {
        const char* input;
        const char* runs;
    } cases[] = {
        {"A 1;\nB 2", "(A, 1)@1 | (B, 2)@2"},        // last one without ';'
        {"A 1;   # note; B\nC", "(A, 1)@1 | (C)@2"}, // note after ';'
        {";;\n;", ""},
        {"# only\n   # notes\n\n", ""},
        {"A x,y;A x y;A x\\ y", "(A, x, y)@1 | (A, x, y)@1 | (A, x y)@1"},
        {"\n\n  Cmd one\n two\n\tthree;", "(Cmd, one, two, three)@3"}, // first character's line
        {"A 1;\r\nB\r\n  2;", "(A, 1)@1 | (B, 2)@2"},
        {"A x#y # z", "(A, x#y, #, z)@1"}, // '#' only starts a line's note
        {"Cmd (a (b (c d)) e) f", "(Cmd, (a, (b, (c, d)), e), f)@1"},
        {"Cmd (x)", "(Cmd, (x))@1"},
        {"Say 'a;b' \"c;d\" 'x\"y';", "(Say, 'a;b', \"c;d\", 'x\"y')@1"},
        {"Say 'it\\'s' \"q\\\"\" 'b\\\\s';", "(Say, 'it's', \"q\"\", 'b\\s')@1"},
        {"Say 'a\n    b';", "(Say, 'a\nb')@1"}, // quoted text loses indentation
        {"Say ab\\", "(Say, ab)@1"},            // trailing backslash
        {"Say a\\(b\\)", "(Say, a(b))@1"},      // escaped parentheses
        {",,, ;", ""},
    };
    // A fresh parser per case, so definitions and line counts do not carry over.
    for (const Case& c : cases)
    {
        RecordingParser p;
        EXPECT_TRUE(p.ParseText(c.input)) << c.input;
        EXPECT_EQ(p.Runs(), c.runs) << c.input;
        EXPECT_TRUE(p.mErrors.empty()) << c.input << ": " << p.mErrors[0].text;
        EXPECT_EQ(p.mCommandLineNumber, 0);
        EXPECT_EQ(p.mCommandText, "");
    }
}

TEST(DescParser, BrokenInputsReportTextLineAndCommand)
{
    // Three hundred opening parentheses followed by as many closers pass the nesting limit; the
    // whole line is the reported command.
    std::string deep = "Deep " + std::string(300, '(') + std::string(300, ')');
    // The expected command text is what the parser held when the error was raised: no ';',
    // indentation removed after each newline (see the unterminated-list case) and, for an
    // unterminated quote, everything up to the end of the input.
    struct Case
    {
        std::string input;
        const char* error;
        int line;
        const char* command;
    } cases[] = {
        {"Foo(1 2);", "Unexpected List Start", 1, "Foo(1 2)"},
        {"(a b) c;", "Missing Command", 1, "(a b) c"},
        {"Ok;\n\nFoo a);", "Unexpected List End", 3, "Foo a)"},
        {"Foo 'abc;\n", "Unterminated Single Quotes", 1, "Foo 'abc;\n"},
        {"Foo \"ab", "Unterminated Double Quotes", 1, "Foo \"ab"},
        {"Foo 'ab\\", "Unterminated Single Quotes", 1, "Foo 'ab\\"},
        {"Ok;\n  Foo\n  (1\n 2;", "Unterminated List", 2, "Foo\n(1\n2"},
        {"Texts Missing;", "Unable to Dereference \"Missing\"", 1, "Texts Missing"},
        {"Texts (1 'a' Missing);", "Unable to Dereference \"Missing\"", 1, "Texts (1 'a' Missing)"},
        {"Ok;\nFail;\nNever;", "Command Failed", 2, "Fail"},
        {deep, "List Nesting Too Deep", 1, deep.c_str()},
    };
    for (const Case& c : cases)
    {
        RecordingParser p;
        EXPECT_FALSE(p.ParseText(c.input)) << c.input;
        ASSERT_EQ(p.mErrors.size(), 1u) << c.input;
        EXPECT_EQ(p.mErrors[0].text, c.error) << c.input;
        EXPECT_EQ(p.mErrors[0].line, c.line) << c.input;
        EXPECT_EQ(p.mErrors[0].command, c.command) << c.input;
        EXPECT_EQ(p.mLastError, c.error);
        EXPECT_EQ(p.Runs().find("Never"), std::string::npos); // the first error stops the file
        EXPECT_EQ(p.mCommandLineNumber, 0);
    }
}

// Each definition made of ten copies of the one before: the copies grow
// tenfold a line, and the file stops where they pass the limit.
std::string GrowingDefinitions(int lines)
{
    std::string text = "Define A0 (1 2 3 4 5 6 7 8 9 10);\n";
    for (int i = 1; i < lines; ++i)
    {
        const std::string before = "A" + std::to_string(i - 1);
        text += "Define A" + std::to_string(i) + " (";
        for (int k = 0; k < 10; ++k)
            text += before + " ";
        text += ");\n";
    }
    return text;
}

TEST(DescParser, ExpansionIsBoundedPerFile)
{
    RecordingParser p;
    EXPECT_FALSE(p.ParseText(GrowingDefinitions(12) + "Never;"));
    ASSERT_EQ(p.mErrors.size(), 1u);
    EXPECT_EQ(p.mErrors[0].text, "Definitions Expand Too Far");
    EXPECT_EQ(p.mErrors[0].line, 6); // A5 would hold over a million values
    EXPECT_EQ(p.GetDefine("A5"), nullptr);
    EXPECT_LE(p.mExpandedValues, DescParser::kMaxExpandedValues);

    // Reading one large definition over and over counts as well.
    RecordingParser reads;
    std::string text = "Define Flat (";
    for (int i = 0; i < 30000; ++i)
        text += "1 ";
    text += ");\n";
    for (int i = 0; i < 10; ++i)
        text += "Texts Flat;\n";
    EXPECT_FALSE(reads.ParseText(text));
    ASSERT_EQ(reads.mErrors.size(), 1u);
    EXPECT_EQ(reads.mErrors[0].text, "Definitions Expand Too Far");
    EXPECT_EQ(reads.mErrors[0].line, 9);

    // The count starts again with each file.
    EXPECT_TRUE(p.ParseText(GrowingDefinitions(4)));
}

TEST(DescParser, DefinesAndValueReaders)
{
    RecordingParser p;
    // Numbers take hexadecimal and a sign (0x10 reads as 16), a doubled single quote inside quoted
    // text gives one quote, and the last two lines show that a definition name matches when only
    // the case of its ASCII letter differs, with bytes above 0x7F around it.
    ASSERT_TRUE(p.ParseText("Define Sizes (1 0x10 -3);\n"
                            "Ints sizes; Ints SIZES;\n"
                            "Define Pair (1 2);\n"
                            "Define Outer (Pair (3 Pair) 'q');\n"
                            "Define Name 'it''s';\n"
                            "Define Alias Name;\n"
                            "Text Alias; Text ''; Text Plain;\n"
                            "Texts (1, 'b c', '');\n"
                            "Texts Pair; Texts Outer; Texts Name;\n"
                            "Ints (1 'x' 3); Reals (1 0.5 -.5);\n"
                            "Define \xE9t\xE9 (7);\n"
                            "Ints \xE9T\xE9;"))
        << p.mLastError;
    // In order: Sizes read twice, Alias gives it's, '' gives one quote, Plain is read as written,
    // the quoted list keeps 1, b c and ', Pair gives [1][2], Outer and Name fail with no items,
    // Ints (1 'x' 3) stops after 1, and the reals show five characters each.
    EXPECT_EQ(p.Reads(), "[1][16][-3] | [1][16][-3] | it's | ' | Plain | [1][b c]['] | [1][2] | "
                         "! | ! | ![1] | [1.000][0.500][-0.50] | [7]");
    // Pair was expanded when Outer was defined, including inside the nested list, and 'q' lost its
    // quotes in the resolved copy.
    EXPECT_EQ(DescParser::FormatValue(p.GetDefine("outer")), "((1, 2), (3, (1, 2)), q)");
}

TEST(DescParser, ReadListValueAndResolveList)
{
    RecordingParser p;
    ASSERT_TRUE(p.ParseText("Define Pair (1 2); Define One 5;"));
    SingleDataElement pairName("pair");
    SingleDataElement oneName("One");
    ListDataElement out;
    // The stale item shows that ReadListValue replaces the contents of out rather than appending
    // to them.
    out.mItems.push_back(new SingleDataElement("stale"));
    ASSERT_TRUE(p.ReadListValue(&pairName, &out));
    EXPECT_EQ(DescParser::FormatValue(&out), "(1, 2)");
    // One holds a single value, not a list, so reading it as a list fails.
    EXPECT_FALSE(p.ReadListValue(&oneName, &out));

    // Quoted items lose their quotes, numbers stay, names are replaced.
    ListDataElement source;
    source.mItems.push_back(new SingleDataElement("'x'"));
    source.mItems.push_back(new SingleDataElement("+4"));
    source.mItems.push_back(new SingleDataElement("one"));
    // The fourth item is a copy of the first three as a nested list, checking that ResolveList
    // recurses into it.
    source.mItems.push_back(source.Clone());
    ASSERT_TRUE(p.ResolveList(&source, &out));
    EXPECT_EQ(DescParser::FormatValue(&out), "(x, +4, 5, (x, +4, 5))");
    EXPECT_TRUE(p.mErrors.empty());
}

TEST(DescParser, QuotesLiteralsAndTokenizerPosition)
{
    // StripQuotes input and output pairs; a lone '' gives one quote, not an empty string, which
    // matches the earlier read of Text ''.
    struct Strip
    {
        const char* in;
        const char* out;
    } strips[] = {
        {"'abc'", "abc"}, {"'it''s'", "it's"}, {"'a'b", "ab"}, {"''", "'"},
        {"abc", "abc"},   {"\"x'y\"", "x'y"},  {"", ""},       {"'''", "''"},
    };
    for (const Strip& s : strips)
        EXPECT_EQ(DescParser::StripQuotes(s.in), s.out) << s.in;

    // Tokens starting with a digit, a sign or a quote are literals; those starting otherwise,
    // including '.5', '(' and a byte above 0x7F, are not, and neither is the empty string.
    for (const char* lit : {"0", "9x", "-a", "+", "'q", "\"q"})
        EXPECT_TRUE(DescParser::IsLiteralToken(lit)) << lit;
    for (const char* name : {"", "a1", "_x", ".5", "(", "\xE9"})
        EXPECT_FALSE(DescParser::IsLiteralToken(name)) << name;

    // A recursive call shares the position: it stops just after its ')'.
    RecordingParser p;
    ListDataElement list;
    // Position 2 skips the two dots; in recursive mode the call reads up to its ')' and leaves pos
    // at 6, the index just past it.
    int pos = 2;
    ASSERT_TRUE(p.Tokenize("..a b) rest", &list, true, &pos));
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(DescParser::FormatValue(&list), "(a, b)");
    ListDataElement none;
    // A lone backslash escapes nothing and gives no token; a null position pointer is accepted for
    // a top-level call.
    EXPECT_TRUE(p.Tokenize("\\", &none, false, nullptr));
    EXPECT_TRUE(none.mItems.empty());
}

// Serves one fixed path from memory and fails for every other path, so a real disk path fails
// while this loader is installed.
bool CannedLoader(const std::string& path, std::string& bytes)
{
    if (path != "pak/fonts/x.txt")
        return false;
    bytes = "FromPak 1";
    return true;
}

TEST(DescParser, FilesGoThroughTheLoader)
{
    xetest::TempDir dir;
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "f.txt", "A 1;\nB 'two'"));
    RecordingParser disk;
    EXPECT_TRUE(disk.ParseFile(dir / "f.txt"));
    EXPECT_EQ(disk.Runs(), "(A, 1)@1 | (B, 'two')@2");

    RecordingParser missing;
    EXPECT_FALSE(missing.ParseFile(dir / "none.txt"));
    // A missing file makes ParseFile return false without calling Error.
    EXPECT_TRUE(missing.mErrors.empty());

    // The loader hook is static, so it is set back to nullptr before the test ends; after that,
    // disk paths load again.
    DescParser::SetFileLoader(&CannedLoader);
    RecordingParser pak;
    EXPECT_TRUE(pak.ParseFile("pak/fonts/x.txt"));
    EXPECT_FALSE(pak.ParseFile(dir / "f.txt"));
    DescParser::SetFileLoader(nullptr);
    EXPECT_EQ(pak.Runs(), "(FromPak, 1)@1");
    EXPECT_TRUE(pak.ParseFile(dir / "f.txt"));
}

} // namespace
