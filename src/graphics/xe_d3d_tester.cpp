// The hardware 3D test and its cache in the settings.

#include "graphics/xe_d3d_tester.h"

#include "graphics/xe_dd_interface.h"
#include "graphics/xe_dx_errors.h"
#include "platform/folders.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace FrameworkX
{

namespace
{

// Side of the square render target; the read-back image has the same size, and every check looks
// at the top-left 62 x 62 pixels or fewer.
constexpr int kTargetSide = 100;
// Side of each test texture and picture; DrawPicture's quad spans exactly this many pixels.
constexpr int kPictureSide = 64;
// ReadCache rejects any other stored version, so raising it makes every adapter run the test
// again.
constexpr uint32_t kCacheVersion = 2;
// Stored texts are read up to this size.
constexpr uint32_t kMaxCachedText = 4096;
// A card list is read up to this size; the rest of a larger file is ignored.
constexpr long kMaxCardListBytes = 1 << 20;
// Lines are read in pieces of at most this many characters, as a reader
// with a 4000-byte buffer would.
constexpr size_t kMaxCardListLine = 3999;

// Goes through unsigned char because std::tolower is undefined for negative char values;
// IsCardSupported uses it for case-insensitive matching.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An all-space string comes back empty. This also strips the '\r' of CRLF card lists, since
// ReadCardList splits only on '\n'.
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// The top bit of a channel mask moved to bit `top`.
uint32_t MoveChannel(uint32_t pixel, uint32_t mask, int top)
{
    // An absent channel contributes nothing rather than looping below bit 0.
    if (mask == 0)
        return 0;
    // Finds the highest set bit of the mask. Example: 16-bit red 0xF800 has high 15, so with top
    // 23 the value moves left by 8 and 0xF800 becomes 0xF80000. The low three bits of the 8-bit
    // channel stay zero.
    int high = 31;
    while (!(mask & (1u << high)))
        --high;
    const uint32_t v = pixel & mask;
    const uint32_t moved = high <= top ? v << (top - high) : v >> (high - top);
    // Keeps only the 8 bits ending at `top`, so a channel wider than 8 bits loses its low bits.
    return moved & (0xFFu << (top - 7));
}

uint32_t SquaredDistance(uint32_t a, uint32_t b)
{
    uint32_t sum = 0;
    // Alpha in the top byte is ignored. The largest sum is 3 * 255 * 255, which fits easily.
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        sum += uint32_t(d * d);
    }
    return sum;
}

std::vector<uint32_t> Uniform(uint32_t argb)
{
    return std::vector<uint32_t>(size_t(kPictureSide) * kPictureSide, argb);
}

} // namespace

// Clears first, so a rejected size leaves an empty 0 x 0 image; CheckUniform then fails on it.
void D3DTestImage::Create(int width, int height)
{
    mBits.clear();
    mWidth = mHeight = 0;
    if (width <= 0 || height <= 0)
        return;
    mWidth = width;
    mHeight = height;
    mBits.assign(size_t(width) * size_t(height), 0);
}

D3DTester::D3DTester() : mCardListFolder(platform::ProgramFolder()) {}

D3DTester::~D3DTester()
{
    // Textures are destroyed while the device they belong to still exists.
    Release();
}

void D3DTester::SetVidMemory(int recommended, int minimum)
{
    mRecVidMemory = recommended;
    mMinVidMemory = minimum;
}

void D3DTester::DXCheck(const char* what, platform::HResult hr)
{
    if (platform::Failed(hr))
        throw TestException(std::string("DXError - ") + what + ": " + DXErrorName(hr));
}

uint64_t D3DTester::TotalVideoMegabytes(int desktopBits, int desktopWidth, int desktopHeight,
                                        uint64_t videoMemoryBytes)
{
    // Negative inputs count as zero. Bits are divided by 8 before multiplying: 32 bits at 1920 x
    // 1080 gives 8294400 bytes, and adding 256 MiB gives 263 after the shift.
    const uint64_t desktop = uint64_t(std::max(desktopBits, 0) / 8) *
                             uint64_t(std::max(desktopWidth, 0)) *
                             uint64_t(std::max(desktopHeight, 0));
    return (desktop + videoMemoryBytes) >> 20;
}

void D3DTester::Release()
{
    // Textures are destroyed only through a live device. The ids are zeroed in every case, and
    // only mOwnDevice is destroyed, so a device passed to Run stays untouched.
    if (mDevice)
    {
        if (mTexture1)
            mDevice->DestroyTexture(mTexture1);
        if (mTexture2)
            mDevice->DestroyTexture(mTexture2);
    }
    mTexture1 = mTexture2 = 0;
    mDevice = nullptr;
    mOwnDevice.reset();
}

void D3DTester::Run(platform::Window* window, DisplayHost* host, platform::Device3D* device)
{
    mHost = host;
    // Drops any textures and device kept from an earlier Run before taking the new device.
    Release();
    mDevice = device;
    mWriteCache = false;
    // When Init fails without having set mWriteCache (device creation, too little memory, or a
    // cached pass found by ReadCache), the outcome is still stored. It counts as fresh only when
    // no failure reason could be read from the settings.
    if (Init(window))
        RunTests();
    else if (mUseRegistry && !mWriteCache)
    {
        uint32_t type = 0, size = 0;
        mFreshResult =
            !(mHost && mHost->ReadSettingData("Test3D\\FailureReason", &type, nullptr, &size));
        mWriteCache = true;
    }
    if (mWriteCache)
        WriteCache();
    Release();
}

// Zero means an unknown driver date, which IsCardSupported treats as recent.
bool D3DTester::Init(platform::Window* window)
{
    mDriverYear = 0;
    try
    {
        // Only a device made here is owned; a given one is just borrowed.
        if (!mDevice)
        {
            DXCheck("CreateDevice", platform::CreateDevice3D(window, mOwnDevice));
            mDevice = mOwnDevice.get();
        }
        const platform::AdapterIdentity& id = mDevice->Identity();
        std::memcpy(mDisplayGuid, id.mGuid, sizeof mDisplayGuid);
        mDriverName = id.mDriver;
        mCardDescription = id.mDescription;

        // The memory check runs before the cache is read, so too little memory fails even for an
        // adapter with a cached pass.
        if (mVideoMemoryBytes >= 0)
        {
            const uint64_t total = TotalVideoMegabytes(mDesktopBits, mDesktopWidth,
                                                       mDesktopHeight, uint64_t(mVideoMemoryBytes));
            if (total < uint64_t(std::max(mMinVidMemory, 0)))
            {
                mFailureReason = "Not enough video memory.";
                return false;
            }
            if (total < uint64_t(std::max(mRecVidMemory, 0)))
                mWarning = "Low video memory.";
        }

        // A cached pass ends Init with false, so RunTests is skipped and Run stores the outcome
        // again.
        if (ReadCache())
            return false;
        mWriteCache = true;
        // Clears what a cached failure left, so the new test starts from nothing.
        mFailureReason.clear();
        mWarning.clear();

        if (!IsCardSupported(mCardDescription))
            mWarning = "Unsupported video card: " + mCardDescription;

        // The software renderer fails unless the platform has been told to accept it.
        if (id.mSoftware && !platform::device3d_test::SoftwareRendererAccepted())
            throw TestException("No hardware 3D: " + mDriverName + " draws on the processor.");

        DXCheck("CreateSurface (Primary)", mDevice->CreateTarget(kTargetSide, kTargetSide));
        mScreenImage.Create(kTargetSide, kTargetSide);

        const uint32_t formats = mDevice->Caps().mTextureFormats;
        const bool has8888 = (formats & platform::TEXTURE_A8R8G8B8) != 0;
        // A8R8G8B8 is preferred. A4R4G4B4 is accepted only with a warning, and with neither format
        // the test fails without throwing.
        if (!has8888)
        {
            mWarning = "A8R8G8B8 texture format not supported.";
            if (!(formats & platform::TEXTURE_A4R4G4B4))
            {
                mFailureReason = "A4R4G4B4 and A8R8G8B8 texture formats not supported.";
                return false;
            }
        }
        mTextureFormat = has8888 ? platform::TEXTURE_A8R8G8B8 : platform::TEXTURE_A4R4G4B4;
        DXCheck("CreateSurface (TextureSurface1)",
                mDevice->CreateTexture(mTextureFormat, kPictureSide, kPictureSide, mTexture1));
        DXCheck("CreateSurface (TextureSurfacd2)",
                mDevice->CreateTexture(mTextureFormat, kPictureSide, kPictureSide, mTexture2));
        return true;
    }
    catch (const TestException& e)
    {
        mFailureReason = e.what();
        return false;
    }
}

// Texture uploads use a row pitch of 64 texels, 4 bytes each for A8R8G8B8 and 2 bytes each for
// A4R4G4B4.
void D3DTester::DrawPicture(const std::vector<uint32_t>& picture, int x, int y, uint32_t diffuse,
                            platform::TextureId target)
{
    if (mTextureFormat == platform::TEXTURE_A8R8G8B8)
        DXCheck("Texture Unlock", mDevice->UpdateTexture(target, picture.data(), kPictureSide * 4));
    else
    {
        std::vector<uint16_t> texels(picture.size());
        for (size_t i = 0; i < picture.size(); ++i)
        {
            const uint32_t c = picture[i];
            // Keeps the top nibble of each channel. Example: 0x80FF0000 becomes 0x8F00.
            texels[i] = uint16_t(((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) |
                                 ((c >> 8) & 0x00F0) | ((c >> 4) & 0x000F));
        }
        DXCheck("Texture Unlock", mDevice->UpdateTexture(target, texels.data(), kPictureSide * 2));
    }
    DXCheck("SetTexture theTexture", mDevice->SetTexture(target));
    // The quad runs from x - 0.5 to x + 63.5, so its 64 texels cover the 64 pixels starting at x.
    // Vertices are in triangle-strip order, with u and v from 0 to 1.
    const float x0 = float(x) - 0.5f, y0 = float(y) - 0.5f;
    const float x1 = float(x) + 63.5f, y1 = float(y) + 63.5f;
    const platform::Vertex3D quad[4] = {{x0, y0, diffuse, 0, 0},
                                        {x0, y1, diffuse, 0, 1},
                                        {x1, y0, diffuse, 1, 0},
                                        {x1, y1, diffuse, 1, 1}};
    DXCheck("DrawPrimitive", mDevice->DrawPrimitive(platform::Primitive3D::TriangleStrip, quad, 4));
    // Unbinds the texture so the next picture starts from no texture.
    DXCheck("SetTexture NULL", mDevice->SetTexture(0));
}

void D3DTester::ReadTarget()
{
    platform::TargetPixels pixels;
    DXCheck("CopyPrimary Lock", mDevice->ReadTarget(pixels));
    std::string failure;
    // A depth that cannot be converted becomes the test's failure through the same catch as device
    // errors.
    if (!ConvertReadBack(pixels, mScreenImage, failure))
        throw TestException(failure);
}

bool D3DTester::ConvertReadBack(const platform::TargetPixels& in, D3DTestImage& out,
                                std::string& failure)
{
    // A 24-bit target is named separately, so its failure text differs from that of other depths.
    if (in.mBits == 24)
    {
        failure = "Can't test 24-bit mode.";
        return false;
    }
    if (in.mBits != 32 && in.mBits != 16)
    {
        failure = "Invalid Color Depth";
        return false;
    }
    out.Create(in.mWidth, in.mHeight);
    // Guards against a pixel array shorter than the stated size; missing pixels stay 0.
    const size_t n = std::min(out.mBits.size(), in.mPixels.size());
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t p = in.mPixels[i];
        // Every pixel becomes opaque 0xFFRRGGBB whatever the target's masks.
        out.mBits[i] = 0xFF000000u | MoveChannel(p, in.mRedMask, 23) |
                       MoveChannel(p, in.mGreenMask, 15) | MoveChannel(p, in.mBlueMask, 7);
    }
    return true;
}

bool D3DTester::CheckUniform(uint32_t expected, const char* failure, const char* warning)
{
    // Only the top-left 10 x 10 pixels are checked, which both pictures drawn at (0, 0) cover. A
    // smaller read-back counts as the failure.
    const int side = std::min({10, mScreenImage.mWidth, mScreenImage.mHeight});
    if (side < 10)
    {
        mFailureReason = failure;
        return false;
    }
    bool uniform = true;
    const uint32_t first = mScreenImage.mBits[0];
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const uint32_t p = mScreenImage.mBits[size_t(y) * size_t(mScreenImage.mWidth) + x];
            // The tolerance of 768 allows, for example, 16 off on all three channels, which covers
            // rounding such as 0x7F against 0x80.
            if (SquaredDistance(p, expected) > 768)
            {
                mFailureReason = failure;
                return false;
            }
            uniform = uniform && p == first;
        }
    // Pixels that are all close enough but not all equal still pass, with the warning.
    if (!uniform)
        mWarning = warning;
    return true;
}

bool D3DTester::RunTests()
{
    using platform::Blend3D;
    struct BlendTest
    {
        Blend3D mBlend;
        uint32_t mFirst, mFirstDiffuse, mSecond, mSecondDiffuse;
        uint32_t mExpected;
        const char* mFailure;
        const char* mWarning;
    };
    // Each entry draws two uniform pictures over opaque black and expects one colour. The additive
    // entry expects 0x40 + 0x40 = 0x80 per channel. The alpha entries expect blue and red both
    // near half, from a half-alpha red over blue.
    static const BlendTest kTests[] = {
        {Blend3D::Alpha, 0xFF0000FF, 0xFFFFFFFF, 0x80FF0000, 0xFFFFFFFF, 0x7F007F,
         "Alpha blend Not Supported", "Alpha blend test not uniform."},
        {Blend3D::Additive, 0xFF404040, 0xFFFFFFFF, 0xFF404040, 0xFFFFFFFF, 0x808080,
         "Additive blend not supported.", "Additive blend test not uniform."},
        {Blend3D::Additive, 0xFF404040, 0xFFFFFFFF, 0x80808080, 0xFFFFFFFF, 0x808080,
         "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform."},
        {Blend3D::Alpha, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0x80FFFFFF, 0x7F007F,
         "AlphaModulated blend not supported.", "AlphaModulated blend test not uniform."},
    };
    auto scene = [&](Blend3D blend, auto draw)
    {
        DXCheck("BeginScene", mDevice->BeginScene());
        try
        {
            // Every scene starts from opaque black with point filtering, so the striped check sees
            // exact texels.
            mDevice->Clear(0xFF000000u);
            mDevice->SetBlend(blend);
            mDevice->SetLinearFilter(false);
            draw();
        }
        catch (...)
        {
            // Closes the scene before rethrowing so the device is not left inside one.
            mDevice->EndScene();
            throw;
        }
        mDevice->EndScene();
        // Reads back only after the scene has ended.
        ReadTarget();
    };
    try
    {
        for (const BlendTest& t : kTests)
        {
            scene(t.mBlend,
                  [&]
                  {
                      DrawPicture(Uniform(t.mFirst), 0, 0, t.mFirstDiffuse, mTexture1);
                      DrawPicture(Uniform(t.mSecond), 0, 0, t.mSecondDiffuse, mTexture2);
                  });
            if (!CheckUniform(t.mExpected, t.mFailure, t.mWarning))
                return false;
        }
        std::vector<uint32_t> stripes(size_t(kPictureSide) * kPictureSide);
        for (size_t i = 0; i < stripes.size(); ++i)
            stripes[i] = (i % 2) ? 0xFFFFFFFFu : 0xFF000000u;
        // Drawn at (-2, -2), texel x + 2 lands on screen column x with the same parity, so the
        // screen must show white on odd columns. Only the 62 x 62 part of the picture that lies on
        // the target is checked, which tests clipping at the target's edge.
        scene(Blend3D::Alpha, [&] { DrawPicture(stripes, -2, -2, 0xFFFFFFFF, mTexture1); });
        for (int y = 0; y < 62; ++y)
            for (int x = 0; x < 62; ++x)
            {
                const uint32_t want = (x % 2) ? 0xFFFFFF : 0;
                const uint32_t p = mScreenImage.mBits[size_t(y) * size_t(mScreenImage.mWidth) + x];
                if (SquaredDistance(p, want) > 768)
                {
                    mFailureReason = "Clip problem detected.";
                    return false;
                }
            }
    }
    catch (const TestException& e)
    {
        mFailureReason = e.what();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Card lists

bool D3DTester::ReadCardList(const char* name, std::vector<std::string>& lines)
{
    lines.clear();
    // With no folder set, the bare name is used relative to the working directory.
    const std::string path = mCardListFolder.empty() ? name : mCardListFolder + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    std::string data;
    data.resize(size_t(kMaxCardListBytes));
    // A single read of at most 1 MiB; anything beyond is never looked at.
    const size_t got = std::fread(&data[0], 1, data.size(), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
    {
        // A folder or an unreadable file: as if there were none.
        if (mHost)
            mHost->LogDisplayLine("3D test: cannot read " + path);
        return false;
    }
    // A read that fills the whole buffer is logged as cut off; this also happens for a file of
    // exactly 1 MiB.
    if (got == data.size() && mHost)
        mHost->LogDisplayLine("3D test: only the first megabyte of " + path + " is read");
    data.resize(got);
    size_t start = 0;
    while (start < data.size())
    {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        // Empty lines give no entry. A line longer than 3999 characters gives several trimmed
        // pieces: 8000 characters become pieces of 3999, 3999 and 2.
        for (size_t p = start; p < end; p += kMaxCardListLine)
            lines.push_back(Trim(data.substr(p, std::min(kMaxCardListLine, end - p))));
        start = end + 1;
    }
    return true;
}

bool D3DTester::IsCardSupported(const std::string& description)
{
    const std::string lower = Lower(description);
    auto matches = [&](const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            if (!line.empty() && lower.find(Lower(line)) != std::string::npos)
                return true;
        return false;
    };
    std::vector<std::string> lines;
    // The block list is checked first, so a match there wins even when the allow list would match
    // too. The result is only a warning in Init.
    if (ReadCardList("vhwb.dat", lines) && matches(lines))
        return false;
    // When the allow list opens, only its matches are supported. The vector is cleared again by
    // ReadCardList, so no block-list lines remain.
    if (ReadCardList("vhw.dat", lines))
        return matches(lines);
    // An unknown driver date counts as recent.
    if (mDriverYear != 0 && mDriverYear < 2002)
        return lower.find("nvidia") != std::string::npos ||
               lower.find("radeon") != std::string::npos || lower.find("ati ") != std::string::npos;
    return true;
}

// ---------------------------------------------------------------------------
// Cache

bool D3DTester::ReadCache()
{
    // Every mismatch below leaves the result fresh, and the test runs again.
    mFreshResult = true;
    if (!mHost)
        return false;
    auto dword = [&](const char* name, uint32_t& out)
    {
        uint32_t type = 0, size = 4;
        // A value of the wrong type or size counts as missing.
        return mHost->ReadSettingData(name, &type, &out, &size) && type == platform::REG_DWORD &&
               size == 4;
    };
    auto text = [&](const char* name, std::string& out)
    {
        // One byte more than can be read, so a terminator always fits.
        std::vector<char> buffer(kMaxCachedText + 1, 0);
        uint32_t type = 0, size = kMaxCachedText;
        if (!mHost->ReadSettingData(name, &type, buffer.data(), &size) ||
            type != platform::REG_SZ || size > kMaxCachedText)
            return false;
        // Stored texts need not end with a zero.
        buffer[size] = 0;
        out = buffer.data();
        return true;
    };
    uint32_t v = 0;
    if (!dword("Test3D\\Version", v) || v != kCacheVersion)
        return false;
    // The memory limits are part of the key, so changing them makes the test run again.
    if (!dword("Test3D\\MinVidMemory", v) || v != uint32_t(mMinVidMemory))
        return false;
    if (!dword("Test3D\\RecVidMemory", v) || v != uint32_t(mRecVidMemory))
        return false;
    uint8_t guid[16];
    uint32_t type = 0, size = sizeof guid;
    // The adapter's id must match byte for byte; a different card means a new test.
    if (!mHost->ReadSettingData("Test3D\\DisplayGUID", &type, guid, &size) ||
        type != platform::REG_BINARY || size != sizeof guid ||
        std::memcmp(guid, mDisplayGuid, sizeof guid) != 0)
        return false;
    std::string failure, warning;
    if (!text("Test3D\\FailureReason", failure) || !text("Test3D\\Warning", warning))
        return false;
    mFailureReason = failure;
    mWarning = warning;
    mFreshResult = false;
    // A cached failure is tested again.
    return mFailureReason.empty();
}

void D3DTester::WriteCache()
{
    if (!mHost)
        return;
    const uint32_t version = kCacheVersion;
    // Negative limits are stored as their unsigned bit pattern, and ReadCache converts the same
    // way, so they still compare equal.
    const uint32_t minimum = uint32_t(mMinVidMemory);
    const uint32_t recommended = uint32_t(mRecVidMemory);
    mHost->WriteSettingData("Test3D\\Version", platform::REG_DWORD, &version, 4);
    mHost->WriteSettingData("Test3D\\MinVidMemory", platform::REG_DWORD, &minimum, 4);
    mHost->WriteSettingData("Test3D\\RecVidMemory", platform::REG_DWORD, &recommended, 4);
    mHost->WriteSettingData("Test3D\\DisplayGUID", platform::REG_BINARY, mDisplayGuid,
                            sizeof mDisplayGuid);
    // Sizes include the terminating zero; ReadCache accepts a text with or without it.
    mHost->WriteSettingData("Test3D\\FailureReason", platform::REG_SZ, mFailureReason.c_str(),
                            uint32_t(mFailureReason.size() + 1));
    mHost->WriteSettingData("Test3D\\Warning", platform::REG_SZ, mWarning.c_str(),
                            uint32_t(mWarning.size() + 1));
}

} // namespace FrameworkX
