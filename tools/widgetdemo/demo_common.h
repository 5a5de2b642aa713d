#pragma once
// What the widget demo's two pages share: the screen's colours, its framed
// sections, and pictures made pixel by pixel (plain ARGB helpers and the
// rounded, bevelled boxes its buttons and dialogs are cut from).

#include "graphics/xe_color.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace widgetdemo
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

inline const FrameworkX::Color kBackdrop(38, 42, 54);
inline const FrameworkX::Color kFrame(92, 100, 124);
inline const FrameworkX::Color kCaption(236, 214, 150);
inline const FrameworkX::Color kText(214, 220, 232);

// A framed section of the screen with its caption set into the top edge.
inline void DrawSection(FrameworkX::Graphics* g, FrameworkX::Font* font, int x, int y, int w, int h,
                        const char* caption)
{
    g->SetColor(kFrame);
    g->DrawRect(x, y, w - 1, h - 1);
    g->SetFont(font);
    const int width = font->StringWidth(caption);
    g->SetColor(kBackdrop);
    g->FillRect(x + 10, y - 8, width + 8, 16);
    g->SetColor(kCaption);
    g->DrawString(caption, x + 14, y + 5);
}

inline uint32_t Argb(int a, int r, int g, int b)
{
    auto c = [](int v) { return uint32_t(std::min(255, std::max(0, v))); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

template <typename Pixel>
std::unique_ptr<FrameworkX::DDImage> MakeImage(FrameworkX::DDInterface* display, int w, int h,
                                               Pixel pixel)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * size_t(w) + size_t(x)] = pixel(x, y);
    std::unique_ptr<FrameworkX::DDImage> image(new FrameworkX::DDImage(display));
    image->SetBits(px.data(), w, h, true);
    return image;
}

// Distance into a box with rounded corners of radius r; negative outside.
inline double Inside(int x, int y, int w, int h, double r)
{
    const double cx = std::clamp(x + 0.5, r, w - r), cy = std::clamp(y + 0.5, r, h - r);
    const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    const double edge = std::min(std::min(x + 0.5, w - x - 0.5), std::min(y + 0.5, h - y - 0.5));
    return d > 0 ? r - d : edge;
}

// A rounded, bevelled box: the nine-part frame of buttons and dialogs.
inline uint32_t BoxPixel(int x, int y, int w, int h, double r, uint32_t top, uint32_t bottom,
                         uint32_t rim, int fillAlpha)
{
    const double in = Inside(x, y, w, h, r);
    if (in < 0)
        return 0;
    const int edgeAlpha = in < 1 ? int(255 * in) : 255;
    if (in < 2)
        return (rim & 0xFFFFFF) | uint32_t(edgeAlpha) << 24;
    const double t = double(y) / std::max(1, h - 1);
    auto mix = [t](uint32_t a, uint32_t b, int shift)
    { return int(((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t); };
    return Argb(fillAlpha, mix(top, bottom, 16), mix(top, bottom, 8), mix(top, bottom, 0));
}

} // namespace widgetdemo
