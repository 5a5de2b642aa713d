#pragma once
// The shell dialogs' slider: a track of two cels, the empty track and the
// filled one revealed up to the value, and a thumb drawn whole. Input and
// value are the plain slider's.

#include "widgets/xe_slider.h"

class VuSlider : public FrameworkX::Slider
{
public:
    VuSlider(FrameworkX::Image* track, FrameworkX::Image* thumb, int id,
             FrameworkX::SliderListener* listener);
    ~VuSlider() override = default;

    // The plain slider's drawing when an image is missing or the track has
    // a single cel.
    void Draw(FrameworkX::Graphics* g) override;
};
