#pragma once
// What lies under a dialog open over the menu or a paused level: the
// dialogs' dark backdrop as a part of their own, and a copy of the screen
// beneath the dialog that the menu or the level shows again between its
// redraws of that picture.

#include "graphics/xe_geometry.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace FrameworkX
{
class Graphics;
class Image;
struct PixelsBeneath;
struct LayerFlags;
class Widget;
} // namespace FrameworkX

// A dialog that darkens the whole screen behind its box.
class MvBackdropDialog
{
public:
    virtual ~MvBackdropDialog() = default;
    // Open with its backdrop settled: what lies beneath changes only on its own.
    virtual bool BackdropSteady() const = 0;
    // What Draw draws first and, while BackdropSteady, the same every frame:
    // the dark fill, and in some dialogs parts of the box over it.
    virtual void DrawBackdrop(FrameworkX::Graphics* g) = 0;
    // Set while the fill is already in the copy beneath: Draw leaves it out.
    bool mBackdropInCopy = false;
};

// The pixels of one rectangle of an image, kept as the image stores them
// (a surface's own format, or 32-bit bits) so that putting them back is exact.
class MvScreenCopy
{
public:
    // False, keeping nothing, when the image's pixels cannot be reached.
    bool Take(FrameworkX::Image* image, const FrameworkX::Rect& rect);
    // Writes the kept pixels back; false when the image no longer matches.
    bool Put(FrameworkX::Image* image) const;
    // draw draws onto the image with the kept pixels beneath, putting them
    // down itself where it says (covered); the rest are put down here after
    // it. False where draw does not take them (it then wrote nothing) or the
    // image no longer matches.
    using DrawOverFn =
        std::function<bool(const FrameworkX::PixelsBeneath& under, FrameworkX::Rect* covered)>;
    bool PutBeneath(FrameworkX::Image* image, const DrawOverFn& draw) const;
    bool Holds(const FrameworkX::Image* image, const FrameworkX::Rect& rect) const;
    // The image's pixels can still be reached in the kept format.
    bool Fits(FrameworkX::Image* image) const;
    void Clear();

private:
    struct Pixels
    {
        uint8_t* mData = nullptr;
        int mPitch = 0;
        int mBytes = 0; // per pixel
        int mWidth = 0;
        int mHeight = 0;
    };
    // Locks a surface when the image has one; Release undoes it.
    static bool Reach(FrameworkX::Image* image, Pixels* out);
    static void Release(FrameworkX::Image* image, bool changed);
    // Put, leaving the part of the rectangle inside hole as it is.
    bool PutAround(FrameworkX::Image* image, const FrameworkX::Rect& hole) const;

    const FrameworkX::Image* mImage = nullptr;
    FrameworkX::Rect mRect;
    int mBytes = 0;
    std::vector<uint8_t> mData;
};

// A widget's tree drawn with a steady backdrop dialog on top: what lies
// beneath the dialog, its backdrop included, is drawn every kRedrawFrames
// frames and shown from a copy in between. Between redraws it is still
// drawn, into no pixels, so that what the drawing itself counts and draws
// at random goes on frame by frame as before.
class MvUnderDialog
{
public:
    static constexpr int kRedrawFrames = 12;
    // The owner's own tree walk (its container's DrawTree).
    using DrawBase = std::function<void(FrameworkX::LayerFlags*, FrameworkX::Graphics*)>;

    // Draws owner's tree as drawBase does; from the copy only where
    // steady, the owner's word that what lies beneath changes only on its
    // own.
    void DrawTree(FrameworkX::Widget& owner, FrameworkX::LayerFlags* flags, FrameworkX::Graphics* g,
                  bool steady, const DrawBase& drawBase);

    // The same for a steady dialog that the screen's widgets draw right after
    // the owner, over the whole screen the owner covers (a message box over
    // a puzzle open in the level): the owner's tree, the overlays due before
    // the dialog and the dialog's backdrop, which drawBackdrop draws on a
    // copy of g moved to the dialog's place, come from the copy between
    // redraws. True when the backdrop is on the screen already; false, the
    // tree drawn as drawBase draws it, where no copy can stand in.
    bool DrawTreeBeneath(FrameworkX::Widget& owner, FrameworkX::Widget& dialog,
                         FrameworkX::LayerFlags* flags, FrameworkX::Graphics* g,
                         const std::function<void(FrameworkX::Graphics*)>& drawBackdrop,
                         const DrawBase& drawBase);

    // The screen beneath the top dialog, its backdrop included, and how many
    // frames ago it was drawn.
    MvScreenCopy mCopy;
    FrameworkX::Widget* mTop = nullptr;
    int mAge = 0;

private:
    static FrameworkX::Widget* SteadyDialogOnTop(FrameworkX::Widget& owner,
                                                 std::vector<FrameworkX::Widget*>* chain);
    static void DrawUnder(FrameworkX::Widget& owner, FrameworkX::LayerFlags* flags,
                          FrameworkX::Graphics* g, const std::vector<FrameworkX::Widget*>& chain,
                          bool redraw, const DrawBase& drawBase);
};
