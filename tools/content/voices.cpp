// The voice-overs: a murmur of vowel-like syllables with no words. A
// sawtooth glottal source at a falling, lightly accented pitch passes through
// three formant resonators that glide from vowel to vowel; syllables group
// into words with pauses between, some open with a breathy consonant. The
// two channels are the voice with a short room echo at different delays.

#include "sound_list.h"
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content
{

namespace
{

struct Vowel
{
    double f1, f2, f3;
};

// a, e, i, o, u.
const Vowel kVowels[] = {
    {730, 1090, 2440}, {530, 1840, 2480}, {300, 2250, 3000}, {570, 840, 2410}, {320, 870, 2240}};

struct Syllable
{
    int from, to;   // frames
    int vowel;      // index in kVowels
    double accent;  // pitch factor
    bool consonant; // opens with a burst of breath
    bool wordEnd;   // followed by a pause
};

double Uniform(double lo, double hi)
{
    return lo + (hi - lo) * (Noise() * 0.5 + 0.5);
}

std::vector<Syllable> Plan(double seconds)
{
    std::vector<Syllable> plan;
    double t = 0.10;
    const double end = seconds - 0.18;
    while (t < end - 0.12)
    {
        const int count = 2 + int(Uniform(0, 2.99));
        for (int k = 0; k < count && t < end - 0.10; ++k)
        {
            const double length = std::min(Uniform(0.11, 0.21), end - t);
            Syllable s;
            s.from = Frames(t);
            s.to = Frames(t + length);
            s.vowel = int(Uniform(0, 4.99));
            s.accent = 1.0 + Uniform(-0.08, 0.08) + (k == 0 ? 0.06 : 0.0);
            s.consonant = Noise() > 0;
            s.wordEnd = false;
            plan.push_back(s);
            t += length;
        }
        plan.back().wordEnd = true;
        t += Uniform(0.07, 0.16);
    }
    return plan;
}

} // namespace

std::vector<Signal> Murmur(const VoiceStyle& style)
{
    const int n = Frames(style.mSeconds);
    const std::vector<Syllable> plan = Plan(style.mSeconds);

    // Per frame: loudness, target formants and pitch; formants glide by a
    // one-pole follower so that vowels run into each other.
    Signal voice(size_t(n), 0.0);
    Resonator r1, r2, r3, ring;
    double f1 = kVowels[0].f1, f2 = kVowels[0].f2, f3 = kVowels[0].f3;
    const double glide = 1.0 - std::exp(-1.0 / (0.025 * kRate));
    double phase = 0;
    size_t at = 0;
    for (int i = 0; i < n; ++i)
    {
        while (at < plan.size() && i >= plan[at].to)
            ++at;
        double loud = 0, accent = 1;
        bool burst = false;
        int vowel = plan.empty() ? 0 : plan[std::min(at, plan.size() - 1)].vowel;
        if (at < plan.size() && i >= plan[at].from)
        {
            const Syllable& s = plan[at];
            const double u = double(i - s.from) / (s.to - s.from);
            const double hann = 0.5 * (1.0 - std::cos(kTwoPi * u));
            // Inside a word the voice dips between syllables; at a word's end
            // it stops.
            const bool joinsNext = !s.wordEnd && u > 0.5;
            const bool joinsLast = at > 0 && !plan[at - 1].wordEnd && u <= 0.5;
            loud = joinsNext || joinsLast ? 0.3 + 0.7 * hann : hann;
            accent = s.accent;
            burst = s.consonant && i - s.from < Frames(0.035);
        }
        const Vowel& v = kVowels[vowel];
        f1 += glide * (v.f1 - f1);
        f2 += glide * (v.f2 - f2);
        f3 += glide * (v.f3 - f3);

        const double t = double(i) / kRate;
        const double fall = 1.15 - 0.30 * t / style.mSeconds;
        const double vibrato = 1.0 + 0.012 * std::sin(kTwoPi * 5.3 * t);
        phase += style.mPitch * fall * accent * vibrato / kRate;
        phase -= std::floor(phase);
        const double source = (1.0 - 2.0 * phase) * loud + style.mBreath * Noise() * loud;
        double out = 1.0 * r1.Step(source, f1, 80) + 0.6 * r2.Step(source, f2, 110) +
                     0.3 * r3.Step(source, f3, 160);
        if (style.mRing > 0)
            out += style.mRing * ring.Step(source, 1870, 25);
        if (burst)
            out += 0.25 * Noise();
        voice[size_t(i)] = out;
    }
    // The bursts and the saw's top end, softened.
    LowPass(voice, 5000);

    const int delayLeft = Frames(0.023), delayRight = Frames(0.031), skew = Frames(0.0004);
    Signal left(size_t(n), 0.0), right(size_t(n), 0.0);
    for (int i = 0; i < n; ++i)
    {
        auto tap = [&](int d) { return i >= d ? voice[size_t(i - d)] : 0.0; };
        left[size_t(i)] = tap(0) + 0.22 * tap(delayLeft) + 0.1 * tap(2 * delayRight);
        right[size_t(i)] = 0.95 * tap(skew) + 0.22 * tap(delayRight) + 0.1 * tap(2 * delayLeft);
    }
    // One scale for both channels keeps their balance.
    double peak = 0;
    for (int i = 0; i < n; ++i)
        peak = std::max({peak, std::fabs(left[size_t(i)]), std::fabs(right[size_t(i)])});
    if (peak > 0)
        for (int i = 0; i < n; ++i)
        {
            left[size_t(i)] *= 0.7 / peak;
            right[size_t(i)] *= 0.7 / peak;
        }
    return {left, right};
}

} // namespace content
