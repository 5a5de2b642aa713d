// Sound synthesis shared by the effects and the music.

#include "synth.h"

#include "platform/random.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content
{

// Builds mono sample buffers: tones and pitch glides are added into a shared Signal, which can
// then be smoothed, filtered and peak-scaled. Resonator keeps its last two outputs, so one
// instance must be stepped once per sample in order. Samples are clamped and rounded to 8- or
// 16-bit PCM, and integers are appended byte by byte in either byte order.
double Noise()
{
    return platform::Rand() / double(platform::kRandMax) * 2.0 - 1.0;
}

int Frames(double seconds, int rate)
{
    return int(std::lround(seconds * rate));
}

void LowPass(Signal& s, double hz, int rate)
{
    // Coefficient matching the cut-off's time constant: 1000 Hz at 22050 gives a ≈ 0.248.
    double a = 1.0 - std::exp(-kTwoPi * hz / rate);
    double y = 0;
    for (double& v : s)
    {
        // The state starts at 0, so the output rises from silence.
        y += a * (v - y);
        v = y;
    }
}

void AddTone(Signal& s, double start, double length, double hz, double amp, double tau, int rate)
{
    int from = Frames(start, rate);
    int n = Frames(length, rate);
    for (int i = 0; i < n && from + i < int(s.size()); ++i)
    {
        double t = double(i) / rate;
        // Linear 4 ms attack; the release below ramps over the last 10 ms, about 220 frames at
        // 22050. Frames past the end of s are dropped.
        double attack = std::min(1.0, t / 0.004);
        double release = std::min(1.0, double(n - i) / (0.01 * rate));
        s[size_t(from + i)] +=
            amp * attack * release * std::exp(-t / tau) * std::sin(kTwoPi * hz * t);
    }
}

void AddGlide(Signal& s, double start, double length, double hz0, double hz1, double amp, int rate)
{
    const int from = Frames(start, rate);
    const int n = Frames(length, rate);
    double phase = 0;
    for (int i = 0; i < n && from + i < int(s.size()); ++i)
    {
        const double u = double(i) / n;
        // Phase is summed from the instantaneous frequency, so the pitch slides with no jumps.
        phase += kTwoPi * hz0 * std::pow(hz1 / hz0, u) / rate;
        s[size_t(from + i)] += amp * 0.5 * (1.0 - std::cos(kTwoPi * u)) * std::sin(phase);
    }
}

double Resonator::Step(double x, double hz, double bandwidth, int rate)
{
    // A wider band gives a smaller pole radius and a faster decay.
    const double r = std::exp(-0.5 * kTwoPi * bandwidth / rate);
    const double b1 = 2.0 * r * std::cos(kTwoPi * hz / rate);
    const double b2 = -r * r;
    // Scaled by (1 - r) so that narrow and wide bands come out at like levels.
    const double y = (1.0 - r) * x + b1 * mY1 + b2 * mY2;
    mY2 = mY1;
    mY1 = y;
    return y;
}

void Normalise(Signal& s, double peak)
{
    double m = 0;
    for (double v : s)
        m = std::max(m, std::fabs(v));
    // An all-zero signal is left as it is, so there is no division by zero.
    if (m > 0)
        for (double& v : s)
            v *= peak / m;
}

int16_t ToPcm16(double v)
{
    // Clamping first makes out-of-range values saturate rather than wrap; 0.5 becomes 16384.
    return int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
}

int8_t ToPcm8(double v)
{
    return int8_t(std::lround(std::clamp(v, -1.0, 1.0) * 127.0));
}

void PutLe(std::string& out, uint32_t v, int bytes)
{
    // Lowest byte first: 0x1234 with two bytes appends 0x34, then 0x12.
    for (int i = 0; i < bytes; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

void PutBe(std::string& out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xFF);
}

} // namespace content
