#pragma once
// The hardware 3D test: decides whether the screen may be drawn through the
// 3D device. It identifies the renderer, consults the optional card lists
// beside the program, draws five small scenes on a 100 x 100 target, reads
// them back and compares them with the colours they must have. The outcome
// is cached per adapter under "Test3D" in the settings, so a renderer that
// passed once is not tested again.
//
// SDL's software renderer fails the test (the game then draws in software,
// which is faster there) unless the platform is told to accept it.

#include "platform/device3d.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
class Window;
}

namespace FrameworkX
{

class DisplayHost;

class D3DTestImage
{
public:
    virtual ~D3DTestImage() = default;
    // Nothing is kept for a size of 0 or less.
    void Create(int width, int height);
    std::vector<uint32_t> mBits;
    int mWidth = 0;
    int mHeight = 0;
};

class D3DTester
{
public:
    class TestException : public std::exception
    {
    public:
        explicit TestException(std::string what) : mWhat(std::move(what)) {}
        const char* what() const noexcept override { return mWhat.c_str(); }

    private:
        std::string mWhat;
    };

    D3DTester();
    virtual ~D3DTester();
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;

    void SetVidMemory(int recommended, int minimum);
    // The whole test on a device of the window's renderer (or the one given,
    // which stays the caller's); afterwards mFailureReason, mWarning and
    // mFreshResult hold the outcome.
    void Run(platform::Window* window, DisplayHost* host, platform::Device3D* device = nullptr);
    // Throws TestException "DXError - <what>: <error name>" for a failure.
    static void DXCheck(const char* what, platform::HResult hr);

    // Target pixels as 0xFFRRGGBB; false with the failure text for a depth
    // that cannot be tested.
    static bool ConvertReadBack(const platform::TargetPixels& in, D3DTestImage& out,
                                std::string& failure);
    // Desktop bytes plus the card's memory in megabytes, in 64 bits.
    static uint64_t TotalVideoMegabytes(int desktopBits, int desktopWidth, int desktopHeight,
                                        uint64_t videoMemoryBytes);

    bool IsCardSupported(const std::string& description);
    bool ReadCache();
    void WriteCache();

    DisplayHost* mHost = nullptr;
    uint8_t mDisplayGuid[16] = {};
    std::string mDriverName;
    std::string mCardDescription;
    D3DTestImage mScreenImage;
    std::string mFailureReason;
    std::string mWarning;
    int mMinVidMemory = 0;
    int mRecVidMemory = 0;
    bool mUseRegistry = true;
    bool mWriteCache = false;
    bool mFreshResult = false;
    int mDriverYear = 0; // 0 = unknown, counted as recent
    // Where "vhw.dat" and "vhwb.dat" are looked for: the program's folder.
    std::string mCardListFolder;
    // The renderer's video memory in bytes; unknown counts as enough.
    int64_t mVideoMemoryBytes = -1;
    int mDesktopBits = 32;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;

private:
    bool Init(platform::Window* window);
    void Release();
    // The render tests; false once one failed.
    bool RunTests();
    // Uploads the 64 x 64 picture into the texture (each picture of a scene
    // has its own) and draws it at (x, y).
    void DrawPicture(const std::vector<uint32_t>& picture, int x, int y, uint32_t diffuse,
                     platform::TextureId texture);
    void ReadTarget();
    bool CheckUniform(uint32_t expected, const char* failure, const char* warning);
    // The lines of a card list; false when it does not open.
    bool ReadCardList(const char* name, std::vector<std::string>& lines);

    std::unique_ptr<platform::Device3D> mOwnDevice;
    platform::Device3D* mDevice = nullptr;
    platform::TextureId mTexture1 = 0;
    platform::TextureId mTexture2 = 0;
    uint32_t mTextureFormat = 0;
};

} // namespace FrameworkX
