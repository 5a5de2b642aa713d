// The demo game's sound effects: clicks, blips, chimes, buzzes, a door
// rattle, whooshes, a teleport shimmer, a seamless hum, and the voice-overs
// (voices.cpp), synthesised and written as the formats the game reads
// (16-bit 22050 Hz WAV, mono but for the stereo voices; G.711 mu-law AU;
// Ogg Vorbis).
//
//   sounds/MvSFX_ButtonClicked.wav     click: a noise burst with a fast decay
//   sounds/MvSFX_gen_ObjectPickup.wav  pickup: two rising blips
//   sounds/MvSFX_Dong.wav              chime: bell partials
//   sounds/MvSFX_gen_DoesNotWork.wav   error: two falling buzzes
//   sounds/MvSFX_gen_GoodJob.wav       success: a rising arpeggio
//   sounds/MvSFX_DoorLocked.au         door rattle, G.711 mu-law
//   sounds/MvSFX_WayglassHum.ogg       a hum that loops seamlessly
//   sounds/MvSFX_gen_ObjectBarSlides.wav      the bar: a rising, then falling whoosh
//   sounds/MvSFX_gen_InformationSlidesIn.wav  info line: a falling whoosh, a soft ping
//   sounds/MvSFX_HELPBOXAPPEARS.wav           help box: two bubble pops
//   sounds/MvSFX_gen_InfoMouseOver.wav        object label: a faint tick
//   sounds/MvSFX_PlayerTeleports.wav          tunnel: a rising shimmer
//   sounds/MvSFX_gen_CloseLook.wav            close look: a paper rustle
//   sounds/MvSFX_CheckBoxClicked.wav          check box: a short double tick
//   sounds/MvSFX_SfxVolTest.wav               effects volume test: a two-note ding
//   sounds/MvSFX_RuneSlideNumLock.wav         a wheel turns: three ratchet ticks
//   sounds/MvSFX_gen_NumlockUnlocks.wav       a lock opens: a clunk and a rising ring
//   sounds/MvSFX_VO_Intro.wav, _VO_Hall.wav, _VO_Tobb.wav   voice-overs, stereo
//   sounds/MvSFX_VO_Gallery.wav, _VO_Orvund.wav             voice-overs, stereo
//   sounds/MvSFX_ToolBoxOpens.wav             menu board hovered: a knock, a soft rise
//   sounds/MvSFX_menu_boards_shake_1..3.wav   boards knocking in the wind
//   sounds/MvSFX_menu_wind.wav                a gust
//   sounds/MvSFX_menu_thunder0..2.wav         a crack and a rumble, three lengths
//   sounds/MvSFX_BlubFlickers.wav             a flickering lamp's buzz
//   sounds/MvSFX_cnbBtn.wav                   code lock key: a knock and a tick
//   sounds/MvSFX_RotatePuzzleBtn.wav          vault push button: a brass clack
//   sounds/MvSFX_RotatePuzzlePegsRotate.wav   vault ring turning: a ratchet over a grind
//   sounds/MvSFX_s5_sc5_arcade_machine_puzzle_won.wav, _s0_sc6_ElectricPuzzle_Bad_Move.wav
//                                             a lock opened and a wrong code: the
//                                             success and error sounds' shapes
//   sounds/MvSFX_gen_ObjectInInv.wav          a piece set in: a click and a low thunk
//   sounds/MvSFX_s3_sc8_wooden_shutter_rolls.wav, _shuts.wav
//                                             the story board's shutter: a rattle
//                                             of slats, the second ending in a thud
//   sounds/MvSFX_s4_sc6_valve_turned.wav      a valve turns: a dry squeak and a seating clunk
//   sounds/MvSFX_gen_ObjectUsed.wav           a right answer: a soft clack, two bright notes
//   sounds/MvSFX_s4_sc6_oil_flow_starts.wav   oil starts to run: a low gurgle of bubbles
//   sounds/MV_SFX_JIGSAWPIECEROTATED.wav      a memory card turned: a papery flick, a pat
//   sounds/MV_SFX_JIGSAWPIECEFIT.wav          a chart piece seated: a papery press, a soft wooden tap
//   sounds/MV_SFX_JIGSAWPIECEINVENTORY.wav    a chart piece back in its well: a short slide, a pat
//   sounds/MvSFX_MBGate_Placed.wav            a gate seated: a scrape of pins and a snap
//   sounds/MvSFX_MBElectric_Spark.wav         a short circuit: a hum torn by crackles
//   sounds/MvSFX_s5_sc5_arcade_machine_button_pressed.wav
//                                             a cabinet button: a plastic click and a beep
//   sounds/MvSFX_s0_sc3_clampdown.wav         safe button: a steel clamp thrown, a heavy clank
//   sounds/MvSFX_s1_sc9_unlock_only.wav       safe unlocks: bolts drawn in a run of clicks, a deep clunk
//   sounds/MvSFX_LanternLit.wav               the lantern relit: a rush of flame, a bell chord
//   sounds/MvSFX_s5_sc5_arcade_machine_ball_rolls.wav   a ball rolling: a rumble with ticks, looping
//   sounds/MvSFX_s5_sc5_arcade_machine_puzzle_failed.wav  falling beeps and a low buzz
//   sounds/MvSFX_s7_sc1_{air,fire,water}_rune_launched.wav
//                                             a rune thrown: a rising whoosh of wind, a
//                                             roar of flame or a gush of water
//   sounds/MvSFX_s7_sc1_{air,fire,water}_rune_effect.wav
//                                             a rune striking: a gust that tears, a flame
//                                             burst or a splash, each under a low thud
//
// Every random choice comes from the project's generator seeded with a hash
// of the sound's id, and the Ogg serial numbers come from the same hash.

#include "content.h"
#include "sound_list.h"
#include "synth.h"

#include "platform/random.h"

#include "../common/ogg_encode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace content
{

namespace
{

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

// A keypad key: a dull wooden knock under a short metallic tick.
Signal KeyPress()
{
    Signal s(size_t(Frames(0.08)));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5 * Noise() * std::exp(-double(i) / (0.004 * kRate));
    LowPass(s, 3000);
    AddTone(s, 0, 0.07, 420, 0.6, 0.015);
    AddTone(s, 0, 0.02, 3200, 0.2, 0.003);
    Normalise(s, 0.6);
    return s;
}

// Two ticks close together, brighter than the button's click.
Signal CheckBoxClicked()
{
    Signal s(size_t(Frames(0.09)));
    for (int k = 0; k < 2; ++k)
    {
        const int at = Frames(0.035 * k);
        for (int i = 0; i < Frames(0.03); ++i)
            s[size_t(at + i)] += Noise() * std::exp(-double(i) / (0.003 * kRate));
        AddTone(s, 0.035 * k, 0.03, 2600 + 600 * k, 0.35, 0.005);
    }
    LowPass(s, 7000);
    Normalise(s, 0.6);
    return s;
}

// A clear two-note ding at a steady level, so the player hears the volume.
Signal SfxVolTest()
{
    Signal s(size_t(Frames(0.5)));
    AddTone(s, 0.00, 0.5, 880.0, 0.5, 0.20); // A5
    AddTone(s, 0.00, 0.5, 1760.0, 0.1, 0.08);
    AddTone(s, 0.12, 0.38, 1318.5, 0.4, 0.18); // E6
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

// A piece set into its socket: a short click, then a low thunk.
Signal ObjectInInv()
{
    Signal s(size_t(Frames(0.16)));
    for (int i = 0; i < Frames(0.02); ++i)
        s[size_t(i)] = 0.6 * Noise() * std::exp(-double(i) / (0.002 * kRate));
    LowPass(s, 5000);
    AddTone(s, 0.01, 0.14, 180, 0.8, 0.04);
    AddTone(s, 0.01, 0.06, 760, 0.25, 0.012);
    Normalise(s, 0.6);
    return s;
}

// Something accepted: a soft clack, then a bright fourth upwards.
Signal ObjectUsed()
{
    Signal s(size_t(Frames(0.34)));
    for (int i = 0; i < Frames(0.015); ++i)
        s[size_t(i)] = 0.5 * Noise() * std::exp(-double(i) / (0.002 * kRate));
    LowPass(s, 4000);
    AddTone(s, 0.02, 0.14, 880.0, 0.45, 0.05);  // A5
    AddTone(s, 0.12, 0.22, 1174.7, 0.5, 0.08); // D6
    AddTone(s, 0.12, 0.22, 2349.3, 0.1, 0.04);
    Normalise(s, 0.55);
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

// Noise through a resonator whose centre slides from hz0 to hz1, under a
// raised-cosine envelope leaning towards its start (skew < 0.5) or end.
Signal Whoosh(double seconds, double hz0, double hz1, double bandwidth, double skew)
{
    const int n = Frames(seconds);
    Signal s(size_t(n), 0.0);
    Resonator band;
    for (int i = 0; i < n; ++i)
    {
        const double u = double(i) / n;
        const double w = u < skew ? 0.5 * u / skew : 0.5 + 0.5 * (u - skew) / (1.0 - skew);
        const double envelope = 0.5 * (1.0 - std::cos(kTwoPi * w));
        s[size_t(i)] = envelope * band.Step(Noise(), hz0 * std::pow(hz1 / hz0, u), bandwidth);
    }
    return s;
}

Signal BarSlides()
{
    Signal s = Whoosh(0.34, 350, 1300, 260, 0.45);
    Signal down = Whoosh(0.34, 1300, 700, 300, 0.55);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] += 0.5 * down[i];
    // The bar settling at the end of its slide.
    AddTone(s, 0.27, 0.07, 180, 0.15, 0.02);
    Normalise(s, 0.55);
    return s;
}

Signal InformationSlidesIn()
{
    Signal s = Whoosh(0.5, 2200, 600, 350, 0.3);
    Normalise(s, 1.0);
    AddTone(s, 0.22, 0.28, 1567.98, 0.35, 0.09); // G6
    AddTone(s, 0.22, 0.28, 3135.96, 0.08, 0.04);
    Normalise(s, 0.55);
    return s;
}

Signal HelpBoxAppears()
{
    Signal s(size_t(Frames(0.3)));
    AddGlide(s, 0.00, 0.09, 380, 900, 0.6);
    AddGlide(s, 0.08, 0.12, 520, 1250, 0.5);
    AddTone(s, 0.17, 0.13, 1250, 0.2, 0.04);
    Normalise(s, 0.55);
    return s;
}

Signal InfoMouseOver()
{
    Signal s(size_t(Frames(0.08)));
    AddTone(s, 0, 0.08, 2400, 0.5, 0.012);
    AddTone(s, 0, 0.05, 3600, 0.15, 0.006);
    for (int i = 0; i < Frames(0.004); ++i)
        s[size_t(i)] += 0.15 * Noise();
    Normalise(s, 0.35);
    return s;
}

Signal PlayerTeleports()
{
    const double seconds = 1.4;
    const int n = Frames(seconds);
    Signal s(size_t(n), 0.0);
    // Four partials climbing an octave and a half, each with its own tremolo
    // rate, so the shimmer never settles into one beat.
    const double base[] = {330, 495, 742, 1113};
    const double tremolo[] = {7.0, 9.5, 11.0, 13.5};
    for (int k = 0; k < 4; ++k)
    {
        double phase = 0;
        for (int i = 0; i < n; ++i)
        {
            const double u = double(i) / n;
            const double t = double(i) / kRate;
            phase += kTwoPi * base[k] * std::pow(2.8, u) / kRate;
            const double envelope = std::min(1.0, u / 0.15) * std::min(1.0, (1.0 - u) / 0.35);
            const double shimmer = 0.6 + 0.4 * std::sin(kTwoPi * tremolo[k] * t + k);
            s[size_t(i)] += envelope * shimmer * std::sin(phase) / (k + 1);
        }
    }
    Signal air = Whoosh(seconds, 500, 4000, 900, 0.6);
    Normalise(air, 0.35);
    for (int i = 0; i < n; ++i)
        s[size_t(i)] += air[size_t(i)];
    Normalise(s, 0.6);
    return s;
}

Signal CloseLook()
{
    const int n = Frames(0.32);
    Signal s(size_t(n), 0.0);
    Resonator band;
    // Crackles of paper: noise in a high band, its level jumping every few
    // milliseconds under an overall swell.
    double level = 0;
    for (int i = 0; i < n; ++i)
    {
        if (i % Frames(0.006) == 0)
            level = 0.3 + 0.7 * std::fabs(Noise());
        const double u = double(i) / n;
        const double envelope = std::sin(kTwoPi * 0.5 * u);
        s[size_t(i)] = envelope * level * band.Step(Noise(), 3200 - 1200 * u, 1800);
    }
    Normalise(s, 0.5);
    return s;
}

// ---- the main menu -------------------------------------------------------------------

// A hovered board: a dull wooden knock and a soft rising tone.
Signal ToolBoxOpens()
{
    Signal s(size_t(Frames(0.25)));
    for (int i = 0; i < Frames(0.05); ++i)
        s[size_t(i)] = Noise() * std::exp(-double(i) / (0.008 * kRate));
    LowPass(s, 1400);
    AddTone(s, 0.0, 0.08, 210, 0.5, 0.03);
    AddGlide(s, 0.03, 0.2, 500, 760, 0.25);
    Normalise(s, 0.55);
    return s;
}

// Wooden boards knocking on their hooks in the wind: `knocks` knocks at
// seeded moments, each a low thump with a hollow ring.
Signal BoardsShake(int knocks)
{
    Signal s(size_t(Frames(0.7)));
    for (int k = 0; k < knocks; ++k)
    {
        const double at = 0.04 + 0.55 * k / knocks + 0.03 * Noise();
        const double amp = 0.6 + 0.4 * std::fabs(Noise());
        Signal knock(size_t(Frames(0.08)));
        for (size_t i = 0; i < knock.size(); ++i)
            knock[i] = Noise() * std::exp(-double(i) / (0.01 * kRate));
        LowPass(knock, 1100);
        const int from = Frames(at);
        for (size_t i = 0; i < knock.size() && from + i < s.size(); ++i)
            s[from + i] += amp * knock[i] * 2.5;
        AddTone(s, at, 0.1, 160 + 60 * std::fabs(Noise()), 0.4 * amp, 0.04);
    }
    Normalise(s, 0.6);
    return s;
}

Signal BoardsShake1()
{
    return BoardsShake(3);
}

Signal BoardsShake2()
{
    return BoardsShake(4);
}

Signal BoardsShake3()
{
    return BoardsShake(5);
}

// A gust: noise in a low band that rises and falls again.
Signal MenuWind()
{
    Signal up = Whoosh(2.0, 260, 700, 220, 0.4);
    Signal down = Whoosh(2.0, 700, 300, 260, 0.6);
    for (size_t i = 0; i < up.size(); ++i)
        up[i] += 0.6 * down[i];
    Normalise(up, 0.5);
    return up;
}

// Thunder: a sharp crack, then a low rumble that swells and dies; `seconds`
// long, the rumble's swells seeded.
Signal Thunder(double seconds)
{
    const int n = Frames(seconds);
    Signal s(size_t(n), 0.0);
    double swell = 0.5, target = 1.0;
    for (int i = 0; i < n; ++i)
    {
        if (i % Frames(0.15) == 0)
            target = 0.3 + 0.7 * std::fabs(Noise());
        swell += (target - swell) * 0.0005;
        const double u = double(i) / n;
        s[size_t(i)] = Noise() * swell * std::min(1.0, u / 0.05) * std::pow(1.0 - u, 1.5);
    }
    LowPass(s, 160);
    LowPass(s, 220);
    Normalise(s, 1.0);
    for (int i = 0; i < Frames(0.12); ++i)
        s[size_t(i)] += 0.6 * Noise() * std::exp(-double(i) / (0.025 * kRate));
    Normalise(s, 0.75);
    return s;
}

Signal Thunder0()
{
    return Thunder(1.6);
}

Signal Thunder1()
{
    return Thunder(2.0);
}

Signal Thunder2()
{
    return Thunder(2.4);
}

// A flickering lamp: three short mains buzzes.
Signal BlubFlickers()
{
    Signal s(size_t(Frames(0.3)));
    for (int k = 0; k < 3; ++k)
        for (int h = 1; h <= 9; h += 2)
            AddTone(s, 0.1 * k, 0.06, 100.0 * h, 0.4 / h, 0.05);
    LowPass(s, 3000);
    Normalise(s, 0.4);
    return s;
}

// The voice-overs' speakers: the narrator's intro, the Hall's level line,
// and Brass Tobb, lower, with a ring of brass.
// A wheel's ratchet: three ticks, each a little lower, over a soft slide.
Signal RuneSlideNumLock()
{
    Signal s(size_t(Frames(0.22)));
    for (int k = 0; k < 3; ++k)
    {
        const int at = Frames(0.06 * k);
        for (int i = 0; i < Frames(0.02); ++i)
            s[size_t(at + i)] += 0.6 * Noise() * std::exp(-double(i) / (0.002 * kRate));
        AddTone(s, 0.06 * k, 0.04, 1500 - 200 * k, 0.3, 0.008);
    }
    for (size_t i = 0; i < s.size(); ++i)
        s[i] += 0.08 * Noise();
    LowPass(s, 6000);
    Normalise(s, 0.6);
    return s;
}

// A bolt drawn: a low clunk, then two rising ringing notes.
Signal NumlockUnlocks()
{
    Signal s(size_t(Frames(0.8)));
    for (int i = 0; i < Frames(0.05); ++i)
        s[size_t(i)] += Noise() * std::exp(-double(i) / (0.01 * kRate));
    LowPass(s, 900);
    AddTone(s, 0.0, 0.15, 110.0, 0.6, 0.05);
    AddTone(s, 0.12, 0.68, 659.25, 0.4, 0.25); // E5
    AddTone(s, 0.24, 0.56, 987.77, 0.4, 0.25); // B5
    Normalise(s, 0.7);
    return s;
}

// Wooden slats running over a roller: knocks that slow down (rolling up)
// or, closing, speed up and end on the bottom bar's thud.
Signal ShutterRattle(bool shuts)
{
    const double length = shuts ? 1.0 : 0.9;
    Signal s(size_t(Frames(length + 0.25)));
    const int knocks = 16;
    for (int k = 0; k < knocks; ++k)
    {
        const double u = double(k) / knocks;
        const double at = length * (shuts ? std::sqrt(u) : u * u);
        const int start = Frames(at);
        for (int i = 0; i < Frames(0.025) && size_t(start + i) < s.size(); ++i)
            s[size_t(start + i)] += (0.5 + 0.3 * Noise()) * Noise() * std::exp(-double(i) / (0.004 * kRate));
        AddTone(s, at, 0.04, 240 + 40 * Noise(), 0.35, 0.01);
    }
    for (size_t i = 0; i < s.size(); ++i)
        s[i] += 0.05 * Noise() * std::exp(-double(i) / (0.5 * kRate));
    if (shuts)
    {
        for (int i = 0; i < Frames(0.08); ++i)
            s[size_t(Frames(length) + i)] += Noise() * std::exp(-double(i) / (0.015 * kRate));
        AddTone(s, length, 0.22, 85, 0.8, 0.07);
    }
    LowPass(s, 2600);
    Normalise(s, 0.65);
    return s;
}

Signal ShutterRolls()
{
    return ShutterRattle(false);
}

Signal ShutterShuts()
{
    return ShutterRattle(true);
}

// A brass push button going down: a dull knock under a short metal ring.
Signal RotatePuzzleBtn()
{
    Signal s(size_t(Frames(0.12)));
    for (int i = 0; i < Frames(0.03); ++i)
        s[size_t(i)] += 0.7 * Noise() * std::exp(-double(i) / (0.003 * kRate));
    LowPass(s, 2500);
    AddTone(s, 0, 0.1, 310, 0.5, 0.02);
    AddTone(s, 0.005, 0.08, 1870, 0.18, 0.02);
    Normalise(s, 0.6);
    return s;
}

// A ring of pegs sliding round for the length of a turn (45 updates): a
// low grind under a ratchet that slows to a stop.
Signal RotatePuzzlePegsRotate()
{
    Signal s(size_t(Frames(0.5)));
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = double(i) / kRate;
        s[i] = 0.18 * Noise() * std::sin(3.14159265358979 * std::min(1.0, t / 0.45));
    }
    LowPass(s, 500);
    double at = 0.02;
    for (int k = 0; k < 9; ++k)
    {
        const int start = Frames(at);
        for (int i = 0; i < Frames(0.012) && size_t(start + i) < s.size(); ++i)
            s[size_t(start + i)] += 0.5 * Noise() * std::exp(-double(i) / (0.0015 * kRate));
        AddTone(s, at, 0.03, 2100 - 80 * k, 0.15, 0.006);
        at += 0.035 + 0.004 * k;
    }
    Normalise(s, 0.55);
    return s;
}

// A card turned on baize: a papery flick rising in brightness, then the
// soft pat of the card landing.
Signal CardTurned()
{
    Signal s(size_t(Frames(0.16)));
    for (int i = 0; i < Frames(0.07); ++i)
    {
        const double t = double(i) / Frames(0.07);
        s[size_t(i)] += 0.4 * Noise() * std::sin(3.14159265358979 * t);
    }
    Signal bright = s;
    LowPass(s, 1800);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] += 0.35 * (bright[i] - s[i]) * (double(i) / Frames(0.07));
    const int land = Frames(0.085);
    for (int i = 0; i < Frames(0.05) && size_t(land + i) < s.size(); ++i)
        s[size_t(land + i)] += 0.5 * Noise() * std::exp(-double(i) / (0.006 * kRate));
    AddTone(s, 0.085, 0.05, 180, 0.25, 0.015);
    Normalise(s, 0.5);
    return s;
}

Signal JigsawPieceFit()
{
    Signal s(size_t(Frames(0.2)));
    for (int i = 0; i < Frames(0.04); ++i)
        s[size_t(i)] += 0.35 * Noise() * (1.0 - double(i) / Frames(0.04));
    LowPass(s, 2400);
    const int tap = Frames(0.03);
    for (int i = 0; i < Frames(0.06) && size_t(tap + i) < s.size(); ++i)
        s[size_t(tap + i)] += 0.45 * Noise() * std::exp(-double(i) / (0.004 * kRate));
    AddTone(s, 0.03, 0.12, 220, 0.4, 0.03);
    AddTone(s, 0.03, 0.08, 440, 0.12, 0.015);
    Normalise(s, 0.55);
    return s;
}

Signal JigsawPieceInventory()
{
    Signal s(size_t(Frames(0.22)));
    const int slide = Frames(0.15);
    for (int i = 0; i < slide; ++i)
    {
        const double t = double(i) / slide;
        s[size_t(i)] += 0.25 * Noise() * std::sin(3.14159265358979 * t);
    }
    LowPass(s, 1200);
    for (int i = 0; i < Frames(0.05) && size_t(slide + i) < s.size(); ++i)
        s[size_t(slide + i)] += 0.35 * Noise() * std::exp(-double(i) / (0.005 * kRate));
    AddTone(s, 0.15, 0.06, 160, 0.2, 0.015);
    Normalise(s, 0.4);
    return s;
}

std::vector<Signal> VoiceIntro()
{
    return Murmur({118, 3.5, 0.06, 0});
}

std::vector<Signal> VoiceHall()
{
    return Murmur({124, 2.4, 0.06, 0});
}

std::vector<Signal> VoiceTobb()
{
    return Murmur({92, 2.7, 0.03, 0.35});
}

// The Sluice Gallery's level info: a hushed voice, breathier than the Hall's.
std::vector<Signal> VoiceGallery()
{
    return Murmur({116, 2.5, 0.12, 0});
}

// Orvund, the drowned warden: slow and deep, with a wet breath in it.
std::vector<Signal> VoiceOrvund()
{
    return Murmur({68, 3.0, 0.16, 0.12});
}

// A valve wheel turning on a dry stem: a squeak sliding up, then the
// seat's low clunk.
Signal ValveTurned()
{
    Signal s(size_t(Frames(0.42)), 0.0);
    Resonator squeak;
    for (size_t i = 0; i < size_t(Frames(0.26)); ++i)
    {
        const double t = double(i) / kRate;
        const double env = std::sin(kTwoPi * 0.5 * t / 0.26);
        s[i] += 0.5 * env * squeak.Step(Noise(), 900 + 1400 * t / 0.26, 60);
    }
    AddTone(s, 0.27, 0.15, 96, 0.7, 0.04);
    AddTone(s, 0.27, 0.1, 310, 0.25, 0.02);
    for (size_t i = size_t(Frames(0.27)); i < size_t(Frames(0.30)); ++i)
        s[i] += 0.4 * Noise() * std::exp(-double(i - size_t(Frames(0.27))) / (0.004 * kRate));
    Normalise(s, 0.8);
    return s;
}

// Oil let into the pipes: a low rumble swelling in, with bubbles popping
// at rising pitches.
Signal OilFlowStarts()
{
    const double length = 1.1;
    Signal s(size_t(Frames(length)), 0.0);
    Resonator body;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = double(i) / kRate;
        const double env = std::min(1.0, t / 0.3) * std::exp(-std::max(0.0, t - 0.6) / 0.2);
        s[i] += 0.6 * env * body.Step(Noise(), 140, 50);
    }
    double at = 0.08;
    for (int b = 0; b < 9; ++b)
    {
        const double hz = 220 + 40 * b + 60 * Noise();
        AddGlide(s, at, 0.05, hz, hz * 1.8, 0.35, kRate);
        at += 0.07 + 0.04 * std::fabs(Noise());
    }
    LowPass(s, 2400);
    Normalise(s, 0.75);
    return s;
}

// A gate pushed into its socket: the pins scrape, then snap home.
Signal GatePlaced()
{
    Signal s(size_t(Frames(0.22)), 0.0);
    Resonator scrape;
    for (size_t i = 0; i < size_t(Frames(0.07)); ++i)
    {
        const double t = double(i) / kRate;
        s[i] += 0.35 * std::sin(kTwoPi * 0.5 * t / 0.07) * scrape.Step(Noise(), 3200, 900);
    }
    for (size_t i = size_t(Frames(0.075)); i < size_t(Frames(0.095)); ++i)
        s[i] += 0.6 * Noise() * std::exp(-double(i - size_t(Frames(0.075))) / (0.003 * kRate));
    AddTone(s, 0.075, 0.12, 180, 0.6, 0.025);
    AddTone(s, 0.075, 0.08, 1250, 0.2, 0.01);
    Normalise(s, 0.8);
    return s;
}

// A short circuit: a mains hum that tears into crackles and dies.
Signal ElectricSpark()
{
    const double length = 0.9;
    Signal s(size_t(Frames(length)), 0.0);
    Resonator crackle;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = double(i) / kRate;
        const double env = std::exp(-t / 0.35);
        s[i] += 0.3 * env * (std::sin(kTwoPi * 100 * t) + 0.5 * std::sin(kTwoPi * 300 * t));
        // Crackles: bursts of noise whenever the noise runs high.
        if (std::fabs(Noise()) > 0.92 - 0.2 * env)
            s[i] += 0.9 * env * crackle.Step(Noise(), 2600, 2200);
        else
            s[i] += 0.15 * env * crackle.Step(0, 2600, 2200);
    }
    for (int z = 0; z < 5; ++z)
        AddGlide(s, 0.02 + 0.11 * z, 0.06, 1800 - 200 * z, 600, 0.3 * std::exp(-z / 2.0), kRate);
    Normalise(s, 0.85);
    return s;
}

// An arcade cabinet's button: a plastic click and a short square-ish beep.
Signal ArcadeButtonPressed()
{
    Signal s(size_t(Frames(0.2)), 0.0);
    for (size_t i = 0; i < size_t(Frames(0.012)); ++i)
        s[i] += 0.7 * Noise() * std::exp(-double(i) / (0.002 * kRate));
    AddTone(s, 0.01, 0.04, 420, 0.3, 0.01);
    AddTone(s, 0.05, 0.12, 880, 0.35, 0.05);
    AddTone(s, 0.05, 0.12, 2640, 0.08, 0.04);
    Normalise(s, 0.75);
    return s;
}

// The Tide Lantern relit: a soft rushing swell of flame under a warm bell
// chord that rings out.
Signal LanternLit()
{
    const double length = 2.2;
    Signal s(size_t(Frames(length)), 0.0);
    Resonator flame;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = double(i) / kRate;
        const double env = std::min(1.0, t / 0.5) * std::exp(-std::max(0.0, t - 0.6) / 0.5);
        s[i] += 0.5 * env * flame.Step(Noise(), 420 + 300 * std::min(1.0, t / 0.5), 120);
    }
    const double chord[] = {261.63, 329.63, 392.0, 523.25}; // C E G C
    for (int k = 0; k < 4; ++k)
    {
        AddTone(s, 0.3 + 0.06 * k, length - 0.3 - 0.06 * k, chord[k], 0.35, 0.7);
        AddTone(s, 0.3 + 0.06 * k, length - 0.3 - 0.06 * k, chord[k] * 2.76, 0.08, 0.2);
    }
    LowPass(s, 4000);
    Normalise(s, 0.7);
    return s;
}

// The battle's runes by kind, 0 air, 1 fire, 2 water: filtered noise for
// the element's body (airy and high, roaring and low, gurgling), a glide
// that rises as the rune is thrown, and a thud as it strikes.
template <int Kind> Signal RuneLaunched()
{
    const double length = 0.8;
    Signal s(size_t(Frames(length)), 0.0);
    Resonator body;
    const double centre[3] = {1800, 500, 900};
    const double width[3] = {1400, 300, 500};
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = double(i) / kRate;
        const double env = std::min(1.0, t / 0.12) * std::exp(-std::max(0.0, t - 0.25) / 0.18);
        const double sweep = 1 + 0.8 * t / length;
        double n = Noise();
        if (Kind == 2)
            n *= 0.6 + 0.4 * std::sin(kTwoPi * 22 * t); // gurgles
        s[i] += 0.7 * env * body.Step(n, centre[Kind] * sweep, width[Kind]);
    }
    AddGlide(s, 0.0, 0.5, 180 + 120 * Kind, 520 + 160 * Kind, 0.25, kRate);
    LowPass(s, Kind == 0 ? 7000 : 4500);
    Normalise(s, 0.75);
    return s;
}

template <int Kind> Signal RuneEffect()
{
    const double length = 1.0;
    Signal s(size_t(Frames(length)), 0.0);
    Resonator body;
    const double centre[3] = {2200, 700, 1200};
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = double(i) / kRate;
        const double env = std::exp(-t / (Kind == 1 ? 0.3 : 0.2));
        s[i] += 0.8 * env * body.Step(Noise(), centre[Kind] * (1 - 0.4 * t), 900);
        s[i] += 0.6 * std::exp(-t / 0.08) * std::sin(kTwoPi * (70 - 30 * t) * t);
    }
    if (Kind == 2)
        for (int z = 0; z < 6; ++z)
            AddGlide(s, 0.05 + 0.07 * z, 0.06, 900 + 150 * z, 1500 + 200 * z, 0.15, kRate);
    LowPass(s, 6000);
    Normalise(s, 0.85);
    return s;
}

template <Signal (*Make)()> std::vector<Signal> Mono()
{
    return {Make()};
}

// ---- file writers ----------------------------------------------------------------------

// 16-bit PCM, the channels' samples interleaved.
std::string WavFile(const std::vector<Signal>& channels)
{
    const uint32_t count = uint32_t(channels.size());
    const size_t frames = channels[0].size();
    std::string out = "RIFF";
    uint32_t dataBytes = uint32_t(frames * count * 2);
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, count, 2);
    PutLe(out, kRate, 4);
    PutLe(out, kRate * count * 2, 4);
    PutLe(out, count * 2, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, dataBytes, 4);
    for (size_t i = 0; i < frames; ++i)
        for (const Signal& c : channels)
            PutLe(out, uint16_t(ToPcm16(c[i])), 2);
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

// A steel clamp thrown down by a push button: a short scrape, then a heavy
// clank with a low ring that dies quickly.
Signal Clampdown()
{
    Signal s(size_t(Frames(0.45)), 0.0);
    for (size_t i = 0; i < size_t(Frames(0.06)); ++i)
        s[i] += 0.2 * Noise() * (double(i) / Frames(0.06));
    const int hit = Frames(0.06);
    for (int i = 0; i < Frames(0.04); ++i)
        s[size_t(hit + i)] += Noise() * std::exp(-double(i) / (0.006 * kRate));
    LowPass(s, 1800);
    AddTone(s, 0.06, 0.3, 82, 0.8, 0.08);
    AddTone(s, 0.06, 0.25, 415, 0.22, 0.05);
    AddTone(s, 0.065, 0.2, 1130, 0.1, 0.03);
    Normalise(s, 0.75);
    return s;
}

// The safe giving way: six bolts drawn back in a quick run of clicks, then
// the door's deep clunk and a fading brass ring.
Signal UnlockOnly()
{
    Signal s(size_t(Frames(1.1)), 0.0);
    for (int k = 0; k < 6; ++k)
    {
        const int start = Frames(0.05 + 0.07 * k);
        for (int i = 0; i < Frames(0.015); ++i)
            s[size_t(start + i)] += 0.55 * Noise() * std::exp(-double(i) / (0.002 * kRate));
        AddTone(s, 0.05 + 0.07 * k, 0.05, 620 + 30 * k, 0.15, 0.01);
    }
    const int clunk = Frames(0.5);
    for (int i = 0; i < Frames(0.05); ++i)
        s[size_t(clunk + i)] += 0.9 * Noise() * std::exp(-double(i) / (0.01 * kRate));
    LowPass(s, 2200);
    AddTone(s, 0.5, 0.3, 70, 0.9, 0.1);
    AddTone(s, 0.52, 0.55, 523.25, 0.2, 0.3); // C5
    Normalise(s, 0.75);
    return s;
}

// The arcade's ball rolling in its channel: a low rumble with a soft tick
// at every groove, all on whole periods of the second so the loop is
// seamless.
Signal ArcadeBallRolls()
{
    const int n = Frames(1.0);
    Signal s(size_t(n), 0.0);
    for (int i = 0; i < n; ++i)
    {
        const double t = double(i) / kRate;
        const double sway = 1.0 + 0.3 * std::sin(kTwoPi * 3 * t);
        s[size_t(i)] = sway * (0.5 * std::sin(kTwoPi * 61 * t) + 0.3 * std::sin(kTwoPi * 97 * t + 0.7) +
                               0.15 * std::sin(kTwoPi * 193 * t + 1.9));
        // Eight ticks a second, each a quickly damped 1.3 kHz ring.
        const double phase = std::fmod(t * 8, 1.0) / 8;
        s[size_t(i)] += 0.35 * std::exp(-phase / 0.004) * std::sin(kTwoPi * 1300 * phase);
    }
    Normalise(s, 0.45);
    return s;
}

// The ball dropped out of the bottom: three falling beeps and a low buzz.
Signal ArcadePuzzleFailed()
{
    Signal s(size_t(Frames(1.0)), 0.0);
    for (int k = 0; k < 3; ++k)
        AddGlide(s, 0.02 + 0.18 * k, 0.16, 660 - 140 * k, 520 - 140 * k, 0.4, kRate);
    AddGlide(s, 0.58, 0.38, 150, 90, 0.45, kRate);
    Normalise(s, 0.8);
    return s;
}

} // namespace

// Ogg Vorbis at a fixed quality; channels are the signals, all one length.
std::string OggFile(const std::vector<Signal>& channels, int rate, float quality, uint32_t serial)
{
    return xetool::EncodeOggVorbis(
        int(channels.size()), int(channels[0].size()), rate, quality, int(serial & 0x7FFFFFFF),
        [&](int c, int i) { return float(channels[size_t(c)][size_t(i)]); });
}

const std::vector<SoundAsset>& SoundAssets()
{
    static const std::vector<SoundAsset> assets = {
        {"MvSFX_ButtonClicked", ".wav", Mono<Click>},
        {"MvSFX_gen_ObjectPickup", ".wav", Mono<Pickup>},
        {"MvSFX_Dong", ".wav", Mono<Chime>},
        {"MvSFX_gen_DoesNotWork", ".wav", Mono<Error>},
        {"MvSFX_gen_GoodJob", ".wav", Mono<GoodJob>},
        {"MvSFX_DoorLocked", ".au", Mono<DoorRattle>},
        {"MvSFX_WayglassHum", ".ogg", Mono<Hum>},
        {"MvSFX_gen_ObjectBarSlides", ".wav", Mono<BarSlides>},
        {"MvSFX_gen_InformationSlidesIn", ".wav", Mono<InformationSlidesIn>},
        {"MvSFX_HELPBOXAPPEARS", ".wav", Mono<HelpBoxAppears>},
        {"MvSFX_gen_InfoMouseOver", ".wav", Mono<InfoMouseOver>},
        {"MvSFX_PlayerTeleports", ".wav", Mono<PlayerTeleports>},
        {"MvSFX_gen_CloseLook", ".wav", Mono<CloseLook>},
        {"MvSFX_CheckBoxClicked", ".wav", Mono<CheckBoxClicked>},
        {"MvSFX_SfxVolTest", ".wav", Mono<SfxVolTest>},
        {"MvSFX_VO_Intro", ".wav", VoiceIntro},
        {"MvSFX_VO_Hall", ".wav", VoiceHall},
        {"MvSFX_VO_Tobb", ".wav", VoiceTobb},
        {"MvSFX_ToolBoxOpens", ".wav", Mono<ToolBoxOpens>},
        {"MvSFX_menu_boards_shake_1", ".wav", Mono<BoardsShake1>},
        {"MvSFX_menu_boards_shake_2", ".wav", Mono<BoardsShake2>},
        {"MvSFX_menu_boards_shake_3", ".wav", Mono<BoardsShake3>},
        {"MvSFX_menu_wind", ".wav", Mono<MenuWind>},
        {"MvSFX_menu_thunder0", ".wav", Mono<Thunder0>},
        {"MvSFX_menu_thunder1", ".wav", Mono<Thunder1>},
        {"MvSFX_menu_thunder2", ".wav", Mono<Thunder2>},
        {"MvSFX_BlubFlickers", ".wav", Mono<BlubFlickers>},
        {"MvSFX_cnbBtn", ".wav", Mono<KeyPress>},
        {"MvSFX_s5_sc5_arcade_machine_puzzle_won", ".wav", Mono<GoodJob>},
        {"MvSFX_s0_sc6_ElectricPuzzle_Bad_Move", ".wav", Mono<Error>},
        {"MvSFX_RuneSlideNumLock", ".wav", Mono<RuneSlideNumLock>},
        {"MvSFX_gen_NumlockUnlocks", ".wav", Mono<NumlockUnlocks>},
        {"MvSFX_gen_ObjectInInv", ".wav", Mono<ObjectInInv>},
        {"MvSFX_s3_sc8_wooden_shutter_rolls", ".wav", Mono<ShutterRolls>},
        {"MvSFX_s3_sc8_wooden_shutter_shuts", ".wav", Mono<ShutterShuts>},
        {"MvSFX_s4_sc6_valve_turned", ".wav", Mono<ValveTurned>},
        {"MvSFX_s4_sc6_oil_flow_starts", ".wav", Mono<OilFlowStarts>},
        {"MvSFX_RotatePuzzleBtn", ".wav", Mono<RotatePuzzleBtn>},
        {"MvSFX_RotatePuzzlePegsRotate", ".wav", Mono<RotatePuzzlePegsRotate>},
        {"MV_SFX_JIGSAWPIECEROTATED", ".wav", Mono<CardTurned>},
        {"MvSFX_MBGate_Placed", ".wav", Mono<GatePlaced>},
        {"MvSFX_MBElectric_Spark", ".wav", Mono<ElectricSpark>},
        {"MvSFX_s5_sc5_arcade_machine_button_pressed", ".wav", Mono<ArcadeButtonPressed>},
        {"MvSFX_s0_sc3_clampdown", ".wav", Mono<Clampdown>},
        {"MvSFX_s1_sc9_unlock_only", ".wav", Mono<UnlockOnly>},
        {"MvSFX_LanternLit", ".wav", Mono<LanternLit>},
        {"MvSFX_gen_ObjectUsed", ".wav", Mono<ObjectUsed>},
        {"MvSFX_s5_sc5_arcade_machine_ball_rolls", ".wav", Mono<ArcadeBallRolls>},
        {"MvSFX_s5_sc5_arcade_machine_puzzle_failed", ".wav", Mono<ArcadePuzzleFailed>},
        {"MV_SFX_JIGSAWPIECEFIT", ".wav", Mono<JigsawPieceFit>},
        {"MV_SFX_JIGSAWPIECEINVENTORY", ".wav", Mono<JigsawPieceInventory>},
        {"MvSFX_s7_sc1_air_rune_launched", ".wav", Mono<RuneLaunched<0>>},
        {"MvSFX_s7_sc1_fire_rune_launched", ".wav", Mono<RuneLaunched<1>>},
        {"MvSFX_s7_sc1_water_rune_launched", ".wav", Mono<RuneLaunched<2>>},
        {"MvSFX_s7_sc1_air_rune_effect", ".wav", Mono<RuneEffect<0>>},
        {"MvSFX_s7_sc1_fire_rune_effect", ".wav", Mono<RuneEffect<1>>},
        {"MvSFX_s7_sc1_water_rune_effect", ".wav", Mono<RuneEffect<2>>},
        {"MvSFX_VO_Gallery", ".wav", VoiceGallery},
        {"MvSFX_VO_Orvund", ".wav", VoiceOrvund},
    };
    return assets;
}

bool MakeSounds(Output& out)
{
    bool ok = true;
    for (const SoundAsset& a : SoundAssets())
    {
        platform::SeedRand(HashName(a.mId));
        const std::vector<Signal> channels = a.mMake();
        const std::string ext = a.mExtension;
        std::string bytes;
        if (ext == ".wav")
            bytes = WavFile(channels);
        else if (ext == ".au")
            bytes = AuFile(channels[0]);
        else
            bytes = OggFile(channels, kRate, 0.1f, HashName(a.mId));
        ok &= out.Write("sounds/" + std::string(a.mId) + ext, bytes);
    }
    return ok;
}

} // namespace content
