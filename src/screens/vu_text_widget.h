#pragma once
// One word-wrapped text in one font and colour: the headers, labels and the
// credits text of the shell dialogs. Its owner sizes it to the text, fades it
// through mAlphaChgr and slides it with mMover; both step once per update.

#include "graphics/xe_color.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_widget.h"

#include <string>

namespace FrameworkX
{
class Font;
} // namespace FrameworkX

class VuTextWidget : public FrameworkX::Widget
{
public:
    FrameworkX::Color mColor;
    XeAutoNumChgr mAlphaChgr{255}; // opacity 0..255, replaces mColor's alpha
    XeAutoMover mMover;
    FrameworkX::Font* mFont; // the resource manager's
    std::string mText;

    // An unknown font id throws the resource manager's error.
    VuTextWidget(const FrameworkX::Color& color, float x, float y, const std::string& fontId,
                 const std::string& text);
    ~VuTextWidget() override = default;

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;
    // Both put the mover where the widget goes, so an idle mover never pulls
    // it back and a later move starts from here.
    void Resize(int x, int y, int width, int height) override;
    void Move(int x, int y) override;
};
