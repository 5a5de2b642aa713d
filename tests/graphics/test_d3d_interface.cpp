// The 3D side on a recording device: piece layout, formats, uploads and the
// geometry every drawing operation sends (before the device's half-pixel
// shift, which the platform's own test pins).

#include "graphics/fake_device3d.h"
#include "graphics/xe_d3d_interface.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

using namespace FrameworkX;
using platform::Primitive3D;
using xetest::FakeDevice3D;

namespace
{

// A display host of a fixed 1024 by 768 that keeps each setting written, by name, and counts the
// writes; mMinimized sets what IsWindowMinimized reports.
class Host : public DisplayHost
{
public:
    int GetDrawWidth() const override { return 1024; }
    int GetDrawHeight() const override { return 768; }
    int GetFullScreenBits() const override { return 32; }
    int GetCursorAreaWidth() const override { return 8; }
    int GetCursorAreaHeight() const override { return 8; }
    bool IsFullScreenPageFlip() const override { return true; }
    bool IsSystemPopupShown() const override { return false; }
    void SetVSyncBroken() override {}
    void SetMouseMapGame(const TRect<int>&) override {}
    bool WriteSettingData(const std::string& name, uint32_t, const void* data,
                          uint32_t) override
    {
        ++mWrites;
        // The value is kept as a C string, so the tests compare stored error texts directly.
        mValues[name] = static_cast<const char*>(data);
        return true;
    }
    bool IsWindowMinimized() const override { return mMinimized; }

    std::map<std::string, std::string> mValues;
    int mWrites = 0;
    bool mMinimized = false;
};

// A device's limits: largest texture side, aspect limit and the bits of the texture formats it
// offers.
struct Caps
{
    int mMax;
    int mAspect;
    uint32_t mFormats;
};

class D3DFixture : public ::testing::Test
{
protected:
    // By default the device allows 1024-texel sides, names no aspect limit and offers A8R8G8B8
    // only.
    void SetUp() override { Open({1024, 0, platform::TEXTURE_A8R8G8B8}); }
    void TearDown() override
    {
        // The images are released before Cleanup, so their textures are removed while the
        // interface still holds its device.
        platform::device3d_test::Reset();
        mImages.clear();
        mD3D.Cleanup();
    }

    void Open(const Caps& caps)
    {
        auto device = std::make_unique<FakeDevice3D>();
        device->mCaps.mMaxTextureWidth = caps.mMax;
        device->mCaps.mMaxTextureHeight = caps.mMax;
        device->mCaps.mMaxTextureAspect = caps.mAspect;
        device->mCaps.mTextureFormats = caps.mFormats;
        // Ownership of the device passes to the interface; mDevice stays a plain pointer for
        // reading what it recorded.
        mDevice = device.get();
        ASSERT_TRUE(mD3D.InitDevice(std::move(device), 1024, 768, &mHost));
    }

    // An image of w x h filled with pixel(x, y).
    template <typename Pixel> MemoryImage* MakeImage(int w, int h, Pixel pixel)
    {
        // Sizes are multiplied as size_t so w * h cannot overflow int.
        std::vector<uint32_t> bits(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bits[size_t(y) * size_t(w) + size_t(x)] = pixel(x, y);
        mImages.push_back(std::make_unique<MemoryImage>(&mRegistry));
        mImages.back()->SetBits(bits.data(), w, h, true);
        return mImages.back().get();
    }
    MemoryImage* Opaque(int w, int h)
    {
        // Each pixel is opaque and, for images under 256 high, distinct (x * 256 + y), so a texel
        // read back shows where it came from.
        return MakeImage(w, h, [](int x, int y) { return 0xFF000000u | uint32_t(x * 256 + y); });
    }

    std::vector<FakeDevice3D::Draw>& Draws() { return mDevice->mDraws; }

    DefaultImageRegistryHost mRegistry;
    Host mHost;
    D3DInterface mD3D;
    FakeDevice3D* mDevice = nullptr;
    std::vector<std::unique_ptr<MemoryImage>> mImages;
};

// ---------------------------------------------------------------------------
// Pieces

TEST(TexturePieces, SizeTableKeepsWasteAtMost64)
{
    // Pairs of a length and the piece side expected for it, e.g. 300 is covered by a 256 piece and
    // a 64 piece, 320 texels for 300 pixels.
    const std::pair<int, int> cases[] = {{100, 128}, {129, 128}, {300, 256}, {400, 128},
                                         {600, 64},  {768, 512}, {800, 256}, {1000, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(PieceSizeForLength(c.first), c.second) << c.first;
}

TEST_F(D3DFixture, LayoutsFollowTheLimitsAspectAndFlags)
{
    struct Case
    {
        Caps mCaps;
        int mWidth, mHeight, mFlags;
        int mPieceW, mPieceH, mColumns, mRows;
        // mMaxU and mMaxV are the image size over the piece size, so they pass 1 when the image
        // needs more than one piece.
        int mLastW, mLastH; // the last piece
        float mMaxU, mMaxV;
    };
    // With aspect limit 8, 768 rows become two rows of 1024 by 512 pieces, the last 256 high, so
    // mMaxV is 768 / 512 = 1.5; flag 1 instead takes one 1024 by 1024 piece, mMaxV 768 / 1024 =
    // 0.75.
    const Case cases[] = {
        {{1024, 8, 1}, 1024, 768, 0, 1024, 512, 1, 2, 1024, 256, 1.0f, 1.5f},
        {{1024, 8, 1}, 1024, 768, 1, 1024, 1024, 1, 1, 1024, 1024, 1.0f, 0.75f},
        // A device naming no maximum: 64 by 64 everywhere, the remainders
        // raised to the minimum.
        {{0, 0, 1}, 100, 100, 0, 64, 64, 2, 2, 64, 64, 100.0f / 64, 100.0f / 64},
        // Last column 32 wide, last row 32 high (600 = 9 x 64 + 24).
        {{1024, 0, 1}, 800, 600, 0, 256, 64, 4, 10, 32, 32, 800.0f / 256, 600.0f / 64},
        // Larger than the device's sides: more pieces, never larger ones.
        {{256, 0, 1}, 1000, 300, 0, 256, 256, 4, 2, 256, 64, 1000.0f / 256, 300.0f / 256},
    };
    for (const Case& c : cases)
    {
        mD3D.Cleanup();
        Open(c.mCaps);
        MemoryImage* image = Opaque(c.mWidth, c.mHeight);
        image->mTextureFlags = c.mFlags | 8;
        ASSERT_TRUE(mD3D.PrepareImageTextures(image));
        const TexturePieceSet& set = *image->mTextureData;
        SCOPED_TRACE(testing::Message() << c.mWidth << "x" << c.mHeight << " flags " << c.mFlags);
        EXPECT_EQ(set.mPieceWidth, c.mPieceW);
        EXPECT_EQ(set.mPieceHeight, c.mPieceH);
        EXPECT_EQ(set.mColumns, c.mColumns);
        EXPECT_EQ(set.mRows, c.mRows);
        EXPECT_EQ(set.mPieces.back().mWidth, c.mLastW);
        EXPECT_EQ(set.mPieces.back().mHeight, c.mLastH);
        EXPECT_FLOAT_EQ(set.mMaxU, c.mMaxU);
        EXPECT_FLOAT_EQ(set.mMaxV, c.mMaxV);
        for (const TexturePiece& p : set.mPieces)
            EXPECT_LE(std::max(p.mWidth, p.mHeight), std::max(c.mCaps.mMax, 64));
    }
}

TEST_F(D3DFixture, FormatFollowsTheManifestFlagsAndTheDevice)
{
    using namespace platform;
    struct Case
    {
        uint32_t mDevice;
        bool mAlpha;
        int mFlags;
        uint32_t mFormat;
        int mBytes; // of a 64 x 64 image
    };
    // Flag 8 clear lets an opaque image use R5G6B5 when it is offered; an image with alpha stays
    // 32-bit unless flag 4 picks A4R4G4B4, and a device offering only A4R4G4B4 gets it without
    // flag 4; 16-bit formats take 64 * 64 * 2 = 8192 bytes.
    const Case cases[] = {
        // "noa8r8g8b8" (flag 8 clear) on an opaque image with R5G6B5 offered.
        {TEXTURE_A8R8G8B8 | TEXTURE_R5G6B5, false, 0, TEXTURE_R5G6B5, 64 * 64 * 2},
        {TEXTURE_A8R8G8B8 | TEXTURE_R5G6B5, false, 8, TEXTURE_A8R8G8B8, 64 * 64 * 4},
        {TEXTURE_A8R8G8B8 | TEXTURE_R5G6B5, true, 0, TEXTURE_A8R8G8B8, 64 * 64 * 4},
        // "a4r4g4b4".
        {TEXTURE_A8R8G8B8 | TEXTURE_A4R4G4B4, true, 4 | 8, TEXTURE_A4R4G4B4, 64 * 64 * 2},
        {TEXTURE_A8R8G8B8, true, 4 | 8, TEXTURE_A8R8G8B8, 64 * 64 * 4},
        {TEXTURE_A4R4G4B4, true, 8, TEXTURE_A4R4G4B4, 64 * 64 * 2},
    };
    for (const Case& c : cases)
    {
        mD3D.Cleanup();
        Open({1024, 0, c.mDevice});
        // Alpha images get one translucent column at x 0 and are opaque elsewhere.
        MemoryImage* image = MakeImage(64, 64, [&](int x, int) {
            return c.mAlpha && x == 0 ? 0x80FFFFFFu : 0xFF123456u;
        });
        image->mTextureFlags = c.mFlags;
        ASSERT_TRUE(mD3D.PrepareImageTextures(image));
        EXPECT_EQ(image->mTextureData->mFormat, c.mFormat) << c.mFlags;
        EXPECT_EQ(image->mTextureData->mTextureBytes, c.mBytes) << c.mFlags;
        // The device's texture is created in the same format the piece set records.
        EXPECT_EQ(mDevice->mTextures.begin()->second.mFormat, c.mFormat);
    }
}

TEST(TexturePieces, TexelConversions)
{
    const uint32_t pixel = 0x8899AABB;
    std::vector<uint8_t> t;
    // A4R4G4B4 keeps the high nibble of each byte of 0x8899AABB, giving 0x89AB; R5G6B5 drops alpha
    // and keeps 5, 6 and 5 high bits (0x99 >> 3, 0xAA >> 2, 0xBB >> 3); the bytes are read low
    // first.
    ConvertPieceTexels(&pixel, 1, 1, 0, 0, 1, 1, platform::TEXTURE_A4R4G4B4, t);
    EXPECT_EQ(t[0] | (t[1] << 8), 0x89AB);
    ConvertPieceTexels(&pixel, 1, 1, 0, 0, 1, 1, platform::TEXTURE_R5G6B5, t);
    EXPECT_EQ(t[0] | (t[1] << 8), ((0x99 >> 3) << 11) | ((0xAA >> 2) << 5) | (0xBB >> 3));
}

TEST_F(D3DFixture, UploadRepeatsTheLastColumnAndRow)
{
    // A 100 by 60 image fits one 128 by 64 piece; column 100 repeats column 99 and row 60 repeats
    // row 59, so sampling just past the image's edge reads its border pixels.
    MemoryImage* image = Opaque(100, 60);
    ASSERT_TRUE(mD3D.PrepareImageTextures(image));
    const TexturePiece& piece = image->mTextureData->mPieces.at(0);
    ASSERT_EQ(piece.mWidth, 128);
    ASSERT_EQ(piece.mHeight, 64);
    for (int y : {0, 30, 59})
    {
        EXPECT_EQ(mDevice->Texel32(piece.mTexture, 99, y), image->mBits[y * 100 + 99]);
        EXPECT_EQ(mDevice->Texel32(piece.mTexture, 100, y), image->mBits[y * 100 + 99]);
    }
    for (int x : {0, 50, 99, 100})
        EXPECT_EQ(mDevice->Texel32(piece.mTexture, x, 60), mDevice->Texel32(piece.mTexture, x, 59));
}

TEST_F(D3DFixture, ChangedPixelsReuploadAndAChangedSizeRecreates)
{
    MemoryImage* image = Opaque(300, 40);
    ASSERT_TRUE(mD3D.PrepareImageTextures(image));
    const int created = mDevice->mTexturesCreated;
    // 300 wide and 40 high is one row of a 256 piece and a 64 piece.
    ASSERT_EQ(created, 2); // 256 + 64 wide
    // Preparing an unchanged image uploads nothing again.
    ASSERT_TRUE(mD3D.PrepareImageTextures(image));
    for (auto& t : mDevice->mTextures)
        EXPECT_EQ(t.second.mUploads, 1);

    image->mBits[0] = 0xFFFF0000;
    // After MarkBitsChanged every piece is uploaded again into its existing texture, none created.
    image->MarkBitsChanged();
    ASSERT_TRUE(mD3D.PrepareImageTextures(image));
    EXPECT_EQ(mDevice->mTexturesCreated, created);
    for (auto& t : mDevice->mTextures)
        EXPECT_EQ(t.second.mUploads, 2);
    EXPECT_EQ(mDevice->Texel32(image->mTextureData->mPieces[0].mTexture, 0, 0), 0xFFFF0000u);

    std::vector<uint32_t> bigger(400 * 40, 0xFF000000);
    // A new size builds a new piece set, and the device is left holding exactly its textures, the
    // old ones gone.
    image->SetBits(bigger.data(), 400, 40, true);
    ASSERT_TRUE(mD3D.PrepareImageTextures(image));
    EXPECT_GT(mDevice->mTexturesCreated, created);
    EXPECT_EQ(mDevice->mTextures.size(), image->mTextureData->mPieces.size());
}

TEST_F(D3DFixture, FailedTextureCreationLeavesTheImageUndrawn)
{
    MemoryImage* image = Opaque(100, 60);
    // The failed creation leaves the image unprepared, with format 0, and is not stored as an
    // error of the frame; the next prepare tries the image again.
    mDevice->mFailCreateTexture = platform::DDERR_OUTOFMEMORY;
    mD3D.Blit(image, 0, 0, Rect(0, 0, 100, 60), Color::White, 0, false);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(image->mTextureData->mFormat, 0u);
    EXPECT_TRUE(gLastD3DError.empty()); // not an error of the frame
    // The next draw tries again.
    EXPECT_TRUE(mD3D.PrepareImageTextures(image));
}

TEST_F(D3DFixture, ImagesGoingAwayTakeTheirTextures)
{
    MemoryImage* image = Opaque(300, 40);
    ASSERT_TRUE(mD3D.PrepareImageTextures(image));
    // mImageSet lists every image holding textures; destroying the image empties both it and the
    // device's textures.
    EXPECT_EQ(mD3D.mImageSet.count(image), 1u);
    mImages.clear();
    EXPECT_TRUE(mDevice->mTextures.empty());
    EXPECT_TRUE(mD3D.mImageSet.empty());
}

TEST_F(D3DFixture, MinimisedWindowDrawsNothing)
{
    MemoryImage* image = Opaque(10, 10);
    // While the window is minimised, blits and fills return before any scene is begun.
    mHost.mMinimized = true;
    mD3D.Blit(image, 0, 0, Rect(0, 0, 10, 10), Color::White, 0, false);
    mD3D.FillRect(Color::White, Rect(0, 0, 5, 5), 0);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(mDevice->mScenes, 0);
}

TEST_F(D3DFixture, SceneFailureDrawsNothingAndIsNoted)
{
    // The failed scene begin drops that fill and sets gRenderTargetFailed; the next fill begins
    // its scene, draws and clears the flag.
    platform::device3d_test::FailNextSceneBegin();
    mD3D.FillRect(Color::White, Rect(0, 0, 5, 5), 0);
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(gRenderTargetFailed);
    mD3D.FillRect(Color::White, Rect(0, 0, 5, 5), 0);
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_FALSE(gRenderTargetFailed);
}

// The stored value ends as the last failure, as the settings promise, with
// at most two file writes a frame however many calls fail in it.
TEST_F(D3DFixture, AFailedCallIsStoredAtOnceAndTheFramesLastAtItsEnd)
{
    // A reference into the map stays valid as entries are added, and operator[] creates the entry
    // now, so it shows every later write.
    const std::string& stored = mHost.mValues["Test3D\\RuntimeError"];
    const std::string generic = "DrawPrimitive (Rect): " + DXErrorName(platform::DDERR_GENERIC);
    const std::string lost = "DrawPrimitive (Rect): " + DXErrorName(platform::DDERR_SURFACELOST);
    platform::device3d_test::FailNextGeometry(platform::DDERR_GENERIC);
    mD3D.FillRect(Color::White, Rect(0, 0, 5, 5), 0);
    EXPECT_EQ(gLastD3DError, generic);
    EXPECT_EQ(stored, generic) << "the first at once";
    for (int i = 0; i < 3; ++i)
    {
        platform::device3d_test::FailNextGeometry(platform::DDERR_SURFACELOST);
        mD3D.FillRect(Color::White, Rect(0, 0, 5, 5), 0);
    }
    // The first failure was written at once; the three later ones in the same frame wrote nothing
    // yet.
    EXPECT_EQ(mHost.mWrites, 1);
    // Ending the scene writes the frame's last failure, the lost surface, and clears
    // gLastD3DError.
    mD3D.EndScene();
    EXPECT_TRUE(gLastD3DError.empty());
    EXPECT_EQ(stored, lost) << "the last as the frame ends";
    EXPECT_EQ(mHost.mWrites, 2);
    // A frame with one failure writes once.
    platform::device3d_test::FailNextGeometry(platform::DDERR_GENERIC);
    mD3D.FillRect(Color::White, Rect(0, 0, 5, 5), 0);
    mD3D.EndScene();
    // A frame with a single failure adds one write in all, from 2 to 3.
    EXPECT_EQ(mHost.mWrites, 3);
    EXPECT_EQ(stored, generic);

    // Each attempt at a device stores its own failure, a second one too.
    mD3D.Cleanup();
    // Each failed InitDevice stores its own target creation error, the second one included.
    for (platform::HResult hr : {platform::DDERR_OUTOFMEMORY, platform::DDERR_GENERIC})
    {
        platform::device3d_test::FailNextTargetCreation(hr);
        EXPECT_FALSE(mD3D.InitDevice(std::make_unique<FakeDevice3D>(), 1024, 768, &mHost));
        EXPECT_EQ(stored, "CreateSurface RenderTarget: " + DXErrorName(hr));
    }
}

// ---------------------------------------------------------------------------
// Drawing

void ExpectCorner(const platform::Vertex3D& v, float x, float y, float u, float w)
{
    // w is compared with the vertex's v coordinate.
    EXPECT_FLOAT_EQ(v.mX, x);
    EXPECT_FLOAT_EQ(v.mY, y);
    EXPECT_FLOAT_EQ(v.mU, u);
    EXPECT_FLOAT_EQ(v.mV, w);
}

TEST_F(D3DFixture, BlitIsOneStripPerPiece)
{
    MemoryImage* image = Opaque(100, 60);
    // Corners sit half a pixel before each position (10, 20 gives 9.5, 19.5) in the order top
    // left, bottom left, top right, bottom right; u and v are over the 128 by 64 piece, 100 / 128
    // and 60 / 64, and the draw colour goes into every vertex's diffuse.
    mD3D.Blit(image, 10, 20, Rect(0, 0, 100, 60), Color(0x11223344), 0, false);
    ASSERT_EQ(Draws().size(), 1u);
    const auto& d = Draws()[0];
    EXPECT_EQ(d.mType, Primitive3D::TriangleStrip);
    EXPECT_EQ(d.mTexture, image->mTextureData->mPieces[0].mTexture);
    ASSERT_EQ(d.mVertices.size(), 4u);
    ExpectCorner(d.mVertices[0], 9.5f, 19.5f, 0, 0);
    ExpectCorner(d.mVertices[1], 9.5f, 79.5f, 0, 60.0f / 64);
    ExpectCorner(d.mVertices[2], 109.5f, 19.5f, 100.0f / 128, 0);
    ExpectCorner(d.mVertices[3], 109.5f, 79.5f, 100.0f / 128, 60.0f / 64);
    EXPECT_EQ(d.mVertices[0].mDiffuse, 0x11223344u);

    Draws().clear();
    // With no aspect limit 1024 by 768 needs a 1024 by 512 piece and a 1024 by 256 one, drawn as
    // two strips, the second starting at row 512.
    MemoryImage* big = Opaque(1024, 768);
    mD3D.Blit(big, 0, 0, Rect(0, 0, 1024, 768), Color::White, 0, false);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_FLOAT_EQ(Draws()[1].mVertices[0].mY, 512 - 0.5f);
    EXPECT_FLOAT_EQ(Draws()[1].mVertices[3].mY, 768 - 0.5f);
    EXPECT_NE(Draws()[0].mTexture, Draws()[1].mTexture);
}

TEST_F(D3DFixture, MirrorRotatedAndFloatBlitCorners)
{
    MemoryImage* image = Opaque(50, 20);
    // Mirroring puts source x 0 at the right edge, 100 + 50 - 0.5 = 149.5, and this blit is
    // point-sampled.
    mD3D.BlitMirror(image, 100, 0, Rect(0, 0, 50, 20), Color::White, 0);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_FLOAT_EQ(Draws()[0].mVertices[0].mX, 149.5f); // source x 0
    EXPECT_FLOAT_EQ(Draws()[0].mVertices[2].mX, 99.5f);  // source x 50
    EXPECT_FALSE(Draws()[0].mLinear);

    Draws().clear();
    // A float blit at (10.25, 5.5) and a rotation of 0.0 at the same place give the same corners,
    // x 10.25 - 0.5 = 9.75, and the float blit filters linearly.
    mD3D.BlitF(image, 10.25f, 5.5f, Rect(0, 0, 50, 20), nullptr, Color::White, 0);
    mD3D.BlitRotated(image, 10.25f, 5.5f, nullptr, Color::White, 0, 17.0f, 3.0f,
                     Rect(0, 0, 50, 20), 0.0);
    ASSERT_EQ(Draws().size(), 2u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(Draws()[0].mVertices[i].mX, Draws()[1].mVertices[i].mX);
        EXPECT_FLOAT_EQ(Draws()[0].mVertices[i].mY, Draws()[1].mVertices[i].mY);
    }
    EXPECT_FLOAT_EQ(Draws()[0].mVertices[0].mX, 9.75f);
    EXPECT_TRUE(Draws()[0].mLinear);
}

TEST_F(D3DFixture, QuadsCrossingTheClipGoThroughTheClipper)
{
    MemoryImage* image = Opaque(20, 20);
    Matrix3x3 m;
    // The translation puts the corners at 10 - 0.5 = 9.5 through 30 - 0.5 = 29.5.
    m.Translate(10, 10);
    // Corners at 9.5 .. 29.5: inside a clip to 40, not one ending at 29.5.
    const Rect wide(0, 0, 40, 40);
    mD3D.BlitTransformed(image, &wide, Color::White, 0, Rect(0, 0, 20, 20), m, false, 0, 0, false);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].mType, Primitive3D::TriangleStrip);

    Draws().clear();
    const Rect edge(0, 0, 29, 40); // right edge at x 29 < 29.5
    // The right edge at 29 cuts the quad, so it is sent clipped as a fan with no x beyond 29.
    mD3D.BlitTransformed(image, &edge, Color::White, 0, Rect(0, 0, 20, 20), m, false, 0, 0, false);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].mType, Primitive3D::TriangleFan);
    for (const auto& v : Draws()[0].mVertices)
        EXPECT_LE(v.mX, 29.0f);
}

TEST_F(D3DFixture, TrianglesOnOnePieceAreBatchedByHundred)
{
    MemoryImage* image = Opaque(64, 64);
    // 250 triangles on one piece are sent 100 at a time as lists: 300, 300 and 150 vertices.
    std::vector<std::array<TriangleVertex, 3>> tris(250);
    for (auto& t : tris)
        for (auto& v : t)
            v = TriangleVertex{1, 2, 0.5f, 0.5f, 0};
    tris[0][0].color = 0xFF010203;
    mD3D.DrawTriangles(reinterpret_cast<const TriangleVertex(*)[3]>(tris.data()), 250,
                       Color(0x80FFFFFF), 0, image, 5, 5, false);
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_EQ(Draws()[0].mVertices.size(), 300u);
    EXPECT_EQ(Draws()[1].mVertices.size(), 300u);
    EXPECT_EQ(Draws()[2].mVertices.size(), 150u);
    EXPECT_EQ(Draws()[0].mType, Primitive3D::TriangleList);
    EXPECT_EQ(Draws()[0].mVertices[0].mDiffuse, 0xFF010203u);
    // The position is offset by the (5, 5) passed to the call, so x 1 becomes 6.
    EXPECT_EQ(Draws()[0].mVertices[1].mDiffuse, 0x80FFFFFFu); // colour 0: the draw colour
    EXPECT_FLOAT_EQ(Draws()[0].mVertices[1].mX, 6.0f);
}

TEST_F(D3DFixture, TrianglesAcrossPiecesAreCutPerPiece)
{
    // 800 by 600 is cut into 256 by 64 pieces, the last column 32 wide.
    MemoryImage* image = Opaque(800, 600); // pieces 256 x 64, the last column 32 wide
    const TexturePieceSet* set = nullptr;
    auto draw = [&](float u0, float u1, float v)
    {
        Draws().clear();
        TriangleVertex t[1][3] = {{{0, 0, u0, v, 0}, {10, 0, u1, v, 0}, {0, 10, u0, v + 0.01f, 0}}};
        mD3D.DrawTriangles(t, 1, Color::White, 0, image, 0, 0, false);
        set = image->mTextureData;
    };
    // Across the border of columns 0 and 1.
    draw(200.0f / 800, 300.0f / 800, 0.0f);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].mType, Primitive3D::TriangleFan);
    EXPECT_EQ(Draws()[0].mTexture, set->Piece(0, 0).mTexture);
    EXPECT_EQ(Draws()[1].mTexture, set->Piece(1, 0).mTexture);
    for (const auto& d : Draws())
        for (const auto& v : d.mVertices)
        {
            EXPECT_GE(v.mU, 0.0f);
            EXPECT_LE(v.mU, 1.0f);
        }
    // In the last column, u counts in that piece's own width.
    draw(780.0f / 800, 790.0f / 800, 0.0f);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].mTexture, set->Piece(3, 0).mTexture);
    // u 780 texels is 12 into the last column, which starts at 768 and is 32 wide, so u is 12 / 32
    // = 0.375.
    EXPECT_NEAR(Draws()[0].mVertices[0].mU, (780.0f - 768) / 256 * (256.0f / 32), 1e-4);
}

TEST(D3DClipper, EdgeColourIsInterpolatedPerChannel)
{
    // a is blue and b green; cutting halfway at x 5 halves each channel separately with
    // truncation, 0xFF / 2 = 0x7F, giving 0xFF007F7F at u 0.5.
    platform::Vertex3D a{0, 0, 0xFF0000FF, 0, 0};
    platform::Vertex3D b{10, 0, 0xFF00FF00, 1, 0};
    D3DVertexList out;
    // The edges (b, a) and (a, b) each cross the bound once.
    D3DInterface::ClipEdge({a, b}, 0, 5.0f, true, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].mDiffuse, a.mDiffuse);
    for (int i : {0, 2})
    {
        EXPECT_EQ(out[i].mDiffuse, 0xFF007F7Fu);
        EXPECT_FLOAT_EQ(out[i].mX, 5.0f);
        EXPECT_FLOAT_EQ(out[i].mU, 0.5f);
    }
    // A single vertex has no edge and yields nothing.
    D3DInterface::ClipEdge({a}, 0, 5.0f, true, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(D3DFixture, PolygonsThatCannotCloseDrawNothing)
{
    // Two points cannot close a polygon and a clip lying wholly away from the triangle cuts all of
    // it, so neither draws.
    const Point two[2] = {{0, 0}, {10, 10}};
    mD3D.FillPolygon(Color::White, two, 2, nullptr, 0, 0, 0);
    const Point tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    const Rect away(100, 100, 10, 10);
    mD3D.FillPolygon(Color::White, tri, 3, &away, 0, 0, 0);
    EXPECT_TRUE(Draws().empty());
    mD3D.FillPolygon(Color::White, tri, 3, nullptr, 0, 1, 2);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].mType, Primitive3D::TriangleFan);
    // The offset (1, 2) moves the third point (0, 10) to y 12.
    EXPECT_FLOAT_EQ(Draws()[0].mVertices[2].mY, 12.0f);
}

TEST_F(D3DFixture, LinesFillsAndModes)
{
    // Rect(3, 4, 10, 20) has its far corner at 3 + 10 - 0.5 = 12.5 and 4 + 20 - 0.5 = 23.5; mode 0
    // fills untextured with alpha blending.
    mD3D.FillRect(Color::White, Rect(3, 4, 10, 20), 0);
    mD3D.DrawLine(Color::White, 1, 1.0, 2.0, 30.0, 40.0);
    mD3D.FillRect(Color::White, Rect(3, 4, 10, 20), 2);
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_EQ(Draws()[0].mTexture, 0u);
    EXPECT_EQ(Draws()[0].mBlend, platform::Blend3D::Alpha);
    ExpectCorner(Draws()[0].mVertices[3], 12.5f, 23.5f, 0, 0);
    EXPECT_EQ(Draws()[1].mType, Primitive3D::LineStrip);
    ASSERT_EQ(Draws()[1].mVertices.size(), 3u);
    // The line's end point 30 is sent as 30.5.
    EXPECT_FLOAT_EQ(Draws()[1].mVertices[2].mX, 30.5f);
    EXPECT_EQ(Draws()[1].mBlend, platform::Blend3D::Additive);
    EXPECT_EQ(Draws()[2].mBlend, platform::Blend3D::Additive);
}

TEST_F(D3DFixture, SourceOutsideTheImageDrawsNothing)
{
    MemoryImage* image = Opaque(20, 20);
    // The source rectangle from 10 to 30 passes the 20 by 20 image, and the other starts at x -1,
    // so neither is drawn.
    mD3D.Blit(image, 0, 0, Rect(10, 10, 20, 20), Color::White, 0, false);
    mD3D.BlitF(image, 0, 0, Rect(-1, 0, 5, 5), nullptr, Color::White, 0);
    EXPECT_TRUE(Draws().empty());
}

// Screenshots of a 3D frame: the target in its own format becomes opaque
// 32-bit pixels; a target that cannot be read gives nothing, and is no
// drawing error.
TEST_F(D3DFixture, ReadFrameGivesOpaquePixelsWhateverTheTargetFormat)
{
    // A 16-bit 565 target: each field is widened to 8 bits by 255 over its maximum, truncated, so
    // 0x8410 gives red 16 * 255 / 31 = 131 (0x83), green 32 * 255 / 63 = 129 (0x81), blue 0x83,
    // with alpha forced to 0xFF.
    platform::TargetPixels& t = mDevice->mTarget;
    t = platform::TargetPixels();
    t.mWidth = 2;
    t.mHeight = 2;
    t.mBits = 16;
    t.mRedMask = 0xF800;
    t.mGreenMask = 0x07E0;
    t.mBlueMask = 0x001F;
    t.mPixels = {0xF800, 0x07E0, 0x001F, 0x8410};
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(mD3D.ReadFrame(pixels, width, height));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF838183}));

    // 32 bits with alpha left in the target by blending.
    t.mBits = 32;
    t.mRedMask = 0xFF0000;
    t.mGreenMask = 0xFF00;
    t.mBlueMask = 0xFF;
    t.mPixels = {0x00123456, 0x80ABCDEF, 0xFF000000, 0x7F7F7F7F};
    ASSERT_TRUE(mD3D.ReadFrame(pixels, width, height));
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF123456, 0xFFABCDEF, 0xFF000000, 0xFF7F7F7F}));

    // Fewer pixels than width times height make the read fail without storing a drawing error.
    t.mPixels.resize(3); // fewer pixels than its size
    EXPECT_FALSE(mD3D.ReadFrame(pixels, width, height));
    EXPECT_TRUE(gLastD3DError.empty());
}

} // namespace
