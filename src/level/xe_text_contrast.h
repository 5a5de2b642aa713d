#pragma once
// Text colours that read on the picture behind them. The boxes take their
// text colour from a fixed colour or the data manager's palette, and their
// pictures come from the content, which may be painted light or dark: a
// colour that matches the box (amber on a cream bubble) is swapped for the
// ink of better contrast, so that the text reads whatever the picture.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"

namespace FrameworkX
{
class Image;
} // namespace FrameworkX

namespace xetext
{

// Contrast below this (the common guideline for body text) swaps the colour.
constexpr float kMinContrast = 4.5f;
// The inks tried instead: dark brown for light boxes, cream for dark ones.
const FrameworkX::Color kDarkInk(46, 29, 0);
const FrameworkX::Color kLightInk(255, 233, 190);

// The contrast ratio of two opaque colours, 1 (equal) to 21 (black on white).
float ContrastRatio(const FrameworkX::Color& a, const FrameworkX::Color& b);

// preferred when it reaches kMinContrast on background, else whichever of
// preferred and the inks contrasts most; the alpha stays preferred's.
FrameworkX::Color ReadableOn(const FrameworkX::Color& background,
                             const FrameworkX::Color& preferred);

// The mean colour of the opaque pixels of a memory picture inside area
// (picture coordinates, cut to the picture); false when the picture has no
// pixels to read there (not a memory picture, or nothing opaque).
bool MeanColor(FrameworkX::Image* image, const FrameworkX::Rect& area, FrameworkX::Color& out);

// preferred made readable on the picture's area; preferred itself when the
// picture cannot be read.
FrameworkX::Color ReadableOnImage(FrameworkX::Image* image, const FrameworkX::Rect& area,
                                  const FrameworkX::Color& preferred);

} // namespace xetext
