/*
 * Keeps a pixel copy of the screen under an open backdrop dialog and draws a widget tree from it
 * between full redraws. MvScreenCopy reaches an image's pixels either by locking its surface or
 * through its 32-bit bits. Take copies one rectangle out, and Put, PutAround or PutBeneath write
 * it back, each first checking that the image, rectangle and pixel format still match.
 * MvUnderDialog decides every frame whether to redraw. On a redraw it draws everything beneath the
 * dialog plus the backdrop onto the screen and takes the copy; otherwise it walks the same tree
 * into a zero-size clip and puts the copy back.
 */
#include "level/mv_under_dialog.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <cstring>

using FrameworkX::DDImage;
using FrameworkX::Image;
using FrameworkX::MemoryImage;
using FrameworkX::Rect;

// Every Reach that returns true must be paired with a Release on the same image, because for a
// surface it holds the lock.
bool MvScreenCopy::Reach(Image* image, Pixels* out)
{
    if (auto* dd = dynamic_cast<DDImage*>(image))
    {
        // A surface takes the drawing whenever there is one; without one the
        // bits below do. Never build one here.
        if (dd->mSurface)
        {
            // A surface is rejected if it is a 3D target, fails to lock, has no pixels, is neither
            // 16 nor 32 bits (bytes is bits over 8, so 16 bits gives 2), or differs in size from
            // the image.
            if (dd->Is3DTarget() || !dd->LockSurface())
                return false;
            const platform::LockedSurface& locked = dd->mLockedDesc;
            const int bytes = locked.mBits / 8;
            if (!locked.mPixels || (bytes != 2 && bytes != 4) ||
                locked.mWidth != image->GetWidth() || locked.mHeight != image->GetHeight())
            {
                dd->UnlockSurface();
                return false;
            }
            *out = {locked.mPixels, locked.mPitch, bytes, locked.mWidth, locked.mHeight};
            return true;
        }
    }
    // Without a surface, only a MemoryImage with bits can serve. Its pixels are read as 32-bit and
    // packed with no padding, so the pitch is width times 4: 640 wide gives 2560 bytes.
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (!memory || !memory->mBits)
        return false;
    const int w = memory->GetWidth();
    *out = {reinterpret_cast<uint8_t*>(memory->mBits), w * 4, 4, w, memory->GetHeight()};
    return true;
}

// Call only after a Reach on this image returned true, since the static_cast assumes it was
// reached as a MemoryImage. changed is true only when pixels were written.
void MvScreenCopy::Release(Image* image, bool changed)
{
    auto* dd = dynamic_cast<DDImage*>(image);
    if (dd && dd->mSurface)
    {
        dd->UnlockSurface();
        return;
    }
    if (changed)
        static_cast<MemoryImage*>(image)->MarkBitsChanged();
}

bool MvScreenCopy::Take(Image* image, const Rect& rect)
{
    // Cleared first, so any failure below leaves nothing held and Holds false.
    Clear();
    Pixels pixels;
    if (!image || rect.mWidth <= 0 || rect.mHeight <= 0 || !Reach(image, &pixels))
        return false;
    // The rectangle must lie wholly inside the reached pixels; the lock is released before
    // failing.
    if (rect.mX < 0 || rect.mY < 0 || rect.mX + rect.mWidth > pixels.mWidth ||
        rect.mY + rect.mHeight > pixels.mHeight)
    {
        Release(image, false);
        return false;
    }
    // Rows are stored packed, one after another, while source rows lie pitch apart. A 100 by 50
    // rectangle at 4 bytes keeps 400-byte rows, 20000 bytes in all.
    const size_t row = size_t(rect.mWidth) * size_t(pixels.mBytes);
    mData.resize(row * size_t(rect.mHeight));
    for (int y = 0; y < rect.mHeight; ++y)
        std::memcpy(mData.data() + row * size_t(y),
                    pixels.mData + ptrdiff_t(rect.mY + y) * pixels.mPitch +
                        ptrdiff_t(rect.mX) * pixels.mBytes,
                    row);
    Release(image, false);
    // Image, rectangle and format are recorded only on success; Holds and Fits compare against
    // them later.
    mImage = image;
    mRect = rect;
    mBytes = pixels.mBytes;
    return true;
}

bool MvScreenCopy::Put(Image* image) const
{
    return PutAround(image, Rect());
}

bool MvScreenCopy::PutAround(Image* image, const Rect& hole) const
{
    Pixels pixels;
    if (!Holds(image, mRect) || !Reach(image, &pixels))
        return false;
    // The surface may have been made again in another format meanwhile.
    const bool fits = pixels.mBytes == mBytes && mRect.mX + mRect.mWidth <= pixels.mWidth &&
                      mRect.mY + mRect.mHeight <= pixels.mHeight;
    if (fits)
    {
        // Only the part of the hole inside the rectangle is skipped. Put passes a default Rect;
        // whenever the intersection has no area, every row is written whole.
        const Rect in = hole.Intersection(mRect);
        const bool holed = in.mWidth > 0 && in.mHeight > 0;
        const size_t row = size_t(mRect.mWidth) * size_t(mBytes);
        // A row's pixels from column x (of the rectangle) to column end.
        auto put = [&](int y, int x, int end)
        {
            if (end > x)
                std::memcpy(pixels.mData + ptrdiff_t(mRect.mY + y) * pixels.mPitch +
                                ptrdiff_t(mRect.mX + x) * mBytes,
                            mData.data() + row * size_t(y) + size_t(x) * size_t(mBytes),
                            size_t(end - x) * size_t(mBytes));
        };
        for (int y = 0; y < mRect.mHeight; ++y)
        {
            const int at = mRect.mY + y;
            if (!holed || at < in.mY || at >= in.mY + in.mHeight)
                put(y, 0, mRect.mWidth);
            else
            {
                // Rows crossing the hole are written in two pieces, in rectangle columns. With
                // mRect at x 0 and 800 wide and the hole at x 200 and 300 wide, columns 0 to 200
                // and 500 to 800 are written; put skips any piece with no width.
                put(y, 0, in.mX - mRect.mX);
                put(y, in.mX + in.mWidth - mRect.mX, mRect.mWidth);
            }
        }
    }
    // The lock is released whether or not anything was written; memory bits are marked changed
    // only when they were.
    Release(image, fits);
    return fits;
}

bool MvScreenCopy::PutBeneath(Image* image, const DrawOverFn& draw) const
{
    // Fits locks and releases to check the format before draw runs, since draw writes onto the
    // image. If draw returns false, PutAround is skipped; otherwise every kept pixel outside
    // covered is written back.
    if (!Holds(image, mRect) || !Fits(image))
        return false;
    FrameworkX::PixelsBeneath under;
    under.mBits = mData.data();
    under.mPitch = ptrdiff_t(mRect.mWidth) * mBytes;
    under.mBytes = mBytes;
    under.mRect = mRect;
    Rect covered;
    return draw(under, &covered) && PutAround(image, covered);
}

bool MvScreenCopy::Holds(const Image* image, const Rect& rect) const
{
    // Compares by pointer and exact rectangle without reaching the pixels, so Fits is still needed
    // to learn whether the format matches.
    return !mData.empty() && image == mImage && rect == mRect;
}

bool MvScreenCopy::Fits(Image* image) const
{
    Pixels pixels;
    if (mData.empty() || image != mImage || !Reach(image, &pixels))
        return false;
    const bool fits = pixels.mBytes == mBytes && mRect.mX + mRect.mWidth <= pixels.mWidth &&
                      mRect.mY + mRect.mHeight <= pixels.mHeight;
    Release(image, false);
    return fits;
}

void MvScreenCopy::Clear()
{
    mData.clear();
    mImage = nullptr;
    mRect = Rect();
}

// The dialog at the top of the owner's tree, with the widgets from the
// owner's child down to it, when it stands open; null otherwise.
// Each on the way must be the last visible child, so that nothing is drawn
// over the dialog that the copy beneath would hold.
FrameworkX::Widget* MvUnderDialog::SteadyDialogOnTop(FrameworkX::Widget& owner,
                                                     std::vector<FrameworkX::Widget*>* chain)
{
    chain->clear();
    FrameworkX::WidgetContainer* at = &owner;
    // At each level, takes the last visible child. The walk descends while that child is a
    // backdrop dialog and stops at the first that is not, or at a level with none visible, since
    // dynamic_cast of null gives null.
    for (;;)
    {
        FrameworkX::Widget* last = nullptr;
        for (auto it = at->mChildren.rbegin(); it != at->mChildren.rend(); ++it)
            if ((*it)->mVisible)
            {
                last = *it;
                break;
            }
        if (!dynamic_cast<MvBackdropDialog*>(last))
            break;
        chain->push_back(last);
        at = last;
    }
    if (chain->empty())
        return nullptr;
    FrameworkX::Widget* top = chain->back();
    // The top must report its backdrop steady, and the manager needs render graphics because
    // DrawUnder swaps them.
    if (!owner.mManager || !owner.mManager->mRenderGraphics ||
        !dynamic_cast<MvBackdropDialog*>(top)->BackdropSteady())
        return nullptr;
    // A pending flag change on the owner or any widget in the chain means the tree may change this
    // frame, so no copy is used.
    const auto neutral = [](const FrameworkX::WidgetContainer* w)
    { return w->mFlagChange.mAdd == 0 && w->mFlagChange.mRemove == 0; };
    if (!neutral(&owner) || !std::all_of(chain->begin(), chain->end(), neutral))
        return nullptr;
    return top;
}

void MvUnderDialog::DrawTree(FrameworkX::Widget& owner, FrameworkX::LayerFlags* flags,
                             FrameworkX::Graphics* g, bool steady, const DrawBase& drawBase)
{
    std::vector<FrameworkX::Widget*> chain;
    FrameworkX::Widget* top = steady ? SteadyDialogOnTop(owner, &chain) : nullptr;
    const int x = int(g->mTranslateX);
    const int y = int(g->mTranslateY);
    // The copy is taken in whole pixels at the translation. A fractional translation, scaling, a
    // 3D target or a walk that does not draw therefore rules it out.
    if (top && (float(x) != g->mTranslateX || float(y) != g->mTranslateY || g->mScaleX != 1 ||
                g->mScaleY != 1 || FrameworkX::DDImage::Is3DTarget(g->mImage) ||
                !(flags->Current() & FrameworkX::WGF_DRAW)))
        top = nullptr;
    // Falling back clears the copy and mTop, so the next steady frame starts with a redraw.
    if (!top)
    {
        mCopy.Clear();
        mTop = nullptr;
        drawBase(flags, g);
        return;
    }
    Rect place(x, y, owner.mWidth, owner.mHeight);
    if (owner.mClip && (flags->Current() & FrameworkX::WGF_CLIP))
        place = place.Intersection(g->mClip);
    else
        place = place.Intersection(Rect(0, 0, g->mImage->GetWidth(), g->mImage->GetHeight()));
    // Because of short-circuiting, mAge counts only when the other tests pass. After a redraw sets
    // it to 0, frames 1 to 11 put the copy back and the twelfth reaches kRedrawFrames and redraws.
    const bool redraw = top != mTop || !mCopy.Holds(g->mImage, place) || !mCopy.Fits(g->mImage) ||
                        ++mAge >= kRedrawFrames;
    DrawUnder(owner, flags, g, chain, redraw, drawBase);
    if (redraw)
    {
        mTop = top;
        mAge = 0;
        // A failed Take clears mTop, so the next frame redraws again.
        if (!mCopy.Take(g->mImage, place))
            mTop = nullptr;
    }
    else
        mCopy.Put(g->mImage);

    // The top dialog over it, as the tree would draw it, less its backdrop.
    FrameworkX::Graphics at(*g);
    if (owner.mClip && (flags->Current() & FrameworkX::WGF_CLIP))
        at.ClipRect(0, 0, owner.mWidth, owner.mHeight);
    // The offsets and clips of the dialogs above the top are applied; the top's own offset is
    // added after the loop.
    for (size_t i = 0; i + 1 < chain.size(); ++i)
    {
        at.Translate(chain[i]->mX, chain[i]->mY);
        if (chain[i]->mClip && (flags->Current() & FrameworkX::WGF_CLIP))
            at.ClipRect(0, 0, chain[i]->mWidth, chain[i]->mHeight);
    }
    at.Translate(top->mX, top->mY);
    auto* dialog = dynamic_cast<MvBackdropDialog*>(top);
    struct InCopy
    {
        MvBackdropDialog* dialog;
        ~InCopy() { dialog->mBackdropInCopy = false; }
    } inCopy{dialog};
    // Tells the dialog its fill is already on the screen, from DrawUnder or the copy. InCopy's
    // destructor clears the flag even if DrawTree throws.
    dialog->mBackdropInCopy = true;
    if (top == owner.mManager->mModalWidget)
        flags->mReachedModal = true;
    top->DrawTree(flags, &at);
    top->mDirty = false;
}

// Everything beneath the top dialog and its backdrop: onto the screen when
// redrawn, otherwise nowhere (clipped away).
void MvUnderDialog::DrawUnder(FrameworkX::Widget& owner, FrameworkX::LayerFlags* flags,
                              FrameworkX::Graphics* g,
                              const std::vector<FrameworkX::Widget*>& chain, bool redraw,
                              const DrawBase& drawBase)
{
    FrameworkX::Widget* top = chain.back();
    FrameworkX::WidgetManager* manager = owner.mManager;
    // While the copy stands in, the manager draws through this graphics, which is clipped to
    // nothing, so the walk still runs but reaches no pixels.
    FrameworkX::Graphics nowhere(*manager->mRenderGraphics);
    nowhere.ClipRect(0, 0, 0, 0);
    struct Restore
    {
        FrameworkX::Widget* top;
        FrameworkX::WidgetManager* manager;
        FrameworkX::Graphics* render;
        ~Restore()
        {
            top->mVisible = true;
            manager->mRenderGraphics = render;
        }
    } restore{top, manager, manager->mRenderGraphics};
    // Hidden, the top is skipped by drawBase's walk, which draws everything beneath it. Restore
    // makes it visible again.
    top->mVisible = false;
    FrameworkX::Graphics under(*g);
    if (!redraw)
    {
        under.ClipRect(0, 0, 0, 0);
        manager->mRenderGraphics = &nowhere;
    }
    drawBase(flags, &under);
    // What the top dialog's own walk would have drawn first.
    if (top->mPriority > manager->mMinOverlayPriority)
        manager->DrawPendingOverlays(top->mPriority);
    // Between redraws, the overlays were drawn into nothing as well; only a redraw goes on to draw
    // the backdrop.
    if (!redraw)
        return;
    if (top == manager->mModalWidget)
        flags->mReachedModal = true;
    FrameworkX::Graphics at(*g);
    if (owner.mClip && (flags->Current() & FrameworkX::WGF_CLIP))
        at.ClipRect(0, 0, owner.mWidth, owner.mHeight);
    // Unlike the top's drawing in DrawTree, here the translation runs through the whole chain, top
    // included, so the backdrop lands at the top's origin.
    for (FrameworkX::Widget* w : chain)
    {
        at.Translate(w->mX, w->mY);
        if (w->mClip && (flags->Current() & FrameworkX::WGF_CLIP))
            at.ClipRect(0, 0, w->mWidth, w->mHeight);
    }
    dynamic_cast<MvBackdropDialog*>(top)->DrawBackdrop(&at);
}

bool MvUnderDialog::DrawTreeBeneath(FrameworkX::Widget& owner, FrameworkX::Widget& dialog,
                                    FrameworkX::LayerFlags* flags, FrameworkX::Graphics* g,
                                    const std::function<void(FrameworkX::Graphics*)>& drawBackdrop,
                                    const DrawBase& drawBase)
{
    FrameworkX::WidgetManager* manager = owner.mManager;
    Image* screen = g->mImage;
    const int x = int(g->mTranslateX);
    const int y = int(g->mTranslateY);
    // The owner must cover the whole screen, since the copy is the whole screen. With an 800 by
    // 600 screen, an owner at (0, 0) at least that size passes; one at (10, 0) does not.
    const bool usable =
        manager && manager->mRenderGraphics && screen && float(x) == g->mTranslateX &&
        float(y) == g->mTranslateY && g->mScaleX == 1 && g->mScaleY == 1 &&
        !FrameworkX::DDImage::Is3DTarget(screen) && (flags->Current() & FrameworkX::WGF_DRAW) &&
        x <= 0 && y <= 0 && x + owner.mWidth >= screen->GetWidth() &&
        y + owner.mHeight >= screen->GetHeight();
    if (!usable)
    {
        mCopy.Clear();
        mTop = nullptr;
        drawBase(flags, g);
        return false;
    }
    const Rect place(0, 0, screen->GetWidth(), screen->GetHeight());
    const bool redraw = &dialog != mTop || !mCopy.Holds(screen, place) || !mCopy.Fits(screen) ||
                        ++mAge >= kRedrawFrames;
    // Where the screen's walk draws the dialog.
    FrameworkX::Graphics at(*g);
    // g stands at the owner's place, so the dialog's offset is the difference: owner at (0, 0) and
    // dialog at (200, 150) move at by (200, 150).
    at.Translate(dialog.mX - owner.mX, dialog.mY - owner.mY);
    {
        // Restore ends with this scope, so drawBackdrop runs with the manager's own render
        // graphics back in place.
        FrameworkX::Graphics nowhere(*manager->mRenderGraphics);
        nowhere.ClipRect(0, 0, 0, 0);
        struct Restore
        {
            FrameworkX::WidgetManager* manager;
            FrameworkX::Graphics* render;
            ~Restore() { manager->mRenderGraphics = render; }
        } restore{manager, manager->mRenderGraphics};
        FrameworkX::Graphics under(*g);
        if (!redraw)
        {
            under.ClipRect(0, 0, 0, 0);
            manager->mRenderGraphics = &nowhere;
        }
        drawBase(flags, &under);
        // What the dialog's own walk would have drawn first.
        if (dialog.mPriority > manager->mMinOverlayPriority)
            manager->DrawPendingOverlays(dialog.mPriority);
    }
    if (!redraw)
    {
        // The copy already holds the backdrop, so putting it back over the whole screen completes
        // the frame.
        mCopy.Put(screen);
        return true;
    }
    // The backdrop goes on the screen before Take, so the copy holds it.
    drawBackdrop(&at);
    mTop = &dialog;
    mAge = 0;
    if (!mCopy.Take(screen, place))
        mTop = nullptr;
    return true;
}
