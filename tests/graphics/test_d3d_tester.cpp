// The hardware 3D test on a recording device that draws its scenes in
// software, with its cache in a settings map, and its card lists in a
// temporary folder.

#include "graphics/fake_device3d.h"
#include "graphics/xe_d3d_tester.h"
#include "graphics/xe_dd_interface.h"
#include "platform/settings_store.h"
#include "support/xe_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sys/stat.h>

using namespace FrameworkX;
using xetest::FakeDevice3D;

namespace
{

// The settings as the application's reader and writer see them.
class SettingsHost : public DisplayHost
{
public:
    // The host reports a fixed 1024 by 768, 32-bit page-flipped display with an 8 by 8 cursor
    // area, and its other display callbacks do nothing, so only the settings and log calls keep
    // state.
    int GetDrawWidth() const override { return 1024; }
    int GetDrawHeight() const override { return 768; }
    int GetFullScreenBits() const override { return 32; }
    int GetCursorAreaWidth() const override { return 8; }
    int GetCursorAreaHeight() const override { return 8; }
    bool IsFullScreenPageFlip() const override { return true; }
    bool IsSystemPopupShown() const override { return false; }
    void SetVSyncBroken() override {}
    void SetMouseMapGame(const TRect<int>&) override {}

    // One stored setting: its type tag and its bytes exactly as written, terminator included if
    // given, so tests can plant malformed entries directly.
    struct Value
    {
        uint32_t mType;
        std::string mBytes;
    };
    std::map<std::string, Value> mValues;
    // Every line passed to LogDisplayLine, in order.
    std::vector<std::string> mLog;

    bool WriteSettingData(const std::string& name, uint32_t type, const void* data,
                          uint32_t size) override
    {
        // Replaces any earlier value of the same name with a copy of the caller's bytes.
        mValues[name] = Value{type, std::string(static_cast<const char*>(data), size)};
        return true;
    }
    // Supports a size query: with a null buffer only the size is reported, and a buffer smaller
    // than the value gets the needed size and a failure with nothing copied, so a 5000-byte text
    // read into a smaller buffer fails. size must never be null on a found name.
    bool ReadSettingData(const std::string& name, uint32_t* type, void* buffer,
                         uint32_t* size) override
    {
        auto it = mValues.find(name);
        if (it == mValues.end())
            return false;
        if (type)
            *type = it->second.mType;
        const uint32_t n = uint32_t(it->second.mBytes.size());
        if (buffer && *size < n)
        {
            *size = n;
            return false;
        }
        if (buffer)
            std::memcpy(buffer, it->second.mBytes.data(), n);
        *size = n;
        return true;
    }
    void LogDisplayLine(const std::string& line) override { mLog.push_back(line); }

    // c_str stops at the first zero byte, so a stored text with its terminator compares equal to
    // the plain string; operator[] inserts an empty value for a missing name, which reads as "".
    std::string Text(const std::string& name) { return mValues[name].mBytes.c_str(); }
};

class TesterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With mSimulate set the fake device draws the scenes itself, so a run passes; tests that
        // clear it supply the read-back image in mTarget instead.
        mDevice.mSimulate = true;
        // A nonzero adapter identity that the passing run must store: the first byte of the cached
        // DisplayGUID is expected to be 7.
        mDevice.mIdentity.mGuid[0] = 7;
    }
    // Clears the injected failures and the software-renderer acceptance so they do not carry into
    // the next test.
    void TearDown() override { platform::device3d_test::Reset(); }

    // One run of a fresh tester, as a new start of the game would.
    D3DTester& Run(int minimum = 6, int recommended = 14)
    {
        // A new tester per run, so only mHost's settings, mDevice and the card-list folder carry
        // over from earlier runs; a reference from an earlier Run dangles once this replaces it.
        mTester = std::make_unique<D3DTester>();
        mTester->mCardListFolder = mFolder;
        // SetVidMemory takes the recommended size first, the reverse of Run's parameters.
        mTester->SetVidMemory(recommended, minimum);
        // Emptying the draw record first lets a test tell a cached result, with no draws, from a
        // fresh test.
        mDevice.mDraws.clear();
        mTester->Run(nullptr, &mHost, &mDevice);
        return *mTester;
    }

    void WriteFile(const std::string& name, const std::string& text)
    {
        std::ofstream(mFolder + "/" + name, std::ios::binary) << text;
    }

    // mDir must stay declared before mFolder, since members are initialised in declaration order
    // and mFolder reads its path.
    xetest::TempDir mDir;
    std::string mFolder = mDir.Path();
    SettingsHost mHost;
    FakeDevice3D mDevice;
    std::unique_ptr<D3DTester> mTester;
};

TEST_F(TesterFixture, APassIsCachedAndTheCacheSkipsTheDrawing)
{
    D3DTester& first = Run();
    EXPECT_EQ(first.mFailureReason, "");
    EXPECT_EQ(first.mWarning, "");
    EXPECT_TRUE(first.mFreshResult);
    EXPECT_EQ(mDevice.mDraws.size(), 9u); // two pictures in four scenes, one in the last
    EXPECT_EQ(mHost.mValues["Test3D\\Version"].mBytes, std::string("\2\0\0\0", 4));
    EXPECT_EQ(mHost.mValues["Test3D\\DisplayGUID"].mBytes[0], 7);
    // A pass caches the failure reason as a single zero byte, an empty text with its terminator.
    EXPECT_EQ(mHost.mValues["Test3D\\FailureReason"].mBytes, std::string(1, '\0'));

    // The same limits and adapter match the cache, so nothing is drawn.
    D3DTester& second = Run();
    EXPECT_TRUE(mDevice.mDraws.empty());
    EXPECT_FALSE(second.mFreshResult);
    EXPECT_EQ(second.mFailureReason, "");
}

TEST_F(TesterFixture, ChangedSettingsOrAdapterOrACachedFailureTestAgain)
{
    Run();
    Run(8, 14);
    EXPECT_FALSE(mDevice.mDraws.empty()) << "minimum memory changed";
    Run(8, 32);
    EXPECT_FALSE(mDevice.mDraws.empty()) << "recommended memory changed";
    // Changing one byte of the GUID makes the cached adapter identity differ.
    mDevice.mIdentity.mGuid[3] = 1;
    Run(8, 32);
    EXPECT_FALSE(mDevice.mDraws.empty()) << "another adapter";
    // Nothing changed since the last run, which rewrote the cache, so this one is served from it.
    Run(8, 32);
    EXPECT_TRUE(mDevice.mDraws.empty());

    // 23 bytes are the 22 characters plus the terminator.
    mHost.WriteSettingData("Test3D\\FailureReason", platform::REG_SZ, "Clip problem detected.",
                           23);
    D3DTester& t = Run(8, 32);
    EXPECT_FALSE(mDevice.mDraws.empty()) << "a cached failure";
    EXPECT_EQ(t.mFailureReason, "");
    // The fresh pass overwrote the cached failure with an empty text.
    EXPECT_EQ(mHost.Text("Test3D\\FailureReason"), "");
}

TEST_F(TesterFixture, BrokenCacheEntriesAreTestedAgainOrReadSafely)
{
    Run();
    // A text stored without its terminating zero.
    mHost.mValues["Test3D\\Warning"] = {platform::REG_SZ, "Low"};
    D3DTester& t = Run();
    EXPECT_TRUE(mDevice.mDraws.empty());
    // The unterminated text is still read as "Low", and the cache is still used.
    EXPECT_EQ(t.mWarning, "Low");
    // A value of the wrong type, or a text longer than can be read.
    mHost.mValues["Test3D\\Version"] = {platform::REG_SZ, std::string("2\0", 2)};
    Run();
    EXPECT_FALSE(mDevice.mDraws.empty());
    mHost.mValues["Test3D\\Warning"] = {platform::REG_SZ, std::string(5000, 'w')};
    Run();
    EXPECT_FALSE(mDevice.mDraws.empty());
}

TEST_F(TesterFixture, ColourDistanceAndUniformity)
{
    mDevice.mSimulate = false;
    struct Case
    {
        uint32_t mPixel;     // the whole read-back
        uint32_t mOddPixel;  // pixel (3, 4), 0 = same
        const char* mFailure;
        const char* mWarning;
    };
    // For the second case 0x90 - 0x7F = 17 and 17 * 17 = 289 <= 768, so the alpha test passes and
    // the additive test fails; the third matches exactly but one differing pixel makes the alpha
    // result non-uniform.
    const Case cases[] = {
        // Squared distance 33 * 33 > 768 from 0x7F007F.
        {0xFFA0007F, 0, "Alpha blend Not Supported", ""},
        // Within reach of the first test's colour, but not the second's.
        {0xFF90007F, 0, "Additive blend not supported.", ""},
        {0xFF7F007F, 0xFF7E007F, "Additive blend not supported.", "Alpha blend test not uniform."},
    };
    for (const Case& c : cases)
    {
        // Dropping the settings removes the cached result so every case is tested afresh.
        mHost.mValues.clear();
        mDevice.mTarget.mPixels.assign(100 * 100, c.mPixel);
        if (c.mOddPixel)
            mDevice.mTarget.mPixels[4 * 100 + 3] = c.mOddPixel;
        D3DTester& t = Run();
        EXPECT_EQ(t.mFailureReason, c.mFailure);
        EXPECT_EQ(t.mWarning, c.mWarning);
        EXPECT_EQ(mHost.Text("Test3D\\FailureReason"), c.mFailure);
    }
}

TEST(D3DTesterReadBack, DepthsAndChannelPlacement)
{
    platform::TargetPixels in;
    in.mWidth = 1;
    in.mHeight = 1;
    in.mPixels = {0xF81F};
    in.mRedMask = 0xF800;
    in.mGreenMask = 0x07E0;
    in.mBlueMask = 0x001F;
    D3DTestImage out;
    std::string failure;
    in.mBits = 16;
    ASSERT_TRUE(D3DTester::ConvertReadBack(in, out, failure));
    // 0xF81F under 565 masks is full red and blue with no green; each 5-bit channel is shifted up
    // to 8 bits without filling the low bits, giving 0xF8, and alpha is set to 0xFF.
    EXPECT_EQ(out.mBits[0], 0xFFF800F8u);
    in.mBits = 24;
    EXPECT_FALSE(D3DTester::ConvertReadBack(in, out, failure));
    EXPECT_EQ(failure, "Can't test 24-bit mode.");
    in.mBits = 8;
    EXPECT_FALSE(D3DTester::ConvertReadBack(in, out, failure));
    EXPECT_EQ(failure, "Invalid Color Depth");
}

TEST_F(TesterFixture, A24BitTargetFailsTheTest)
{
    // A target that reads back in 24 bits per pixel.
    struct Fake24 : FakeDevice3D
    {
        platform::HResult ReadTarget(platform::TargetPixels& out) override
        {
            // Only the reported depth differs from the normal fake read-back.
            FakeDevice3D::ReadTarget(out);
            out.mBits = 24;
            return platform::DD_OK;
        }
    } device;
    D3DTester t;
    t.mCardListFolder = mFolder;
    t.Run(nullptr, &mHost, &device);
    EXPECT_EQ(t.mFailureReason, "Can't test 24-bit mode.");
}

TEST_F(TesterFixture, InjectedFailuresAndTheSoftwareRendererFail)
{
    // Each injection hits only the next matching call, so each Run sees one failure, and a cached
    // failure does not stop the next run testing.
    platform::device3d_test::FailNextTargetCreation(platform::DDERR_OUTOFMEMORY);
    EXPECT_EQ(Run().mFailureReason,
              "DXError - CreateSurface (Primary): " + DXErrorName(platform::DDERR_OUTOFMEMORY));
    platform::device3d_test::FailNextGeometry(platform::DDERR_GENERIC);
    EXPECT_EQ(Run().mFailureReason,
              "DXError - DrawPrimitive: " + DXErrorName(platform::DDERR_GENERIC));
    platform::device3d_test::FailNextSceneBegin(platform::DDERR_SURFACELOST);
    EXPECT_EQ(Run().mFailureReason,
              "DXError - BeginScene: " + DXErrorName(platform::DDERR_SURFACELOST));

    // A software adapter is refused before any scene is drawn.
    mDevice.mIdentity.mSoftware = true;
    D3DTester& t = Run();
    EXPECT_NE(t.mFailureReason.find("processor"), std::string::npos) << t.mFailureReason;
    EXPECT_TRUE(mDevice.mDraws.empty());
    // TearDown resets this acceptance.
    platform::device3d_test::AcceptSoftwareRenderer(true);
    EXPECT_EQ(Run().mFailureReason, "");
}

TEST_F(TesterFixture, NoA8R8G8B8WarnsAndNeitherFormatFails)
{
    mDevice.mCaps.mTextureFormats = platform::TEXTURE_A4R4G4B4;
    mDevice.mSimulate = false;
    mDevice.mTarget.mPixels.assign(100 * 100, 0xFF7F007F);
    EXPECT_EQ(Run().mWarning, "A8R8G8B8 texture format not supported.");
    mDevice.mCaps.mTextureFormats = platform::TEXTURE_R5G6B5;
    // Clearing the settings makes the new format set be tested rather than any cached result used.
    mHost.mValues.clear();
    EXPECT_EQ(Run().mFailureReason, "A4R4G4B4 and A8R8G8B8 texture formats not supported.");
}

TEST_F(TesterFixture, CardLists)
{
    D3DTester t;
    t.mCardListFolder = mFolder;
    struct Case
    {
        const char* mRefused; // null = no file
        const char* mAccepted;
        int mYear;
        const char* mCard;
        bool mSupported;
    };
    // With no lists, an old driver year admits only names holding "nvidia" or "ati " regardless of
    // case, while year 0 admits any. An accepted list that exists refuses names it lacks; lines
    // are trimmed and matched within the name; a refused-list match wins.
    const Case cases[] = {
        {nullptr, nullptr, 0, "Mesa llvmpipe", true}, // an unknown year counts as recent
        {nullptr, nullptr, 2001, "Mesa llvmpipe", false},
        {nullptr, nullptr, 2001, "NVIDIA GeForce", true},
        {nullptr, nullptr, 2001, "ATI Rage", true},
        {nullptr, nullptr, 2001, "Matisse", false}, // "ati" without the space
        {nullptr, "  radeon  \nfoo\n", 0, "AMD Radeon RX", true},
        {nullptr, "foo\n\n", 0, "AMD Radeon RX", false},
        {"radeon\n", "radeon\n", 0, "AMD Radeon RX", false}, // the refusal wins
        {"intel\n", nullptr, 2001, "NVIDIA", true},
    };
    for (const Case& c : cases)
    {
        // Both lists are removed so each case sees only its own files.
        std::remove((mFolder + "/vhwb.dat").c_str());
        std::remove((mFolder + "/vhw.dat").c_str());
        if (c.mRefused)
            WriteFile("vhwb.dat", c.mRefused);
        if (c.mAccepted)
            WriteFile("vhw.dat", c.mAccepted);
        t.mDriverYear = c.mYear;
        EXPECT_EQ(t.IsCardSupported(c.mCard), c.mSupported) << c.mCard << " " << c.mYear;
    }
}

TEST_F(TesterFixture, UnreadableOrHugeCardListsDoNoHarm)
{
    D3DTester t;
    t.mCardListFolder = mFolder;
    t.mHost = &mHost;
    // A directory in place of the accepted list cannot be read and counts as no list, so every
    // card is accepted.
    ASSERT_EQ(mkdir((mFolder + "/vhw.dat").c_str(), 0700), 0);
    EXPECT_TRUE(t.IsCardSupported("anything"));
    rmdir((mFolder + "/vhw.dat").c_str());
    // Past the first megabyte nothing is read; long lines come in pieces.
    WriteFile("vhw.dat", std::string(9000, 'x') + "\n" + std::string(1 << 20, 'y') + "\nzeta\n");
    // "zeta" lies past the first megabyte, so it is never read and the list refuses it.
    EXPECT_FALSE(t.IsCardSupported("zeta"));
    // The 3999-character name is still found among the 9000 x's, though that line is read in
    // pieces.
    EXPECT_TRUE(t.IsCardSupported(std::string(3999, 'x')));
    EXPECT_FALSE(mHost.mLog.empty());
}

TEST(D3DTesterMemory, SizesAreSummedIn64Bits)
{
    // A 4 GB card with a 1920 x 1080 desktop.
    EXPECT_EQ(D3DTester::TotalVideoMegabytes(32, 1920, 1080, uint64_t(4) << 30),
              4096u + (1920u * 1080u * 4u >> 20));
}

TEST_F(TesterFixture, KnownLowMemoryFailsOrWarns)
{
    mTester = std::make_unique<D3DTester>();
    mTester->mCardListFolder = mFolder;
    mTester->SetVidMemory(14, 6);
    mTester->mDesktopWidth = 0;
    // 4 MB known memory is below the 6 MB minimum.
    mTester->mVideoMemoryBytes = int64_t(4) << 20;
    mTester->Run(nullptr, &mHost, &mDevice);
    EXPECT_EQ(mTester->mFailureReason, "Not enough video memory.");
    mTester = std::make_unique<D3DTester>();
    mTester->mCardListFolder = mFolder;
    mTester->SetVidMemory(14, 6);
    // 8 MB lies between the minimum and the recommended 14 MB and does not fail; the cached
    // failure from the first run is tested again.
    mTester->mVideoMemoryBytes = int64_t(8) << 20;
    mTester->Run(nullptr, &mHost, &mDevice);
    EXPECT_EQ(mTester->mFailureReason, "");
}

} // namespace
