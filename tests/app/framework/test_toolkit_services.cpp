// Script handles and particle images look ids up in the application's own
// resource manager, for exactly as long as the application lives.
#include "app_harness.h"
#include "resources/xe_resource_manager.h"
#include "support/xe_test_support.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_toolkit_services.h"

#include <gtest/gtest.h>

TEST(ToolkitServices, TheApplicationSelectsItsResourceManager)
{
    xetest::ScopedUserFolders folders;
    {
        xetest::TestApp app;
        EXPECT_EQ(GetHandleResourceManager(), app.mResourceManager.get());
        EXPECT_THROW(XeImageWrap("NOT_THERE"), FrameworkX::ResourceManagerException);
    }
    EXPECT_EQ(GetHandleResourceManager(), nullptr);
}
