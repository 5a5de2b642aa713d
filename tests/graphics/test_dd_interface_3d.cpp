// The display drawing in 3D on SDL's software renderer (headless): the
// screen image's drawing reaches the render target, a failed device call
// turns 3D off at the next present, and the hardware test decides 3D.

#include "graphics/display_fixture.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_registry.h"
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <map>

using namespace FrameworkX;

namespace
{

// A 160x120 test host that keeps the settings written as text, counts hardware tests, collects log
// lines and answers automatic 3D from mAuto.
class Host3D : public xetest::TestDisplayHost
{
public:
    Host3D() : TestDisplayHost(160, 120) {}
    bool WriteSettingData(const std::string& name, uint32_t, const void* data, uint32_t) override
    {
        // The data is read as a NUL-terminated string; the type and size arguments are ignored.
        mValues[name] = static_cast<const char*>(data);
        return true;
    }
    bool IsAutoEnable3D() const override { return mAuto; }
    void Hardware3DTested() override { ++mTested; }
    void LogDisplayLine(const std::string& line) override { mLog += line + "\n"; }

    std::map<std::string, std::string> mValues;
    bool mAuto = false;
    int mTested = 0;
    std::string mLog;
};

class Display3D : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        mWindow = platform::Window::Create("3D", 160, 120, false, &error);
        ASSERT_TRUE(mWindow) << error;
        // The window is created first, so a failed window creation stops SetUp before any display
        // exists.
        mDisplay = std::make_unique<DDInterface>(&mHost);
    }
    void TearDown() override
    {
        mDisplay.reset();
        platform::device3d_test::Reset();
    }

    // Reads the render target row by row, using its width as the stride, and drops alpha. at()
    // throws for a point outside the target.
    uint32_t TargetPixel(int x, int y)
    {
        platform::TargetPixels p;
        EXPECT_FALSE(platform::Failed(mDisplay->mD3DInterface->mD3DDevice->ReadTarget(p)));
        return p.mPixels.at(size_t(y) * size_t(p.mWidth) + size_t(x)) & 0xFFFFFF;
    }

    Host3D mHost;
    std::unique_ptr<platform::Window> mWindow;
    std::unique_ptr<DDInterface> mDisplay;
};

TEST_F(Display3D, TheScreenDrawsThroughTheDevice)
{
    // Set before Init, so Init builds the 3D path.
    mDisplay->mIs3D = true;
    ASSERT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK) << mDisplay->mErrorString;
    DDImage* screen = mDisplay->GetScreenImage();
    ASSERT_TRUE(screen->Is3DTarget());
    EXPECT_TRUE(DDImage::Is3DTarget(screen));

    Graphics g(screen);
    g.SetColor(Color(255, 0, 0));
    // Covers x 10 to 14 and y 20 to 24, which is why (14,24) is red and (9,19) and (15,25) stay
    // black.
    g.FillRect(10, 20, 5, 5);
    // Half-transparent green over a blue image: both through textures.
    DefaultImageRegistryHost registry;
    MemoryImage image(&registry);
    std::vector<uint32_t> bits(8 * 8, 0xFF0000FF);
    // Only the top-left pixel, drawn at (40,50), is half transparent; the 8x8 image ends at 47, so
    // (48,58) stays black.
    bits[0] = 0x8000FF00;
    image.SetBits(bits.data(), 8, 8, true);
    g.SetColor(Color::White);
    g.DrawImage(&image, 40, 50);
    ASSERT_TRUE(mDisplay->Redraw());

    EXPECT_EQ(TargetPixel(10, 20), 0xFF0000u);
    EXPECT_EQ(TargetPixel(14, 24), 0xFF0000u);
    EXPECT_EQ(TargetPixel(9, 19), 0u);
    EXPECT_EQ(TargetPixel(15, 25), 0u);
    EXPECT_EQ(TargetPixel(41, 51), 0x0000FFu);
    const uint32_t blended = TargetPixel(40, 50);
    EXPECT_NEAR(int((blended >> 8) & 0xFF), 128, 2);
    EXPECT_EQ(TargetPixel(48, 58), 0u);
}

TEST_F(Display3D, AFailedCallTurns3DOffAtTheNextPresent)
{
    mDisplay->mIs3D = true;
    ASSERT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK);
    Graphics g(mDisplay->GetScreenImage());
    // The fault fires on the next geometry call, the fill below. It surfaces at Redraw, which
    // returns false, turns mIs3D off and records the step and code under Test3D\RuntimeError.
    platform::device3d_test::FailNextGeometry(platform::DDERR_GENERIC);
    g.FillRect(0, 0, 4, 4);
    EXPECT_FALSE(mDisplay->Redraw());
    EXPECT_FALSE(mDisplay->mIs3D);
    EXPECT_EQ(mHost.mValues["Test3D\\RuntimeError"],
              "DrawPrimitive (Rect): " + DXErrorName(platform::DDERR_GENERIC));
    // Rebuilt without 3D, the display draws in software again.
    ASSERT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK);
    EXPECT_FALSE(mDisplay->GetScreenImage()->Is3DTarget());
    EXPECT_TRUE(mDisplay->Redraw());
}

TEST_F(Display3D, AFailedTargetGivesThe3DResult)
{
    mDisplay->mIs3D = true;
    // A failed render target gives RESULT_3D_FAIL, with the step text prefixed by "3D init error:
    // ".
    platform::device3d_test::FailNextTargetCreation(platform::DDERR_OUTOFMEMORY);
    EXPECT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_3D_FAIL);
    EXPECT_EQ(mDisplay->mErrorString, "3D init error: CreateSurface RenderTarget: " +
                                          DXErrorName(platform::DDERR_OUTOFMEMORY));
    EXPECT_FALSE(mDisplay->Redraw());
}

TEST_F(Display3D, TheHardwareTestDecidesAutomatic3D)
{
    // A separate probe learns whether the renderer draws in software. It is released before the
    // display makes its own device.
    std::unique_ptr<platform::Device3D> probe;
    ASSERT_FALSE(platform::Failed(platform::CreateDevice3D(mWindow.get(), probe)));
    const bool software = probe->Identity().mSoftware;
    probe.reset();
    mHost.mAuto = true;
    // On a software renderer, the automatic test runs once, fails with a reason and logs the
    // failure. A fresh DDInterface is then made so the next Init tests again.
    if (software)
    {
        // A renderer that draws on the processor is no hardware: the game
        // stays in software, which is faster there.
        ASSERT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK);
        EXPECT_FALSE(mDisplay->mIs3D);
        ASSERT_TRUE(mDisplay->mD3DTester);
        EXPECT_FALSE(mDisplay->mD3DTester->mFailureReason.empty());
        EXPECT_EQ(mHost.mTested, 1);
        EXPECT_NE(mHost.mLog.find("Hardware 3D test: failed"), std::string::npos) << mHost.mLog;
        mDisplay = std::make_unique<DDInterface>(&mHost);
    }

    // Accepted (or real hardware), its five scenes pass on it.
    platform::device3d_test::AcceptSoftwareRenderer(true);
    // Taken after the branch, which may already have counted one test.
    const int tested = mHost.mTested;
    ASSERT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK);
    EXPECT_EQ(mDisplay->mD3DTester->mFailureReason, "");
    EXPECT_EQ(mDisplay->mD3DTester->mWarning, "");
    EXPECT_TRUE(mDisplay->mIs3D);
    EXPECT_TRUE(mDisplay->GetScreenImage()->Is3DTarget());
    EXPECT_EQ(mHost.mTested, tested + 1);
    // A second Init does not test again.
    ASSERT_EQ(mDisplay->Init(mWindow.get(), true), DDInterface::RESULT_OK);
    EXPECT_EQ(mHost.mTested, tested + 1);
}

} // namespace
