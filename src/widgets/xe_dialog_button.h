#pragma once
// The button a dialog makes: a ButtonWidget drawn from a nine-part image
// (or from cels of it), with the label shifted while pressed.

#include "widgets/xe_button_widget.h"

namespace FrameworkX
{

class Image;

class DialogButton : public ButtonWidget
{
public:
    // Not owned; null draws as a plain ButtonWidget.
    Image* mComponentImage;
    // Content shift while pressed.
    int mPressOffsetX = 1;
    int mPressOffsetY = 1;
    // Label shift.
    int mTextOffsetX = 0;
    int mTextOffsetY = 0;

    DialogButton(Image* componentImage, int id, ButtonListener* listener);

    void Draw(Graphics* g) override;
};

} // namespace FrameworkX
