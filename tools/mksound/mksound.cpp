// Developer tool: synthesises the demo game's sound effects and music and
// writes them under a game folder.
//
//   mksound <game folder>
//
// Writes:
//   sounds/MvSFX_ButtonClicked.wav     click: a noise burst with a fast decay
//   sounds/MvSFX_gen_ObjectPickup.wav  pickup: two rising blips
//   sounds/MvSFX_Dong.wav              chime: bell partials
//   sounds/MvSFX_gen_DoesNotWork.wav   error: two falling buzzes
//   sounds/MvSFX_gen_GoodJob.wav       success: a rising arpeggio
//   sounds/MvSFX_DoorLocked.au         door rattle, G.711 mu-law
//   sounds/MvSFX_WayglassHum.ogg       a hum that loops seamlessly
//   music/HarbourTide.ogg              a 2-second tune (stereo stream)
//   music/MarrowHouse                  a 4-channel tracker module ("M.K.")
// Effects are 16-bit, 22050 Hz, mono. Every random choice comes from the
// project's generator seeded with a hash of the asset's name, and the Ogg
// serial numbers come from the same hash, so two runs give identical files.
// Exit status 0 on success, 1 when a file cannot be written, 2 for a usage
// error. The output is committed; run it again only to change the sounds.

#include "platform/files.h"
#include "platform/random.h"

#include "../common/ogg_encode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

using Signal = std::vector<double>; // mono samples in -1..1

uint32_t HashName(const std::string& name)
{
    uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : name)
    {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Noise in -1..1 from the seeded generator.
double Noise()
{
    return platform::Rand() / double(platform::kRandMax) * 2.0 - 1.0;
}

int Frames(double seconds, int rate = kRate)
{
    return int(std::lround(seconds * rate));
}

// A one-pole low-pass over a signal; coefficient from a cut-off in Hz.
void LowPass(Signal& s, double hz, int rate = kRate)
{
    double a = 1.0 - std::exp(-kTwoPi * hz / rate);
    double y = 0;
    for (double& v : s)
    {
        y += a * (v - y);
        v = y;
    }
}

// Adds a sine tone at start seconds with an exponential decay (time constant
// tau seconds) and a short attack so it does not click.
void AddTone(Signal& s, double start, double length, double hz, double amp, double tau,
             int rate = kRate)
{
    int from = Frames(start, rate);
    int n = Frames(length, rate);
    for (int i = 0; i < n && from + i < int(s.size()); ++i)
    {
        double t = double(i) / rate;
        double attack = std::min(1.0, t / 0.004);
        double release = std::min(1.0, double(n - i) / (0.01 * rate));
        s[size_t(from + i)] +=
            amp * attack * release * std::exp(-t / tau) * std::sin(kTwoPi * hz * t);
    }
}

// Scales the signal so its peak is at `peak` of full scale.
void Normalise(Signal& s, double peak)
{
    double m = 0;
    for (double v : s)
        m = std::max(m, std::fabs(v));
    if (m > 0)
        for (double& v : s)
            v *= peak / m;
}

int16_t ToPcm16(double v)
{
    return int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
}

// ---- effects ------------------------------------------------------------------------

Signal Click()
{
    Signal s(size_t(Frames(0.06)));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = Noise() * std::exp(-double(i) / (0.006 * kRate));
    LowPass(s, 5000);
    AddTone(s, 0, 0.03, 1800, 0.4, 0.006);
    Normalise(s, 0.7);
    return s;
}

Signal Pickup()
{
    Signal s(size_t(Frames(0.26)));
    AddTone(s, 0.00, 0.12, 1318.5, 0.5, 0.05); // E6
    AddTone(s, 0.00, 0.12, 2637.0, 0.12, 0.03);
    AddTone(s, 0.09, 0.17, 1975.5, 0.5, 0.06); // B6
    AddTone(s, 0.09, 0.17, 3951.1, 0.12, 0.03);
    Normalise(s, 0.6);
    return s;
}

Signal Chime()
{
    Signal s(size_t(Frames(1.2)));
    // A bell's inharmonic partials, the higher ones dying first.
    const double base = 523.25; // C5
    const struct
    {
        double ratio, amp, tau;
    } partials[] = {{0.5, 0.35, 0.45},
                    {1.0, 1.0, 0.40},
                    {2.0, 0.45, 0.25},
                    {2.76, 0.30, 0.18},
                    {5.40, 0.15, 0.09}};
    for (const auto& p : partials)
        AddTone(s, 0, 1.2, base * p.ratio, p.amp, p.tau);
    // A soft strike at the start.
    for (int i = 0; i < Frames(0.01); ++i)
        s[size_t(i)] += 0.2 * Noise() * (1.0 - i / (0.01 * kRate));
    Normalise(s, 0.7);
    return s;
}

Signal Error()
{
    Signal s(size_t(Frames(0.36)));
    // Two falling buzzes: odd harmonics give a square-like, dull tone.
    const double notes[] = {196.0, 146.8};
    for (int k = 0; k < 2; ++k)
        for (int h = 1; h <= 7; h += 2)
            AddTone(s, 0.17 * k, 0.17, notes[k] * h, 0.5 / h, 0.2);
    LowPass(s, 2500);
    Normalise(s, 0.6);
    return s;
}

Signal GoodJob()
{
    Signal s(size_t(Frames(0.7)));
    const double notes[] = {523.25, 659.25, 783.99, 1046.5}; // C E G C
    for (int k = 0; k < 4; ++k)
    {
        double start = 0.09 * k;
        double length = 0.7 - start;
        AddTone(s, start, length, notes[k], 0.5, 0.18);
        AddTone(s, start, length, notes[k] * 2, 0.12, 0.08);
    }
    Normalise(s, 0.6);
    return s;
}

Signal DoorRattle()
{
    Signal s(size_t(Frames(0.5)));
    // Three knocks of a bolt against its keeper: low thumps and a wooden knock.
    const double at[] = {0.0, 0.11, 0.19};
    const double amp[] = {1.0, 0.8, 0.6};
    for (int k = 0; k < 3; ++k)
    {
        int from = Frames(at[k]);
        Signal knock(size_t(Frames(0.09)));
        for (size_t i = 0; i < knock.size(); ++i)
            knock[i] = Noise() * std::exp(-double(i) / (0.012 * kRate));
        LowPass(knock, 900);
        for (size_t i = 0; i < knock.size() && from + i < s.size(); ++i)
            s[from + i] += amp[k] * knock[i] * 3.0;
        AddTone(s, at[k], 0.09, 95, 0.5 * amp[k], 0.03);
        AddTone(s, at[k], 0.05, 720, 0.15 * amp[k], 0.01);
    }
    Normalise(s, 0.7);
    return s;
}

// Loops without a seam: every component makes a whole number of cycles in
// the 2-second length.
Signal Hum()
{
    const int n = Frames(2.0);
    Signal s = Signal(size_t(n));
    for (int i = 0; i < n; ++i)
    {
        double t = double(i) / kRate;
        double wobble = 1.0 + 0.25 * std::sin(kTwoPi * 0.5 * t);
        s[size_t(i)] =
            wobble *
            (0.5 * std::sin(kTwoPi * 110 * t) + 0.25 * std::sin(kTwoPi * 220 * t + 0.5) +
             0.12 * std::sin(kTwoPi * 330 * t + 1.0) + 0.06 * std::sin(kTwoPi * 440.5 * t));
    }
    Normalise(s, 0.5);
    return s;
}

// The 2-second harbour phrase: a plucked melody over a low drone, stereo,
// the melody drifting from left to right.
std::vector<Signal> HarbourPhrase(int rate)
{
    const int n = Frames(2.0, rate);
    Signal left = Signal(size_t(n)), right = Signal(size_t(n));
    const struct
    {
        double start, hz;
    } notes[] = {{0.00, 440.00}, {0.25, 523.25}, {0.50, 659.25}, {0.75, 587.33},
                 {1.00, 523.25}, {1.25, 493.88}, {1.50, 440.00}};
    for (const auto& note : notes)
    {
        Signal pluck = Signal(size_t(n));
        double length = std::min(0.6, 2.0 - note.start);
        AddTone(pluck, note.start, length, note.hz, 0.5, 0.15, rate);
        AddTone(pluck, note.start, length, note.hz * 2, 0.15, 0.07, rate);
        AddTone(pluck, note.start, length, note.hz * 3, 0.06, 0.04, rate);
        double pan = note.start / 2.0; // 0 left .. 1 right
        for (int i = 0; i < n; ++i)
        {
            left[size_t(i)] += pluck[size_t(i)] * (1.0 - 0.6 * pan);
            right[size_t(i)] += pluck[size_t(i)] * (0.4 + 0.6 * pan);
        }
    }
    for (int i = 0; i < n; ++i)
    {
        // The drone swells in and out so the phrase loops quietly.
        double t = double(i) / rate;
        double env = std::sin(M_PI * t / 2.0);
        double drone = 0.12 * env * (std::sin(kTwoPi * 110 * t) + 0.5 * std::sin(kTwoPi * 165 * t));
        left[size_t(i)] += drone;
        right[size_t(i)] += drone;
    }
    double peak = 0;
    for (int i = 0; i < n; ++i)
        peak = std::max({peak, std::fabs(left[size_t(i)]), std::fabs(right[size_t(i)])});
    for (int i = 0; i < n; ++i)
    {
        left[size_t(i)] *= 0.7 / peak;
        right[size_t(i)] *= 0.7 / peak;
    }
    return {left, right};
}

// ---- file writers ---------------------------------------------------------------------

void PutLe(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

void PutBe(std::string& out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xFF);
}

std::string WavFile(const Signal& s)
{
    std::string out = "RIFF";
    uint32_t dataBytes = uint32_t(s.size() * 2);
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, 1, 2); // mono
    PutLe(out, kRate, 4);
    PutLe(out, kRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, dataBytes, 4);
    for (double v : s)
        PutLe(out, uint16_t(ToPcm16(v)), 2);
    return out;
}

// The mu-law byte whose decoded value lies nearest a sample. Decoding is the
// game's: magnitude ((8m + 128) << e) - 128, sign in the top bit.
uint8_t MuLawNearest(int16_t sample)
{
    static int table[256];
    static bool ready = false;
    if (!ready)
    {
        for (int b = 0; b < 256; ++b)
        {
            int t = 255 - (b | 0x80);
            int magnitude = ((8 * (t & 15) + 128) << (t >> 4)) - 128;
            table[b] = b >= 0x80 ? magnitude : -magnitude;
        }
        ready = true;
    }
    int best = 0xFF;
    for (int b = 0; b < 256; ++b)
        if (std::abs(table[b] - sample) < std::abs(table[best] - sample))
            best = b;
    return uint8_t(best);
}

std::string AuFile(const Signal& s)
{
    std::string out = ".snd";
    PutBe(out, 24, 4); // data offset
    PutBe(out, uint32_t(s.size()), 4);
    PutBe(out, 1, 4); // 8-bit G.711 mu-law
    PutBe(out, kRate, 4);
    PutBe(out, 1, 4);
    for (double v : s)
        out += char(MuLawNearest(ToPcm16(v)));
    return out;
}

// Ogg Vorbis at a fixed quality; channels are the signals, all one length.
std::string OggFile(const std::vector<Signal>& channels, int rate, float quality, uint32_t serial)
{
    return xetool::EncodeOggVorbis(int(channels.size()), int(channels[0].size()), rate, quality,
                                   int(serial & 0x7FFFFFFF), [&](int c, int i)
                                   { return float(channels[size_t(c)][size_t(i)]); });
}

// ---- the tracker module -----------------------------------------------------------------

// An 8-bit sample of the module with its loop in bytes (loopLength 0: none).
struct ModSample
{
    std::string name;
    std::vector<int8_t> data;
    int volume = 64;
    size_t loopStart = 0;
    size_t loopLength = 0;
};

int8_t ToPcm8(double v)
{
    return int8_t(std::lround(std::clamp(v, -1.0, 1.0) * 127.0));
}

// One cycle of `cycle` samples repeated, decaying from full to `sustain`, with
// the last cycle looped so a held note rings on at that level.
ModSample CycleSample(const std::string& name, int cycle, int cycles, double sustain,
                      const std::vector<double>& harmonics)
{
    ModSample s;
    s.name = name;
    for (int k = 0; k < cycles; ++k)
    {
        double level = sustain + (1.0 - sustain) * std::exp(-3.0 * k / cycles);
        if (k == cycles - 1)
            level = sustain;
        for (int i = 0; i < cycle; ++i)
        {
            double v = 0;
            for (size_t h = 0; h < harmonics.size(); ++h)
                v += harmonics[h] * std::sin(kTwoPi * double(h + 1) * i / cycle);
            s.data.push_back(ToPcm8(0.8 * level * v));
        }
    }
    s.loopStart = size_t(cycle) * size_t(cycles - 1);
    s.loopLength = size_t(cycle);
    return s;
}

ModSample BellSample()
{
    ModSample s;
    s.name = "bell";
    const int n = 4000;
    for (int i = 0; i < n; ++i)
    {
        // 32 samples per cycle, like the lead, so they share note names.
        double v = std::sin(kTwoPi * i / 32.0) * std::exp(-i / 1400.0) +
                   0.4 * std::sin(kTwoPi * 2 * i / 32.0) * std::exp(-i / 600.0) +
                   0.2 * std::sin(kTwoPi * 3 * i / 32.0) * std::exp(-i / 300.0);
        s.data.push_back(ToPcm8(0.55 * v));
    }
    s.volume = 48;
    return s;
}

ModSample TickSample()
{
    ModSample s;
    s.name = "tick";
    Signal n(1200);
    for (size_t i = 0; i < n.size(); ++i)
        n[i] = Noise() * std::exp(-double(i) / 150.0);
    LowPass(n, 3000);
    Normalise(n, 0.8);
    for (double v : n)
        s.data.push_back(ToPcm8(v));
    s.volume = 32;
    return s;
}

// Amiga period of a note name "C-1".."B-3" (a sharp is "C#2"); 0 for "---".
int NotePeriod(const std::string& note)
{
    if (note == "---")
        return 0;
    static const char* names[] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                  "F#", "G-", "G#", "A-", "A#", "B-"};
    int semitone = -1;
    for (int i = 0; i < 12; ++i)
        if (note.compare(0, 2, names[i]) == 0)
            semitone = i;
    int octave = note[2] - '1';
    if (semitone < 0 || octave < 0 || octave > 2)
    {
        std::fprintf(stderr, "mksound: bad note %s\n", note.c_str());
        return 0;
    }
    // C-1 is period 856; each semitone divides it by the twelfth root of 2.
    return int(std::lround(856.0 * std::pow(2.0, -(octave * 12 + semitone) / 12.0)));
}

struct Cell
{
    int sample = 0;
    int period = 0;
    int effect = 0;
    int param = 0;
};

using Pattern = std::vector<Cell>; // 64 rows x 4 channels

// Puts a line of notes on a channel: one token per `rowsPerStep` rows, "---"
// continues the note before.
void PutLine(Pattern& p, int channel, int sample, int rowsPerStep, const std::string& line)
{
    int row = 0;
    size_t at = 0;
    while (at < line.size() && row < 64)
    {
        if (line[at] == ' ' || line[at] == '|')
        {
            ++at;
            continue;
        }
        std::string token = line.substr(at, 3);
        at += 3;
        int period = NotePeriod(token);
        if (period)
        {
            Cell& c = p[size_t(row * 4 + channel)];
            c.sample = sample;
            c.period = period;
        }
        row += rowsPerStep;
    }
}

std::string ModFile()
{
    std::vector<ModSample> samples = {
        CycleSample("lead", 32, 32, 0.55, {1.0, 0.35, 0.2, 0.08}),
        CycleSample("bass", 64, 16, 0.7, {1.0, 0.0, 0.12}),
        BellSample(),
        TickSample(),
    };

    // An original melody in A minor, two patterns of 64 rows.
    std::vector<Pattern> patterns(2, Pattern(64 * 4));
    PutLine(patterns[0], 0, 1, 2,
            "A-2 --- C-3 --- E-3 --- D-3 C-3 | B-2 --- G-2 --- A-2 --- B-2 --- |"
            "C-3 --- E-3 --- A-3 --- G-3 E-3 | F-3 --- E-3 --- D-3 --- --- ---");
    PutLine(patterns[1], 0, 1, 2,
            "E-3 --- D-3 C-3 B-2 --- C-3 D-3 | E-3 --- A-2 --- --- --- C-3 --- |"
            "B-2 --- A-2 G-2 F-2 --- G-2 B-2 | A-2 --- --- --- --- --- --- ---");
    PutLine(patterns[0], 1, 2, 8, "A-1 A-1 G-1 E-1 F-1 F-1 D-1 E-1");
    PutLine(patterns[1], 1, 2, 8, "C-2 G-1 A-1 F-1 D-1 E-1 A-1 A-1");
    PutLine(patterns[0], 2, 3, 8, "--- E-2 --- B-1 --- C-2 --- G#1");
    PutLine(patterns[1], 2, 3, 8, "--- G-2 --- C-2 --- B-1 --- E-2");
    for (Pattern& p : patterns)
        for (int row = 0; row < 64; row += 4)
        {
            Cell& c = p[size_t(row * 4 + 3)];
            c.sample = 4;
            c.period = NotePeriod(row % 16 == 0 ? "C-2" : "C-3");
            if (row % 16 != 0) // off-beats softer
            {
                c.effect = 0xC;
                c.param = 16;
            }
        }
    // Speed 6, tempo 125: 64 rows last 7.68 s.
    patterns[0][1 * 4 + 3].effect = 0xF;
    patterns[0][1 * 4 + 3].param = 6;

    std::string m = "Marrow House";
    m.resize(20, '\0');
    for (int i = 0; i < 31; ++i)
    {
        std::string name;
        int words = 0, volume = 0, repeatStart = 0, repeatLength = 1;
        if (i < int(samples.size()))
        {
            const ModSample& s = samples[size_t(i)];
            name = s.name;
            words = int(s.data.size() / 2);
            volume = s.volume;
            if (s.loopLength)
            {
                repeatStart = int(s.loopStart / 2);
                repeatLength = int(s.loopLength / 2);
            }
        }
        name.resize(22, '\0');
        m += name;
        PutBe(m, uint32_t(words), 2);
        m += char(0); // finetune
        m += char(volume);
        PutBe(m, uint32_t(repeatStart), 2);
        PutBe(m, uint32_t(repeatLength), 2);
    }
    m += char(patterns.size()); // song length in orders
    m += char(127);
    std::string order(128, '\0');
    for (size_t i = 0; i < patterns.size(); ++i)
        order[i] = char(i);
    m += order;
    m += "M.K.";
    for (const Pattern& p : patterns)
        for (const Cell& c : p)
        {
            m += char((c.sample & 0xF0) | ((c.period >> 8) & 0x0F));
            m += char(c.period & 0xFF);
            m += char(((c.sample & 0x0F) << 4) | (c.effect & 0x0F));
            m += char(c.param);
        }
    for (const ModSample& s : samples)
        m.append(reinterpret_cast<const char*>(s.data.data()), s.data.size() & ~size_t(1));
    return m;
}

// ---- output -------------------------------------------------------------------------------

bool Write(const std::string& folder, const std::string& name, const std::string& bytes)
{
    std::string path = folder + "/" + name;
    if (bytes.empty() || !platform::AtomicWriteFile(path, bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "mksound: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%-40s %7zu bytes\n", path.c_str(), bytes.size());
    return true;
}

// Seeds the generator from the asset's name, so adding an asset does not
// change the others.
Signal Make(const std::string& id, Signal (*make)())
{
    platform::SeedRand(HashName(id));
    return make();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mksound <game folder>\n");
        return 2;
    }
    const std::string game = argv[1];
    const std::string sounds = game + "/sounds";
    const std::string music = game + "/music";
    if (!platform::MakeDirectories(sounds) || !platform::MakeDirectories(music))
    {
        std::fprintf(stderr, "mksound: cannot make the folders under %s\n", game.c_str());
        return 1;
    }

    bool ok = true;
    const struct
    {
        const char* id;
        Signal (*make)();
    } wavs[] = {
        {"MvSFX_ButtonClicked", Click},   {"MvSFX_gen_ObjectPickup", Pickup}, {"MvSFX_Dong", Chime},
        {"MvSFX_gen_DoesNotWork", Error}, {"MvSFX_gen_GoodJob", GoodJob},
    };
    for (const auto& w : wavs)
        ok &= Write(sounds, std::string(w.id) + ".wav", WavFile(Make(w.id, w.make)));
    ok &= Write(sounds, "MvSFX_DoorLocked.au", AuFile(Make("MvSFX_DoorLocked", DoorRattle)));
    ok &= Write(
        sounds, "MvSFX_WayglassHum.ogg",
        OggFile({Make("MvSFX_WayglassHum", Hum)}, kRate, 0.1f, HashName("MvSFX_WayglassHum")));

    platform::SeedRand(HashName("HarbourTide"));
    ok &= Write(music, "HarbourTide.ogg",
                OggFile(HarbourPhrase(44100), 44100, 0.0f, HashName("HarbourTide")));
    platform::SeedRand(HashName("MarrowHouse"));
    ok &= Write(music, "MarrowHouse", ModFile());
    return ok ? 0 : 1;
}
