#pragma once
// The engine's hyperlink: the toolkit hyperlink with an alpha fade, a
// position animator and the button's label justification. An underline size
// below 1 shows one line only while the link is hovered.

#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_hyperlink.h"

class XeWidgetHyperlink : public FrameworkX::HyperlinkWidget
{
public:
    // The fade, 0..1.
    XeAutoNumChgr mAlpha{1.0f};
    // While it moves, the link follows it.
    XeAutoMover mMover;

    XeWidgetHyperlink(int id, FrameworkX::ButtonListener* listener);

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;
    void Move(int x, int y) override;
    void Resize(int x, int y, int width, int height) override;

    // A linear fade between two alphas of 0..255 over time updates.
    void StartAlphaFade(int fromAlpha, int toAlpha, int time);

private:
    int mShownAlpha = 255;
};
