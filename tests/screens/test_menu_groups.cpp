// The main menu's pictures by time of day: the half the start-up queues
// (from the configuration or the hour, without a random draw), and each
// menu's keeping of its own half only.

#include "screens/mv_menu_groups.h"

#include "gamedata/xe_xml_data.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_resource_manager.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <stdexcept>
#include <string>

namespace
{

TEST(MenuGroups, TheStartUpQueuesTheHalfOfTheConfigurationOrTheHour)
{
    struct Case
    {
        int hour, minute;
        int menuState; // -1: not in the configuration
        const char* group;
    } cases[] = {
        {10, 0, -1, kMvMenuDayGroup},
        {7, 0, -1, kMvMenuDayGroup},
        {18, 59, -1, kMvMenuDayGroup},
        {19, 0, -1, kMvMenuNightGroup},
        {6, 59, -1, kMvMenuNightGroup},
        {0, 0, -1, kMvMenuNightGroup},
        {23, 0, 1, kMvMenuDayGroup},
        {10, 0, 2, kMvMenuNightGroup},
        {12, 0, 0, kMvMenuDayGroup},
        {12, 0, 3, kMvMenuNightGroup},
        {12, 0, 7, nullptr}, // the bare scene draws neither
        {20, 0, -1, kMvMenuNightGroup},
    };
    platform::ManualClock clock;
    platform::SetClockSource(&clock);
    // The menu draws its variant later; a draw here would shift every one
    // after it.
    int draws = 0;
    platform::SetRandSource(
        [&draws]
        {
            ++draws;
            return 0;
        });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << " state " << c.menuState);
        TiXmlDocument cfg;
        cfg.Parse("<XE_GAME_CONFIG/>");
        if (c.menuState != -1)
            XeXmlData::set_int(cfg, "MenuState", c.menuState);
        clock.SetLocalTime(c.hour, c.minute);
        const char* group = MvMenuGroupOfTimeOfDay(cfg);
        EXPECT_EQ(group ? std::string(group) : "none", c.group ? std::string(c.group) : "none");
    }
    EXPECT_EQ(draws, 0);
    platform::SetRandSource(nullptr);
    platform::SetClockSource(nullptr);
}

class MenuHalves : public ::testing::Test
{
protected:
    ~MenuHalves() override
    {
        mManager.reset();
        FrameworkX::GetDefaultImageRegistryHost().PurgeUnusedSharedImages();
    }
    void Png(const std::string& name)
    {
        FrameworkX::ImageLib::Image image;
        ASSERT_TRUE(image.Allocate(4, 4));
        std::string error;
        ASSERT_TRUE(FrameworkX::ImageLib::WritePng(mDir / name, &image, &error)) << error;
    }
    // One picture in each of the menu's groups; the night's file missing
    // when asked.
    FrameworkX::ResourceManager& Manager(bool nightMissing = false)
    {
        Png("pole.png");
        Png("day.png");
        if (!nightMissing)
            Png("night.png");
        const auto group = [this](const char* id, const char* picture, const char* file)
        {
            return std::string("<Resources id=\"") + id + "\"><Image id=\"" + picture +
                   "\" path=\"" + mDir / file + "\"/></Resources>";
        };
        const std::string manifest = "<ResourceManifest>" + group("Menu", "POLE", "pole.png") +
                                     group("MenuDay", "SKY", "day.png") +
                                     group("MenuNight", "SKY_N", "night.png") +
                                     "</ResourceManifest>";
        EXPECT_TRUE(xetest::WriteFileBytes(mDir / "resources.xml", manifest));
        mManager = std::make_unique<FrameworkX::ResourceManager>();
        EXPECT_TRUE(mManager->ParseManifest(mDir / "resources.xml")) << mManager->ErrorText();
        return *mManager;
    }
    bool Loaded(const std::string& id) { return mManager->FindLoadedImage(id).GetImage(); }

    xetest::TempDir mDir;
    std::unique_ptr<FrameworkX::ResourceManager> mManager;
};

// As the start-up left them by day, then menus of one variant after the
// other: only the shown half stays, and the common group throughout.
TEST_F(MenuHalves, EachMenuKeepsItsHalfLoadedAndFreesTheOther)
{
    FrameworkX::ResourceManager& manager = Manager();
    ASSERT_TRUE(manager.LoadGroup(kMvMenuGroup));
    ASSERT_TRUE(manager.LoadGroup(kMvMenuDayGroup));
    FrameworkX::MemoryImage* daySky = manager.FindLoadedImage("SKY").GetImage();
    MvMenuKeepHalfOf(manager, 1);
    EXPECT_EQ(manager.FindLoadedImage("SKY").GetImage(), daySky); // kept, not loaded again
    const struct
    {
        int variant;
        bool day, night;
    } steps[] = {
        {1, true, false}, {3, false, true},  {2, false, true},
        {0, true, false}, {7, false, false}, {2, false, true},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.variant);
        MvMenuKeepHalfOf(manager, s.variant);
        EXPECT_TRUE(Loaded("POLE"));
        EXPECT_EQ(Loaded("SKY"), s.day);
        EXPECT_EQ(Loaded("SKY_N"), s.night);
        EXPECT_EQ(manager.IsGroupLoaded(kMvMenuDayGroup), s.day);
        EXPECT_EQ(manager.IsGroupLoaded(kMvMenuNightGroup), s.night);
    }
}

TEST_F(MenuHalves, AHalfThatCannotLoadThrowsNamingIt)
{
    FrameworkX::ResourceManager& manager = Manager(true);
    try
    {
        MvMenuKeepHalfOf(manager, 3);
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind(
                      "MvMenuKeepHalfOf(): Loading resource group MenuNight Failed: ", 0),
                  0u)
            << e.what();
    }
    MvMenuKeepHalfOf(manager, 0);
    EXPECT_TRUE(Loaded("SKY"));
}

} // namespace
