// The parts of the 3D device that do not touch the renderer: index lists,
// texel sizes and the failure injection the tests use.

#include "platform/device3d.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform
{

namespace
{

// Pending failure codes for the next call of each kind; 0 means none is pending. They are atomic,
// so a test thread can arm them while another takes them.
std::atomic<HResult> gFailTarget{0};
std::atomic<HResult> gFailScene{0};
std::atomic<HResult> gFailGeometry{0};
std::atomic<bool> gAcceptSoftware{false};

} // namespace

// Only a single format bit has a size, so a mask with several bits set gives 0.
int TextureBytesPerTexel(uint32_t format)
{
    switch (format)
    {
    case TEXTURE_A8R8G8B8:
        return 4;
    case TEXTURE_A4R4G4B4:
    case TEXTURE_R5G6B5:
        return 2;
    default:
        return 0;
    }
}

// Vertices left over that do not complete a triangle are dropped, and LineStrip gives an empty
// list.
void TriangleIndices(Primitive3D type, int count, std::vector<int>& out)
{
    out.clear();
    switch (type)
    {
    case Primitive3D::TriangleList:
        for (int i = 0; i + 2 < count; i += 3)
            out.insert(out.end(), {i, i + 1, i + 2});
        break;
    case Primitive3D::TriangleStrip:
        // Every other triangle turned back, so all wind the same way.
        for (int k = 0; k + 2 < count; ++k)
            if (k % 2 == 0)
                out.insert(out.end(), {k, k + 1, k + 2});
            else
                out.insert(out.end(), {k + 1, k, k + 2});
        break;
    case Primitive3D::TriangleFan:
        // For four vertices the fan gives 0,1,2 then 0,2,3.
        for (int j = 2; j < count; ++j)
            out.insert(out.end(), {0, j - 1, j});
        break;
    case Primitive3D::LineStrip:
        break;
    }
}

namespace device3d_test
{

void FailNextTargetCreation(HResult hr)
{
    gFailTarget = hr;
}
void FailNextSceneBegin(HResult hr)
{
    gFailScene = hr;
}
void FailNextGeometry(HResult hr)
{
    gFailGeometry = hr;
}
HResult TakeTargetFailure()
{
    // The exchange returns the pending code and clears it in one step, so each injected failure
    // fires once.
    return gFailTarget.exchange(0);
}
HResult TakeSceneFailure()
{
    return gFailScene.exchange(0);
}
HResult TakeGeometryFailure()
{
    return gFailGeometry.exchange(0);
}

void AcceptSoftwareRenderer(bool accept)
{
    gAcceptSoftware = accept;
}

bool SoftwareRendererAccepted()
{
    if (gAcceptSoftware)
        return true;
    // Read on each call, and only the exact value "1" counts.
    const char* env = std::getenv("XE_3D_ACCEPT_SOFTWARE");
    return env && std::strcmp(env, "1") == 0;
}

// Reset clears the injected failures and the flag, but not the environment variable.
void Reset()
{
    gFailTarget = 0;
    gFailScene = 0;
    gFailGeometry = 0;
    gAcceptSoftware = false;
}

} // namespace device3d_test

} // namespace platform
