// The dialogs' slider: the filled track revealed up to the value, the thumb
// along the free space, and the plain slider's drawing when it cannot.

#include "screens/vu_slider.h"

#include "../support/xe_recording_image.h"

#include "graphics/xe_graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Draws the slider into a 400 x 400 recording image whose context holds a marker colour, checks
// that Draw hands that colour back, and returns the recorded blits in order.
std::vector<std::string> DrawnBy(FrameworkX::Slider& slider)
{
    xetest::RecordingImage target(400, 400);
    FrameworkX::Graphics g(&target);
    g.SetColor(FrameworkX::Color(1, 2, 3, 4));
    slider.Draw(&g);
    EXPECT_EQ(g.GetColor(), FrameworkX::Color(1, 2, 3, 4));
    return target.Texts();
}

TEST(VuSliderDraw, FillAndThumbFollowTheValue)
{
    // Horizontal: two 100 x 20 cels side by side in a 120 x 30 slider, a
    // thumb of 16 x 24 (two cels, drawn whole). Vertical: the same turned.
    xetest::RecordingImage hTrack(200, 20), vTrack(20, 200);
    // Two columns split the 200-wide track into two 100 x 20 cels: the first is the empty track
    // and the second is the fill.
    hTrack.mCols = 2;
    vTrack.mRows = 2;
    xetest::RecordingImage hThumb(16, 24), vThumb(24, 16);
    // The thumb has two columns, yet the expected blits take its full 16 x 24 source.
    hThumb.mCols = 2;
    struct Case
    {
        bool horizontal;
        double value;
        std::vector<std::string> blits;
    };
    // Worked horizontal case at 0.25: the 100 x 20 track centres at ((120-100)/2, (30-20)/2) =
    // 10,5. The fill cel is cut to 0.25*100 = 25 wide. The thumb moves over 120-16 = 104 free
    // pixels, so x = 26 and y = (30-24)/2 = 3. At 0 there is no fill blit, and at 0.999 both 99.9
    // and 103.9 are cut down to 99 and 103.
    const Case cases[] = {
        {true,
         0.25,
         {"Blit 10,5 src 0,0,100,20", "Blit 10,5 src 100,0,25,20", "Blit 26,3 src 0,0,16,24"}},
        {true, 0, {"Blit 10,5 src 0,0,100,20", "Blit 0,3 src 0,0,16,24"}},
        {true,
         1,
         {"Blit 10,5 src 0,0,100,20", "Blit 10,5 src 100,0,100,20", "Blit 104,3 src 0,0,16,24"}},
        {false,
         0.5,
         {"Blit 5,10 src 0,0,20,100", "Blit 5,10 src 0,100,20,50", "Blit 3,52 src 0,0,24,16"}},
        {false,
         0.999,
         {"Blit 5,10 src 0,0,20,100", "Blit 5,10 src 0,100,20,99", "Blit 3,103 src 0,0,24,16"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.horizontal ? "horizontal " : "vertical ") +
                     std::to_string(c.value));
        VuSlider s(c.horizontal ? &hTrack : &vTrack, c.horizontal ? &hThumb : &vThumb, 1, nullptr);
        // The orientation is set after construction, before Resize and SetValue place the parts.
        s.mHorizontal = c.horizontal;
        if (c.horizontal)
            s.Resize(0, 0, 120, 30);
        else
            s.Resize(0, 0, 30, 120);
        s.SetValue(c.value);
        EXPECT_EQ(DrawnBy(s), c.blits);
    }
}

// With a single-cel track, no thumb or no track, the dialog slider must draw exactly what
// FrameworkX::Slider draws for the same images, size and value.
TEST(VuSliderDraw, FallsBackToThePlainSlider)
{
    xetest::RecordingImage twoCels(200, 20), oneCel(90, 20), thumb(16, 24);
    twoCels.mCols = 2;
    struct Case
    {
        const char* name;
        FrameworkX::Image* track;
        FrameworkX::Image* thumb;
    };
    const Case cases[] = {
        {"single-cel track", &oneCel, &thumb},
        {"no thumb", &twoCels, nullptr},
        {"no track", nullptr, &thumb},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VuSlider ours(c.track, c.thumb, 1, nullptr);
        FrameworkX::Slider plain(c.track, c.thumb, 1, nullptr);
        // Both sliders get the same size and value, so any difference in the recorded blits comes
        // from their drawing alone.
        for (FrameworkX::Slider* s : {static_cast<FrameworkX::Slider*>(&ours), &plain})
        {
            s->Resize(0, 0, 120, 30);
            s->SetValue(0.5);
        }
        EXPECT_EQ(DrawnBy(ours), DrawnBy(plain));
    }
}

} // namespace
