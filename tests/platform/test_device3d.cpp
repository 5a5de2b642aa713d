// The 3D device on the window's real renderer (headless here): index lists,
// the half-pixel shift that maps Direct3D pixel centres onto the renderer's,
// textures, the blend states and the injected failures.

#include "platform/device3d.h"
#include "platform/window.h"

#include <gtest/gtest.h>

namespace
{

using namespace platform;

// Each case lists what TriangleIndices should produce. A strip of n vertices gives n-2 triangles,
// and every second one has its first two indices swapped. With 5 vertices that is (0,1,2),
// (2,1,3), (2,3,4). A fan gives (0,i,i+1). A fan of 2 gives none, and a list comes back unchanged.
TEST(Device3DIndices, StripsAndFansBecomeTriangleLists)
{
    struct Case
    {
        Primitive3D mType;
        int mCount;
        std::vector<int> mIndices;
    };
    const Case cases[] = {
        {Primitive3D::TriangleStrip, 4, {0, 1, 2, 2, 1, 3}},
        {Primitive3D::TriangleStrip, 5, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {Primitive3D::TriangleFan, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {Primitive3D::TriangleFan, 2, {}},
        {Primitive3D::TriangleList, 6, {0, 1, 2, 3, 4, 5}},
    };
    // The vector is reused across cases, so each call must replace its contents rather than append
    // to them. After the 6 indices of the first case, the second case expects exactly 9.
    std::vector<int> out;
    for (const Case& c : cases)
    {
        TriangleIndices(c.mType, c.mCount, out);
        EXPECT_EQ(out, c.mIndices) << int(c.mType) << " " << c.mCount;
    }
}

// Gives every test a 64x48 window, a device on it and a target of the same size. TearDown destroys
// the device before resetting device3d_test.
class Device3DSmoke : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        mWindow = Window::Create("device", 64, 48, false, &error);
        ASSERT_TRUE(mWindow) << error;
        ASSERT_FALSE(Failed(CreateDevice3D(mWindow.get(), mDevice)));
        ASSERT_FALSE(Failed(mDevice->CreateTarget(64, 48)));
    }
    void TearDown() override
    {
        mDevice.reset();
        device3d_test::Reset();
    }

    // Reads back the whole target on every call, so keep calls few. The index assumes rows of
    // exactly mWidth pixels, so (14,24) is entry 24*64+14 = 1550. The top byte is masked off so
    // that comparisons ignore alpha.
    uint32_t Pixel(int x, int y)
    {
        TargetPixels p;
        EXPECT_FALSE(Failed(mDevice->ReadTarget(p)));
        EXPECT_EQ(p.mBits, 32);
        return p.mPixels.at(size_t(y) * size_t(p.mWidth) + size_t(x)) & 0xFFFFFF;
    }

    // The corners go in strip order, so the strip's two triangles cover the rectangle. The last
    // two fields take 0 or 1 at the corners, spanning the texture once.
    void Quad(float x0, float y0, float x1, float y1, uint32_t diffuse)
    {
        const Vertex3D quad[4] = {{x0, y0, diffuse, 0, 0},
                                  {x0, y1, diffuse, 0, 1},
                                  {x1, y0, diffuse, 1, 0},
                                  {x1, y1, diffuse, 1, 1}};
        ASSERT_FALSE(Failed(mDevice->DrawPrimitive(Primitive3D::TriangleStrip, quad, 4)));
    }

    std::unique_ptr<Window> mWindow;
    std::unique_ptr<Device3D> mDevice;
};

TEST_F(Device3DSmoke, QuadsCoverTheirPixelsExactly)
{
    EXPECT_GT(mDevice->Caps().mMaxTextureWidth, 0);
    EXPECT_TRUE(mDevice->Caps().mTextureFormats & TEXTURE_A8R8G8B8);
    EXPECT_FALSE(mDevice->Identity().mDescription.empty());
    ASSERT_FALSE(Failed(mDevice->BeginScene()));
    mDevice->Clear(0xFF000000);
    mDevice->SetTexture(0);
    // Pixels 10..14 by 20..24, given with Direct3D's centres.
    Quad(9.5f, 19.5f, 14.5f, 24.5f, 0xFFFF0000);
    mDevice->EndScene();
    // Checks the first and last covered pixel on each axis, then the pixel just beyond each edge.
    EXPECT_EQ(Pixel(10, 20), 0xFF0000u);
    EXPECT_EQ(Pixel(14, 24), 0xFF0000u);
    EXPECT_EQ(Pixel(9, 20), 0u);
    EXPECT_EQ(Pixel(10, 19), 0u);
    EXPECT_EQ(Pixel(15, 24), 0u);
    EXPECT_EQ(Pixel(14, 25), 0u);
}

TEST_F(Device3DSmoke, TexturesBlendAndAdd)
{
    TextureId texture = 0;
    ASSERT_FALSE(Failed(mDevice->CreateTexture(TEXTURE_A8R8G8B8, 4, 4, texture)));
    const std::vector<uint32_t> grey(16, 0x80404040);
    ASSERT_FALSE(Failed(mDevice->UpdateTexture(texture, grey.data(), 16)));
    ASSERT_FALSE(Failed(mDevice->BeginScene()));
    mDevice->Clear(0xFF202020);
    ASSERT_FALSE(Failed(mDevice->SetTexture(texture)));
    mDevice->SetBlend(Blend3D::Alpha);
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
    mDevice->SetBlend(Blend3D::Additive);
    Quad(9.5f, -0.5f, 13.5f, 3.5f, 0xFFFFFFFF);
    mDevice->EndScene();
    auto channel = [](uint32_t p) { return int(p & 0xFF); };
    // The texel alpha 0x80 is 128 out of 255. Alpha blending gives (0x40*128 + 0x20*127)/255 = 48,
    // and additive gives 0x20 + 0x40*128/255 = 64. The tolerance of 2 allows for renderer
    // rounding, and only the low channel is read since all three are equal.
    EXPECT_NEAR(channel(Pixel(1, 1)), (0x40 * 128 + 0x20 * 127) / 255, 2);
    EXPECT_NEAR(channel(Pixel(11, 1)), 0x20 + 0x40 * 128 / 255, 2);
    // Pixel 5 lies between the quads (0..3 and 10..13), so it keeps the clear colour.
    EXPECT_EQ(Pixel(5, 1), 0x202020u);
    mDevice->DestroyTexture(texture);
    EXPECT_TRUE(Failed(mDevice->SetTexture(texture)));
}

TEST_F(Device3DSmoke, InjectedFailuresHitTheNextCallOnly)
{
    device3d_test::FailNextSceneBegin(DDERR_SURFACELOST);
    EXPECT_EQ(mDevice->BeginScene(), DDERR_SURFACELOST);
    EXPECT_FALSE(Failed(mDevice->BeginScene()));
    device3d_test::FailNextGeometry(DDERR_GENERIC);
    // Zeroed vertices are enough here, since only the returned code is checked.
    const Vertex3D tri[3] = {};
    EXPECT_EQ(mDevice->DrawPrimitive(Primitive3D::TriangleList, tri, 3), DDERR_GENERIC);
    EXPECT_FALSE(Failed(mDevice->DrawPrimitive(Primitive3D::TriangleList, tri, 3)));
    mDevice->EndScene();
    device3d_test::FailNextTargetCreation(DDERR_OUTOFMEMORY);
    EXPECT_EQ(mDevice->CreateTarget(8, 8), DDERR_OUTOFMEMORY);
    EXPECT_FALSE(Failed(mDevice->CreateTarget(8, 8)));
}

TEST_F(Device3DSmoke, PresentShowsTheTargetInTheWindow)
{
    ASSERT_FALSE(Failed(mDevice->BeginScene()));
    mDevice->Clear(0xFF00FF00);
    mDevice->EndScene();
    // The rectangle covers the whole 64x48 target.
    EXPECT_FALSE(Failed(mDevice->BeginPresent(SurfaceRect{0, 0, 64, 48})));
    mDevice->EndPresent();
    // The target is still there for the next frame.
    EXPECT_EQ(Pixel(3, 3), 0x00FF00u);
}

} // namespace
