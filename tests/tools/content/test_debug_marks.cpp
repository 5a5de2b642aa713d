// What the shipped pictures must not carry: the resource id and cel numbers
// (only a debugging run of the generator prints them) and the names of the
// scene objects (the game shows those on hover). A mark or name is found by
// painting it again over the picture: where it already stands, painting it
// once more changes nothing under its solid core.

#include "../../../tools/content/art.h"
#include "../../../tools/content/glyphs.h"
#include "../../../tools/content/image_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace content;

namespace
{

class ShippedPictures : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(LoadFaces(XE_TEST_DATA_DIR "/../game/fonts", &error)) << error;
    }

    static std::vector<ArtEntry> All()
    {
        std::vector<ArtEntry> all;
        for (const std::vector<ArtEntry>& table :
             {ShellArt(), Stage0Art(), Stage1Art(), MenuArt(), PagesArt()})
            for (const ArtEntry& e : table)
                if (e.mPaint)
                    all.push_back(e);
        return all;
    }

    static ArtEntry Find(const std::string& id)
    {
        for (const ArtEntry& e : All())
            if (e.mId == id)
                return e;
        ADD_FAILURE() << id << " is in no table";
        return ArtEntry();
    }

    static bool Near(uint32_t a, uint32_t b)
    {
        for (int shift : {0, 8, 16, 24})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24)
                return false;
        return true;
    }

    // The share of the mark's solid pixels (alpha >= minAlpha on a clear
    // canvas) that painting the mark over the picture leaves as they were;
    // -1 when the mark has too few solid pixels to tell.
    static double AlreadyThere(const Canvas& picture, const std::function<void(Canvas&)>& mark,
                               int minAlpha)
    {
        Canvas alone(picture.Width(), picture.Height());
        mark(alone);
        Canvas over = picture;
        mark(over);
        int solid = 0, same = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                if (int(alone.Get(x, y) >> 24) >= minAlpha)
                {
                    ++solid;
                    same += Near(picture.Get(x, y), over.Get(x, y));
                }
        return solid < 8 ? -1 : double(same) / solid;
    }
};

// No shipped picture carries its id along its bottom edge or its cel
// numbers in the corners.
TEST_F(ShippedPictures, CarryNoIdOrCelMarks)
{
    int looked = 0;
    for (const ArtEntry& e : All())
    {
        const Canvas c = e.mPaint(e);
        const double there = AlreadyThere(c, [&](Canvas& k) { MarkCels(k, e); }, 200);
        if (there < 0)
            continue;
        ++looked;
        EXPECT_LT(there, 0.8) << e.mId << " carries its marks";
    }
    EXPECT_GT(looked, 50);
}

// Scene objects and the easel's boards carry no printed name, wherever the
// old pictures wrote it.
TEST_F(ShippedPictures, CarryNoObjectNames)
{
    const struct
    {
        const char* mId;
        const char* mName;
        double mX, mY; // the name's centre as fractions of the cel
        double mPx;
    } cases[] = {
        {"MV_IMG_S0_COAT_CABINET", "CABINET", 0.5, 0.62, 17},
        {"MV_IMG_S0_TOBB", "TOBB", 0.5, 0.62, 17},
        {"MV_IMG_S0_PORTRAIT", "PORTRAIT", 0.5, 0.62, 17},
        {"MV_IMG_S0_PROJECTOR", "PROJECTOR", 0.5, 0.62, 17},
        {"MV_IMG_S0_BOOKSHELF", "BOOKS", 0.5, 0.62, 17},
        {"MV_IMG_S0_WORKSHOP_DOOR", "DOOR", 0.5, 0.62, 17},
        {"MV_IMG_S0_GREAT_CLOCK", "CLOCK", 0.5, 0.62, 17},
        {"MV_IMG_S0_TELESCOPE", "TELESCOPE", 0.5, 0.62, 17},
        {"MV_IMG_S1_LOCKER", "LOCKER", 0.5, 0.62, 17},
        {"MV_IMG_S1_WARDEN_DOOR", "WARDEN", 0.5, 0.62, 17},
        {"MV_IMG_S0_EASEL_DIAGRAM", "DIAGRAM", 0.5, 0.9, 16},
        {"MV_IMG_S0_EASEL_SKETCHES", "SKETCHES", 0.5, 0.9, 16},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.mId);
        const ArtEntry e = Find(t.mId);
        ASSERT_TRUE(e.mPaint);
        const Canvas c = e.mPaint(e);
        for (int cel = 0; cel < e.mCols; ++cel)
        {
            const double there = AlreadyThere(
                c,
                [&](Canvas& k)
                {
                    Label(k, t.mName, t.mPx, shell::kCream, shell::kInk,
                          cel * e.mCelWidth + int(e.mCelWidth * t.mX), int(e.mCelHeight * t.mY), 2);
                },
                250);
            ASSERT_GE(there, 0);
            EXPECT_LT(there, 0.8) << "cel " << cel << " carries " << t.mName;
        }
    }
}

// By default the writer puts the painted picture in the file as it stands;
// asked for debug marks, it writes the id and cel numbers over it.
TEST_F(ShippedPictures, DebugMarksOnlyWhenAsked)
{
    const ArtEntry e = Find("MV_IMG_S0_TOBB");
    ASSERT_TRUE(e.mPaint);
    const std::string root = (std::filesystem::temp_directory_path() /
                              ("xe_debug_marks_" + std::to_string(::getpid())))
                                 .string();
    auto written = [&](bool marks)
    {
        Output out(root + (marks ? "/marked" : "/plain"), true);
        EXPECT_TRUE(WriteArt(out, e, marks));
        std::ifstream in(out.PathOf(e.mPath + ".png"), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    const Canvas painted = e.mPaint(e);
    Canvas marked = painted;
    MarkCels(marked, e);
    EXPECT_EQ(written(false), EncodePng(painted.View()));
    EXPECT_EQ(written(true), EncodePng(marked.View()));
    EXPECT_NE(EncodePng(painted.View()), EncodePng(marked.View()));
    std::filesystem::remove_all(root);
}

} // namespace
