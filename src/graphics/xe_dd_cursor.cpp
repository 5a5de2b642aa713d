// The software mouse cursor. A present puts the cursor into the frame only for
// the copy to the screen; between presents the cursor thread moves it on the
// screen surface itself with a few small copies through two save areas:
// "OldCursorArea" holds what lies under the cursor now shown, and
// "NewCursorArea" is where the next picture is composed. A frame presented
// straight from the draw surface leaves the screen surface behind; it is
// read back from the window only when a move cannot wait for the next
// present.

#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_graphics.h"

#include <mutex>

namespace FrameworkX
{

namespace
{

using Guard = std::lock_guard<platform::RecursiveLock>;

bool IsEmpty(const Rect& r)
{
    return r.mWidth <= 0 || r.mHeight <= 0;
}

platform::SurfaceRect ToSurfaceRect(const Rect& r)
{
    return platform::SurfaceRect{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight};
}

// One rectangle copy between surfaces of the same size of rectangle.
bool Copy(platform::Surface* dst, const Rect& dstRect, platform::Surface* src, const Rect& srcRect)
{
    const platform::SurfaceRect d = ToSurfaceRect(dstRect);
    const platform::SurfaceRect s = ToSurfaceRect(srcRect);
    return !platform::Failed(dst->Blt(&d, src, &s, platform::DDBLT_WAIT));
}

} // namespace

Rect DDInterface::CursorArea(int x, int y) const
{
    return Rect(x - mCursorWidth / 2, y - mCursorHeight / 2, mCursorWidth, mCursorHeight);
}

Rect DDInterface::CursorCel() const
{
    return mCursorImage->GetCelRect(mCursorImage->GetAnimCel(mApp->GetUpdateCount()));
}

bool DDInterface::SaveUnderCursor(platform::Surface* surface, platform::Surface* area, Rect& v,
                                  int& ox, int& oy)
{
    if (Copy(area, Rect(ox, oy, v.mWidth, v.mHeight), surface, v))
        return true;
    const Rect clipped =
        v.Intersection(Rect(0, 0, mPrimarySurface->Width(), mPrimarySurface->Height()));
    ox += clipped.mX - v.mX;
    oy += clipped.mY - v.mY;
    v = clipped;
    return Copy(area, Rect(ox, oy, v.mWidth, v.mHeight), surface, v);
}

void DDInterface::DrawCursorCel(DDImage* area, int dx, int dy)
{
    const Rect cel = CursorCel();
    Graphics g(area);
    g.DrawImage(mCursorImage, (mCursorWidth - cel.mWidth) / 2 + dx,
                (mCursorHeight - cel.mHeight) / 2 + dy, cel);
}

bool DDInterface::SetCursorImage(Image* image)
{
    Guard lock(mDisplayLock);
    if (image == mCursorImage)
        return false;
    mCursorImage = image;
    return true;
}

void DDInterface::ForgetCursorImage(const Image* image)
{
    Guard lock(mDisplayLock);
    if (image && image == mCursorImage)
        mCursorImage = nullptr;
}

void DDInterface::DrawCursor(platform::Surface* surface, bool /*toScreen*/)
{
    Guard lock(mDisplayLock);
    if (!mCursorImage || !mPrimarySurface || !surface || !mOldCursorArea)
    {
        mHasCursorArea = false;
        return;
    }
    const int drawnX = mCursorDrawnX;
    const int drawnY = mCursorDrawnY;
    const Rect area = CursorArea(drawnX, drawnY);
    Rect v = area.Intersection(mPresentationRect);
    int ox = v.mX - area.mX;
    int oy = v.mY - area.mY;
    mHasCursorArea = SaveUnderCursor(surface, mOldCursorArea.get(), v, ox, oy);
    // Without the pixels underneath the cursor could never be taken away.
    if (!mHasCursorArea)
        return;

    const Rect part(ox, oy, v.mWidth, v.mHeight);
    if (surface == mDrawSurface.get() && !mIs3D)
    {
        const Rect cel = CursorCel();
        Graphics g(mScreenImage.get());
        g.DrawImage(mCursorImage, drawnX - mCursorWidth / 2 + (mCursorWidth - cel.mWidth) / 2,
                    drawnY - mCursorHeight / 2 + (mCursorHeight - cel.mHeight) / 2, cel);
        return;
    }
    Copy(mNewCursorArea.get(), part, mOldCursorArea.get(), part);
    DrawCursorCel(mNewCursorAreaImage.get(), 0, 0);
    Copy(surface, v, mNewCursorArea.get(), part);
}

void DDInterface::RestoreCursorArea(platform::Surface* surface)
{
    Guard lock(mDisplayLock);
    if (!mHasCursorArea || !mPrimarySurface || !surface)
        return;
    const Rect area = CursorArea(mCursorDrawnX, mCursorDrawnY);
    const Rect r = area.Intersection(Rect(0, 0, mWidth, mHeight));
    if (!IsEmpty(r))
        Copy(surface, r, mOldCursorArea.get(),
             Rect(r.mX - area.mX, r.mY - area.mY, r.mWidth, r.mHeight));
    mHasCursorArea = false;
}

void DDInterface::MoveCursor(platform::Surface* surface, int x, int y)
{
    Guard lock(mDisplayLock);
    if (!mCursorImage || !mPrimarySurface || !surface || !mOldCursorArea)
    {
        mHasCursorArea = false;
        return;
    }
    const int drawnX = mCursorDrawnX;
    const int drawnY = mCursorDrawnY;
    const Rect oldArea = CursorArea(drawnX, drawnY);
    const Rect newArea = CursorArea(x, y);
    const Rect oldV = oldArea.Intersection(mPresentationRect);
    Rect newV = newArea.Intersection(mPresentationRect);
    int nx = newV.mX - newArea.mX;
    int ny = newV.mY - newArea.mY;
    platform::Surface* oldSave = mOldCursorArea.get();
    platform::Surface* newSave = mNewCursorArea.get();

    // 1. What the screen shows under the new place (the old cursor included
    // where the two places overlap).
    SaveUnderCursor(surface, newSave, newV, nx, ny);

    // 2. Where they overlap, the true background is in the old area; and the
    // old area gets the new cursor there, so that putting it back paints
    // the new cursor rather than a hole.
    const int dx = x - drawnX;
    const int dy = y - drawnY;
    const Rect whole(0, 0, mCursorWidth, mCursorHeight);
    const Rect overlap = Rect(dx, dy, mCursorWidth, mCursorHeight).Intersection(whole);
    if (!IsEmpty(overlap))
    {
        Copy(newSave, Rect(overlap.mX - dx, overlap.mY - dy, overlap.mWidth, overlap.mHeight),
             oldSave, overlap);
        DrawCursorCel(mOldCursorAreaImage.get(), dx, dy);
    }

    // 3. The old place back as it was.
    if (!IsEmpty(oldV))
        Copy(surface, oldV, oldSave,
             Rect(oldV.mX - oldArea.mX, oldV.mY - oldArea.mY, oldV.mWidth, oldV.mHeight));

    // 4. The new background becomes the saved one.
    Copy(oldSave, whole, newSave, whole);

    // 5. The cursor at the new place.
    DrawCursorCel(mNewCursorAreaImage.get(), 0, 0);
    if (!IsEmpty(newV))
        Copy(surface, newV, newSave, Rect(nx, ny, newV.mWidth, newV.mHeight));

    mCursorDrawnX = x;
    mCursorDrawnY = y;
}

void DDInterface::SetCursorPos(int x, int y)
{
    mCursorX = x;
    mCursorY = y;
    // The running present (or the next one) draws the cursor there.
    if (mInRedraw)
        return;
    Guard lock(mDisplayLock);
    // In 3D the cursor is drawn over each presented frame; the screen
    // surface is not what is shown.
    if (!mInitialized || !mPrimarySurface || mIs3D)
        return;
    // The screen shows a frame the screen surface does not hold (presented
    // from the draw surface): drawing there would bring old pixels back.
    // Without a cursor shown the next present draws it; with one, the screen
    // surface is first brought up to date from what the window shows, which
    // only the display's thread may read (its next PresentPending does).
    if (!mScreenOnPrimary)
    {
        if (!mHasCursorArea || !CatchUpScreenSurface())
        {
            mMoveWaiting = mHasCursorArea;
            return;
        }
    }
    MoveShownCursor(x, y);
}

bool DDInterface::CatchUpScreenSurface()
{
    if (platform::Failed(mDD->ReadShown(*mPrimarySurface)))
        return false;
    mScreenOnPrimary = true;
    return true;
}

void DDInterface::MoveShownCursor(int x, int y)
{
    const bool wasShown = mHasCursorArea;
    Rect changed = CursorArea(mCursorDrawnX, mCursorDrawnY).Intersection(mPresentationRect);
    if (mHasCursorArea)
        MoveCursor(mPrimarySurface.get(), x, y);
    else
    {
        mCursorDrawnX = x;
        mCursorDrawnY = y;
        DrawCursor(mPrimarySurface.get(), true);
    }
    if (!mHasCursorArea && !wasShown)
        return;
    const Rect now = CursorArea(x, y).Intersection(mPresentationRect);
    if (!wasShown || IsEmpty(changed))
        changed = now;
    else if (!IsEmpty(now))
        changed = changed.Union(now);
    changed = changed.Intersection(Rect(0, 0, mPrimarySurface->Width(), mPrimarySurface->Height()));
    if (IsEmpty(changed))
        return;
    // A present from the draw surface must send this part too: it drops
    // the presents asked for here and not yet carried out.
    mMovedArea = mMovedArea.Cover(changed);
    // Off the display's thread this only asks for the present.
    const platform::SurfaceRect r = ToSurfaceRect(changed);
    mDD->Present(&r);
}

bool DDInterface::PresentPending()
{
    Guard lock(mDisplayLock);
    if (!mDD)
        return false;
    bool moved = false;
    if (mMoveWaiting)
    {
        mMoveWaiting = false;
        // A move the cursor thread could not make on a screen surface behind
        // what shows: on this thread that can be caught up.
        moved = mInitialized && mPrimarySurface && !mIs3D && !mScreenOnPrimary && mHasCursorArea &&
                CatchUpScreenSurface();
        if (moved)
            MoveShownCursor(mCursorX, mCursorY);
    }
    return mDD->PresentPending() || moved;
}

} // namespace FrameworkX
