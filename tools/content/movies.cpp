// The demo game's movies: Ogg Theora at 256 x 128 and 15 frames a second (a
// 2:1 picture fills the cut scene's 1024 x 512 window), some with a mono
// Vorbis track at 22050 Hz. Each tells its own moment, painted frame by
// frame:
//
//   movies/intro.ogv    6 s, with sound: the storm night the lantern's
//                       light under the harbour dies and the sea rises
//   movies/stage1.ogv   4 s, silent: down the stairs into the Undertide
//   movies/lantern.ogv  4 s, with a projector's hum: Ysolde's slide card,
//                       flickering, played over the Hall
//   movies/outro.ogv    6 s, with sound: the lantern relit, the dawn, and
//                       two figures home on the quay

#include "content.h"

#include "art.h"
#include "art_grain.h"
#include "glyphs.h"

#include "../common/ogg_encode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace content
{

namespace
{

constexpr int kWidth = 256;
constexpr int kHeight = 128;
constexpr int kFps = 15;
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Rgb
{
    double r, g, b;
};

using Painter = Rgb (*)(double t, int f, int x, int y, const Canvas* card);

struct Movie
{
    const char* mPath;
    double mSeconds;
    bool mSound;
    double mBaseHz; // the sound's root
    Painter mPaint;
};

Rgb Mixed(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Added(Rgb a, Rgb glow, double amount)
{
    return {a.r + glow.r * amount, a.g + glow.g * amount, a.b + glow.b * amount};
}

double Blob(double x, double y, double cx, double cy, double radius)
{
    const double d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (radius * radius);
    return std::exp(-d2);
}

// The harbour seen from the sea wall: sky, the cliff with Marrow House on
// the right, the quay on the left and the sea; `storm` 0..1 darkens the sky
// and raises the waves, `dawn` 0..1 warms the sky, `level` lifts the sea.
Rgb Harbour(int f, int x, int y, double storm, double dawn, double level)
{
    const double v = double(y) / kHeight;
    Rgb c = Mixed({10 + 18 * v, 14 + 22 * v, 34 + 30 * v}, {60 + 120 * v, 50 + 70 * v, 70 + 20 * v}, dawn);
    // Clouds drifting by.
    const double cloud = Smooth(x + f * (1.5 + 2 * storm), y * 2.0, 22, 7);
    c = Mixed(c, {20, 22, 30}, std::max(0.0, cloud) * (0.3 + 0.5 * storm) * (1 - 0.6 * dawn));
    // The cliff and the house's lit window.
    const double cliffTop = 40 + 0.25 * (x - 170) + 4 * std::sin(x * 0.11);
    const bool cliff = x > 160 && y > cliffTop;
    if (cliff)
        c = {12, 12, 16};
    if (x >= 214 && x < 236 && y >= 38 && y < 52 && y < cliffTop + 1)
        c = {18, 16, 20};
    if (x >= 222 && x < 227 && y >= 43 && y < 48)
        c = {255 * (0.6 + 0.4 * dawn), 190, 90};
    // The sea, its surface at `sea` with waves.
    const double sea = 92 - level + std::sin(x * 0.12 + f * 0.35) * (1 + 3 * storm) +
                       std::sin(x * 0.045 - f * 0.2) * 2 * storm;
    if (y > sea && !cliff)
    {
        const double band = 0.5 + 0.5 * std::sin(x * 0.09 + y * 0.7 + f * 0.25);
        c = Mixed({6 + 8 * band, 14 + 12 * band, 26 + 18 * band}, {40 + 30 * band, 50 + 20 * band, 70}, dawn);
        if (y < sea + 1.5)
            c = Added(c, {120, 140, 160}, 0.5 * (storm + dawn));
    }
    // The quay on the left, a dark slab above the water.
    if (x < 120 && y >= 86 && y < 94 && y < sea + 8)
        c = {26, 26, 30};
    return c;
}

// The storm night: the lantern's glow under the harbour gutters and dies,
// lightning, and the sea climbs over the quay.
Rgb IntroFrame(double t, int f, int x, int y, const Canvas*)
{
    const double rise = std::clamp((t - 0.5) / 0.5, 0.0, 1.0);
    Rgb c = Harbour(f, x, y, 0.4 + 0.6 * t, 0, 8 * rise);
    // The glow below the water, flickering out by the middle.
    const double life = std::clamp(1 - t / 0.5, 0.0, 1.0);
    const double flicker = 0.75 + 0.25 * std::sin(f * 1.7) * std::sin(f * 0.53);
    if (y > 84)
        c = Added(c, {255, 170, 80}, 0.9 * life * flicker * Blob(x, y, 90, 112, 34));
    // Lightning once the glow is gone.
    if (f / 15.0 > 3.4 && f / 15.0 < 3.6)
        c = Added(c, {160, 170, 200}, 0.6);
    // Rain: slanted streaks.
    const int streak = (x * 3 + y - f * 9) & 63;
    if (streak == 0 && Grain(x / 4, (y + f * 6) / 12, 11) > 0.2)
        c = Added(c, {90, 100, 120}, 0.6);
    return c;
}

// Down the stairs: steps rising past as the view descends a narrowing well
// towards the Undertide's green-blue light.
Rgb StairsFrame(double t, int f, int x, int y, const Canvas*)
{
    const double cx = kWidth / 2.0;
    const double depth = std::max(1.0, double(y) - 10);
    const double halfWidth = 18 + depth * 1.05;
    const double v = double(y) / kHeight;
    Rgb c{8, 10, 14};
    if (std::abs(x - cx) < halfWidth)
    {
        // A step every few rows, scrolling up as the view goes down.
        const double u = std::log(depth) * 9 + t * 30;
        const double frac = u - std::floor(u);
        const double shade = frac < 0.25 ? 0.55 : 0.3;
        c = {60 * shade + 20 * v, 66 * shade + 22 * v, 74 * shade + 24 * v};
    }
    else
    {
        // The walls: slate courses.
        const double course = int((y + t * 40) / 9) % 2;
        c = {20 + 6 * course, 24 + 6 * course, 30 + 6 * course};
    }
    // The water's light welling up from below, stronger as the view nears it.
    c = Added(c, {40, 160, 170}, (0.2 + 0.8 * t) * Blob(x, y, cx, kHeight + 10, 60 + 40 * t));
    // A torch on the left wall slides up past the view.
    c = Added(c, {255, 160, 70}, 0.8 * Blob(x, y, 36, 90 - t * 120, 9));
    (void)f;
    return c;
}

// The projector's slide: the card Ysolde left, flickering in the beam, with
// dust crossing it.
Rgb SlideFrame(double t, int f, int x, int y, const Canvas* card)
{
    const double flicker = 0.86 + 0.14 * std::sin(f * 2.3) * std::sin(f * 0.7 + 1);
    const Rgba p = FromArgb(card->Get(x, y));
    Rgb c{double(p.r), double(p.g), double(p.b)};
    // The beam's round falloff.
    const double d = std::hypot((x - 128) / 150.0, (y - 64) / 90.0);
    const double light = flicker * std::clamp(1.15 - d * d, 0.15, 1.0) * std::min(1.0, t * 6);
    c = {c.r * light, c.g * light, c.b * light};
    if (Grain(x + f * 13, y - f * 7, 5) > 0.995)
        c = Added(c, {-60, -60, -60}, 1);
    return c;
}

Canvas SlideCard()
{
    Canvas c(kWidth, kHeight, Hex(0x0A0806));
    c.Fill(28, 10, 200, 108, Hex(0x6B5436));
    c.Fill(32, 14, 192, 100, Hex(0xD9C49A));
    Text(c, "To my apprentice:", 13, Hex(0x3A2A18), 44, 20);
    Text(c, "the lantern's heart is taken.", 13, Hex(0x3A2A18), 44, 40);
    Text(c, "The Wayglass opens the way.", 13, Hex(0x3A2A18), 44, 60);
    Text(c, "Come down to me.", 13, Hex(0x3A2A18), 44, 80);
    Text(c, "- Ysolde", 13, Hex(0x6E200E), 160, 96, true);
    return c;
}

// The lantern relit: its light blooms under the harbour, the storm clears
// into dawn, the sea settles below the quay, and two figures stand on it.
Rgb OutroFrame(double t, int f, int x, int y, const Canvas*)
{
    const double dawn = std::clamp((t - 0.2) / 0.7, 0.0, 1.0);
    Rgb c = Harbour(f, x, y, std::max(0.0, 0.5 - t), dawn, 0);
    const double bloom = std::clamp(t / 0.35, 0.0, 1.0);
    if (y > 84)
        c = Added(c, {255, 190, 100}, 1.1 * bloom * Blob(x, y, 90, 112, 20 + 30 * bloom));
    c = Added(c, {255, 200, 120}, 0.25 * bloom * Blob(x, y, 90, 96, 60));
    // Two figures on the quay, the taller one Ysolde, coming in with the dawn.
    const double show = std::clamp((t - 0.45) / 0.25, 0.0, 1.0);
    for (const auto& [fx, top] : {std::pair{58.0, 60.0}, std::pair{74.0, 65.0}})
    {
        const bool head = std::hypot(x - fx, (y - top) * 0.9) < 4;
        const bool body = y > top + 3 && y < 87 && std::abs(x - fx) < 3.5 + (y - top) * 0.18;
        if (head || body)
            c = Mixed(c, {14, 12, 16}, show);
    }
    return c;
}

uint8_t ToByte(double v)
{
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

std::string Encode(const Movie& m)
{
    xetool::OggMovieSpec s;
    s.mWidth = kWidth;
    s.mHeight = kHeight;
    s.mFps = kFps;
    s.mFrames = int(m.mSeconds * kFps);
    s.mPixelFormat = TH_PF_420;
    s.mQuality = 40;
    const int frames = s.mFrames;
    const Canvas card = SlideCard();
    auto pixel = [&m, frames, &card](int f, int x, int y)
    {
        const double t = double(f) / std::max(frames - 1, 1);
        const Rgb c = m.mPaint(t, f, x, y, &card);
        return Rgb{std::clamp(c.r, 0.0, 255.0), std::clamp(c.g, 0.0, 255.0), std::clamp(c.b, 0.0, 255.0)};
    };
    s.mPixel = [pixel](int f, int plane, int x, int y) -> uint8_t
    {
        // Chroma planes are half size: take the block's top-left pixel.
        const Rgb c = plane ? pixel(f, x * 2, y * 2) : pixel(f, x, y);
        if (plane == 0)
            return ToByte(16 + (65.738 * c.r + 129.057 * c.g + 25.064 * c.b) / 256);
        if (plane == 1)
            return ToByte(128 + (-37.945 * c.r - 74.494 * c.g + 112.439 * c.b) / 256);
        return ToByte(128 + (112.439 * c.r - 94.154 * c.g - 18.285 * c.b) / 256);
    };
    if (m.mSound)
    {
        s.mChannels = 1;
        s.mRate = kRate;
        s.mAudioFrames = int(m.mSeconds * kRate);
        const double seconds = m.mSeconds, root = m.mBaseHz;
        s.mSample = [seconds, root](int, int i) -> float
        {
            const double t = double(i) / kRate;
            // Swell in, fade out; a root, a fifth and an octave.
            const double env = std::min(1.0, t / 0.8) * std::min(1.0, (seconds - t) / 1.2);
            const double v = std::sin(2 * kPi * root * t) + 0.5 * std::sin(2 * kPi * root * 1.5 * t) +
                             0.3 * std::sin(2 * kPi * root * 2 * t);
            return float(0.22 * env * v);
        };
    }
    return xetool::EncodeOggMovie(s);
}

} // namespace

bool MakeMovies(Output& out, const std::string& fontFolder)
{
    // The slide card's writing.
    std::string error;
    if (!LoadFaces(fontFolder, &error))
        return out.Fail("the movies' text needs the glyph sheets: " + error);
    static const Movie movies[] = {
        {"movies/intro.ogv", 6, true, 146.8, IntroFrame},
        {"movies/stage1.ogv", 4, false, 0, StairsFrame},
        {"movies/lantern.ogv", 4, true, 110.0, SlideFrame},
        {"movies/outro.ogv", 6, true, 196.0, OutroFrame},
    };
    bool ok = true;
    for (const Movie& m : movies)
    {
        const std::string bytes = Encode(m);
        ok &= bytes.empty() ? out.Fail(std::string("cannot encode ") + m.mPath)
                            : out.Write(m.mPath, bytes);
    }
    return ok;
}

} // namespace content
