// The demo game's music: tracker modules (the game loads a music name
// without an extension as a module, from the archive or loose) and the stage
// music stream.
//
//   music/MarrowHouse       a 4-channel module ("M.K."), stage 0
//   music/Loading           a 4-channel module for the title screen's
//                           loading: a calm phrase in D minor from a seeded
//                           phrase generator, looping cleanly
//   music/XeMusicMenu       a 4-channel module for the shell dialogs over the
//                           menu: a slow waltz-like phrase in C major
//   music/XeMusicCredits    a 4-channel module for the credits: a warm
//                           hymn-like phrase in F major
//   music/HarbourTide.ogg   a 2-second stereo tune (Ogg Vorbis stream)
//   music/MenuDaySunny, MenuDayRainy, MenuNightNormal, MenuNightRainy
//                           the main menu's weather variants: short 4-channel
//                           pieces in C major, A minor, E minor and D minor
//   music/Ambient_OutsideAHouseFX, Ambient_Menu_Rain, Ambient_Menu_Night
//                           the menu's ambience: a looped noise bed (breeze,
//                           rain, night air) with birds, drops or crickets
//   music/Ambient_Undertide the Undertide's ambient layer: a low swell with
//                           far drips
//   music/SuspenseDangerLoop
//                           Orvund's battle: a tense loop in E minor over a
//                           pounding low pedal
//
// Each piece seeds the project's generator with a hash of its name first.

#include "content.h"
#include "sound_list.h"
#include "synth.h"

#include "platform/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace content
{

namespace
{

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

// ---- tracker modules ---------------------------------------------------------------------

// An 8-bit sample of the module with its loop in bytes (loopLength 0: none).
struct ModSample
{
    std::string name;
    std::vector<int8_t> data;
    int volume = 64;
    size_t loopStart = 0;
    size_t loopLength = 0;
};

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
        std::fprintf(stderr, "xe-content: bad note %s\n", note.c_str());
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

// A four-channel "M.K." module: the title, up to 31 samples and the patterns
// played once each in order.
std::string ModuleFile(const std::string& title, const std::vector<ModSample>& samples,
                       const std::vector<Pattern>& patterns)
{
    std::string m = title;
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

// Marrow House: an original melody in A minor, two patterns of 64 rows.
std::string MarrowHouse()
{
    std::vector<ModSample> samples = {
        CycleSample("lead", 32, 32, 0.55, {1.0, 0.35, 0.2, 0.08}),
        CycleSample("bass", 64, 16, 0.7, {1.0, 0.0, 0.12}),
        BellSample(),
        TickSample(),
    };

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

    return ModuleFile("Marrow House", samples, patterns);
}

// A short piece of two patterns on the lead, bass and bell samples with the
// tick on every beat: the shell's music (menu dialogs, credits). `speed` is
// the module's rows per beat division (tempo 125).
std::string ShellPiece(const std::string& title, int speed, const char* const lead[2],
                       const char* const bass[2], const char* const bell[2])
{
    std::vector<ModSample> samples = {
        CycleSample("lead", 32, 32, 0.5, {1.0, 0.25, 0.12}),
        CycleSample("bass", 64, 16, 0.7, {1.0, 0.0, 0.1}),
        BellSample(),
        TickSample(),
    };
    std::vector<Pattern> patterns(2, Pattern(64 * 4));
    for (int i = 0; i < 2; ++i)
    {
        PutLine(patterns[size_t(i)], 0, 1, 4, lead[i]);
        PutLine(patterns[size_t(i)], 1, 2, 8, bass[i]);
        PutLine(patterns[size_t(i)], 2, 3, 8, bell[i]);
        for (int row = 0; row < 64; row += 8)
        {
            Cell& c = patterns[size_t(i)][size_t(row * 4 + 3)];
            c.sample = 4;
            c.period = NotePeriod("C-3");
            c.effect = 0xC;
            c.param = 12;
        }
    }
    patterns[0][1 * 4 + 3].effect = 0xF;
    patterns[0][1 * 4 + 3].param = speed;
    return ModuleFile(title, samples, patterns);
}

std::string MenuModule()
{
    const char* const lead[2] = {"C-3 E-3 G-3 --- F-3 E-3 D-3 --- E-3 G-3 C-3 --- B-2 --- --- ---",
                                 "A-2 C-3 F-3 --- E-3 D-3 C-3 --- D-3 B-2 G-2 --- C-3 --- --- ---"};
    const char* const bass[2] = {"C-1 C-1 F-1 G-1 C-1 E-1 G-1 G-1",
                                 "F-1 F-1 A-1 G-1 G-1 G-1 C-1 C-1"};
    const char* const bell[2] = {"--- G-2 --- B-2 --- C-3 --- D-3",
                                 "--- A-2 --- B-2 --- D-3 --- C-3"};
    return ShellPiece("XeMusicMenu", 8, lead, bass, bell);
}

std::string CreditsModule()
{
    const char* const lead[2] = {"F-2 A-2 C-3 --- A#2 A-2 G-2 --- A-2 C-3 F-3 --- E-3 --- C-3 ---",
                                 "D-3 C-3 A#2 --- A-2 G-2 F-2 --- G-2 A-2 E-2 --- F-2 --- --- ---"};
    const char* const bass[2] = {"F-1 F-1 A#1 C-2 F-1 F-1 C-2 C-2",
                                 "A#1 A#1 F-1 F-1 C-2 C-2 F-1 F-1"};
    const char* const bell[2] = {"--- C-3 --- D-3 --- A-2 --- G-2",
                                 "--- F-2 --- C-3 --- A#2 --- A-2"};
    return ShellPiece("XeMusicCredits", 7, lead, bass, bell);
}

// ---- the main menu's music and ambience ------------------------------------------------------

// The four weather variants' tunes: short pieces in the shell's voices that
// play once (the menu starts them again after a while of silence).
std::string MenuDaySunnyModule()
{
    const char* const lead[2] = {"G-2 C-3 E-3 --- D-3 C-3 E-3 G-3 A-3 G-3 E-3 --- D-3 --- --- ---",
                                 "E-3 F-3 G-3 --- E-3 C-3 D-3 --- B-2 C-3 D-3 --- C-3 --- --- ---"};
    const char* const bass[2] = {"C-1 C-1 A-1 A-1 F-1 F-1 G-1 G-1",
                                 "C-1 C-1 F-1 F-1 G-1 G-1 C-1 C-1"};
    const char* const bell[2] = {"--- E-2 --- E-2 --- C-3 --- B-2",
                                 "--- G-2 --- A-2 --- B-2 --- C-3"};
    return ShellPiece("MenuDaySunny", 6, lead, bass, bell);
}

std::string MenuDayRainyModule()
{
    const char* const lead[2] = {"A-2 --- C-3 B-2 A-2 --- E-2 --- F-2 G-2 A-2 --- G-2 --- --- ---",
                                 "C-3 --- B-2 A-2 G-2 --- E-2 --- F-2 E-2 D-2 --- E-2 --- --- ---"};
    const char* const bass[2] = {"A-1 A-1 F-1 F-1 D-1 D-1 E-1 E-1",
                                 "A-1 A-1 C-2 C-2 D-1 D-1 E-1 E-1"};
    const char* const bell[2] = {"--- E-2 --- C-3 --- A-2 --- B-2",
                                 "--- E-2 --- G-2 --- F-2 --- G#2"};
    return ShellPiece("MenuDayRainy", 8, lead, bass, bell);
}

std::string MenuNightNormalModule()
{
    const char* const lead[2] = {"E-2 --- G-2 --- B-2 --- --- A-2 G-2 --- F#2 --- E-2 --- --- ---",
                                 "G-2 --- B-2 --- D-3 --- --- C-3 B-2 --- A-2 --- B-2 --- --- ---"};
    const char* const bass[2] = {"E-1 E-1 C-1 C-1 A-1 A-1 B-1 B-1",
                                 "G-1 G-1 E-1 E-1 C-1 C-1 B-1 B-1"};
    const char* const bell[2] = {"--- B-2 --- --- --- E-3 --- ---",
                                 "--- D-3 --- --- --- F#2 --- ---"};
    return ShellPiece("MenuNightNormal", 9, lead, bass, bell);
}

std::string MenuNightRainyModule()
{
    const char* const lead[2] = {"D-2 --- F-2 --- A-2 G-2 F-2 --- E-2 --- C#2 --- D-2 --- --- ---",
                                 "A-2 --- A#2 A-2 G-2 --- F-2 --- G-2 F-2 E-2 --- D-2 --- --- ---"};
    const char* const bass[2] = {"D-1 D-1 A#1 A#1 G-1 G-1 A-1 A-1",
                                 "F-1 F-1 G-1 G-1 A-1 A-1 D-1 D-1"};
    const char* const bell[2] = {"--- A-2 --- --- --- E-2 --- ---",
                                 "--- C-3 --- --- --- A-2 --- ---"};
    return ShellPiece("MenuNightRainy", 8, lead, bass, bell);
}

// Orvund's battle: a restless minor line over a pedal that will not move,
// looping without a seam.
std::string SuspenseDangerModule()
{
    const char* const lead[2] = {"E-2 --- G-2 F#2 E-2 --- A#2 --- B-2 --- A#2 G-2 F#2 --- --- ---",
                                 "E-2 F#2 G-2 --- B-2 --- C-3 B-2 A#2 --- G-2 --- F#2 --- E-2 ---"};
    const char* const bass[2] = {"E-1 E-1 E-1 E-1 E-1 E-1 F-1 E-1",
                                 "E-1 E-1 E-1 E-1 C-1 C-1 B-1 B-1"};
    const char* const bell[2] = {"--- B-2 --- --- --- A#2 --- ---",
                                 "--- B-2 --- --- --- F-2 --- ---"};
    return ShellPiece("SuspenseDangerLoop", 5, lead, bass, bell);
}

// Noise filtered to a band and looped whole, for rain and wind. `rate` is the
// rate the sample plays at for C-2, which the filter is designed for.
ModSample NoiseSample(const std::string& name, int length, double cutoffHz, int volume)
{
    constexpr int rate = 8287;
    Signal n = Signal(size_t(length));
    for (double& v : n)
        v = Noise();
    LowPass(n, cutoffHz, rate);
    LowPass(n, cutoffHz * 1.5, rate);
    Normalise(n, 0.8);
    ModSample s;
    s.name = name;
    for (double v : n)
        s.data.push_back(ToPcm8(v));
    s.volume = volume;
    s.loopStart = 0;
    s.loopLength = size_t(length);
    return s;
}

// An ambient loop of two patterns: a held noise bed on channels 0 and 1, and
// the given lines of `voice` (the sample after the beds) on channels 2 and 3.
std::string AmbientPiece(const std::string& title, const ModSample& bed, const ModSample& voice,
                         const char* const accents[2], const char* const echoes[2])
{
    std::vector<ModSample> samples = {bed, voice};
    std::vector<Pattern> patterns(2, Pattern(64 * 4));
    for (int i = 0; i < 2; ++i)
    {
        Pattern& p = patterns[size_t(i)];
        p[0] = {1, NotePeriod("C-2"), 0, 0};
        p[1] = {1, NotePeriod("G-1"), 0xC, 28};
        PutLine(p, 2, 2, 4, accents[i]);
        PutLine(p, 3, 2, 4, echoes[i]);
    }
    patterns[0][2 * 4 + 2].effect = 0xF;
    patterns[0][2 * 4 + 2].param = 6;
    return ModuleFile(title, samples, patterns);
}

// Rain: a hiss with drops falling on it.
std::string RainAmbience()
{
    const char* const drops[2] = {"--- C-3 --- --- G-3 --- --- E-3 --- --- --- A-3 --- --- D-3 ---",
                                  "--- --- F-3 --- --- --- B-3 --- --- C-3 --- --- --- G-3 --- ---"};
    const char* const echo[2] = {"--- --- --- A-3 --- --- --- --- C-3 --- --- --- --- E-3 --- ---",
                                 "--- D-3 --- --- --- --- --- G-3 --- --- --- B-2 --- --- --- ---"};
    ModSample drop = TickSample();
    drop.name = "drop";
    return AmbientPiece("Ambient_Menu_Rain", NoiseSample("rain", 8192, 2600, 34), drop, drops,
                        echo);
}

// Outside the house by day: a soft breeze and birds.
std::string OutsideAmbience()
{
    const char* const birds[2] = {"--- --- G-3 A-3 --- --- --- --- --- --- E-3 G-3 --- --- --- ---",
                                  "--- --- --- --- B-3 A-3 --- --- --- --- --- --- --- G-3 B-3 ---"};
    const char* const echo[2] = {"--- --- --- --- --- --- D-3 --- --- --- --- --- --- --- --- ---",
                                 "--- A-3 --- --- --- --- --- --- --- D-3 E-3 --- --- --- --- ---"};
    ModSample bird = BellSample();
    bird.name = "bird";
    bird.volume = 30;
    return AmbientPiece("Ambient_OutsideAHouseFX", NoiseSample("breeze", 8192, 500, 16), bird,
                        birds, echo);
}

// The night: a low breeze and crickets.
std::string NightAmbience()
{
    const char* const crickets[2] = {"B-3 B-3 --- --- --- --- B-3 B-3 --- --- --- --- B-3 B-3 --- ---",
                                     "--- --- B-3 B-3 --- --- --- --- A#3 A#3 --- --- --- --- B-3 ---"};
    const char* const echo[2] = {"--- --- --- --- A-3 A-3 --- --- --- --- A-3 --- --- --- --- ---",
                                 "A-3 A-3 --- --- --- --- --- A-3 --- --- --- --- A-3 A-3 --- ---"};
    ModSample cricket = TickSample();
    cricket.name = "cricket";
    cricket.volume = 20;
    return AmbientPiece("Ambient_Menu_Night", NoiseSample("night", 8192, 300, 14), cricket,
                        crickets, echo);
}

// The Undertide: a deep, slow swell of water and far drips in the vaults.
std::string UndertideAmbience()
{
    const char* const drips[2] = {"--- --- --- E-3 --- --- --- --- --- --- B-2 --- --- --- --- ---",
                                  "--- --- --- --- --- --- G-3 --- --- --- --- --- --- D-3 --- ---"};
    const char* const echo[2] = {"--- --- --- --- --- E-3 --- --- --- --- --- --- B-2 --- --- ---",
                                 "--- --- --- --- --- --- --- --- G-3 --- --- --- --- --- --- D-3"};
    ModSample drip = TickSample();
    drip.name = "drip";
    drip.volume = 24;
    return AmbientPiece("Ambient_Undertide", NoiseSample("swell", 8192, 220, 18), drip, drips,
                        echo);
}

// ---- the loading music ------------------------------------------------------------------

// D minor over two octaves; melody notes are indices into it.
const char* const kMinorScale[] = {"D-2", "E-2", "F-2", "G-2", "A-2", "A#2",
                                   "C-3", "D-3", "E-3", "F-3", "G-3", "A-3"};
constexpr int kScaleSize = int(sizeof kMinorScale / sizeof kMinorScale[0]);

struct Chord
{
    const char* bass; // root, octave 1
    int tones[3];     // chord tones as scale indices (lowest octave)
};

// i - VI - III - VII, once per pattern; the last pattern turns back to i.
const Chord kProgression[] = {
    {"D-1", {0, 2, 4}}, // Dm
    {"A#1", {5, 0, 2}}, // Bb
    {"F-1", {2, 4, 6}}, // F
    {"C-2", {6, 1, 3}}, // C
};

bool IsChordTone(const Chord& chord, int degree)
{
    for (int t : chord.tones)
        if (degree % 7 == t % 7)
            return true;
    return false;
}

// The chord tone nearest a scale degree (ties to the lower one).
int NearestChordTone(const Chord& chord, int degree)
{
    for (int d = 0; d < kScaleSize; ++d)
        for (int candidate : {degree - d, degree + d})
            if (candidate >= 0 && candidate < kScaleSize && IsChordTone(chord, candidate))
                return candidate;
    return degree;
}

int RandBelow(int n)
{
    return platform::Rand() % n;
}

// Four patterns: per chord (16 rows) one of a few rhythms, each note a step
// of one or two degrees from the last, chord tones on the chord's first
// note; the piece ends on the tonic so that it loops back to its start.
std::string LoadingModule()
{
    std::vector<ModSample> samples = {
        CycleSample("flute", 32, 48, 0.6, {1.0, 0.2, 0.05}),
        CycleSample("bass", 64, 16, 0.7, {1.0, 0.0, 0.12}),
        BellSample(),
        TickSample(),
    };
    samples[0].volume = 52;
    samples[3].volume = 20;

    static const int kRhythms[][5] = {
        {4, 4, 4, 4, 0}, {6, 2, 4, 4, 0}, {8, 4, 4, 0, 0}, {4, 4, 8, 0, 0}, {2, 2, 4, 8, 0},
    };
    constexpr int kRhythmCount = int(sizeof kRhythms / sizeof kRhythms[0]);
    static const int kFinal[5] = {16, 0, 0, 0, 0};
    const int patternCount = 4;
    std::vector<Pattern> patterns(size_t(patternCount), Pattern(64 * 4));
    int degree = 4; // A-2
    for (int p = 0; p < patternCount; ++p)
        for (int c = 0; c < 4; ++c)
        {
            const bool last = p == patternCount - 1 && c == 3;
            const Chord& chord = last ? kProgression[0] : kProgression[c];
            const int base = c * 16;
            // Bass on the chord's first row and, every other chord, again
            // half-way.
            Cell& bass = patterns[size_t(p)][size_t(base * 4 + 1)];
            bass.sample = 2;
            bass.period = NotePeriod(chord.bass);
            if (c % 2 == 0)
            {
                Cell& again = patterns[size_t(p)][size_t((base + 8) * 4 + 1)];
                again.sample = 2;
                again.period = NotePeriod(chord.bass);
                again.effect = 0xC;
                again.param = 40;
            }
            // A soft bell on the chord's third tone, a tick on the beats.
            Cell& bell = patterns[size_t(p)][size_t((base + 4) * 4 + 2)];
            bell.sample = 3;
            bell.period = NotePeriod(
                kMinorScale[chord.tones[2] + 7 < kScaleSize ? chord.tones[2] + 7 : chord.tones[2]]);
            bell.effect = 0xC;
            bell.param = 28;
            for (int r = 0; r < 16; r += 8)
            {
                Cell& tick = patterns[size_t(p)][size_t((base + r) * 4 + 3)];
                tick.sample = 4;
                tick.period = NotePeriod("C-3");
            }
            // The melody.
            const int* rhythm = last ? kFinal : kRhythms[RandBelow(kRhythmCount)];
            int row = base;
            for (int n = 0; rhythm[n] && row < base + 16; ++n)
            {
                if (n == 0)
                    degree = NearestChordTone(chord, degree);
                else
                {
                    int step = 1 + RandBelow(2);
                    degree += RandBelow(2) ? step : -step;
                    degree = std::clamp(degree, 2, kScaleSize - 1);
                }
                if (last)
                    degree = 7; // D-3, the tonic
                Cell& note = patterns[size_t(p)][size_t(row * 4)];
                note.sample = 1;
                note.period = NotePeriod(kMinorScale[degree]);
                row += rhythm[n];
            }
        }
    // Speed 7 at tempo 125: 64 rows last 8.96 s, the piece about 36 s.
    patterns[0][3].effect = 0xF;
    patterns[0][3].param = 7;
    return ModuleFile("Loading", samples, patterns);
}

} // namespace

bool MakeMusic(Output& out)
{
    bool ok = true;
    platform::SeedRand(HashName("HarbourTide"));
    ok &= out.Write("music/HarbourTide.ogg",
                    OggFile(HarbourPhrase(44100), 44100, 0.0f, HashName("HarbourTide")));
    platform::SeedRand(HashName("MarrowHouse"));
    ok &= out.Write("music/MarrowHouse", MarrowHouse());
    platform::SeedRand(HashName("Loading"));
    ok &= out.Write("music/Loading", LoadingModule());
    platform::SeedRand(HashName("XeMusicMenu"));
    ok &= out.Write("music/XeMusicMenu", MenuModule());
    platform::SeedRand(HashName("XeMusicCredits"));
    ok &= out.Write("music/XeMusicCredits", CreditsModule());
    const struct
    {
        const char* name;
        std::string (*make)();
    } menu[] = {{"MenuDaySunny", MenuDaySunnyModule},
                {"MenuDayRainy", MenuDayRainyModule},
                {"MenuNightNormal", MenuNightNormalModule},
                {"MenuNightRainy", MenuNightRainyModule},
                {"Ambient_OutsideAHouseFX", OutsideAmbience},
                {"Ambient_Menu_Rain", RainAmbience},
                {"Ambient_Menu_Night", NightAmbience},
                {"SuspenseDangerLoop", SuspenseDangerModule},
                {"Ambient_Undertide", UndertideAmbience}};
    for (const auto& m : menu)
    {
        platform::SeedRand(HashName(m.name));
        ok &= out.Write(std::string("music/") + m.name, m.make());
    }
    return ok;
}

} // namespace content
