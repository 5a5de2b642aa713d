#pragma once
// The stage loader's loading bar: the title screen's bar (XeLoadingBar),
// except that its frame is visible from the start, the bar appears at once
// and only the caption fades in.

#include "app/engine/xe_tscr_loading_bar.h"

class MvResLoaderBar : public XeLoadingBar
{
public:
    static constexpr int kCaptionFadeIn = 20;

    // As the title screen's bar; the frame at full alpha afterwards.
    void Setup(const std::vector<std::string>& ids, const XeVector2d& pos);
    // Progress back to 0, the bar shown at once, the caption fading in.
    void Show();
};
