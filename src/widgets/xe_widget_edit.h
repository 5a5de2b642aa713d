#pragma once
// The engine's text field: the toolkit field with an alpha fade and a
// position animator. The fade replaces the alpha of every colour the field
// draws.

#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_edit_widget.h"

class XeWidgetEdit : public FrameworkX::EditWidget
{
public:
    // The fade, 0..1.
    XeAutoNumChgr mAlpha{1.0f};
    // While it moves, the field follows it.
    XeAutoMover mMover;

    // A field of id 2.
    explicit XeWidgetEdit(FrameworkX::EditListener* listener);

    void Update() override;
    void Move(int x, int y) override;
    void Resize(int x, int y, int width, int height) override;
    FrameworkX::Color GetDrawColor(int index) override;

    // A linear fade between two alphas of 0..255 over time updates.
    void StartAlphaFade(int fromAlpha, int toAlpha, int time);

private:
    int mShownAlpha = 255;

    int DrawAlpha() const;
};
