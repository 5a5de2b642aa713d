#pragma once
// A two-state toggle flipped by any click, drawn from two images, from two
// cels of one image, or as a plain box with a cross.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

namespace FrameworkX
{

class Image;

class Checkbox : public Widget
{
public:
    CheckboxListener* mListener;
    int mId;
    bool mChecked = false;
    // Also the source of the cels. Images are not owned.
    Image* mUncheckedImage;
    Image* mCheckedImage;
    Rect mCheckedCel;
    Rect mUncheckedCel;
    Color mOutlineColor = Color::White;
    Color mInsideColor = Color(80, 80, 80);
    Color mCheckColor = Color(255, 255, 0);

    Checkbox(Image* unchecked, Image* checked, int id, CheckboxListener* listener);

    virtual void SetChecked(bool checked, bool notify);
    virtual bool IsChecked();

    void Draw(Graphics* g) override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
};

} // namespace FrameworkX
