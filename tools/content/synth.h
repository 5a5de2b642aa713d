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
// Scales the signal so its peak is at `peak` of full scale.
void Normalise(Signal& s, double peak);
int16_t ToPcm16(double v);
int8_t ToPcm8(double v);

// Little- and big-endian integers appended to a byte string.
void PutLe(std::string& out, uint32_t v, int bytes);
void PutBe(std::string& out, uint32_t v, int bytes);

} // namespace content
