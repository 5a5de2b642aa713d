#pragma once
// The transition that covers a level change. The level starts it just
// before it changes the level, then updates, moves and draws it over the
// live new level until its own countdown (60 or 542 updates) ends. The short
// styles cross-fade a picture of the old level into the new one, optionally
// zooming it; the long style flies through a tunnel computed per pixel from
// a depth and an angle table.
//
// There is no depth buffer on our display, so the long tunnel is always the
// 2D one, also when hardware 3D is on: the torus mesh and its teleport
// particles are not built.
//
// The tables are large (two ints per pixel of a level twice the screen's
// size) and slow to compute, and every stage entry builds a new level, so
// they are kept in a process-wide cache keyed by the sizes they depend on.

#include "graphics/xe_geometry.h"
#include "graphics/xe_shared_image.h"
#include "widgets/xe_auto_numc.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace FrameworkX
{
class DDImage;
class Graphics;
} // namespace FrameworkX

class MvScreenCopy;
class MvTunnelPictures;

// What the tunnel needs of the level it covers; the level implements it.
class MvTunnelHost
{
public:
    virtual ~MvTunnelHost() = default;
    // The level widget's size.
    virtual int TunnelWidth() = 0;
    virtual int TunnelHeight() = 0;
    // Draws the level as it looks now, scene and overlay, into the snapshot.
    virtual void DrawTunnelSnapshot(FrameworkX::Graphics* g) = 0;
    // The image of a resource id; an empty handle when the level has none
    // (the tunnel then draws without that picture).
    virtual FrameworkX::SharedImageHandle TunnelImage(const std::string& id) = 0;
    // The pictures made ahead for the tunnel; null when there are none.
    virtual MvTunnelPictures* TunnelPictures() { return nullptr; }
};

// The tunnel's snapshot and frame pictures of a level's size, their pixels
// allocated and written ahead (on the loading thread) and held by the
// application until a level of that size takes them: fresh memory costs the
// first tunnel's update several milliseconds otherwise.
class MvTunnelPictures
{
public:
    MvTunnelPictures();
    ~MvTunnelPictures();
    // Replaces what is held. Nothing for sizes that are not positive.
    void Prepare(int width, int height);
    // Both pictures when they have this size; false (and nothing moved)
    // otherwise.
    bool Take(int width, int height, std::unique_ptr<FrameworkX::DDImage>& snapshot,
              std::unique_ptr<FrameworkX::DDImage>& frame);

private:
    std::mutex mLock;
    std::unique_ptr<FrameworkX::DDImage> mSnapshot;
    std::unique_ptr<FrameworkX::DDImage> mFrame;
};

// The look-up tables of the 2D tunnel for one level size and one texture
// size: for each point of a field twice the level's size, the texture row
// (depth) and column (angle) seen there from the field's centre.
//
// A frame reads every other row and column of the field from a moving
// corner, so the entries are kept in four planes by the parity of row and
// column, each entry the depth in its low and the angle in its high 16 bits:
// a frame then reads one plane straight through, a quarter of the bytes two
// separate tables would cost. Textures are thus limited to 65535 pixels a
// side.
struct MvTunnelTables
{
    static constexpr int kMaxTexture = 65535;

    int mRows = 0;
    int mCols = 0;
    int mTexWidth = 0;
    int mTexHeight = 0;
    // Plane (row & 1) * 2 + (col & 1); entry (row / 2) * PlaneCols + col / 2.
    std::vector<uint32_t> mPlanes[4];

    int PlaneCols() const { return (mCols + 1) / 2; }
    uint32_t Entry(int row, int col) const
    {
        return mPlanes[(row & 1) * 2 + (col & 1)]
                      [size_t(row / 2) * size_t(PlaneCols()) + size_t(col / 2)];
    }
    // In 0..mTexHeight-1.
    int Depth(int row, int col) const { return int(Entry(row, col) & 0xFFFFu); }
    // In 0..mTexWidth.
    int Angle(int row, int col) const { return int(Entry(row, col) >> 16); }

    // The tables for these sizes, built on the first request and shared
    // afterwards; null for sizes that are not positive or a texture over the
    // limit.
    static std::shared_ptr<const MvTunnelTables> Get(int rows, int cols, int texWidth,
                                                     int texHeight);
    // How many tables have been built since the program started.
    static int BuildCount();

private:
    void Build();
};

class MvTeleportTunnel
{
public:
    enum Phase
    {
        kPhaseIdle = 0,
        kPhaseFade = 1,
        kPhaseWallsIn = 2,
        kPhaseMiddle = 3,
        kPhaseEndTurn = 4, // the 3D style's only
        kPhaseEnd = 5,
        kPhaseDone = 6,
    };
    enum Style
    {
        kStyleNone = 0,
        kStyleFade = 1,
        kStyleZoomIn = 2,
        kStyleZoomOut = 3,
        kStyle2D = 4,
        // 5, the 3D torus, is not built: the 3D device has no depth buffer.
    };
    // The level's transition modes and the styles they start.
    enum Transition
    {
        kTransitionFade = 0,
        kTransitionZoomIn = 1,
        kTransitionZoomOut = 2,
        kTransitionLong = 3,
        kTransitionZoomInCentre = 4,
        kTransitionZoomOutCentre = 5,
    };
    static constexpr int kShortUpdates = 60;
    static constexpr int kWallsInUpdates = 120;
    static constexpr int kMidTime = 352;
    static constexpr int kEndTime = 70;
    static constexpr int kLongUpdates = kWallsInUpdates + kMidTime + kEndTime; // 542
    static constexpr float kZoomIn = 1.3f;
    static constexpr float kZoomOut = 0.8f;

    int mPhase = kPhaseIdle;
    int mStyle = kStyleNone;
    int mCounter = 0; // updates left in the current phase
    MvTunnelHost* mLevel = nullptr;
    std::unique_ptr<FrameworkX::DDImage> mSnapshot; // the level's size
    XeAutoNumChgr mAlpha;                           // the short fade, 0..255
    XeAutoNumChgr mScale{1.0f};
    int mX = 0; // the point the zoom-in scales about
    int mY = 0;
    std::unique_ptr<FrameworkX::DDImage> mTunnelImage; // the 2D frame, the level's size
    // The frame for mTime is set up (the turned texture, the look point, the
    // flags), and mTunnelImage holds it.
    bool mFrameSetUp = false;
    bool mFrameInImage = false;
    // The walls have neither alpha nor transparency: the frame's blocks are
    // opaque.
    bool mOpaqueTexels = false;
    std::shared_ptr<const MvTunnelTables> mTables;
    int mMidTime = kMidTime;
    int mEndTime = kEndTime;
    float mTime = 0; // updates since the long tunnel started
    bool mShowSnapshot = false;
    std::string mWalls2DName;
    XeAutoNumChgr mWallsAlpha; // the long tunnel, 0..255
    float mEndX = 0;           // where the far end of the 2D tunnel is seen
    float mEndY = 0;
    std::string mWallsName; // the 3D style's textures: kept, not drawn
    std::string mEndTexName;

    MvTeleportTunnel();
    ~MvTeleportTunnel();
    MvTeleportTunnel(const MvTeleportTunnel&) = delete;
    MvTeleportTunnel& operator=(const MvTeleportTunnel&) = delete;

    // Once per level: the two images of the level's size (the level's
    // prepared ones where it has them) and the tables. An empty walls id
    // makes the snapshot the walls texture.
    void SetImages(MvTunnelHost* level, const std::string& walls2D, const std::string& walls,
                   const std::string& end);
    // The tables of a level of this size whose tunnel walls are this picture,
    // built now unless cached: the loading thread asks first, so that a
    // level's start finds them ready. Null without a picture or a size.
    static std::shared_ptr<const MvTunnelTables> TablesFor(int width, int height,
                                                           FrameworkX::MemoryImage* walls);
    // A short style about (x, y): 0 fades, 1 also zooms in about the point,
    // 2 zooms out about the level's centre.
    void Start(int x, int y, int style, int frames);
    void StartLong();
    // Starts what the level's transition mode asks for, at the mouse point
    // for modes 0 to 2 and the level's centre for 4 and 5; other modes start
    // nothing. Returns the updates the level keeps the tunnel for.
    int StartTransition(int transition, int mouseX, int mouseY);

    void Update();
    void Move(float dt);
    void Draw(FrameworkX::Graphics* g);
    // Draw of a short style over a copy of the screen beneath it, which is
    // put down in the same pass where the snapshot reaches: the same pixels
    // as the copy put down and then Draw. False, writing nothing, where that
    // does not apply.
    bool DrawOver(FrameworkX::Graphics* g, const MvScreenCopy& beneath);
    // Whether Draw on g covers all of g's clip with opaque pixels: the long
    // tunnel's middle, its walls whole and opaque at the origin, unscaled.
    bool HidesTheLevel(const FrameworkX::Graphics& g) const;

    // Computes the 2D frame for mTime into mTunnelImage. Move only sets the
    // frame up; Draw writes it straight into a screen that takes its pixels
    // and calls this otherwise.
    void RenderFrame();

private:
    // A picture of the level as it looks now.
    void TakeSnapshot();
    // g set up to draw the snapshot as a short style's frame shows it.
    void SetUpShort(FrameworkX::Graphics* g) const;
    // The image the 2D tunnel reads: the walls, or the snapshot without them.
    FrameworkX::MemoryImage* WallsTexture();

    FrameworkX::SharedImageHandle mWalls2D;
    FrameworkX::SharedImageHandle mEndImage;
    // The frame's texture turned by its shifts, tw + 1 columns a row.
    std::vector<uint32_t> mTurned;
    // Where the frame reads the tables from.
    int mLookX = 0;
    int mLookY = 0;

    // Sets up the frame for mTime: the end's place, the look point, the
    // turned texture and the frame's flags. False when there is no frame
    // to make (no texture or tables, or tables too small).
    bool SetUpFrame();
    // The frame's part (in frame pixels) into bits, its first pixel, pitch
    // pixels a row; an odd last row or column is left as it was.
    void WriteFrame(uint32_t* bits, ptrdiff_t pitch, const FrameworkX::Rect& part) const;
};
