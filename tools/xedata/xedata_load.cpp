// xedata load: runs the game's whole data load on a program folder, as the
// game does at start-up (the folder made current, properties from
// "properties/default.xml" on disk), and prints what every table holds. A
// broken tree prints the loader's own message, so a data author sees the
// error the game would stop with.

#include "xedata_modes.h"

#include "app/core/xe_common.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_data_owner.h"
#include "platform/files.h"
#include "resources/xe_buffer.h"
#include "resources/xe_properties.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Properties read from the folder's properties file; no music; the log goes
// to stderr.
class ToolOwner : public MvDataOwner, public FrameworkX::PropertyStore
{
public:
    // An id the properties file never set yields an empty string; find is used instead of
    // operator[] so a lookup never adds an entry.
    std::string GetPropertyText(const std::string& id) override
    {
        const auto it = mText.find(id);
        return it == mText.end() ? std::string() : it->second;
    }
    FrameworkX::MusicInterface* GetMusicInterface() override { return nullptr; }
    // The "log: " prefix on stderr keeps loader messages apart from the summary on stdout.
    void LogLine(const std::string& line) override
    {
        std::fprintf(stderr, "log: %s\n", line.c_str());
    }

    // Text properties are narrowed and kept; a later value for the same id replaces the earlier
    // one.
    void SetPropertyText(const std::string& id, const std::wstring& text) override
    {
        mText[id] = FrameworkX::NarrowString(text);
    }
    // Bool, int and double properties from the file are dropped; only text and string-array
    // properties are kept for the loader.
    void SetPropertyBool(const std::string&, bool) override {}
    void SetPropertyInt(const std::string&, int) override {}
    void SetPropertyDouble(const std::string&, double) override {}
    // Returns the stored map by reference, so the caller fills or reads the arrays in place for
    // the owner's lifetime.
    std::map<std::string, std::vector<std::string>>& StringArrayProperties() override
    {
        return mArrays;
    }

private:
    std::map<std::string, std::string> mText;
    std::map<std::string, std::vector<std::string>> mArrays;
};

// Game text is single-byte; the terminal wants UTF-8.
std::string Show(const std::string& text)
{
    // The result is wrapped in double quotes so empty or space-padded text stays visible.
    std::string out = "\"";
    for (const char ch : text)
    {
        const unsigned char b = static_cast<unsigned char>(ch);
        // ASCII bytes pass through unchanged.
        if (b < 0x80)
            out += ch;
        else
        {
            // A byte at or above 0x80 becomes the two-byte UTF-8 form of the code point with the
            // same number, e.g. 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            out += char(0xC0 | (b >> 6));
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out + "\"";
}

// Joins the values with single spaces and no leading space, e.g. {3, 1, 2} gives "3 1 2"; an empty
// vector gives "".
std::string Ints(const std::vector<int>& values)
{
    std::string out;
    for (const int v : values)
        out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

// Formats the four channels as "(red, green, blue, alpha)".
std::string Color(const FrameworkX::Color& c)
{
    return FrameworkX::FormatString("(%d, %d, %d, %d)", c.mRed, c.mGreen, c.mBlue, c.mAlpha);
}

// Prints the table name left-aligned in ten columns and its size; the sample is shown only when
// the count is non-zero, so an empty table prints no "first:" part.
void Line(const char* table, size_t count, const std::string& sample)
{
    std::printf("%-10s %zu", table, count);
    if (count)
        std::printf("  first: %s", sample.c_str());
    std::printf("\n");
}

// One-line stage description: quoted name, location count and database object count.
std::string StageSummary(const MvStage& s)
{
    return FrameworkX::FormatString("%s, %zu locations, %zu database objects",
                                    Show(s.mName).c_str(), s.mLocations.size(),
                                    s.mDbObjects.size());
}

// Prints one line per table in a fixed order; each sample checks the table's emptiness before
// indexing [0] or dereferencing begin().
void PrintSummary(const MvDataManager& d)
{
    // For the keyed tables the "first entry" is the one at begin(), not the first one read from
    // disk.
    const auto first = [](const auto& m) { return m.begin(); };
    // Stages are held through pointers, hence the dereference of element 0.
    Line("stages", d.Stages().size(), d.Stages().empty() ? "" : StageSummary(*d.Stages()[0]));
    Line("scripts", d.Scripts().size(),
         d.Scripts().empty()
             ? ""
             : first(d.Scripts())->first + " <- " + first(d.Scripts())->second.mPath + " (" +
                   std::to_string(first(d.Scripts())->second.mText.size()) + " bytes)");
    Line("emitters", d.Emitters().size(),
         d.Emitters().empty()
             ? ""
             : first(d.Emitters())->first + " (" +
                   std::to_string(first(d.Emitters())->second.mInfos.size()) + " descriptions)");
    Line("strings", d.Strings().size(),
         d.Strings().empty()
             ? ""
             : first(d.Strings())->first + " = " + Show(first(d.Strings())->second));
    Line("sequences", d.Sequences().size(),
         d.Sequences().empty() ? ""
                               : "solution " + Ints(d.Sequences()[0].mSolution) + ", image " +
                                     d.Sequences()[0].mImageId);
    Line("riddles", d.Riddles().size(), d.Riddles().empty() ? "" : Show(d.Riddles()[0].mQuestion));
    // A credit of kind 0 shows its image id; other kinds show their text.
    Line("credits", d.Credits().size(),
         d.Credits().empty() ? ""
                             : "kind " + std::to_string(d.Credits()[0].mKind) + " " +
                                   Show(d.Credits()[0].mKind == 0 ? d.Credits()[0].mImageId
                                                                  : d.Credits()[0].mText));
    Line("passwords", d.Passwords().size(),
         d.Passwords().empty()
             ? ""
             : FrameworkX::FormatString("%d rows x %d columns", d.Passwords()[0].mRows,
                                        d.Passwords()[0].mColumns));
    Line("books", d.Books().size(),
         d.Books().empty()
             ? ""
             : first(d.Books())->first + " (" +
                   std::to_string(first(d.Books())->second.mPages.size()) + " pages)");
    Line("jigsaws", d.Jigsaws().size(),
         d.Jigsaws().empty() ? "" : std::to_string(d.Jigsaws()[0].mSrcRects.size()) + " pieces");
    Line("sliders", d.Sliders().size(),
         d.Sliders().empty()
             ? ""
             : FrameworkX::FormatString("%d x %d, key %d, %zu sliders", d.Sliders()[0].mWidth,
                                        d.Sliders()[0].mHeight, d.Sliders()[0].mKey,
                                        d.Sliders()[0].mSliders.size()));
    Line("circuits", d.Circuits().size(),
         d.Circuits().empty()
             ? ""
             : FrameworkX::FormatString("start %d, end %d, breakers %d, size %d",
                                        d.Circuits()[0].mStart, d.Circuits()[0].mEnd,
                                        d.Circuits()[0].mBreakers, d.Circuits()[0].mSize));
    Line("dialogs", d.Dialogs().size(),
         d.Dialogs().empty()
             ? ""
             : first(d.Dialogs())->first + " (" +
                   std::to_string(first(d.Dialogs())->second.mOptions.size()) + " options)");
    Line("arcade", d.Arcades().size(),
         d.Arcades().empty()
             ? ""
             : FrameworkX::FormatString("%d rows x %d columns", d.Arcades()[0].mRows,
                                        d.Arcades()[0].mCols));
}

// Prints each dialog with its speaker, voice and colour, then each option with its actions as
// action(argument).
void DumpDialogs(const MvDataManager& d)
{
    for (const auto& [id, dialog] : d.Dialogs())
    {
        std::printf("dialog %s: speaker %s, image %s, voice %s, colour %s\n  %s\n", id.c_str(),
                    Show(dialog.mSpeakerName).c_str(), dialog.mSpeakerImg.c_str(),
                    dialog.mVoiceOverId.c_str(), Color(dialog.mTextColor).c_str(),
                    Show(dialog.mText).c_str());
        for (const MvDialogOption& option : dialog.mOptions)
        {
            std::printf("  option %s %s colour %s:", option.mName.c_str(),
                        Show(option.mText).c_str(), Color(option.mColor).c_str());
            for (const auto& [action, arg] : option.mActions)
                std::printf(" %s(%s)", action.c_str(), Show(arg).c_str());
            std::printf("\n");
        }
    }
}

// Prints every paragraph of every page, with zero-based page numbers; a paragraph marked as a
// picture is labelled "image".
void DumpBooks(const MvDataManager& d)
{
    for (const auto& [name, book] : d.Books())
    {
        std::printf("book %s: %zu pages\n", name.c_str(), book.mPages.size());
        for (size_t p = 0; p < book.mPages.size(); ++p)
            for (const MvBookParagraph& para : book.mPages[p])
                std::printf("  page %zu: %s %s gap %d align %d colour %s\n", p,
                            para.mIsPicture ? "image" : "text", Show(para.mText).c_str(),
                            para.mGapLines, para.mAlign, Color(para.mColor).c_str());
    }
}

void DumpCredits(const MvDataManager& d)
{
    // Indexed by mKind; a kind outside 0 to 2 prints "?" instead of reading past the array.
    static const char* const kKinds[] = {"image", "header", "text"};
    for (const MvCreditsRecord& r : d.Credits())
        std::printf("%-6s %s offset %d\n", r.mKind >= 0 && r.mKind <= 2 ? kKinds[r.mKind] : "?",
                    Show(r.mKind == MvCreditsRecord::kImage ? r.mImageId : r.mText).c_str(),
                    r.mOffY);
}

// Prints every puzzle table in turn, each entry numbered from zero within its own table.
void DumpPuzzles(const MvDataManager& d)
{
    for (size_t i = 0; i < d.Sequences().size(); ++i)
    {
        const MvSequenceInfo& s = d.Sequences()[i];
        std::printf("sequence %zu: solution %s, initial %s, fixed %s, image %s\n", i,
                    Ints(s.mSolution).c_str(), Ints(s.mInitial).c_str(), Ints(s.mFixed).c_str(),
                    s.mImageId.c_str());
    }
    for (size_t i = 0; i < d.Riddles().size(); ++i)
    {
        const MvRiddleInfo& r = d.Riddles()[i];
        std::printf("riddle %zu: %s answer %d%s\n", i, Show(r.mQuestion).c_str(), r.mAnswer,
                    r.mIgnore ? " (any answer)" : "");
        for (const std::string& response : r.mResponses)
            std::printf("  %s\n", Show(response).c_str());
        std::printf("  won: %s\n", Show(r.mWinText).c_str());
    }
    for (size_t i = 0; i < d.Passwords().size(); ++i)
    {
        const MvPasswordInfo& p = d.Passwords()[i];
        std::printf("password %zu: %d rows x %d columns, extra %s\n", i, p.mRows, p.mColumns,
                    Show(p.mExtraRow).c_str());
        for (const std::string& row : p.mRowTexts)
            std::printf("  %s\n", Show(row).c_str());
    }
    for (size_t i = 0; i < d.Jigsaws().size(); ++i)
    {
        const MvJigsawInfo& j = d.Jigsaws()[i];
        std::printf("jigsaw %zu: %zu pieces\n", i, j.mSrcRects.size());
        // Stops at the shorter of the source and destination lists, so unequal lengths never index
        // past either one.
        for (size_t n = 0; n < j.mSrcRects.size() && n < j.mDstRects.size(); ++n)
            std::printf("  %zu: (%g, %g, %g, %g) -> (%g, %g, %g, %g)\n", n, j.mSrcRects[n].mX,
                        j.mSrcRects[n].mY, j.mSrcRects[n].mWidth, j.mSrcRects[n].mHeight,
                        j.mDstRects[n].mX, j.mDstRects[n].mY, j.mDstRects[n].mWidth,
                        j.mDstRects[n].mHeight);
    }
    for (size_t i = 0; i < d.Sliders().size(); ++i)
    {
        const MvSliderPuzzleInfo& s = d.Sliders()[i];
        std::printf("slider %zu: %d x %d, key %d\n", i, s.mWidth, s.mHeight, s.mKey);
        for (const MvSliderEntry& e : s.mSliders)
            std::printf("  id %d dir %d (%d, %d, %d, %d) -> (%d, %d, %d, %d)\n", e.mId, e.mDir,
                        e.mRect.mX, e.mRect.mY, e.mRect.mW, e.mRect.mH, e.mTarget.mX, e.mTarget.mY,
                        e.mTarget.mW, e.mTarget.mH);
    }
    for (size_t i = 0; i < d.Circuits().size(); ++i)
    {
        const MvCircuitInfo& c = d.Circuits()[i];
        std::printf("circuit %zu: start %d, end %d, breakers %d, size %d\n", i, c.mStart, c.mEnd,
                    c.mBreakers, c.mSize);
    }
    for (size_t i = 0; i < d.Arcades().size(); ++i)
    {
        const MvArcadeInfo& a = d.Arcades()[i];
        std::printf("arcade %zu: %d rows x %d columns (cells: up left down right, 1 open)\n", i,
                    a.mRows, a.mCols);
        for (const auto& row : a.mCells)
        {
            std::printf(" ");
            for (const MvArcadeCell& cell : row)
                std::printf(" %d%d%d%d", cell.mUp, cell.mLeft, cell.mDown, cell.mRight);
            std::printf("\n");
        }
    }
}

void DumpStages(const MvDataManager& d)
{
    // Shared by the objects of each location and the stage's database objects so both print alike.
    const auto printObject = [](const MorvessaObject& o)
    {
        // The object's position comes from its mover, not from a field of the object.
        const XeVector2d pos = o.mMover.GetPos();
        std::printf("    object %d %s (%s, %s) at (%g, %g) z %d image %s, %zu screen and %zu zoom "
                    "polygons\n",
                    o.mId, o.mName.c_str(), o.mDrawer.c_str(), o.mScriptTag.c_str(), pos.x, pos.y,
                    o.mZ, o.mSmallImage.c_str(), o.mScrHspots.size(), o.mZoomHspots.size());
    };
    for (size_t i = 0; i < d.Stages().size(); ++i)
    {
        const MvStage& s = *d.Stages()[i];
        std::printf("stage %zu: %s, unique id %d, start level %d, last %d, images %s\n", i,
                    Show(s.mName).c_str(), s.mUniqueId, s.mStartLevel, int(s.mLastStage),
                    s.mImageGrp.c_str());
        for (const auto& location : s.mLocations)
        {
            std::printf("  location %s: %zu objects\n", Show(location->mName).c_str(),
                        location->mObjects.size());
            for (const auto& o : location->mObjects)
                printObject(*o);
        }
        std::printf("  database objects: %zu\n", s.mDbObjects.size());
        for (const auto& o : s.mDbObjects)
            printObject(*o);
    }
}

// One --dump choice: the argument is compared with name and print is called after the summary.
struct Dump
{
    const char* name;
    void (*print)(const MvDataManager&);
};

const Dump kDumps[] = {{"dialogs", DumpDialogs},
                       {"books", DumpBooks},
                       {"credits", DumpCredits},
                       {"puzzles", DumpPuzzles},
                       {"stages", DumpStages}};

} // namespace

// Parses the arguments, enters the folder, reads the properties, loads the data and prints it;
// returns 2 for bad arguments, 1 for any failure and 0 on success.
int RunLoadMode(const std::vector<std::string>& args)
{
    std::string folder;
    const Dump* dump = nullptr;
    for (size_t i = 0; i < args.size(); ++i)
    {
        // --dump needs a following value; a trailing "--dump" falls to the last branch and is
        // rejected.
        if (args[i] == "--dump" && i + 1 < args.size())
        {
            // The pre-increment consumes the value so the loop does not take it for the folder.
            const std::string what = args[++i];
            for (const Dump& d : kDumps)
                if (what == d.name)
                    dump = &d;
            // On the first --dump, a name matching no table leaves dump null and rejects the
            // arguments.
            if (!dump)
                return 2;
        }
        else if (folder.empty() && !args[i].empty() && args[i][0] != '-')
            folder = args[i];
        else
            return 2;
    }
    if (folder.empty())
        return 2;

    // The game's data paths are relative to its program folder.
    if (folder[0] != '/')
        folder = platform::CurrentDirectory() + "/" + folder;
    // Entering the folder makes the relative paths below, starting with "properties/default.xml",
    // resolve inside it; the folder was made absolute just above, so messages show the full path.
    if (!platform::SetCurrentDirectory(folder))
    {
        std::fprintf(stderr, "xedata load: cannot enter the folder %s\n", folder.c_str());
        return 1;
    }

    ToolOwner owner;
    const std::string propertiesFile = "properties/default.xml";
    std::string bytes;
    std::string error;
    // A missing or unreadable file stops the run with the reader's error text.
    if (!platform::ReadRegularFile(propertiesFile, bytes, &error))
    {
        std::fprintf(stderr, "xedata load: cannot read %s/%s: %s\n", folder.c_str(),
                     propertiesFile.c_str(), error.c_str());
        return 1;
    }
    FrameworkX::Buffer buffer;
    buffer.SetBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // The parser is given the owner, which as a property store receives the values through its Set
    // overrides.
    FrameworkX::PropertiesParser parser(&owner);
    if (!parser.ParseBuffer(buffer, propertiesFile))
    {
        std::fprintf(stderr, "xedata load: %s\n", parser.ErrorText().c_str());
        return 1;
    }

    // The data manager shares the owner, so its property lookups see the values parsed above; the
    // properties must therefore be parsed first.
    MvDataManager data(&owner);
    // A loader failure surfaces as an exception whose text is printed unchanged, so it matches
    // what the game reports.
    try
    {
        data.LoadData("/");
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // On success the summary always prints, and the chosen dump follows it.
    std::printf("loaded %s\n", folder.c_str());
    PrintSummary(data);
    if (dump)
        dump->print(data);
    return 0;
}
