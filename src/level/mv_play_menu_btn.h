#pragma once
// The level's in-game menu button: an image button in the bottom-left corner
// whose picture has transparent corners, so only a polygon inside it reacts.
// The widget tree still hands it every event in its rectangle (the corners do
// not pass clicks to the scene below); the button itself ignores what falls
// outside the polygon, so no highlight shows there and no click fires.

#include "graphics/xe_geometry.h"
#include "widgets/xe_widget_button.h"

#include <vector>

class MvPlayMenuBtn : public XeWidgetButton
{
public:
    // The click polygon in the button's own coordinates.
    std::vector<XeVector2d> mPoly;
    // The label's centre x and its offset below the base line's start.
    float mLabelX = 0;
    float mLabelY = 0;
    // The mouse is inside mPoly.
    bool mMouseInside = false;
    // A button went down inside mPoly.
    bool mPressed = false;

    // Id 0, the picture's cels as for XeWidgetButton.
    MvPlayMenuBtn(FrameworkX::Image* picture, FrameworkX::ButtonListener* listener);
    ~MvPlayMenuBtn() override;

    void Draw(FrameworkX::Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseButtonUp(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseReleased(int x, int y) override;
    // While held, moves come here instead of MouseMove: a press carried out
    // to a transparent corner must not fire either.
    void MouseDrag(int x, int y) override;

    bool InPoly(int x, int y) const;
    // The down look: pressed inside the polygon, the mouse still there, and
    // the button enabled.
    bool ShowsDown() const { return mPressed && mMouseInside && !mDisabled; }
};
