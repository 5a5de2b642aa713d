// The teleport tunnel's phases, its pictures and the 2D frame. The frame runs
// on every drawn frame at 100 frames a second over a whole level: one texel
// per 2 x 2 block from a copy of the texture already turned by the frame's
// shifts, looked up a vector of blocks at a time and written into both rows
// of the blocks, straight into the screen where the screen takes them.

#include "level/mv_teleport_tunnel.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_surface_blit.h"
#include "level/mv_under_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace
{

constexpr double kTwoPi = 6.283185307179586;
// The depth seen at distance d from the centre is this over d.
constexpr double kDepthScale = 99798.0;
// Table sets kept at once; a game uses one level size.
constexpr size_t kCachedTables = 2;

using TableKey = std::tuple<int, int, int, int>;

struct TableCache
{
    std::mutex mLock;
    std::map<TableKey, std::shared_ptr<const MvTunnelTables>> mTables;
    std::vector<TableKey> mOrder; // oldest first
    int mBuilt = 0;
};

TableCache& Cache()
{
    static TableCache cache;
    return cache;
}

// Memory images: the frame is rewritten every frame and would only rebuild a
// display surface each time.
std::unique_ptr<FrameworkX::DDImage> LevelSizedImage(int w, int h)
{
    auto image = std::make_unique<FrameworkX::DDImage>(nullptr);
    image->Allocate(w, h);
    return image;
}

int AlphaOf(const XeAutoNumChgr& value)
{
    const float v = value.GetVal() + 0.5f;
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : static_cast<int>(v);
}

// Both changers of the short styles run linearly from a value to another.
void RunLinear(XeAutoNumChgr& value, float from, float to, int updates)
{
    value.SetupChange(from, to, std::max(1, updates), XE_ANCM_LINEAR);
}

} // namespace

// ---------------------------------------------------------------------------
// Tables

std::shared_ptr<const MvTunnelTables> MvTunnelTables::Get(int rows, int cols, int texWidth,
                                                          int texHeight)
{
    if (rows < 1 || cols < 1 || texWidth < 1 || texHeight < 1 || texWidth > kMaxTexture ||
        texHeight > kMaxTexture)
        return nullptr;
    TableCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mLock);
    const TableKey key(rows, cols, texWidth, texHeight);
    auto found = cache.mTables.find(key);
    if (found != cache.mTables.end())
        return found->second;

    auto tables = std::make_shared<MvTunnelTables>();
    tables->mRows = rows;
    tables->mCols = cols;
    tables->mTexWidth = texWidth;
    tables->mTexHeight = texHeight;
    tables->Build();
    ++cache.mBuilt;

    if (cache.mOrder.size() >= kCachedTables)
    {
        cache.mTables.erase(cache.mOrder.front());
        cache.mOrder.erase(cache.mOrder.begin());
    }
    cache.mTables.emplace(key, tables);
    cache.mOrder.push_back(key);
    return tables;
}

int MvTunnelTables::BuildCount()
{
    TableCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mLock);
    return cache.mBuilt;
}

void MvTunnelTables::Build()
{
    const int planeCols = PlaneCols();
    const int planeRows = (mRows + 1) / 2;
    for (std::vector<uint32_t>& plane : mPlanes)
        plane.assign(size_t(planeRows) * size_t(planeCols), 0);
    const int midRow = mRows / 2;
    const int midCol = mCols / 2;
    for (int i = 0; i < mRows; ++i)
    {
        const double dy = i - midRow;
        uint32_t* even = mPlanes[(i & 1) * 2].data() + size_t(i / 2) * size_t(planeCols);
        uint32_t* odd = mPlanes[(i & 1) * 2 + 1].data() + size_t(i / 2) * size_t(planeCols);
        for (int j = 0; j < mCols; ++j)
        {
            const double dx = j - midCol;
            const double d = std::max(0.01, std::sqrt(dx * dx + dy * dy));
            const int depth = static_cast<int>(kDepthScale / d + 0.5) % mTexHeight;
            double a = std::atan2(double(midRow - i), double(j - midCol));
            if (a < 0)
                a += kTwoPi;
            const int angle = static_cast<int>(a / kTwoPi * mTexWidth);
            uint32_t* plane = (j & 1) != 0 ? odd : even;
            plane[j / 2] = uint32_t(depth) | (uint32_t(angle) << 16);
        }
    }
}

// ---------------------------------------------------------------------------
// Pictures made ahead

MvTunnelPictures::MvTunnelPictures() = default;
MvTunnelPictures::~MvTunnelPictures() = default;

void MvTunnelPictures::Prepare(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    auto snapshot = LevelSizedImage(width, height);
    auto frame = LevelSizedImage(width, height);
    // Their first reads allocate and clear them.
    snapshot->GetBits();
    frame->GetBits();
    std::lock_guard<std::mutex> lock(mLock);
    mSnapshot = std::move(snapshot);
    mFrame = std::move(frame);
}

bool MvTunnelPictures::Take(int width, int height, std::unique_ptr<FrameworkX::DDImage>& snapshot,
                            std::unique_ptr<FrameworkX::DDImage>& frame)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mSnapshot || !mFrame || mSnapshot->mWidth != width || mSnapshot->mHeight != height)
        return false;
    snapshot = std::move(mSnapshot);
    frame = std::move(mFrame);
    return true;
}

// ---------------------------------------------------------------------------
// Tunnel

MvTeleportTunnel::MvTeleportTunnel() = default;
MvTeleportTunnel::~MvTeleportTunnel() = default;

void MvTeleportTunnel::SetImages(MvTunnelHost* level, const std::string& walls2D,
                                 const std::string& walls, const std::string& end)
{
    mLevel = level;
    const int w = level->TunnelWidth();
    const int h = level->TunnelHeight();
    MvTunnelPictures* ready = level->TunnelPictures();
    if (!ready || !ready->Take(w, h, mSnapshot, mTunnelImage))
    {
        mSnapshot = LevelSizedImage(w, h);
        mTunnelImage = LevelSizedImage(w, h);
    }

    mWalls2DName = walls2D;
    mWallsName = walls;
    mEndTexName = end;
    mWalls2D = walls2D.empty() ? FrameworkX::SharedImageHandle() : level->TunnelImage(walls2D);
    mEndImage = level->TunnelImage("MV_IMG_CMN_TunnelEnd");

    mTables = TablesFor(w, h, WallsTexture());
    // The turned texture's memory now rather than at the first frame.
    if (mTables)
        mTurned.resize(size_t(mTables->mTexHeight) * (size_t(mTables->mTexWidth) + 1));
}

std::shared_ptr<const MvTunnelTables> MvTeleportTunnel::TablesFor(int width, int height,
                                                                  FrameworkX::MemoryImage* walls)
{
    if (!walls || width < 1 || height < 1)
        return nullptr;
    return MvTunnelTables::Get(2 * height, 2 * width, walls->GetCelWidth(), walls->GetCelHeight());
}

FrameworkX::MemoryImage* MvTeleportTunnel::WallsTexture()
{
    if (mWalls2DName.empty())
        return mSnapshot.get();
    return mWalls2D.GetImage();
}

void MvTeleportTunnel::TakeSnapshot()
{
    if (!mLevel || !mSnapshot)
        return;
    mSnapshot->ForceAlphaFlags(false, false);
    FrameworkX::Graphics g(mSnapshot.get());
    // A level without a full background would otherwise show the last
    // snapshot through its gaps.
    g.SetColor(FrameworkX::Color(0, 0, 0, 255));
    g.FillRect(0, 0, mSnapshot->mWidth, mSnapshot->mHeight);
    mLevel->DrawTunnelSnapshot(&g);
    mSnapshot->ForceAlphaFlags(false, true);
}

void MvTeleportTunnel::Start(int x, int y, int style, int frames)
{
    frames = std::max(1, frames);
    mX = x;
    mY = y;
    RunLinear(mAlpha, 255.0f, 0.0f, frames);
    mScale = XeAutoNumChgr(1.0f);
    mStyle = kStyleFade;
    if (style == 1)
    {
        RunLinear(mScale, 1.0f, kZoomIn, frames);
        mStyle = kStyleZoomIn;
    }
    else if (style == 2)
    {
        RunLinear(mScale, 1.0f, kZoomOut, frames);
        mStyle = kStyleZoomOut;
    }
    // Still the old level: the level changes after the tunnel has started.
    TakeSnapshot();
    mCounter = frames;
    mPhase = kPhaseFade;
}

void MvTeleportTunnel::StartLong()
{
    RunLinear(mWallsAlpha, 0.0f, 255.0f, kWallsInUpdates);
    mScale.EndChange();
    TakeSnapshot();
    // The 2D tunnel whether or not 3D is on: without a depth buffer the
    // torus (style 5) cannot be drawn.
    mStyle = kStyle2D;
    mMidTime = kMidTime;
    mEndTime = kEndTime;
    mTime = 0;
    mShowSnapshot = true;
    mPhase = kPhaseWallsIn;
    mCounter = kWallsInUpdates;
}

int MvTeleportTunnel::StartTransition(int transition, int mouseX, int mouseY)
{
    const int cx = mLevel ? mLevel->TunnelWidth() / 2 : 0;
    const int cy = mLevel ? mLevel->TunnelHeight() / 2 : 0;
    switch (transition)
    {
    case kTransitionFade:
    case kTransitionZoomIn:
    case kTransitionZoomOut:
        Start(mouseX, mouseY, transition, kShortUpdates);
        return kShortUpdates;
    case kTransitionLong:
        StartLong();
        return kLongUpdates;
    case kTransitionZoomInCentre:
        Start(cx, cy, 1, kShortUpdates);
        return kShortUpdates;
    case kTransitionZoomOutCentre:
        Start(cx, cy, 2, kShortUpdates);
        return kShortUpdates;
    default:
        // No tunnel; a long one left in its last phase must not show again.
        mPhase = kPhaseIdle;
        mStyle = kStyleNone;
        return kShortUpdates;
    }
}

void MvTeleportTunnel::Update()
{
    if (mPhase == kPhaseIdle || mPhase == kPhaseDone)
        return;
    if (--mCounter > 0)
        return;
    switch (mPhase)
    {
    case kPhaseFade:
        mPhase = kPhaseDone;
        mScale.EndChange();
        mScale.SetCurrent(1.0f);
        break;
    case kPhaseWallsIn:
        mPhase = kPhaseMiddle;
        mCounter = mMidTime;
        mShowSnapshot = false;
        break;
    case kPhaseMiddle:
        mPhase = kPhaseEnd;
        mCounter = mEndTime;
        RunLinear(mWallsAlpha, 255.0f, 0.0f, mEndTime);
        break;
    case kPhaseEndTurn:
        mPhase = kPhaseEnd;
        mCounter = mEndTime / 2;
        break;
    case kPhaseEnd:
        // The 2D tunnel stays here until the level stops using it.
        mCounter = 1;
        break;
    default:
        break;
    }
}

void MvTeleportTunnel::Move(float dt)
{
    for (XeAutoNumChgr* value : {&mAlpha, &mScale, &mWallsAlpha})
    {
        if (value->IsChanging())
            value->Change(dt);
        value->Update(dt);
    }
    if (mPhase >= kPhaseWallsIn && mPhase <= kPhaseEnd)
    {
        mTime += dt;
        if (mStyle == kStyle2D)
        {
            // Made where it is drawn: straight into the screen where it can
            // be, else into the frame's picture.
            mFrameSetUp = SetUpFrame();
            mFrameInImage = false;
        }
    }
}

bool MvTeleportTunnel::SetUpFrame()
{
    FrameworkX::MemoryImage* texture = WallsTexture();
    if (!texture || !mTables || !mTunnelImage)
        return false;
    const MvTunnelTables& tables = *mTables;
    const int tw = tables.mTexWidth;
    const int th = tables.mTexHeight;
    const int pitch = texture->mWidth;
    // The tables were made for the texture's first cel; a texture that no
    // longer holds it is not read.
    if (pitch < tw || texture->mHeight < th)
        return false;
    const uint32_t* texels = texture->GetBits();
    if (!texels)
        return false;

    const int w = mTunnelImage->mWidth;
    const int h = mTunnelImage->mHeight;
    const float t = mTime * 0.5f;
    const float shiftU = t * 1.2f;
    const float shiftV = t * 12.52f;
    int lookX = static_cast<int>((std::sin(t / 150.0f) * 0.35f + 0.5f) * static_cast<float>(w));
    int lookY = static_cast<int>((std::cos(t / 220.0f) * 0.185f + 0.5f) * static_cast<float>(h));
    mEndX = static_cast<float>(w - lookX);
    mEndY = static_cast<float>(h - lookY);
    // The look point stays well inside the field; this only keeps a level
    // of another size than the tables' from reading past them.
    mLookX = std::clamp(lookX, 0, std::max(0, tables.mCols - w));
    mLookY = std::clamp(lookY, 0, std::max(0, tables.mRows - h));
    if (tables.mCols < w || tables.mRows < h)
        return false;

    // The shifts are never negative, so the integer part of table value plus
    // shift is the table value plus the shift's integer part. The texture is
    // copied once per frame turned by both shifts, with one more column (an
    // angle of tw is column su again), so that a block's texel is one look-up
    // at depth * (tw + 1) + angle.
    const int su = static_cast<int>(shiftU) % tw;
    const int sv = static_cast<int>(shiftV) % th;
    const size_t stride = size_t(tw) + 1;
    mTurned.resize(size_t(th) * stride);
    for (int d = 0; d < th; ++d)
    {
        const uint32_t* from = texels + size_t((d + sv) % th) * size_t(pitch);
        uint32_t* to = mTurned.data() + size_t(d) * stride;
        std::memcpy(to, from + su, size_t(tw - su) * sizeof(uint32_t));
        std::memcpy(to + (tw - su), from, size_t(su) * sizeof(uint32_t));
        to[tw] = from[su];
    }

    // The frame holds texels only (and zeros in an odd last row or column),
    // so its flags follow from the texture's without a pass over it.
    texture->UpdateAlphaFlags();
    mOpaqueTexels = !texture->mHasTrans && !texture->mHasAlpha;
    const bool oddEdge = (w % 2) != 0 || (h % 2) != 0;
    mTunnelImage->ForceAlphaFlags(texture->mHasTrans || oddEdge, texture->mHasAlpha);
    return true;
}

void MvTeleportTunnel::WriteFrame(uint32_t* bits, ptrdiff_t pitch,
                                  const FrameworkX::Rect& part) const
{
    const MvTunnelTables& tables = *mTables;
    const uint32_t* turned = mTurned.data();
    const size_t stride = size_t(tables.mTexWidth) + 1;
    // Rows lookY, lookY + 2, ... and columns lookX, lookX + 2, ... all lie in
    // the plane of lookY's and lookX's parities. A block's two rows are the
    // same; an odd last row or column is no block's and is not written.
    const uint32_t* plane = tables.mPlanes[(mLookY & 1) * 2 + (mLookX & 1)].data();
    const size_t planeCols = size_t(tables.PlaneCols());
    const int w = mTunnelImage->mWidth & ~1;
    const int h = mTunnelImage->mHeight & ~1;
    const int x0 = part.mX;
    const int x1 = std::min(part.mX + part.mWidth, w);
    const int y1 = std::min(part.mY + part.mHeight, h);
    if (x0 >= x1)
        return;
    auto texel = [&](const uint32_t* entries, int block)
    {
        const uint32_t entry = entries[block];
        return turned[size_t(entry & 0xFFFFu) * stride + (entry >> 16)];
    };
    // Whole blocks from bx0 to bx1, a lone right half before them and a lone
    // left half after them.
    const int bx0 = (x0 + 1) / 2;
    const int bx1 = x1 / 2;
    for (int y = part.mY; y < y1;)
    {
        const uint32_t* entries =
            plane + size_t(mLookY / 2 + y / 2) * planeCols + size_t(mLookX / 2);
        uint32_t* row0 = bits + (y - part.mY) * pitch - x0;
        uint32_t* row1 = (y % 2) == 0 && y + 1 < y1 ? row0 + pitch : nullptr;
        for (uint32_t* row : {row0, row1})
        {
            if (!row)
                continue;
            if ((x0 & 1) != 0)
                row[x0] = texel(entries, x0 / 2);
            if ((x1 & 1) != 0)
                row[x1 - 1] = texel(entries, x1 / 2);
        }
        if (bx1 > bx0)
            FrameworkX::LookUpPairs(row0 + 2 * bx0, row1 ? row1 + 2 * bx0 : nullptr, entries + bx0,
                                    bx1 - bx0, turned, stride);
        y += row1 ? 2 : 1;
    }
}

void MvTeleportTunnel::RenderFrame()
{
    mFrameSetUp = SetUpFrame();
    mFrameInImage = false;
    if (!mFrameSetUp)
        return;
    FrameworkX::MemoryImage* texture = WallsTexture();
    uint32_t* out = mTunnelImage->GetBits();
    if (!out)
        return;
    const int w = mTunnelImage->mWidth;
    const int h = mTunnelImage->mHeight;
    WriteFrame(out, w, FrameworkX::Rect(0, 0, w, h));
    mTunnelImage->MarkBitsChanged();
    const bool oddEdge = (w % 2) != 0 || (h % 2) != 0;
    mTunnelImage->ForceAlphaFlags(texture->mHasTrans || oddEdge, texture->mHasAlpha);
    // So does whether the frame is its own premultiplied form (zeros are):
    // where it is, the blit reads the frame itself and no copy of it is made
    // each frame. The texture is looked at once, not the frame every time.
    mTunnelImage->SetBitsPremultiplied(texture->BitsPremultiplied());
    mFrameInImage = true;
}

bool MvTeleportTunnel::HidesTheLevel(const FrameworkX::Graphics& g) const
{
    if (mPhase == kPhaseIdle || mPhase == kPhaseDone || mStyle != kStyle2D || mShowSnapshot ||
        !mSnapshot || !mTunnelImage || AlphaOf(mWallsAlpha) != 255 || mScale.GetVal() != 1.0f)
        return false;
    // Flags that say every pixel is opaque make the blit copy each one.
    if (mTunnelImage->mHasTrans || mTunnelImage->mHasAlpha)
        return false;
    return g.CoversClip(FrameworkX::Rect(0, 0, mTunnelImage->mWidth, mTunnelImage->mHeight));
}

void MvTeleportTunnel::SetUpShort(FrameworkX::Graphics* g) const
{
    const float s = mScale.GetVal();
    if (s != 1.0f)
    {
        if (mStyle == kStyleZoomOut)
            g->SetScale(s, s, static_cast<float>(mSnapshot->mWidth / 2),
                        static_cast<float>(mSnapshot->mHeight / 2));
        else
            g->SetScale(s, s, static_cast<float>(mX), static_cast<float>(mY));
    }
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, AlphaOf(mAlpha)));
}

bool MvTeleportTunnel::DrawOver(FrameworkX::Graphics* g, const MvScreenCopy& beneath)
{
    if (mPhase == kPhaseIdle || mPhase == kPhaseDone || mStyle == kStyleNone ||
        mStyle == kStyle2D || !mSnapshot)
        return false;
    FrameworkX::GraphicsStateScope state(g);
    SetUpShort(g);
    return beneath.PutBeneath(g->mImage,
                              [&](const FrameworkX::PixelsBeneath& under, FrameworkX::Rect* covered)
                              { return g->DrawImageOnto(under, mSnapshot.get(), 0, 0, covered); });
}

void MvTeleportTunnel::Draw(FrameworkX::Graphics* g)
{
    if (mPhase == kPhaseIdle || mPhase == kPhaseDone || mStyle == kStyleNone || !mSnapshot)
        return;
    FrameworkX::GraphicsStateScope state(g);
    const int w = mSnapshot->mWidth;
    const int h = mSnapshot->mHeight;
    const float cx = static_cast<float>(w / 2);
    const float cy = static_cast<float>(h / 2);

    if (mStyle != kStyle2D)
    {
        SetUpShort(g);
        g->DrawImage(mSnapshot.get(), 0, 0);
        return;
    }

    if (mShowSnapshot)
        g->DrawImage(mSnapshot.get(), 0, 0);
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, AlphaOf(mWallsAlpha)));
    const float s = mScale.GetVal();
    if (s != 1.0f)
        g->SetScale(s, s, cx, cy);
    const bool written =
        mFrameSetUp && mOpaqueTexels &&
        g->WriteOpaquePixels(0, 0, w, h,
                             [this](uint32_t* bits, ptrdiff_t pitch, const FrameworkX::Rect& part)
                             { WriteFrame(bits, pitch, part); });
    if (!written)
    {
        if (mFrameSetUp && !mFrameInImage)
            RenderFrame();
        g->DrawImage(mTunnelImage.get(), 0, 0);
    }
    g->SetScale(1.0f, 1.0f, 0.0f, 0.0f);
    if (FrameworkX::MemoryImage* end = mEndImage.GetImage())
    {
        const float ew = static_cast<float>(end->mWidth) / 2.0f;
        const float eh = static_cast<float>(end->mHeight) / 2.0f;
        const double degrees = -mTime / 3.0;
        g->DrawImageRotatedF(end, mEndX - ew, mEndY - eh, degrees * kTwoPi / 360.0, ew, eh);
    }
}
