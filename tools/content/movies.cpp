// The demo game's movies: Ogg Theora at 256 x 128 and 15 frames a second (a
// 2:1 picture fills the cut scene's 1024 x 512 window), some with a mono
// Vorbis track at 22050 Hz. Each is a night sky with a lantern's glow drifting
// across it, in a colour of its own.
//
//   movies/intro.ogv    6 s, with sound: the new game's opening
//   movies/stage1.ogv   4 s, silent: between the first and the second stage
//   movies/lantern.ogv  4 s, with a projector's hum: played over the Hall
//   movies/outro.ogv    6 s, with sound: the end of the game

#include "content.h"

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

struct Movie
{
    const char* mPath;
    double mSeconds;
    bool mSound;
    double mHueR, mHueG, mHueB; // the glow's colour, 0..1
    double mBaseHz;             // the sound's root
};

struct Rgb
{
    double r, g, b;
};

// The picture at luma pixel (x, y) of frame f.
Rgb Pixel(const Movie& m, int f, int frames, int x, int y)
{
    const double t = double(f) / std::max(frames - 1, 1);
    // Sky: deep blue at the top to a dim horizon.
    const double v = double(y) / kHeight;
    Rgb c{8 + 20 * v, 12 + 26 * v, 30 + 34 * v};
    // Sea below the horizon, with slow bands.
    if (y > kHeight * 3 / 4)
    {
        const double band = 0.5 + 0.5 * std::sin(x * 0.09 + y * 0.7 + f * 0.25);
        c = {6 + 8 * band, 14 + 12 * band, 26 + 18 * band};
    }
    // The glow drifts from left to right and rises a little.
    const double gx = 30 + t * (kWidth - 60), gy = 70 - 20 * std::sin(t * kPi);
    const double d = std::hypot(x - gx, (y - gy) * 1.3);
    const double glow = std::exp(-d * d / 180.0) + 0.35 * std::exp(-d * d / 1500.0);
    c.r += 255 * glow * m.mHueR;
    c.g += 255 * glow * m.mHueG;
    c.b += 255 * glow * m.mHueB;
    return {std::clamp(c.r, 0.0, 255.0), std::clamp(c.g, 0.0, 255.0), std::clamp(c.b, 0.0, 255.0)};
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
    s.mPixel = [&m, frames](int f, int plane, int x, int y) -> uint8_t
    {
        // Chroma planes are half size: take the block's top-left pixel.
        const Rgb c = plane ? Pixel(m, f, frames, x * 2, y * 2) : Pixel(m, f, frames, x, y);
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

bool MakeMovies(Output& out)
{
    static const Movie movies[] = {
        {"movies/intro.ogv", 6, true, 1.0, 0.72, 0.35, 196.0},
        {"movies/stage1.ogv", 4, false, 0.45, 0.85, 1.0, 0},
        {"movies/lantern.ogv", 4, true, 1.0, 0.85, 0.55, 110.0},
        {"movies/outro.ogv", 6, true, 0.95, 0.55, 0.9, 174.6},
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
