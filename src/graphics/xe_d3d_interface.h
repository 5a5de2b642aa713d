#pragma once
// The display's 3D side: while 3D is on, every frame is drawn through the
// platform's 3D device into its render target, and every image drawn to the
// screen gets a TexturePieceSet that mirrors its pixels. The device cannot
// give textures back, so images keep their 32-bit pixels and a switch back to
// the software path loses nothing.
//
// A failing device call is recorded as the last 3D error text; the display
// switches 3D off at its next present when the text is not empty. The text
// also goes to the settings value "Test3D\RuntimeError": the first failure of
// a frame at once and, when more followed, the last one as the frame ends, so
// the value always ends as the last failure without a file write per failed
// call.
//
// Main thread only; the display lock guards the set of images with pieces.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"
#include "graphics/xe_texture_pieces.h"
#include "graphics/xe_transform.h"
#include "platform/device3d.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace FrameworkX
{

class DDInterface;
class DisplayHost;
class MemoryImage;
struct TriangleVertex;

// Text of the last 3D failure; empty when the frame had none.
extern std::string gLastD3DError;
// The last attempt to select the render target failed.
extern bool gRenderTargetFailed;
// Filter state last set on the device.
extern bool gLinearFilter;

// A list of vertices as the device takes them.
using D3DVertexList = std::vector<platform::Vertex3D>;

class D3DInterface
{
public:
    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // The host receives the error text and answers whether the window is
    // minimised; may be null.
    DisplayHost* mHost = nullptr;
    DDInterface* mDisplay = nullptr;
    int mWidth = 640;
    int mHeight = 480;
    bool mSceneBegun = false;
    bool mIsWindowed = true;
    std::unique_ptr<platform::Device3D> mD3DDevice;
    std::set<MemoryImage*> mImageSet;

    // The device on the display's window with a render target of its size.
    bool Init(DDInterface* display);
    // The same on a device made elsewhere (tests, tools).
    bool InitDevice(std::unique_ptr<platform::Device3D> device, int width, int height,
                    DisplayHost* host);
    void Cleanup();
    bool IsReady() const { return mD3DDevice != nullptr; }

    // Opens the frame's scene when needed; false = do not draw.
    bool BeginScene();
    // Closes an open scene and clears the last error text.
    void EndScene();
    void SetLinearFilter(bool linear);
    void SetDrawMode(int mode);

    // Makes or refreshes the image's pieces; true when textures exist.
    bool PrepareImageTextures(MemoryImage* image);
    void RemoveImageTextures(MemoryImage* image);
    // Textures cannot be read back: images keep their pixels instead.
    bool ReadBackImageTextures(MemoryImage* image);

    // False for a success; else records "<label>: <error name>".
    bool CheckD3DError(const char* label, platform::HResult hr);

    // Drawing; each does nothing when the scene cannot begin, and the
    // textured ones also when the image has no textures.
    void Blit(MemoryImage* image, float x, float y, const Rect& src, const Color& color, int mode,
              bool linear);
    void BlitF(MemoryImage* image, float x, float y, const Rect& src, const Rect* clip,
               const Color& color, int mode);
    void BlitMirror(MemoryImage* image, float x, float y, const Rect& src, const Color& color,
                    int mode);
    void BlitStretched(MemoryImage* image, const TRect<float>& dest, const Rect& src,
                       const Rect* clip, const Color& color, int mode, bool fastStretch,
                       bool mirror);
    void BlitRotated(MemoryImage* image, float x, float y, const Rect* clip, const Color& color,
                     int mode, float centerX, float centerY, const Rect& src, double angle);
    void BlitTransformed(MemoryImage* image, const Rect* clip, const Color& color, int mode,
                         const Rect& src, const Matrix3x3& matrix, bool linear, float tx,
                         float ty, bool centered);
    void DrawTriangles(const TriangleVertex (*vertices)[3], int count, const Color& color,
                       int mode, MemoryImage* image, float tx, float ty, bool linear);
    void DrawLine(const Color& color, int mode, double x1, double y1, double x2, double y2);
    void FillRect(const Color& color, const Rect& rect, int mode);
    void FillPolygon(const Color& color, const Point* points, int count, const Rect* clip,
                     int mode, int tx, int ty);

    // Polygon clipping against one bound (axis 0 x, 1 y, 3 u, 4 v); keepBelow
    // keeps the coordinates below the bound, else those at or above it.
    static void ClipEdge(const D3DVertexList& in, int axis, float bound, bool keepBelow,
                         D3DVertexList& out);
    void DrawClippedPolygon(const Rect& clip, const D3DVertexList& vertices);
    static void ClipTextureRange(D3DVertexList& vertices);

    // The render target as opaque 0xFFRRGGBB pixels, whatever its format
    // (screenshots of a 3D frame); false when the device gives nothing.
    bool ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height);

    // Ends the scene and shows the frame in the window's rectangle, with the
    // cursor image's cel centred on (x, y) of the draw buffer when given.
    bool PresentFrame(const platform::SurfaceRect& destination, MemoryImage* cursor,
                      const Rect& cel, int x, int y);

private:
    // BlitTransformed once the scene and the textures are there.
    void DrawTransformed(MemoryImage* image, const Rect* clip, const Color& color, int mode,
                         const Rect& src, const Matrix3x3& matrix, bool linear, float tx, float ty,
                         bool centered);
    void DrawPiece(platform::TextureId texture, const char* label);
    // Textures of images released off the main thread, destroyed on it.
    void DestroyPendingTextures();
    bool Build(MemoryImage* image, TexturePieceSet& set);

    std::thread::id mThread;
    // The settings value's writes: one stored in this frame (or device
    // attempt), and a later failure waiting for the frame's end.
    bool mErrorStoredThisFrame = false;
    bool mErrorPending = false;
    void StoreLastError();
    void EndErrorFrame();
    std::mutex mPendingMutex;
    std::vector<platform::TextureId> mPendingTextures;
    std::vector<uint8_t> mTexels;
};

} // namespace FrameworkX
