// How the level controller paints a level: the location in its draw order,
// the carried objects in two passes around the boxes and the bar, the mouse
// sparkle on its layer, the screen shake, and the overlay pass after the
// whole widget tree (help box, pause screen, held object), which does not
// shake. The controller marks itself dirty every frame, so this runs every
// frame.

#include "level/xe_level_play_data.h"

#include "app/core/xe_profiler.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_morvessa_object.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "level/mv_info_overlay.h"
#include "level/xe_effect.h"
#include "level/xe_level_host.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_engine_dialogs.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace
{

// The blink of the pause line: up and down over 200 updates.
constexpr int kBlinkPeriod = 200;

bool CarriedBefore(const MorvessaObject* a, const MorvessaObject* b)
{
    if (a->mZ != b->mZ)
        return a->mZ < b->mZ;
    const XeVector2d pa = a->mMover.GetPos();
    const XeVector2d pb = b->mMover.GetPos();
    return pa.y * 800.0f + pa.x < pb.y * 800.0f + pb.x;
}

// An info overlay over the level whose picture hides all of it.
bool OverlayHidesTheLevel(const XeLevelPlayData& level, const FrameworkX::Graphics& g)
{
    for (FrameworkX::Widget* child : level.mChildren)
        if (auto* overlay = dynamic_cast<MvInfoOverlayWidget*>(child);
            overlay && overlay->HidesTheLevel(g))
            return true;
    return false;
}

using FrameworkX::Color;
using FrameworkX::Image;
using FrameworkX::Rect;

// The draw calls of a scene written down argument by argument as they reach
// the destination, and passed on to the screen when there is one: two frames
// that write down the same calls draw the same pixels when the calls alone
// decide them (Decisive).
class SceneCalls final : public Image
{
public:
    // The size of the screen, which gets the calls when pass is set.
    SceneCalls(Image& screen, bool pass, const Rect& region, std::vector<uint8_t>& out)
        : mScreen(pass ? &screen : nullptr), mRegion(region), mOut(out)
    {
        mWidth = screen.GetWidth();
        mHeight = screen.GetHeight();
    }

    // The first call covers the whole region with opaque pixels, so what lay
    // there before does not show; none reaches outside it; every picture read
    // is one whose changes are counted; and no call's result is left to the
    // destination's own paths.
    bool Decisive() const { return mFine && mCovered; }

    bool FillPolygon3D(const FrameworkX::Point* points, int count, const Rect* clip,
                       const Color& color, int mode, int tx, int ty, bool unused) override
    {
        Unfit();
        return mScreen && mScreen->FillPolygon3D(points, count, clip, color, mode, tx, ty, unused);
    }
    void FillRect(const Rect& rect, const Color& color, int mode) override
    {
        Note(nullptr, rect,
             mode == FrameworkX::DRAWMODE_NORMAL && color.mAlpha == 255 && Covers(rect), 'F', rect,
             color, mode);
        if (mScreen)
            mScreen->FillRect(rect, color, mode);
    }
    void DrawRect(const Rect& rect, const Color& color, int mode) override
    {
        Note(nullptr, Rect(rect.mX, rect.mY, rect.mWidth + 1, rect.mHeight + 1), false, 'R', rect,
             color, mode);
        if (mScreen)
            mScreen->DrawRect(rect, color, mode);
    }
    void ClearRect(const Rect& rect) override
    {
        Note(nullptr, rect, false, 'C', rect);
        if (mScreen)
            mScreen->ClearRect(rect);
    }
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int mode) override
    {
        Unfit();
        if (mScreen)
            mScreen->DrawLine(x1, y1, x2, y2, color, mode);
    }
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                        int mode) override
    {
        Unfit();
        if (mScreen)
            mScreen->DrawLineSmooth(x1, y1, x2, y2, color, mode);
    }
    void FillSpans(const FrameworkX::ScanSpan* spans, int count, const Color& color,
                   int mode) override
    {
        Unfit();
        if (mScreen)
            mScreen->FillSpans(spans, count, color, mode);
    }
    void FillSpansCoverage(const FrameworkX::ScanSpan* spans, int count, const Color& color,
                           int mode, const uint8_t* coverage, int coverX, int coverY,
                           int coverPitch, int coverHeight) override
    {
        Unfit();
        if (mScreen)
            mScreen->FillSpansCoverage(spans, count, color, mode, coverage, coverX, coverY,
                                       coverPitch, coverHeight);
    }
    void Blit(Image* image, int x, int y, const Rect& src, const Color& color, int mode) override
    {
        const Rect dest(x, y, src.mWidth, src.mHeight);
        Note(image, dest,
             mode == FrameworkX::DRAWMODE_NORMAL && color.IsWhite() && Opaque(image) &&
                 Covers(dest),
             'B', x, y, src, color, mode);
        if (mScreen)
            mScreen->Blit(image, x, y, src, color, mode);
    }
    void BlitF(Image* image, float x, float y, const Rect& src, const Rect& clip,
               const Color& color, int mode) override
    {
        Note(image, clip, false, 'f', x, y, src, clip, color, mode);
        if (mScreen)
            mScreen->BlitF(image, x, y, src, clip, color, mode);
    }
    void BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip,
                     const Color& color, int mode, double angle, float centerX,
                     float centerY) override
    {
        Note(image, clip, false, 'r', x, y, src, clip, color, mode, angle, centerX, centerY);
        if (mScreen)
            mScreen->BlitRotated(image, x, y, src, clip, color, mode, angle, centerX, centerY);
    }
    void BlitStretched(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                       const Color& color, int mode, bool fastStretch) override
    {
        Note(image, clip, false, 's', dest, src, clip, color, mode, fastStretch);
        if (mScreen)
            mScreen->BlitStretched(image, dest, src, clip, color, mode, fastStretch);
    }
    bool BlitFOnto(Image* image, float x, float y, const Rect& src, const Rect& clip,
                   const Color& color, Image* under, int underX, int underY) override
    {
        Unfit();
        return mScreen && mScreen->BlitFOnto(image, x, y, src, clip, color, under, underX, underY);
    }
    bool BlitStretchedOnto(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                           const Color& color, int mode, const FrameworkX::PixelsBeneath& under,
                           Rect* covered) override
    {
        Unfit();
        return mScreen &&
               mScreen->BlitStretchedOnto(image, dest, src, clip, color, mode, under, covered);
    }
    void BlitMatrix(Image* image, float x, float y, const FrameworkX::Matrix3x3& matrix,
                    const Rect& clip, const Color& color, int mode, const Rect& src,
                    bool linearBlend) override
    {
        Note(image, clip, false, 'm', x, y, clip, color, mode, src, linearBlend);
        Bytes(matrix.m, sizeof matrix.m);
        if (mScreen)
            mScreen->BlitMatrix(image, x, y, matrix, clip, color, mode, src, linearBlend);
    }
    void BlitTriangles(Image* texture, const FrameworkX::TriangleVertex (*triangles)[3], int count,
                       const Rect& clip, const Color& color, int mode, float tx, float ty,
                       bool linearBlend) override
    {
        Note(texture, clip, false, 't', count, clip, color, mode, tx, ty, linearBlend);
        if (count > 0)
            Bytes(triangles, sizeof(*triangles) * size_t(count));
        if (mScreen)
            mScreen->BlitTriangles(texture, triangles, count, clip, color, mode, tx, ty,
                                   linearBlend);
    }
    void BlitMirror(Image* image, int x, int y, const Rect& src, const Color& color,
                    int mode) override
    {
        Note(image, Rect(x, y, src.mWidth, src.mHeight), false, 'M', x, y, src, color, mode);
        if (mScreen)
            mScreen->BlitMirror(image, x, y, src, color, mode);
    }
    void BlitStretchedMirror(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                             const Color& color, int mode, bool fastStretch) override
    {
        Note(image, clip, false, 'S', dest, src, clip, color, mode, fastStretch);
        if (mScreen)
            mScreen->BlitStretchedMirror(image, dest, src, clip, color, mode, fastStretch);
    }
    bool WriteOpaquePixels(const Rect& rect, const PixelRowsFn& write) override
    {
        Unfit();
        return mScreen && mScreen->WriteOpaquePixels(rect, write);
    }

private:
    Image* mScreen; // null: written down only
    Rect mRegion;
    std::vector<uint8_t>& mOut;
    int mCount = 0;
    bool mFine = true;
    bool mCovered = false;

    void Unfit() { mFine = false; }
    // A call written down: the picture it reads (none for a fill), the area
    // it may reach, whether it covers the region as a first call, and its
    // arguments.
    template <typename... T>
    void Note(Image* image, const Rect& reach, bool covers, const T&... values)
    {
        if (image)
            Source(image);
        Put(values...);
        Inside(reach);
        First(covers);
    }
    void First(bool covers)
    {
        if (mCount++ == 0)
            mCovered = covers;
    }
    bool Covers(const Rect& rect) const { return rect.Intersection(mRegion) == mRegion; }
    void Inside(const Rect& rect)
    {
        if (rect.mWidth > 0 && rect.mHeight > 0 && !(rect.Intersection(mRegion) == rect))
            Unfit();
    }
    static bool Opaque(Image* image)
    {
        auto* memory = dynamic_cast<FrameworkX::MemoryImage*>(image);
        if (!memory)
            return false;
        memory->UpdateAlphaFlags();
        return !memory->mHasTrans && !memory->mHasAlpha;
    }
    // A picture by its identity and the count of its changes; one whose
    // pixels may change uncounted (a display surface) is not.
    void Source(Image* image)
    {
        auto* memory = dynamic_cast<FrameworkX::MemoryImage*>(image);
        auto* dd = dynamic_cast<FrameworkX::DDImage*>(image);
        if (!memory || (dd && dd->mSurface))
        {
            Unfit();
            return;
        }
        Put(memory->mSerial, static_cast<const void*>(memory->mBits), memory->mBitsChangedCount,
            static_cast<const void*>(memory->mPalette),
            static_cast<const void*>(memory->mColorIndices), memory->mWidth, memory->mHeight);
    }
    void Bytes(const void* data, size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        mOut.insert(mOut.end(), p, p + n);
    }
    // A call's values go down in one piece: a glyph's blit is a dozen of
    // them, and the text of a box is hundreds of glyphs a frame.
    template <typename... T> void Put(const T&... values)
    {
        uint8_t bytes[(SizeOf<T>() + ...)];
        uint8_t* at = bytes;
        (One(at, values), ...);
        Bytes(bytes, sizeof bytes);
    }
    template <typename T> static constexpr size_t SizeOf()
    {
        if constexpr (std::is_same_v<T, Rect>)
            return 4 * sizeof(Rect().mX);
        else if constexpr (std::is_same_v<T, Color>)
            return 4 * sizeof(Color().mRed);
        else
        {
            static_assert(std::is_arithmetic_v<T> || std::is_pointer_v<T>, "plain values only");
            return sizeof(T);
        }
    }
    static void One(uint8_t*& at, const Rect& r)
    {
        for (const auto& v : {r.mX, r.mY, r.mWidth, r.mHeight})
            One(at, v);
    }
    static void One(uint8_t*& at, const Color& c)
    {
        for (const auto& v : {c.mRed, c.mGreen, c.mBlue, c.mAlpha})
            One(at, v);
    }
    template <typename T> static void One(uint8_t*& at, const T& value)
    {
        std::memcpy(at, &value, sizeof value);
        at += sizeof value;
    }
};

} // namespace

void XeLevelPlayData::FrozenScene::Reset()
{
    mCopy.Clear();
    mCalls.clear();
    mOff = false;
}

bool XeLevelPlayData::DrawFrozenScene(FrameworkX::Graphics* g, bool* beneath)
{
    *beneath = false;
    const bool frozen = mState == kStateTunnel && mTunnel.mPhase == MvTeleportTunnel::kPhaseFade &&
                        mTunnel.mStyle != MvTeleportTunnel::kStyle2D &&
                        mTunnel.mStyle != MvTeleportTunnel::kStyleNone;
    if (!frozen)
    {
        if (!mFrozen.mCalls.empty() || mFrozen.mOff)
            mFrozen.Reset();
        return false;
    }
    Image* screen = g->mImage;
    const Rect region = g->mClip;
    if (!mReuseFrozenScene || mFrozen.mOff || region.mWidth < 1 || region.mHeight < 1 ||
        FrameworkX::DDImage::Is3DTarget(screen))
        return false;

    const bool held = !mFrozen.mCalls.empty() && mFrozen.mCopy.Holds(screen, region) &&
                      mFrozen.mCopy.Fits(screen);
    // Written into the buffer of an earlier frame's calls: no allocation
    // once the tunnel has run a frame or two.
    std::vector<uint8_t>& calls = mFrozen.mScratch;
    calls.clear();
    bool decisive = false;
    {
        // Held, the calls are only written down: no pixel is drawn, but the
        // scripts draw as on any frame.
        SceneCalls pass(*screen, !held, region, calls);
        FrameworkX::GraphicsStateScope scope(g);
        g->mImage = &pass;
        DrawScene(g);
        decisive = pass.Decisive();
    }
    if (held)
    {
        // The copy goes down with the tunnel's frame over it, in one pass
        // where the frame reaches.
        if (decisive && calls == mFrozen.mCalls)
        {
            *beneath = true;
            return true;
        }
        // The scene moved after all: drawn afresh to the tunnel's end.
        mFrozen.Reset();
        mFrozen.mOff = true;
        DrawScene(g);
        return true;
    }
    if (decisive && mFrozen.mCopy.Take(screen, region))
        mFrozen.mCalls.swap(calls);
    else
    {
        mFrozen.Reset();
        mFrozen.mOff = true;
    }
    return true;
}

void XeLevelPlayData::PutFrozenScene(FrameworkX::Graphics* g)
{
    if (mFrozen.mCopy.Put(g->mImage))
        return;
    // The scene moved after all: drawn afresh to the tunnel's end.
    mFrozen.Reset();
    mFrozen.mOff = true;
    DrawScene(g);
}

void XeLevelPlayData::Draw(FrameworkX::Graphics* g)
{
    XeProfileScope sample("XeLevelPlayData :: Draw(Graphics* g)");
    FrameworkX::GraphicsStateScope state(g);
    // Asked before the shake moves g: the overlay and the children draw
    // unshaken.
    const bool covered = OverlayHidesTheLevel(*this, *g) || IsHiddenByCover(*g);
    bool beneath = false;
    if (mState == kStatePlay && mLpStats.mDoShake)
    {
        const float a = mLpStats.mShakeAmplitude.GetVal();
        if (a == 0.0f)
        {
            mLpStats.mDoShake = false;
            mLpStats.mShakeSign = false;
        }
        else
        {
            // Each axis takes its own sign, x first.
            const float dx = (std::rand() % 2 == 0) ? -a : a;
            const float dy = (std::rand() % 2 == 0) ? -a : a;
            g->TranslateF(dx, dy);
            mLpStats.mShakeSign = !mLpStats.mShakeSign;
        }
    }
    if (covered ||
        ((mState == kStateTunnelStart || mState == kStateTunnel) && mTunnel.HidesTheLevel(*g)))
    {
        // Still drawn, for what the objects' scripts do as they draw, but
        // into no pixels: the tunnel, the overlay or a puzzle's opaque panel
        // covers them all.
        FrameworkX::GraphicsStateScope hidden(g);
        g->ClipRect(0, 0, 0, 0);
        DrawScene(g);
    }
    else if (!DrawFrozenScene(g, &beneath))
        DrawScene(g);
    if (mState < kStateTunnelStart)
        QueueOverlay();
    if (mState == kStateTunnelStart || mState == kStateTunnel)
    {
        if (!beneath || !mTunnel.DrawOver(g, mFrozen.mCopy))
        {
            if (beneath)
                PutFrozenScene(g);
            mTunnel.Draw(g);
        }
    }
    else if (beneath)
        PutFrozenScene(g);
}

void XeLevelPlayData::DrawTree(FrameworkX::LayerFlags* flags, FrameworkX::Graphics* g)
{
    const auto drawBase = [this](FrameworkX::LayerFlags* f, FrameworkX::Graphics* at)
    { WidgetContainer::DrawTree(f, at); };
    // Paused with no pause screen (whose line blinks), the in-game menu on top.
    const bool still = mState == kStatePaused && !mLpStats.mDrawPause && IsInGameMenuOpen();
    if (XeThreeWayDialog* box = still ? nullptr : MessageBoxOverPuzzle())
    {
        XeDialogBackdrop& backdrop = box->mBackdrop;
        backdrop.mInCopy = false;
        if (backdrop.Steady())
        {
            backdrop.mInCopy = mUnder.DrawTreeBeneath(
                *this, *box, flags, g,
                [box](FrameworkX::Graphics* at) { box->mBackdrop.Draw(at, *box, box->mApp); },
                drawBase);
            return;
        }
    }
    mUnder.DrawTree(*this, flags, g, still, drawBase);
}

XeThreeWayDialog* XeLevelPlayData::MessageBoxOverPuzzle()
{
    if (!mManager || !mVisible || !IsKeyCovered())
        return nullptr;
    // The screen's last two visible widgets: the level, then the box.
    FrameworkX::Widget* top = nullptr;
    FrameworkX::Widget* below = nullptr;
    for (auto it = mManager->mChildren.rbegin(); it != mManager->mChildren.rend() && !below; ++it)
        if ((*it)->mVisible)
            (top ? below : top) = *it;
    auto* box = dynamic_cast<XeThreeWayDialog*>(top);
    if (!box || below != this || box->mFlagChange.mAdd != 0 || box->mFlagChange.mRemove != 0)
        return nullptr;
    return box;
}

void XeLevelPlayData::DrawScene(FrameworkX::Graphics* g)
{
    if (mStage && mPstate.mCurLevel < mStage->mLocations.size())
        mStage->mLocations[mPstate.mCurLevel]->Draw(g);
    if (mLpStats.mSparkleLayer == 1)
        DrawParticleSystem(g, mLpStats.mSparkle);
    std::stable_sort(mObjs.begin(), mObjs.end(), CarriedBefore);
    for (MorvessaObject* obj : mObjs)
        if (obj != mMousedObj && obj->mCurImg == 1)
            obj->Draw(g);
    if (mLpStats.mSparkleLayer == 2)
        DrawParticleSystem(g, mLpStats.mSparkle);
    // The info text draws here unless it is on top; then the bar.
    if (mInfoText && !mInfoText->IsOnTop())
        mInfoText->Draw(g);
    mBar.Draw(g);
    for (MorvessaObject* obj : mObjs)
        if (obj != mMousedObj && obj->mCurImg != 1)
            obj->Draw(g);
    if (mLpStats.mSparkleLayer == 3)
        DrawParticleSystem(g, mLpStats.mSparkle);
    // The level info box waits for the player's click: the bar open under
    // it, or its items, would hide its text and its continue line.
    mInfo.Draw(g);
    mObjInfo.Draw(g);
    // Under a puzzle open over the level the help box belongs to the scene;
    // otherwise it draws in the overlay pass, over zoom frames and
    // conversations, whose children would hide it.
    if (mHelp && IsKeyCovered())
        mHelp->Draw(g);
}

void XeLevelPlayData::DrawOverlay(FrameworkX::Graphics* g)
{
    XeProfileScope sample("XeLevelPlayData :: DrawOverlay(Graphics* g)");
    FrameworkX::GraphicsStateScope state(g);
    if (mHelp && !IsKeyCovered())
        mHelp->Draw(g);
    if (mState == kStatePaused && mLpStats.mDrawPause)
        DrawPauseScreen(g);
    if (mState >= kStatePlay && mMousedObj)
        mMousedObj->Draw(g);
    if (mInfoText && mInfoText->IsOnTop())
        mInfoText->Draw(g);
}

void XeLevelPlayData::DrawPauseScreen(FrameworkX::Graphics* g)
{
    const int alpha = std::max(0, static_cast<int>(mNumba.GetVal()));
    g->SetColor(FrameworkX::Color(0, 0, 0, alpha));
    g->FillRect(0, 0, mWidth, mHeight);

    FrameworkX::ResourceManager* resources = mGobj->LevelApp().mResourceManager.get();
    if (!resources)
        return;
    FrameworkX::Font* title = resources->GetFontOrThrow("MV_FONT_DLG_HEADER");
    FrameworkX::Font* line = resources->GetFontOrThrow("MV_FONT_DLG_TXT");

    static const std::string kTitle = "GAME PAUSED";
    static const std::string kLine = "PRESS SPACE BAR TO RESUME PLAY";
    const int y0 = (mHeight - title->GetHeight()) / 2;
    g->SetFont(title);
    g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
    g->DrawString(kTitle, (mWidth - title->StringWidth(kTitle)) / 2, y0 + title->GetAscent());

    const int c = mUpdateCount % kBlinkPeriod;
    const int b = c <= kBlinkPeriod / 2 ? c : kBlinkPeriod - c;
    const int blink = b * 255 / (kBlinkPeriod / 2);
    g->SetFont(line);
    g->SetColor(FrameworkX::Color(255, 255, 255, blink));
    g->DrawString(kLine, (mWidth - line->StringWidth(kLine)) / 2,
                  y0 + title->GetHeight() + line->GetAscent());
}

namespace
{

// Scripts give the times; one the changer cannot run is refused before
// anything changes, or the view would stay shaken or zoomed after the error.
void CheckChangeTime(const char* op, int frames, int mode)
{
    if (frames <= 0)
        throw std::invalid_argument(std::string("XeLevelPlayData :: ") + op +
                                    "(): the frames must be more than 0");
    if (mode == XE_ANCM_NONE)
        throw std::invalid_argument(std::string("XeLevelPlayData :: ") + op + "(): no change mode");
}

} // namespace

void XeLevelPlayData::SetupScreenShake(float amplitude, int frames)
{
    CheckChangeTime("SetupScreenShake", frames, XE_ANCM_DECCEL);
    mLpStats.mDoShake = true;
    mLpStats.mShakeSign = false;
    XeAutoNumChgr& shake = mLpStats.mShakeAmplitude;
    shake.SetCurrent(amplitude);
    shake.mAncPval = amplitude;
    shake.SetTarget(0.0f);
    shake.SetChangeMode(XE_ANCM_DECCEL);
    shake.StartChange(frames);
}

void XeLevelPlayData::SetupZoom(float from, float to, int mode, int frames, bool centre)
{
    CheckChangeTime("SetupZoom", frames, mode);
    if (centre)
    {
        mLpStats.mZoomCenterX = mWidth / 2;
        mLpStats.mZoomCenterY = mHeight / 2;
    }
    else
    {
        mLpStats.mZoomCenterX = mLpStats.mMouseOldX;
        mLpStats.mZoomCenterY = mLpStats.mMouseOldY;
    }
    XeAutoNumChgr& zoom = mLpStats.mZoom;
    zoom.Reset();
    zoom.SetCurrent(from);
    zoom.mAncPval = from;
    zoom.SetTarget(to);
    zoom.SetChangeMode(mode);
    zoom.StartChange(frames);
}
