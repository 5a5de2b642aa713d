#pragma once
// The skip button's widget: an image button that fills from the bottom up.
// Its unfilled part shows at the button's own (low) alpha while the filled
// part is drawn a second time, clipped to the fill, at the alpha of a lit
// layer; a change of the disabled flag cross-fades from the disabled look to
// the current one. MvSkipHint (mv_skip_hint.h) drives it.
//
// The three changers step by one whole update in Update, like the button's
// alpha, not by the drawn frame's fraction.

#include "widgets/xe_auto_numc.h"
#include "widgets/xe_widget_button.h"

class MvWidgetSkipButton : public XeWidgetButton
{
public:
    static constexpr int kLookFadeUpdates = 60;

    // Filled fraction, from the bottom up, 0..1.
    XeAutoNumChgr mFill{0.0f};
    // Alpha of the lit layer over the filled part, 0..1.
    XeAutoNumChgr mLight{0.0f};
    // Cross-fade from the disabled look to the current one, 0..1.
    XeAutoNumChgr mLookFade{0.0f};

    // As XeWidgetButton; the image must not be null.
    MvWidgetSkipButton(FrameworkX::ButtonListener* listener, FrameworkX::Image* image, int id);

    // The button's alpha and the light, each linearly between its values
    // (0..1) over its frames (at least 1 update).
    void StartFade(int alphaFrames, float alphaFrom, float alphaTo, float lightFrom, float lightTo,
                   int lightFrames);
    // The fill linearly between the values over frames (at least 1 update).
    void StartFill(float from, float to, int frames);

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;
    // Then the look cross-fades anew over kLookFadeUpdates.
    void SetDisabled(bool disabled) override;
    void DrawImageLook(FrameworkX::Graphics* g, int x, int y, int alpha, bool pressed) override;

    // The fill's rectangle in the button: the bottom fraction f of its
    // height, at least one pixel high.
    FrameworkX::Rect FillRect(float fill) const;
};
