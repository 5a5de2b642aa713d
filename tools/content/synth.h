#pragma once
// Sound synthesis shared by the effects and the music: mono signals in -1..1
// built from seeded noise, decaying sine tones and one-pole filters.

#include <cstdint>
#include <string>
#include <vector>

namespace content
{

constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

using Signal = std::vector<double>;

// Noise in -1..1 from the project's seeded generator.
double Noise();
int Frames(double seconds, int rate = kRate);
// A one-pole low-pass; coefficient from a cut-off in Hz.
void LowPass(Signal& s, double hz, int rate = kRate);
// Adds a sine tone at start seconds with an exponential decay (time constant
// tau seconds) and a short attack and release so it does not click.
void AddTone(Signal& s, double start, double length, double hz, double amp, double tau,
             int rate = kRate);
// Adds a sine whose frequency slides exponentially from hz0 to hz1 over its
// length, under a raised-cosine envelope (no clicks at either end).
void AddGlide(Signal& s, double start, double length, double hz0, double hz1, double amp,
              int rate = kRate);
// A two-pole resonator: a band around `hz` of width `bandwidth` Hz. The
// centre may move from one sample to the next (sweeps, formant glides).
class Resonator
{
public:
    double Step(double x, double hz, double bandwidth, int rate = kRate);

private:
    double mY1 = 0, mY2 = 0;
};
// Scales the signal so its peak is at `peak` of full scale.
void Normalise(Signal& s, double peak);
int16_t ToPcm16(double v);
int8_t ToPcm8(double v);

// Little- and big-endian integers appended to a byte string.
void PutLe(std::string& out, uint32_t v, int bytes);
void PutBe(std::string& out, uint32_t v, int bytes);

} // namespace content
