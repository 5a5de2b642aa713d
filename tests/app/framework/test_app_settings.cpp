// Properties and the registry settings over the settings store, with the
// user folders pointed at a temporary folder.

#include "app_harness.h"

#include "platform/files.h"
#include "platform/settings_store.h"
#include "support/xe_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameworkX;
using xetest::TestApp;

namespace
{

const char* const kKey = "Xenthora\\MorvessaTn";

TEST(AppProperties, TextsWithFallbacksAndReplacement)
{
    TestApp app;
    // An unknown property gives an empty text. The Or form returns its fallback only for an
    // unknown property.
    EXPECT_EQ(app.GetPropertyText("FATAL_ERROR"), "");
    EXPECT_EQ(app.GetPropertyTextOr("FATAL_ERROR", "FATAL ERROR"), "FATAL ERROR");
    app.SetPropertyText("FATAL_ERROR", L"Oops");
    // The second set replaces the first. é (U+00E9) comes back in the narrow text as the single
    // byte 0xE9.
    app.SetPropertyText("FATAL_ERROR", L"Fehler \u00e9");
    EXPECT_EQ(app.GetPropertyTextOr("FATAL_ERROR", "FATAL ERROR"), "Fehler \xE9");
    // A text the narrow form cannot hold comes back empty, not as the fallback.
    app.SetPropertyText("Wide", L"\u4e2d");
    EXPECT_EQ(app.GetPropertyTextOr("Wide", "x"), "");
}

TEST(AppIdentity, TheProgramsVersionIsTheBuildsAndHeadsTheCrashReport)
{
    xetest::ClockScope clock;
    TestApp app;
    app.mProdName = "MorvessaTn";
    // The version the build states, such as "1.03".
    ASSERT_FALSE(app.mProductVersion.empty());
    EXPECT_NE(app.mProductVersion.find('.'), std::string::npos) << app.mProductVersion;
    EXPECT_EQ(app.mProductVersion.find_first_not_of("0123456789."), std::string::npos);
    // 3723 seconds (and a bit) after the application was built, windowed.
    clock.mClock.AdvanceMs(3723 * 1000 + 999);
    app.mIsWindowed = true;
    // The thread number is printed in upper-case hex without a prefix: 0x1A2B gives 1A2B.
    app.mPrimaryThreadNumber = 0x1A2B;
    EXPECT_EQ(app.DescribeForCrashReport(),
              "Product: MorvessaTn\r\nVersion: " + app.mProductVersion +
                  "\r\nTime Loaded: 01:02:03\r\nFullscreen: No\r\nPrimary ThreadId: 1A2B\r\n");
    app.mIsWindowed = false;
    EXPECT_NE(app.DescribeForCrashReport().find("\r\nFullscreen: Yes\r\n"), std::string::npos);
    // Reading from the program folder gives the build's version. A library without one, and an
    // empty path, both give an empty text.
    EXPECT_EQ(app.ReadProductVersion(app.mProgramDir), app.mProductVersion);
    EXPECT_EQ(app.ReadProductVersion("/usr/lib/libSDL2.so"), "");
    EXPECT_EQ(app.ReadProductVersion(""), "");
}

TEST(AppProperties, ReadFromTheFileWithErrorsReported)
{
    xetest::TempDir dir;
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "default.xml",
                                       "<Properties>\n"
                                       "  <String id=\"MvDataDir\">data</String>\n"
                                       "  <Boolean id=\"Fast\">true</Boolean>\n"
                                       "  <Integer id=\"Count\">7</Integer>\n"
                                       "  <StringArray id=\"L\"><String>a</String></StringArray>\n"
                                       "</Properties>\n"));
    ASSERT_TRUE(xetest::WriteFileBytes(dir / "bad.xml",
                                       "<Properties><String id=\"Before\">kept</String>\n"
                                       "<Integer id=\"N\">12abc</Integer></Properties>"));
    TestApp app;
    EXPECT_TRUE(app.LoadProperties(dir / "default.xml"));
    EXPECT_EQ(app.GetPropertyText("MvDataDir"), "data");
    EXPECT_TRUE(app.mBoolProperties["Fast"]);
    EXPECT_EQ(app.mIntProperties["Count"], 7);
    EXPECT_EQ(app.mStringListProperties["L"].size(), 1u);

    // Load failures are reported on stderr, captured here to check their wording.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.LoadProperties(dir / "missing.xml"));
    // A missing file and a bad value both make LoadProperties return false.
    EXPECT_FALSE(app.LoadProperties(dir / "bad.xml"));
    const std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_NE(boxes.find("Unable to open properties file " + (dir / "missing.xml")),
              std::string::npos)
        << boxes;
    EXPECT_NE(boxes.find("Line 2 in File '" + (dir / "bad.xml") + "'"), std::string::npos) << boxes;
    // What was read before the bad line stays loaded.
    EXPECT_EQ(app.GetPropertyText("Before"), "kept");
}

// ScopedUserFolders points the user folders at a temporary folder for each test, so no test sees a
// settings store left by another.
class RegistrySettings : public ::testing::Test
{
protected:
    xetest::ScopedUserFolders mFolders;
};

TEST_F(RegistrySettings, ValuesSurviveARestart)
{
    {
        TestApp app;
        app.mRegistryPath = kKey;
        app.LoadRegistrySettings();
        // A first start keeps the defaults and marks the run.
        EXPECT_EQ(app.mMusicVolume, 0.85);
        EXPECT_FALSE(app.mIsWindowed);
        EXPECT_EQ(app.mPreferredX, -1);
        // Loading marks the run as in progress by writing InProgress = 1.
        int inProgress = 0;
        EXPECT_TRUE(app.ReadRegInt("InProgress", inProgress));
        EXPECT_EQ(inProgress, 1);

        app.mMusicVolume = 0.57;
        app.mSfxVolume = 0.3;
        app.mIsWindowed = true;
        app.mPreferredX = 120;
        app.mPreferredY = -8;
        app.UseCustomCursors(true);
        app.mWaitForVSync = true;
        // Silence(false) is the mute that appears in mMuteCount after the restart.
        app.Silence(false);
        app.Silence(true); // lost focus: not saved
        app.SaveRegistrySettings();
    }
    TestApp app;
    app.mRegistryPath = kKey;
    app.LoadRegistrySettings();
    // Volumes are stored as whole hundredths cut toward zero. 0.57 * 100 is just under 57 in
    // binary floating point, so 56 is stored and 0.56 read back. 0.3 survives as 30.
    EXPECT_EQ(app.mMusicVolume, 0.56) << "levels are saved in whole hundredths, cut";
    EXPECT_EQ(app.mSfxVolume, 0.3);
    EXPECT_TRUE(app.mIsWindowed);
    EXPECT_EQ(app.mPreferredX, 120);
    EXPECT_EQ(app.mPreferredY, -8);
    EXPECT_TRUE(app.mCustomCursors);
    EXPECT_TRUE(app.mWaitForVSync);
    EXPECT_EQ(app.mMuteCount, 1);
    EXPECT_EQ(app.mAutoMuteCount, 0);
}

TEST_F(RegistrySettings, StoredValuesAreReadAsTheirTypeAllows)
{
    struct Case
    {
        const char* name;
        bool asText;
        int value;
        const char* check;
    };
    // Each row writes one raw value, then a fresh application loads it. 150 hundredths gives 1.5,
    // unclamped. A mute count of 1000 reads as 1 and -3 as 0. ScreenMode is windowed only for the
    // number 0; text where a number belongs, or 7, leaves full screen.
    const Case cases[] = {
        {"MusicVolume", false, 150, "music 1.5"}, // not clamped
        {"Muted", false, 1000, "muted 1"},        // a damaged count is one mute
        {"Muted", false, -3, "muted 0"},
        {"ScreenMode", true, 0, "full screen"}, // text where a number belongs
        {"ScreenMode", false, 0, "windowed"},
        {"ScreenMode", false, 7, "full screen"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.check);
        {
            TestApp writer;
            writer.mRegistryPath = kKey;
            // Erasing first removes a value of the other type left by an earlier row under the
            // same name.
            writer.EraseRegValue(c.name);
            if (c.asText)
                writer.WriteRegString(c.name, std::to_string(c.value));
            else
                writer.WriteRegInt(c.name, c.value);
        }
        TestApp app;
        app.mRegistryPath = kKey;
        app.LoadRegistrySettings();
        const std::string check = c.check;
        if (check == "music 1.5")
            EXPECT_EQ(app.mMusicVolume, 1.5);
        else if (check == "muted 1")
            EXPECT_EQ(app.mMuteCount, 1);
        else if (check == "muted 0")
            EXPECT_EQ(app.mMuteCount, 0);
        else if (check == "windowed")
            EXPECT_TRUE(app.mIsWindowed);
        else
            EXPECT_FALSE(app.mIsWindowed);
    }
}

TEST_F(RegistrySettings, ValueNamesMayCarrySubkeys)
{
    TestApp app;
    app.mRegistryPath = std::string(kKey) + "\\"; // a trailing separator is dropped
    // A name with separators is split: the last part is the value and the parts before it are
    // subkeys. A\\B\\C becomes value C in key ...\\A\\B.
    EXPECT_TRUE(app.WriteRegInt("A\\B\\C", 5));
    EXPECT_TRUE(app.WriteRegString("Test3D\\RuntimeError", "lost device"));

    platform::SettingsStore store(platform::SettingsStore::DefaultPath());
    platform::SettingsKey key;
    ASSERT_EQ(store.OpenKey("SOFTWARE\\Xenthora\\MorvessaTn\\A\\B", key), platform::ERROR_SUCCESS);
    uint32_t type = 0;
    uint32_t value = 0;
    // size is the buffer's byte count on input, four bytes for the 32-bit value.
    uint32_t size = 4;
    EXPECT_EQ(store.QueryValue(key, "C", &type, &value, &size), platform::ERROR_SUCCESS);
    EXPECT_EQ(type, platform::REG_DWORD);
    EXPECT_EQ(value, 5u);
    store.CloseKey(key);

    uint32_t textSize = 64;
    char text[64] = {};
    EXPECT_TRUE(app.ReadRegData("Test3D\\RuntimeError", &type, text, &textSize));
    EXPECT_EQ(type, platform::REG_SZ);
    EXPECT_EQ(textSize, 12u) << "the text and its terminator";
    EXPECT_STREQ(text, "lost device");
    // Four bytes cannot hold the twelve-byte text, so the read fails.
    textSize = 4;
    EXPECT_FALSE(app.ReadRegData("Test3D\\RuntimeError", &type, text, &textSize))
        << "a buffer too small";

    int out = 9;
    // Erasing the value makes the read below fail.
    app.EraseRegValue("A\\B\\C");
    EXPECT_FALSE(app.ReadRegInt("A\\B\\C", out));
    EXPECT_EQ(out, 9) << "a failed read leaves the value alone";
}

TEST_F(RegistrySettings, AnEmptyPathSwitchesTheRegistryOff)
{
    TestApp app;
    app.mRegistryPath = kKey;
    // A RegistryKey property set to empty overrides mRegistryPath on load. The path is cleared yet
    // the load counts as done. After that, saves, writes and reads do nothing and no store file is
    // created.
    app.SetPropertyText("RegistryKey", L"");
    app.LoadRegistrySettings();
    EXPECT_TRUE(app.mRegistryLoaded);
    EXPECT_EQ(app.mRegistryPath, "");
    app.SaveRegistrySettings();
    EXPECT_FALSE(app.WriteRegInt("MusicVolume", 10));
    int value = 0;
    EXPECT_FALSE(app.ReadRegInt("MusicVolume", value));
    EXPECT_FALSE(platform::FileExists(platform::SettingsStore::DefaultPath()));
}

} // namespace
