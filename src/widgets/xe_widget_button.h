#pragma once
// The engine's push button: the toolkit button with an alpha fade and a
// position animator, whose looks are the cels of one image and are stretched
// as nine-part boxes when the button is not the cel's size. The puzzles'
// buttons and the level's menu button derive from it.
//
// Unlike the toolkit button, entering it only sets the hand cursor: the hover
// look shows at the next redraw and the listener hears no hover start.

#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_button_widget.h"

class XeWidgetButton : public FrameworkX::ButtonWidget
{
public:
    // The fade, 0..1; drawing scales every alpha by it.
    XeAutoNumChgr mAlpha{1.0f};
    // While it moves, the button follows it.
    XeAutoMover mMover;

    // The looks are cels of the image (not owned; never null): with two cels
    // normal and hover, with three also pressed, with four or more also
    // disabled; with one, the whole image is the normal look.
    XeWidgetButton(FrameworkX::Image* image, int id, FrameworkX::ButtonListener* listener);
    // No image: the plain look.
    XeWidgetButton(FrameworkX::ButtonListener* listener, int id);
    ~XeWidgetButton() override;

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    void MouseEnter() override;
    void DrawLookImage(FrameworkX::Graphics* g, FrameworkX::Image* image,
                       const FrameworkX::Rect& cel, int x, int y) override;
    // (x, y) is the label's position; alpha is 1..255.
    virtual void DrawPlainLook(FrameworkX::Graphics* g, int x, int y, int alpha, bool pressed);
    virtual void DrawImageLook(FrameworkX::Graphics* g, int x, int y, int alpha, bool pressed);

    // The image (never null) becomes the normal image; the looks are cels of
    // it by index, the pressed look always cel 2.
    void SetImageCels(FrameworkX::Image* image, int normalCel, int overCel, int disabledCel);
    // A linear fade between two alphas of 0..255 over time updates.
    void StartAlphaFade(int fromAlpha, int toAlpha, int time);

private:
    // The drawing alpha of the last update, to redraw when it changes.
    int mShownAlpha = 255;
};

// The fade's value as a drawing alpha: truncated, at most 255.
int XeFadeAlpha(const XeAutoNumChgr& fade);
// One update of a widget's position animator: the mover moves, and while it
// moves the widget is placed at its rounded position through the base
// Resize, which leaves the mover alone (a widget's own Resize sets the mover
// to where the widget is, and would stop a glide slower than half a pixel per
// update).
void XeFollowMover(FrameworkX::Widget& widget, XeAutoMover& mover);
