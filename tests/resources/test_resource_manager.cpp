/*
 * Exercises ResourceManager in a temporary working folder. Each test writes PNG or JPEG files and
 * a manifest, parses it into a fresh manager, and then loads, counts or unloads groups by name.
 * Fake hosts stand in for sound and font loading and record what the manager asks of them.
 * ScopedPublished exposes a mounted archive to the file functions, and SurfaceImageHost decodes
 * shared images onto a test display. SetUp changes into the temp folder; TearDown drops the
 * manager before purging shared images and restoring the old folder, because shared images are
 * found by file name.
 */
#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_font.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/named_slot.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_pak.h"
#include "resources/xe_resource_manager.h"

#include "../graphics/display_fixture.h"
#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace FrameworkX;

namespace
{

// Publishes an archive instance for the file functions, restoring the
// previous one, so the archive does not outlive the test.
class ScopedPublished
{
public:
    // The previous archive is read before the slot is overwritten so the destructor can put it
    // back. The slot name carries the process id, so each process has its own slot.
    explicit ScopedPublished(PakInterface* pak) : mOld(FindPakInterface())
    {
        platform::SetNamedSlot(mName, pak);
    }
    ~ScopedPublished() { platform::SetNamedSlot(mName, mOld); }

private:
    std::string mName = "gPakInterfaceP_" + std::to_string(platform::ProcessId());
    PakInterface* mOld;
};

class FakeFont : public Font
{
public:
    // mLoaded defaults to true. FinishFont returns it, so a font built with false makes its load
    // fail.
    explicit FakeFont(const std::string& name, bool loaded = true) : mName(name), mLoaded(loaded) {}
    // The REF check expects a distinct object carrying SYS's name, which this member-wise copy
    // provides.
    Font* Clone() override { return new FakeFont(*this); }

    std::string mName;
    bool mLoaded;
    std::vector<std::string> mTags;
};

class FakeFontHost : public ResourceFontHost
{
public:
    // The name records face, size and bold, e.g. "sys:Sans:12:bold" for Sans at size 12, bold. The
    // three unnamed flags are ignored.
    Font* CreateSystemFont(const std::string& face, int size, bool bold, bool, bool, bool) override
    {
        return new FakeFont("sys:" + face + ":" + std::to_string(size) + (bold ? ":bold" : ""));
    }
    Font* LoadImageFont(const std::string& path) override
    {
        // Any path containing "broken" yields a font that FinishFont then reports as failed.
        return new FakeFont(path, path.find("broken") == std::string::npos);
    }
    Font* CreateStripFont(Image* strip, const std::string& widths) override
    {
        // The strip's width goes into the name, so a 40-pixel strip with fonts/widths.txt becomes
        // "strip:40:fonts/widths.txt".
        return new FakeFont("strip:" + std::to_string(strip->GetWidth()) + ":" + widths);
    }
    bool FinishFont(Font* font, const std::vector<std::string>& tags) override
    {
        FakeFont* f = static_cast<FakeFont*>(font);
        f->mTags = tags;
        return f->mLoaded;
    }
};

class FakeSoundHost : public ResourceSoundHost
{
public:
    // Hands out ids 0, 1 and 2 in turn, and -1 once all three are taken. The id only advances
    // after a successful load.
    int FindFreeSoundId() override { return mNextId < 3 ? mNextId : -1; }
    bool LoadSoundAt(int id, const std::string& path) override
    {
        // Runs before anything else in the load, so a test can hold the loading thread inside it.
        if (mBeforeLoad)
            mBeforeLoad();
        // Paths containing "missing" fail without taking the id.
        if (path.find("missing") != std::string::npos)
            return false;
        mLoaded.push_back(path);
        mNextId = id + 1;
        return true;
    }
    void SetSoundBaseVolume(int id, double volume) override { mVolumes[id] = volume; }
    void SetSoundBasePan(int id, int pan) override { mPans[id] = pan; }
    // Frees are recorded in call order; the sound test expects the reverse of load order.
    void FreeSound(int id) override { mFreed.push_back(id); }

    int mNextId = 0;
    std::vector<std::string> mLoaded;
    std::map<int, double> mVolumes;
    std::map<int, int> mPans;
    std::vector<int> mFreed;
    std::function<void()> mBeforeLoad;
};

// Loads shared images as surface images on a display, as the application
// does, so that the manifest's surface flags have something to act on.
class SurfaceImageHost : public DefaultImageRegistryHost
{
public:
    // mImages gets this object as its host. Its file loader decodes the file with ImageLib, copies
    // the pixels into a new DDImage on the display, and returns nullptr when decoding fails. The
    // decoded copy is freed when the lambda returns.
    explicit SurfaceImageHost(DDInterface* display) : mDisplay(display), mImages(*this)
    {
        mImages.SetFileLoader(
            [this](const std::string& file) -> MemoryImage*
            {
                std::unique_ptr<ImageLib::Image> decoded(ImageLib::LoadImageFile(file, true));
                if (!decoded)
                    return nullptr;
                DDImage* image = new DDImage(mDisplay, this);
                image->SetBits(decoded->GetBits(), decoded->GetWidth(), decoded->GetHeight(), true);
                return image;
            });
    }
    NativeDisplay* GetNativeDisplay() override { return mDisplay; }
    // Acquiring and purging both go straight to the SharedImageMap, so the manager's shared images
    // live in this host.
    SharedImageHandle AcquireSharedImage(const std::string& file, const std::string& variant,
                                         bool* created) override
    {
        return mImages.Acquire(file, variant, created);
    }
    void PurgeUnusedSharedImages() override { mImages.PurgeUnused(); }

private:
    DDInterface* mDisplay;
    SharedImageMap mImages;
};

class ResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // From here on, every relative path the tests use resolves inside the temp folder.
        mOldCwd = platform::CurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(mDir.Path()));
        platform::MakeDirectories("properties");
        platform::MakeDirectories("images");
    }
    void TearDown() override
    {
        // The manager goes first so the images it held are unused by the time the purge runs.
        mManager.reset();
        // Shared images are keyed by name; the next test's files differ.
        GetDefaultImageRegistryHost().PurgeUnusedSharedImages();
        platform::SetCurrentDirectory(mOldCwd);
    }

    void Write(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(xetest::WriteFileBytes(name, bytes));
    }
    void Png(const std::string& name, int w, int h, uint32_t color)
    {
        ImageLib::Image image;
        ASSERT_TRUE(image.Allocate(w, h));
        // Every one of the w*h pixels gets the same 32-bit value; the count is computed in size_t.
        std::fill(image.mBits, image.mBits + size_t(w) * h, color);
        std::string error;
        ASSERT_TRUE(ImageLib::WritePng(name, &image, &error)) << error;
    }
    void Jpeg(const std::string& name, int w, int h, uint32_t color)
    {
        ImageLib::Image image;
        ASSERT_TRUE(image.Allocate(w, h));
        std::fill(image.mBits, image.mBits + size_t(w) * h, color);
        std::string error;
        ASSERT_TRUE(ImageLib::WriteJpeg(name, &image, &error)) << error;
    }
    // The manifest with the groups' bodies, written with ' for ".
    void Manifest(std::string body)
    {
        // Single quotes become double quotes so manifests fit in ordinary C++ strings; no manifest
        // here can hold a literal single quote.
        std::replace(body.begin(), body.end(), '\'', '"');
        Write("properties/resources.xml", "<ResourceManifest>\n" + body + "</ResourceManifest>\n");
    }
    // Each call replaces the previous manager. A result that differs from expectOk is reported
    // together with the manager's error text.
    ResourceManager& Parse(bool expectOk = true)
    {
        mManager = std::make_unique<ResourceManager>();
        const bool ok = mManager->ParseManifest("properties/resources.xml");
        EXPECT_EQ(ok, expectOk) << mManager->ErrorText();
        return *mManager;
    }
    // Returns the message of a ResourceManagerException, or "<nothing thrown>" when fn returns
    // normally. Any other exception reaches the test.
    std::string ThrownBy(const std::function<void()>& fn)
    {
        try
        {
            fn();
        }
        catch (const ResourceManagerException& e)
        {
            return e.what();
        }
        return "<nothing thrown>";
    }

    xetest::TempDir mDir;
    std::string mOldCwd;
    // Outlive the manager, which frees its sounds when it goes.
    FakeSoundHost mSounds;
    FakeFontHost mFonts;
    std::unique_ptr<ResourceManager> mManager;
};

TEST_F(ResourceManagerTest, ManifestDefaultsIdsAndErrors)
{
    // The first row shows how defaults work. idprefix goes before every id, and path is joined to
    // the folder with a single "/" even when the folder already ends in one. "!program" is left
    // alone. A missing id comes from the file name without folder or extension ("sub\back.jpg"
    // gives IMG_back). Defaults carry into the next group, and IMG_LOGO then answers with the
    // sound's path. Failing rows keep what came before the error line, such as the first X or
    // image "a".
    const struct
    {
        const char* what;
        std::string manifest;
        std::string error;                                      // "" when the manifest is read
        std::vector<std::pair<std::string, std::string>> paths; // id -> path
    } cases[] = {
        {"defaults give prefix and folder",
         R"(<ResourceManifest><Resources id="G">
<SetDefaults path="images" idprefix="IMG_"/>
<Image id="ICON" path="icon"/><Image id="LOGO" path="logo"/>
<Image path="sub\back.jpg"></Image>
<SetDefaults path="gfx/"/>
<Image id="A" path="a"/><Image id="B" path="!program"/>
</Resources><Resources id="H"><Sound id="LOGO" path="s"/></Resources>
</ResourceManifest>)",
         "",
         {{"IMG_ICON", "images/icon"},
          {"IMG_back", "images/sub\\back.jpg"},
          {"IMG_A", "gfx/a"},
          {"IMG_B", "!program"},
          {"IMG_LOGO", "gfx/s"}}},
        {"duplicate image id",
         R"(<ResourceManifest>
<Resources id="G">
<Image id="X" path="a"/>
<Image id="X" path="b"/>
</Resources></ResourceManifest>)",
         "Resource already defined. on Line 4 in File 'properties/resources.xml'",
         {{"X", "a"}}},
        {"animation words",
         R"(<ResourceManifest><Resources id="G"><Image path="a" anim="PingPong" cols="3"/>)"
         R"(<Image path="b" anim="bounce"/></Resources></ResourceManifest>)",
         "Invalid animation type. on Line 1 in File 'properties/resources.xml'",
         {{"a", "a"}}},
        // A grid no image can hold is refused before any animation is built for it.
        {"rows beyond any image",
         R"(<ResourceManifest><Resources id="G"><Image path="a" cols="3"/>
<Image path="b" rows="2000000000" anim="pingpong"/></Resources></ResourceManifest>)",
         "Image grid of 2000000000 rows and 1 cols is larger than any image on Line 2 in File "
         "'properties/resources.xml'",
         {{"a", "a"}}},
        {"cols beyond int",
         R"(<ResourceManifest><Resources id="G">)"
         R"(<Image path="b" cols="99999999999" anim="loop"/>)"
         R"(</Resources></ResourceManifest>)",
         "Image grid of 1 rows and 2147483647 cols is larger than any image",
         {}},
        {"more cels than pixels",
         R"(<ResourceManifest><Resources id="G">)"
         R"(<Image path="b" rows="16384" cols="16384"/>)"
         R"(</Resources></ResourceManifest>)",
         "Image grid of 16384 rows and 16384 cols is larger than any image",
         {}},
        {"the largest side is accepted",
         R"(<ResourceManifest><Resources id="G">)"
         R"(<Image path="b" rows="16384" anim="pingpong"/>)"
         R"(<Image path="c" rows="-5" cols="0"/>)"
         R"(</Resources></ResourceManifest>)",
         "",
         {{"b", "b"}, {"c", "c"}}},
        {"system font without size",
         R"(<ResourceManifest><Resources id="G"><Font id="F" path="!sys:Sans" size="0"/>)"
         R"(</Resources></ResourceManifest>)",
         "SysFont needs point size",
         {}},
        {"wrong root",
         R"(<Manifest><Resources id="G"><Image path="a"/></Resources></Manifest>)",
         "Expecting ResourceManifest tag",
         {{"a", "a"}}},
        {"text inside an entry",
         R"(<ResourceManifest><Resources id="G"><Image path="a">oops</Image></Resources>)"
         R"(</ResourceManifest>)",
         "Unexpected element found.",
         {}},
        {"group without id",
         R"(<ResourceManifest><Resources><Image path="a"/></Resources></ResourceManifest>)",
         "No id specified.",
         {}},
        {"entry without path",
         R"(<ResourceManifest><Resources id="G"><Image id="a"/></Resources></ResourceManifest>)",
         "No path specified.",
         {}},
        {"unknown element",
         R"(<ResourceManifest><Resources id="G"><Movie path="a"/></Resources></ResourceManifest>)",
         "Invalid Section 'Movie'",
         {}},
        {"malformed XML",
         R"(<ResourceManifest><Resources id="G"></Wrong></ResourceManifest>)",
         "End 'Wrong' Doesn't Match Start 'Resources' on Line 1",
         {}},
    };
    // The grid rows show the limits. A count too large for int is reported as 2147483647, and
    // 16384 rows alone pass while 16384 by 16384 is refused. Zero or negative counts are accepted.
    for (const auto& c : cases)
    {
        Write("properties/resources.xml", c.manifest);
        ResourceManager& manager = Parse(c.error.empty());
        if (!c.error.empty())
        {
            // Only the start of the message is compared, since several rows leave out the line and
            // file suffix the manager adds.
            EXPECT_EQ(manager.ErrorText().rfind(c.error, 0), 0u)
                << c.what << ": " << manager.ErrorText();
        }
        for (const auto& p : c.paths)
            EXPECT_EQ(manager.FindResourcePath(p.first), p.second) << c.what << ": " << p.first;
    }

    // A manifest that does not exist fails with a message naming its path.
    mManager = std::make_unique<ResourceManager>();
    EXPECT_FALSE(mManager->ParseManifest("properties/none.xml"));
    EXPECT_EQ(mManager->ErrorText().rfind("Resource file not found: properties/none.xml", 0), 0u);
}

TEST_F(ResourceManagerTest, GroupLoadsFromLooseFilesAndFromTheArchive)
{
    const std::string manifest =
        "<Resources id='Init'>\n"
        "<SetDefaults path='images' idprefix='IMG_'/>\n"
        "<Image id='RED' path='red.png' rows='2' cols='2' anim='loop' framedelay='3'/>\n"
        "<Image id='BLUE' path='blue'/>\n"
        "<Image id='PROGRAM' path='!program'/>\n"
        "</Resources>\n";
    // CountGroupResources sees 2 of the 3 entries, leaving out the "!program" one. The group loads
    // under a lower-case name, and "blue" finds blue.jpg with no extension given. The JPEG is
    // lossy, so its low byte is only checked to within 4.
    auto check = [&](ResourceManager& manager)
    {
        ASSERT_EQ(manager.CountGroupResources("Init"), 2);
        ASSERT_TRUE(manager.LoadGroup("init")) << manager.ErrorText();
        MemoryImage* red = manager.GetImageOrThrow("IMG_RED");
        ASSERT_NE(red, nullptr);
        EXPECT_EQ(red->GetWidth(), 8);
        EXPECT_EQ(red->GetBits()[0], 0xFFFF0000u);
        EXPECT_EQ(red->mRows, 2);
        EXPECT_EQ(red->mCols, 2);
        ASSERT_NE(red->mAnimation, nullptr);
        EXPECT_EQ(red->mAnimation->mAnimType, ImageAnimation::ANIM_LOOP);
        EXPECT_EQ(red->mAnimation->mFrameDelay, 3);
        MemoryImage* blue = manager.GetImageOrThrow("IMG_BLUE");
        ASSERT_NE(blue, nullptr);
        EXPECT_EQ(blue->GetHeight(), 16);
        EXPECT_NEAR(int(blue->GetBits()[0] & 0xFF), 0xFF, 4);
        // The program's own image is never loaded, so looking it up throws.
        EXPECT_EQ(ThrownBy([&] { manager.GetImageOrThrow("IMG_PROGRAM"); }),
                  "Image resource not found: IMG_PROGRAM");
    };

    Png("images/red.png", 8, 8, 0xFFFF0000);
    Jpeg("images/blue.jpg", 16, 16, 0xFF0000FF);
    Manifest(manifest);
    check(Parse());
    // Dropping the manager and purging shared images keeps the second pass from reusing images
    // decoded from the loose files.
    mManager.reset();
    GetDefaultImageRegistryHost().PurgeUnusedSharedImages();

    // The same files packed, with no loose copy left.
    std::vector<PakEntry> entries;
    for (const char* name : {"properties/resources.xml", "images/red.png", "images/blue.jpg"})
    {
        PakEntry e;
        e.mName = name;
        // Entries are named with backslash separators, while the manifest still joins its paths
        // with "/".
        std::replace(e.mName.begin(), e.mName.end(), '/', '\\');
        e.mData = xetest::ReadFileBytes(name);
        entries.push_back(e);
        // With each loose file deleted, the second pass has to read from the archive.
        ASSERT_TRUE(platform::RemoveFile(name));
    }
    std::string bytes, error;
    ASSERT_TRUE(BuildPakArchive(entries, bytes, error)) << error;
    Write("main.pak", bytes);
    PakInterface pak;
    // Declared after pak, so it is destroyed first and restores the previous archive before pak
    // goes away.
    ScopedPublished published(&pak);
    ASSERT_TRUE(pak.MountArchive("main.pak")) << pak.ErrorText();
    check(Parse());
}

TEST_F(ResourceManagerTest, AlphaImagesGridsAndSharedImages)
{
    Png("images/sheet.png", 128, 64, 0xFF102030);
    Png("images/grid.png", 32, 32, 0xFF000080);
    Png("images/mask.png", 128, 64, 0xFF000040);
    Png("images/small.png", 4, 4, 0xFF000040);
    Manifest(
        "<Resources id='G'>\n"
        "<Image id='GRID' path='images/sheet.png' cols='4' rows='2' alphagrid='images/grid.png'/>\n"
        "<Image id='SAME' path='images/sheet.png' rows='1' cols='8' dopal='1'/>\n"
        "<Image id='MASKED' path='images/sheet.png' variant='m' alphaimage='images/mask.png'/>\n"
        "</Resources>\n"
        "<Resources id='Bad'>\n"
        "<Image id='MISMATCH' path='images/sheet.png' variant='x' alphaimage='images/small.png'/>\n"
        "</Resources>\n"
        "<Resources id='BadGrid'>\n"
        "<Image id='GMISMATCH' path='images/sheet.png' variant='y' cols='2' "
        "alphagrid='images/grid.png'/>\n"
        "</Resources>\n");
    ResourceManager& manager = Parse();
    ASSERT_TRUE(manager.LoadGroup("G")) << manager.ErrorText();

    MemoryImage* grid = manager.GetImageOrThrow("GRID");
    MemoryImage* same = manager.GetImageOrThrow("SAME");
    MemoryImage* masked = manager.GetImageOrThrow("MASKED");
    // The second entry of a path shares the image and sets its own layout.
    EXPECT_EQ(grid, same);
    EXPECT_EQ(same->mCols, 8);
    // The variant keeps the masked entry apart from the shared sheet.
    EXPECT_NE(masked, grid);
    // Alpha comes from the low byte of the alpha file's pixels (0x80 in grid.png, 0x40 in
    // mask.png) and replaces the top byte of the sheet's 0xFF102030. The 32-by-32 grid repeats
    // over each of the 4 by 2 cels of the 128-by-64 sheet. Pixels at cel edges and the last pixel
    // therefore all read 0x80102030.
    const uint32_t* bits = same->GetBits();
    for (int i : {0, 31, 32, 127, 64 * 128 - 1})
        EXPECT_EQ(bits[i], 0x80102030u) << i;
    EXPECT_EQ(masked->GetBits()[200], 0x40102030u);

    // A 4-by-4 alpha image cannot cover the 128-by-64 sheet.
    EXPECT_FALSE(manager.LoadGroup("Bad"));
    EXPECT_EQ(manager.ErrorText(),
              "AlphaImage size mismatch between images/sheet.png and images/small.png");
    // With two columns and one row each cel is 64 by 64, which the 32-by-32 grid does not match.
    EXPECT_FALSE(manager.LoadGroup("BadGrid"));
    EXPECT_EQ(manager.ErrorText(),
              "GridAlphaImage size mismatch between images/sheet.png and images/grid.png");
}

TEST_F(ResourceManagerTest, FailureConsumesTheEntryAndNamesTheFile)
{
    Png("images/a.png", 4, 4, 0xFF00FF00);
    Png("images/c.png", 4, 4, 0xFF00FF00);
    const std::string full = xetest::ReadFileBytes("images/a.png");
    // Cutting off the last 20 bytes leaves a PNG that fails to decode.
    Write("images/b.png", full.substr(0, full.size() - 20));
    Manifest("<Resources id='G'>\n"
             "<Image id='A' path='images/a.png'/><Image id='B' path='images/b.png'/>"
             "<Image id='C' path='images/c.png'/>\n"
             "</Resources>\n");
    ResourceManager& manager = Parse();
    manager.StartGroup("G");
    // A loads and B fails, which stops the group. A further call still returns false rather than
    // moving on to C.
    EXPECT_TRUE(manager.LoadNextInGroup());
    EXPECT_FALSE(manager.LoadNextInGroup());
    EXPECT_TRUE(manager.HasFailed());
    EXPECT_EQ(manager.ErrorText().rfind("Failed to load image: images/b.png (images/b.png: ", 0),
              0u)
        << manager.ErrorText();
    EXPECT_FALSE(manager.LoadNextInGroup());

    std::string dump;
    // The dump marks where the group's iterator stopped: after B and before C.
    manager.DumpGroup(dump);
    EXPECT_EQ(dump, "About to dump 3 elements from current res group name G\r\n"
                    "A: images/a.png\r\n     res is an image\r\n"
                    "B: images/b.png\r\n     res is an image\r\n"
                    "iterator has reached mCurResGroupItr\r\n"
                    "C: images/c.png\r\n     res is an image\r\n"
                    "Done dumping resources\r\n");

    // A getter reports the load error still recorded, not its own miss.
    EXPECT_EQ(ThrownBy([&] { manager.GetImageOrThrow("C"); }), manager.ErrorText());
    // A new start clears the error; the broken entry fails again, C is reached after it.
    manager.StartGroup("G");
    EXPECT_FALSE(manager.LoadNextInGroup());
    EXPECT_TRUE(manager.HasFailed());
    // After the restart B fails again, and a miss on an unknown id throws that same load error.
    EXPECT_EQ(ThrownBy([&] { manager.GetImageOrThrow("nope"); }).rfind("Failed to load image", 0),
              0u);
}

TEST_F(ResourceManagerTest, UnloadByGroupAndGroupNameCase)
{
    Png("images/a.png", 4, 4, 0xFF00FF00);
    Manifest("<Resources id='Stage1'><Image id='A' path='images/a.png'/></Resources>\n"
             "<Resources id='Menu'><Image id='B' path='images/a.png' variant='b'/>"
             "<Image id='P' path='!program'/></Resources>\n");
    ResourceManager& manager = Parse();
    EXPECT_FALSE(manager.IsGroupLoaded("Menu"));
    EXPECT_TRUE(manager.IsGroupLoaded("None")); // nothing of it missing
    ASSERT_TRUE(manager.LoadGroup("STAGE1"));
    ASSERT_TRUE(manager.LoadGroup("Menu"));
    // The program's entry is never loaded from a file.
    EXPECT_TRUE(manager.IsGroupLoaded("menu"));
    EXPECT_TRUE(manager.IsGroupLoaded("Stage1"));
    EXPECT_EQ(manager.CountGroupResources("stage1"), 0);
    EXPECT_EQ(manager.CountGroupResources("Menu"), 1);
    // An empty name spans every group, here three entries in all.
    EXPECT_EQ(manager.CountGroupResources(""), 3);

    manager.UnloadGroup("stage1"); // names compare exactly here
    EXPECT_NE(manager.GetImageOrThrow("A").GetImage(), nullptr);
    manager.UnloadGroup("Stage1");
    // With Stage1 unloaded, A is gone. B, which loads the same file under another variant, stays.
    EXPECT_EQ(ThrownBy([&] { manager.GetImageOrThrow("A"); }), "Image resource not found: A");
    EXPECT_NE(manager.GetImageOrThrow("B").GetImage(), nullptr);
    EXPECT_FALSE(manager.IsGroupLoaded("Stage1"));
    EXPECT_TRUE(manager.IsGroupLoaded("Menu"));

    // Loaded again after the unload; then everything goes.
    ASSERT_TRUE(manager.LoadGroup("Stage1"));
    EXPECT_NE(manager.GetImageOrThrow("A").GetImage(), nullptr);
    // An empty name unloads every group.
    manager.UnloadGroup("");
    EXPECT_EQ(ThrownBy([&] { manager.GetImageOrThrow("B"); }), "Image resource not found: B");
}

TEST_F(ResourceManagerTest, SoundsAndFontsErrorWithoutALoaderAndLoadWithOne)
{
    Png("images/strip.png", 40, 8, 0xFFFFFFFF);
    Manifest(
        "<Resources id='Sounds'>\n"
        "<SetDefaults path='sounds' idprefix='MvSFX_'/>\n"
        "<Sound id='DOOR' path='door' volume='0.5' pan='-300'/><Sound id='BELL' path='bell'/>\n"
        "</Resources>\n"
        "<Resources id='Fonts'>\n"
        "<SetDefaults path='' idprefix=''/>\n"
        "<Font id='SYS' path='!sys:Sans' size='12' bold='1'/>\n"
        "<Font id='REF' path='!ref:SYS' tags='a, b\tc'/>\n"
        "<Font id='DESC' path='fonts/help.txt'/>\n"
        "<Font id='STRIP' path='fonts/widths.txt' image='images/strip.png'/>\n"
        "</Resources>\n"
        "<Resources id='BadFonts'><Font id='LATE' path='!ref:LATER'/>"
        "<Font id='LATER' path='fonts/x.txt'/></Resources>\n"
        "<Resources id='BrokenFont'><Font id='BROKEN' path='fonts/broken.txt'/></Resources>\n"
        "<Resources id='BadSound'><Sound id='GONE' path='sounds/missing'/></Resources>\n");
    ResourceManager& manager = Parse();

    // With no hosts set, the first sound and the first font fail with messages naming both the
    // file and the id.
    EXPECT_FALSE(manager.LoadGroup("Sounds"));
    EXPECT_EQ(manager.ErrorText(),
              "Failed to load sound: sounds/door (no sound manager for sound 'MvSFX_DOOR')");
    EXPECT_FALSE(manager.LoadGroup("Fonts"));
    EXPECT_EQ(manager.ErrorText(), "Failed to load font: Sans (no font loader for font 'SYS')");

    FakeSoundHost& sounds = mSounds;
    manager.SetSoundHost(&mSounds);
    manager.SetFontHost(&mFonts);
    ASSERT_TRUE(manager.LoadGroup("Sounds")) << manager.ErrorText();
    // The sounds take ids 0 and 1 in manifest order. Volume and pan reach the host only for the
    // entry that sets them.
    EXPECT_EQ(manager.GetSoundOrThrow("MvSFX_DOOR"), 0);
    EXPECT_EQ(manager.FindSoundId("MvSFX_BELL"), 1);
    EXPECT_EQ(sounds.mVolumes, (std::map<int, double>{{0, 0.5}}));
    EXPECT_EQ(sounds.mPans, (std::map<int, int>{{0, -300}}));

    ASSERT_TRUE(manager.LoadGroup("Fonts")) << manager.ErrorText();
    // The cast holds because every font here is made by FakeFontHost.
    auto name = [&](const char* id) { return static_cast<FakeFont*>(manager.GetFontOrThrow(id)); };
    EXPECT_EQ(name("SYS")->mName, "sys:Sans:12:bold");
    EXPECT_EQ(name("REF")->mName, "sys:Sans:12:bold");
    EXPECT_NE(name("REF"), name("SYS"));
    // The tags are split at commas and whitespace, tabs included.
    EXPECT_EQ(name("REF")->mTags, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(name("DESC")->mName, "fonts/help.txt");
    EXPECT_EQ(name("STRIP")->mName, "strip:40:fonts/widths.txt");

    // A reference resolves only to a font loaded earlier, and LATER comes after LATE.
    EXPECT_FALSE(manager.LoadGroup("BadFonts"));
    EXPECT_EQ(manager.ErrorText(), "Ref font not found: LATER");
    EXPECT_FALSE(manager.LoadGroup("BrokenFont"));
    EXPECT_EQ(manager.ErrorText(), "Failed to load font: fonts/broken.txt");
    // The getter reports the recorded load error rather than a plain miss.
    EXPECT_EQ(ThrownBy([&] { manager.GetFontOrThrow("BROKEN"); }),
              "Failed to load font: fonts/broken.txt");
    EXPECT_FALSE(manager.LoadGroup("BadSound"));
    EXPECT_EQ(manager.ErrorText(), "Failed to load sound: sounds/missing");

    manager.UnloadGroup("Sounds");
    // Unloading frees both sounds, last loaded first, and forgets their ids.
    EXPECT_EQ(sounds.mFreed, (std::vector<int>{1, 0}));
    EXPECT_EQ(manager.FindSoundId("MvSFX_DOOR"), -1);
    // Starting a group clears the recorded error, so the getter now reports a plain miss.
    manager.StartGroup("Sounds");
    EXPECT_EQ(ThrownBy([&] { manager.GetSoundOrThrow("MvSFX_DOOR"); }),
              "Sound resource not found: MvSFX_DOOR");
}

TEST_F(ResourceManagerTest, LookupMissOnTheMainThreadLeavesTheLoadingThreadAlone)
{
    Png("images/a.png", 4, 4, 0xFF00FF00);
    Manifest("<Resources id='Common'>\n"
             "<Sound id='S' path='sounds/s'/><Image id='A' path='images/a.png'/>\n"
             "</Resources>\n");
    ResourceManager& manager = Parse();
    FakeSoundHost& sounds = mSounds;
    manager.SetSoundHost(&sounds);

    // The sound's load waits until the main thread has missed a lookup.
    std::mutex mutex;
    std::condition_variable changed;
    bool loading = false;
    bool missed = false;
    // The hook marks that loading has begun, then blocks until the main thread has missed a
    // lookup. The miss therefore happens while the loader is inside the group's first entry.
    sounds.mBeforeLoad = [&]
    {
        std::unique_lock<std::mutex> lock(mutex);
        loading = true;
        changed.notify_all();
        changed.wait(lock, [&] { return missed; });
    };

    int loaded = 0;
    bool failed = true;
    // Loads the whole group on a second thread, counting each entry that loads.
    std::thread loader(
        [&]
        {
            manager.StartGroup("Common");
            while (manager.LoadNextInGroup())
                ++loaded;
            failed = manager.HasFailed();
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Waits until the loader is held inside the sound load.
        changed.wait(lock, [&] { return loading; });
    }
    // The miss must throw a plain not-found, and it must neither stop nor fail the loading thread.
    EXPECT_EQ(ThrownBy([&] { manager.GetImageOrThrow("MISSING"); }),
              "Image resource not found: MISSING");
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock so the waiting hook cannot miss the change.
        missed = true;
    }
    changed.notify_all();
    // Joining orders the loader's writes to loaded and failed before the reads below.
    loader.join();

    // Both entries load: the sound and image A.
    EXPECT_EQ(loaded, 2);
    EXPECT_FALSE(failed);
    EXPECT_NE(manager.GetImageOrThrow("A").GetImage(), nullptr);
}

} // namespace

namespace
{

// The image flags an entry sets at load, on surface images as the game has them.
TEST_F(ResourceManagerTest, ImageFlagsAtLoad)
{
    xetest::TestDisplayHost displayHost(64, 48);
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<DDInterface> display;
    ASSERT_NO_FATAL_FAILURE(
        xetest::OpenTestDisplay("ImageFlagsAtLoad", displayHost, window, display));
    // The host puts shared images on this display, so surface and palette flags have something
    // real to act on.
    SurfaceImageHost host(display.get());

    struct Case
    {
        const char* name;
        std::string attributes;
        uint32_t color;     // of the image file; 0 writes only an alpha file "_<name>.png"
        std::string before; // attributes of an earlier entry of the same file
        bool purge, wantsSurface, surface, palette, wantsPalette, bitsKept;
        int textureFlags;
        uint32_t firstPixel; // what GetBits reads back
    };
    const uint32_t opaque = 0xFF336699;
    const uint32_t seeThrough = 0x80336699;
    // A translucent image marked ddsurface gets no surface and keeps its bits. The alphacolor row
    // expects the alpha file's low byte 0x40 over the colour FF8000.
    const Case cases[] = {
        {"plain", "", opaque, "", false, false, false, false, false, true, 8, opaque},
        {"nobits", "nobits='1'", opaque, "", true, false, false, false, false, false, 8, opaque},
        // No hardware 3D here: the 2D form applies, the 3D one does not.
        {"nobits2d", "nobits2d='1'", opaque, "", true, false, false, false, false, false, 8,
         opaque},
        {"nobits3d", "nobits3d='1'", opaque, "", false, false, false, false, false, true, 8,
         opaque},
        {"ddsurface", "ddsurface='1'", opaque, "", true, true, true, false, false, false, 8,
         opaque},
        {"ddsurface with alpha", "ddsurface='1'", seeThrough, "", false, false, false, false, false,
         true, 8, seeThrough},
        {"dopal", "dopal='1'", opaque, "", false, false, false, true, true, false, 8, opaque},
        // The surface an earlier entry built stays; the palette waits for a restore.
        {"dopal on a surface", "dopal='1'", opaque, "ddsurface='1'", false, true, true, false, true,
         false, 8, opaque},
        {"a4r4g4b4", "a4r4g4b4='1'", opaque, "", false, false, false, false, false, true, 12,
         opaque},
        {"noa8r8g8b8", "noa8r8g8b8='1'", opaque, "", false, false, false, false, false, true, 0,
         opaque},
        {"minsubdivide", "minsubdivide='1' noa8r8g8b8='1'", opaque, "", false, false, false, false,
         false, true, 1, opaque},
        // An image made from its alpha file alone takes the entry's colour.
        {"alphacolor", "alphacolor='FF8000'", 0, "", false, false, false, false, false, true, 8,
         0x40FF8000},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, so no shared image carries over from an earlier case.
        const std::string file = "images/f" + std::to_string(n++) + ".png";
        // With no colour, only the alpha file is written, e.g. "images/_f11.png" for the last
        // case. The entry's path then names a file that does not exist.
        if (c.color)
            Png(file, 8, 4, c.color);
        else
            Png("images/_" + file.substr(7), 8, 4, 0xFF000040);
        std::string entries = "<Resources id='G'>\n";
        // An earlier entry for the same file loads first and can build a surface that the tested
        // entry then shares.
        if (!c.before.empty())
            entries += "<Image id='BEFORE' path='" + file + "' " + c.before + "/>\n";
        entries += "<Image id='IMG' path='" + file + "' " + c.attributes + "/>\n</Resources>\n";
        Manifest(entries);

        // One manager per case, bound to the surface host and destroyed at the end of each pass.
        ResourceManager manager(&host);
        ASSERT_TRUE(manager.ParseManifest("properties/resources.xml")) << manager.ErrorText();
        ASSERT_TRUE(manager.LoadGroup("G")) << manager.ErrorText();
        // Loading with alphacolor must leave the library's global alpha colour at 0xFFFFFF
        // afterwards.
        EXPECT_EQ(ImageLib::gAlphaImageColor, 0xFFFFFFu);
        SharedImageHandle handle = manager.GetImageOrThrow("IMG");
        DDImage* image = handle.GetDDImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->mPurgeBits, c.purge);
        EXPECT_EQ(image->mWantsSurface, c.wantsSurface);
        EXPECT_EQ(image->mSurface != nullptr, c.surface);
        EXPECT_EQ(image->mPalette != nullptr, c.palette);
        EXPECT_EQ(image->mWantsPalette, c.wantsPalette);
        EXPECT_EQ(image->mBits != nullptr, c.bitsKept);
        EXPECT_EQ(image->mTextureFlags, c.textureFlags);
        // GetBits must still yield pixels where the entry has purged its stored bits.
        const uint32_t* bits = image->GetBits();
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(bits[0], c.firstPixel);
    }
}

} // namespace
