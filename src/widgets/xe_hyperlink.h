#pragma once
// An underlined text button with a hand cursor.

#include "graphics/xe_color.h"
#include "widgets/xe_button_widget.h"

namespace FrameworkX
{

class HyperlinkWidget : public ButtonWidget
{
public:
    Color mColor = Color::White;
    // While hovered.
    Color mOverColor = Color::White;
    // Lines of underline.
    int mUnderlineSize = 1;
    // From the baseline to the first underline.
    int mUnderlineOffset = 3;

    HyperlinkWidget(ButtonListener* listener, int id);

    void Draw(Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;
};

} // namespace FrameworkX
