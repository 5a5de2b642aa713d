// The menu objects' services as the running game serves them: the screen of
// the application, the emitters of the data tables and the pictures of the
// handles' resource manager, with the errors of unknown ids.

#include "screens/mv_menu_object.h"
#include "screens/mv_menu_services.h"

#include "../level/level_fixture.h"
#include "../widgets/resource_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

TEST(MenuServices, HostServesScreenEmittersAndPictures)
{
    leveltest::LevelHostFixture host;
    xetest::FakeResources resources;
    FrameworkX::MemoryImage lamp;
    lamp.Allocate(8, 8);
    resources.mImages["LAMP"] = &lamp;
    std::unique_ptr<MvMenuServices> services = MakeHostMenuServices(host);

    EXPECT_EQ(services->MenuScreenWidth(), 1024);
    EXPECT_EQ(services->MenuScreenHeight(), 768);
    EXPECT_EQ(services->MenuImage("LAMP"), &lamp);
    EXPECT_ANY_THROW(services->MenuImage("NO_PICTURE"));
    EXPECT_ANY_THROW(services->MenuFont("NO_FONT"));

    // A cloud over the game's data: both emitters of the table's entry.
    MvMenuObjCloud cloud(services.get(), "FLAME", {0, 0}, 255);
    EXPECT_EQ(cloud.mParticles.mEmitters.size(), 2u);
    EXPECT_THROW(MvMenuObjCloud(services.get(), "NO_EMITTER", {0, 0}, 255), std::runtime_error);
}

} // namespace
