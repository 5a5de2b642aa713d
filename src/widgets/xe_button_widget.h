#pragma once
// The push button of the toolkit and the base of every clickable image
// button. It draws from images (normal, hover, pressed and disabled looks,
// whole images or cels of the normal image) or, without images, as a
// bevelled plain button from its colour table, with a text label either way,
// and it can fade its hover look in and out.

#include "graphics/xe_geometry.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

#include <string>

namespace FrameworkX
{

class Font;
class Image;

class ButtonWidget : public Widget
{
public:
    // Colour table entries of the plain look.
    enum ButtonColor
    {
        COLOR_LABEL = 0,
        COLOR_LABEL_HILITE = 1, // while hovered or pressed
        COLOR_DARK_OUTLINE = 2,
        COLOR_LIGHT_OUTLINE = 3,
        COLOR_MEDIUM_OUTLINE = 4,
        COLOR_BKG = 5,
    };

    int mId;
    std::string mLabel;
    // 0 centred, 1 right-aligned, anything else left-aligned.
    int mLabelJustify = 0;
    // The button's own copy, deleted with it.
    Font* mFont = nullptr;
    // Looks are not owned. The normal image is also the source of every cel.
    Image* mNormalImage = nullptr;
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    Rect mNormalCel;
    Rect mOverCel;
    Rect mDownCel;
    Rect mDisabledCel;
    // Swaps the pressed and unpressed looks.
    bool mInverted = false;
    bool mNoDraw = false;
    // The plain look draws only its label.
    bool mNoFrame = false;
    ButtonListener* mListener;
    // Strength of the hover look while it fades, 0..1.
    double mHoverAlpha = 0;
    // Lost per update once the mouse is gone; 0 drops it at once.
    double mFadeOutSpeed = 0;
    // Gained per update while hovered; 0 means no fade.
    double mFadeInSpeed = 0;

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseButtonUp(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    // A cel with a width is taken from mNormalImage; otherwise the whole image.
    virtual void DrawLookImage(Graphics* g, Image* image, const Rect& cel, int x, int y);
    // Keeps a clone of the font.
    virtual void SetFont(Font* font);
    virtual bool IsPressedLook();

    // A look exists when its image is set or its cel has a width.
    static bool HasLook(const Rect& cel, const Image* image)
    {
        return image != nullptr || cel.mWidth != 0;
    }

    // The face widgets use when they are given no font.
    static Font* MakeDefaultFont();

    // Where the label is drawn, from its justification and the font's ascent;
    // (0, 0) without a font.
    void LabelOrigin(int& x, int& y) const;

private:
    // The hover, pressed or label colour changes show.
    bool HoverChangesLook();
};

} // namespace FrameworkX
