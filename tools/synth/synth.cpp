// Synthesizes the game's sound effects and music loops as 16-bit PCM mono WAV at 44.1 kHz.
//
//   synth OUTPUT_DIR
//
// Everything is computed from the definitions below (and those of interface_sounds.cpp) with a
// fixed-seed noise generator and no clock or environment input, so a run writes the same bytes
// every time.
#include <cmath>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "Dsp.h"
#include "Sounds.h"

namespace {

using namespace synth;

// --- Effects ---------------------------------------------------------------------------------

// A dry, short tick for interface buttons.
Buffer ButtonClick() {
    // The buffer is 10 ms longer than its longest tone, so the click has died away before the file
    // ends and the final fade in main touches only silence.
    Buffer b(Samples(0.06));
    // The env braces give attack, decay and release in seconds. With an 8 ms decay the tone is
    // down to exp(-0.05 / 0.008), about 0.002 of its level, by its end, so the decay sets the
    // audible length rather than the duration.
    Add(b, Tone{.duration = 0.05,
                .from = 2300,
                .to = 1500,
                .wave = Wave::Sine,
                .env = {0.0005, 0.008, 0.005},
                .gain = 0.7});
    Add(b, Tone{.duration = 0.05,
                .from = 1150,
                .wave = Wave::Triangle,
                .env = {0.0005, 0.012, 0.005},
                .gain = 0.4});
    Add(b, Hiss{.duration = 0.006,
                .kind = Filter::Kind::High,
                .from = 4000,
                .env = {0.0002, 0.002, 0.002},
                .gain = 0.5,
                .seed = 11});
    // Normalize scales the whole mix so its loudest sample is 0.7. The gains above therefore set
    // only the balance between the layers, and changing one alters the blend, not the file's peak.
    Normalize(b, 0.7);
    return b;
}

// Two bright notes, the second ringing out.
Buffer CoinPickup() {
    Buffer b(Samples(0.36));
    // With no wave given, Tone falls back to a square, and a decay of 0 holds the level until the
    // release. That release runs from 0.065 to 0.075 s while the next note enters at 0.07, so the
    // two join without a gap.
    Add(b, Tone{.duration = 0.075,
                .from = MidiToHz(NoteNumber("B5")),
                .duty = 0.5,
                .env = {0.002, 0.0, 0.01},
                .gain = 0.35});
    Add(b, Tone{.start = 0.07,
                .duration = 0.28,
                .from = MidiToHz(NoteNumber("E6")),
                .duty = 0.5,
                .env = {0.002, 0.09, 0.05},
                .gain = 0.35});
    // The same start and length as the note above but an octave higher, with a shorter decay, so
    // the sparkle fades before the note under it does.
    Add(b, Tone{.start = 0.07,
                .duration = 0.28,
                .from = MidiToHz(NoteNumber("E7")),
                .wave = Wave::Sine,
                .env = {0.002, 0.05, 0.05},
                .gain = 0.12});
    // Filtering has to come before Normalize: it changes the peak, so the other order would leave
    // the file at some level other than 0.6.
    Soften(b, 7000, false);
    Normalize(b, 0.6);
    return b;
}

// A ball bursting: a falling thump under a puff of air.
Buffer BallPop() {
    Buffer b(Samples(0.3));
    Add(b, Tone{.duration = 0.16,
                .from = 700,
                .to = 110,
                .wave = Wave::Sine,
                .env = {0.001, 0.05, 0.02},
                .gain = 0.9});
    // A gain above 1 is fine here. The buffer holds doubles and nothing is clipped until WriteWav,
    // by which time Normalize has brought the peak to 0.8.
    Add(b, Hiss{.duration = 0.22,
                .kind = Filter::Kind::Band,
                .from = 3500,
                .to = 600,
                .q = 0.8,
                .env = {0.001, 0.045, 0.03},
                .gain = 1.4,
                .seed = 23});
    Add(b, Tone{.start = 0.02,
                .duration = 0.08,
                .from = 900,
                .to = 1800,
                .wave = Wave::Sine,
                .env = {0.002, 0.025, 0.02},
                .gain = 0.25});
    Normalize(b, 0.8);
    return b;
}

// The cannon fires many times a second: a quiet, short falling blip.
Buffer CannonShot() {
    // The peak of 0.45 set at the end is the lowest of all the effects, which keeps rapid repeats
    // under the other sounds.
    Buffer b(Samples(0.09));
    Add(b, Tone{.duration = 0.085,
                .from = 1400,
                .to = 480,
                .duty = 0.35,
                .env = {0.001, 0.03, 0.015},
                .gain = 0.4});
    Add(b, Hiss{.duration = 0.02,
                .kind = Filter::Kind::High,
                .from = 2500,
                .env = {0.0005, 0.006, 0.005},
                .gain = 0.3,
                .seed = 37});
    Soften(b, 5000, false);
    Normalize(b, 0.45);
    return b;
}

// A quick rising arpeggio landing on a held major chord.
Buffer LevelClear() {
    Buffer b(Samples(0.95));
    const char* run[] = {"C5", "E5", "G5", "C6"};
    // Notes start 85 ms apart but last 120 ms, so each overlaps the next by 35 ms. The chord below
    // starts at 0.34 s, which is 4 * 0.085, the step right after the last note; move one timing
    // and the other must follow.
    for (int i = 0; i < 4; ++i)
        Add(b, Tone{.start = 0.085 * i,
                    .duration = 0.12,
                    .from = MidiToHz(NoteNumber(run[i])),
                    .duty = 0.5,
                    .env = {0.003, 0.08, 0.02},
                    .gain = 0.3});
    for (const char* n : {"G5", "C6", "E6"})
        Add(b, Tone{.start = 0.34,
                    .duration = 0.6,
                    .from = MidiToHz(NoteNumber(n)),
                    .duty = 0.25,
                    .env = {0.005, 0.28, 0.2},
                    .gain = 0.2,
                    .vibratoHz = 6,
                    .vibratoCents = 12});
    Add(b, Tone{.start = 0.34,
                .duration = 0.6,
                .from = MidiToHz(NoteNumber("C4")),
                .wave = Wave::Triangle,
                .env = {0.005, 0.3, 0.2},
                .gain = 0.4});
    Soften(b, 6500, false);
    Normalize(b, 0.7);
    return b;
}

// Four falling notes, the last one sagging.
Buffer Fail() {
    // The last note starts at 0.51 s (3 * 0.17) and lasts 0.44 s, which fills the 0.95 s buffer
    // exactly. Without wrap, Add drops whatever passes the end, so a longer note would lose its
    // release.
    Buffer b(Samples(0.95));
    const char* run[] = {"G4", "F#4", "F4"};
    for (int i = 0; i < 3; ++i)
        Add(b, Tone{.start = 0.17 * i,
                    .duration = 0.16,
                    .from = MidiToHz(NoteNumber(run[i])),
                    .duty = 0.5,
                    .env = {0.004, 0.0, 0.03},
                    .gain = 0.3});
    // MidiToHz takes fractional notes, so the glide ends one and a half semitones down: from note
    // 64 (about 330 Hz) to 62.5 (about 302 Hz).
    Add(b, Tone{.start = 0.51,
                .duration = 0.44,
                .from = MidiToHz(NoteNumber("E4")),
                .to = MidiToHz(NoteNumber("E4") - 1.5),
                .duty = 0.5,
                .env = {0.004, 0.25, 0.15},
                .gain = 0.3,
                .vibratoHz = 5,
                .vibratoCents = 30});
    // A bass line an octave under the melody. run has only three entries, so the fourth pass names
    // E4 itself; its timing matches the sagging note above, but its pitch stays put.
    for (int i = 0; i < 4; ++i)
        Add(b, Tone{.start = 0.17 * i,
                    .duration = i < 3 ? 0.16 : 0.44,
                    .from = MidiToHz(NoteNumber(i < 3 ? run[i] : "E4") - 12),
                    .wave = Wave::Triangle,
                    .env = {0.004, 0.0, 0.03},
                    .gain = 0.35});
    Soften(b, 3500, false);
    Normalize(b, 0.55);
    return b;
}

// A soft rising swish for panels that open.
Buffer Popup() {
    Buffer b(Samples(0.16));
    Add(b, Tone{.duration = 0.15,
                .from = 420,
                .to = 950,
                .wave = Wave::Sine,
                .env = {0.01, 0.06, 0.04},
                .gain = 0.6});
    Add(b, Hiss{.duration = 0.12,
                .kind = Filter::Kind::Band,
                .from = 1200,
                .to = 3200,
                .env = {0.02, 0.04, 0.04},
                .gain = 0.3,
                .seed = 41});
    Normalize(b, 0.55);
    return b;
}

// An upgrade bought: a fast climb up a major scale.
Buffer Upgrade() {
    Buffer b(Samples(0.5));
    const char* run[] = {"C5", "D5", "E5", "G5", "A5", "C6"};
    // The first five notes last 70 ms with a 20 ms release, so each starts to fall just as the
    // next begins 50 ms after it. Only the final note decays and rings on.
    for (int i = 0; i < 6; ++i)
        Add(b, Tone{.start = 0.05 * i,
                    .duration = i < 5 ? 0.07 : 0.2,
                    .from = MidiToHz(NoteNumber(run[i])),
                    .duty = 0.25,
                    .env = {0.002, i < 5 ? 0.0 : 0.09, 0.02},
                    .gain = 0.3});
    Soften(b, 6500, false);
    Normalize(b, 0.5);
    return b;
}

// A ball touching a wall or the floor: a short low bump.
Buffer BallBounce() {
    Buffer b(Samples(0.12));
    Add(b, Tone{.duration = 0.11,
                .from = 170,
                .to = 85,
                .wave = Wave::Sine,
                .env = {0.001, 0.035, 0.02},
                .gain = 0.9});
    Add(b, Hiss{.duration = 0.015,
                .kind = Filter::Kind::Low,
                .from = 900,
                .env = {0.0005, 0.005, 0.005},
                .gain = 0.6,
                .seed = 53});
    Normalize(b, 0.6);
    return b;
}

// The cannon's shield coming up: a shimmering chord.
Buffer Shield() {
    Buffer b(Samples(0.8));
    // Every note rises two semitones, the same ratio of about 1.122, and Add glides exponentially,
    // so the chord keeps its intervals all the way up.
    for (const char* n : {"E5", "A5", "C#6", "E6"})
        Add(b, Tone{.duration = 0.78,
                    .from = MidiToHz(NoteNumber(n)),
                    .to = MidiToHz(NoteNumber(n) + 2),
                    .wave = Wave::Triangle,
                    .env = {0.04, 0.35, 0.2},
                    .gain = 0.25,
                    .vibratoHz = 9,
                    .vibratoCents = 25});
    // Filter::Run caps the cutoff at kRate / 6, which is 7350 Hz. The sweep toward 9000 gets there
    // after about 0.39 s and stays at the cap for the rest of the hiss.
    Add(b, Hiss{.duration = 0.6,
                .kind = Filter::Kind::Band,
                .from = 5000,
                .to = 9000,
                .q = 0.6,
                .env = {0.05, 0.2, 0.2},
                .gain = 0.15,
                .seed = 67});
    Normalize(b, 0.55);
    return b;
}

// --- Music -----------------------------------------------------------------------------------

// Four bars of 4/4 looped: chords, a lead line and drum and bass patterns on a 16th grid.
struct Song {
    // Serves as the output file's name, without ".wav", and labels the error when the lead has the
    // wrong length.
    const char* name;
    double bpm;
    // The number of chords sets the number of bars, and with it the length of the loop.
    std::vector<std::string> chords;  // one per bar: "C", "Am", "Bb"
    // The lengths must add up to 16 per bar, rests included, or RenderSong throws.
    std::vector<std::string> lead;    // "E5:2" (note, length in 16ths) or "-:4" for a rest
    // One bar's pattern, repeated in every bar. RenderSong reads characters 0 to 15 of this and
    // the three patterns below without checking their length, so each needs at least 16. A
    // character with no meaning for its track is a silent step.
    const char* kick;                 // 16 steps a bar, 'x' plays
    const char* snare;
    const char* hat;   // 'x' plays, 'o' plays accented
    const char* bass;  // 'r' root, 'o' octave, 'f' fifth
};

struct Chord {
    int root;  // MIDI note in the fourth octave
    // Semitones above the root: 3 for minor, 4 for major. The fifth is not stored because
    // RenderSong uses 7 for both.
    int third;
};

// Knows only major and minor chords: a trailing 'm' is cut off and the rest goes to NoteNumber
// with octave 4. "Am" gives {69, 3} and "Bb" gives {70, 4}.
Chord ParseChord(const std::string& c) {
    bool minor = c.size() > 1 && c.back() == 'm';
    std::string root = minor ? c.substr(0, c.size() - 1) : c;
    return {NoteNumber(root + "4"), minor ? 3 : 4};
}

// Renders one whole loop: the pad, arpeggio, drums and bass bar by bar, then the lead across all
// bars, then the filter and level. Every Add passes wrap = true, so a sound that outlasts the loop
// carries on at its start instead of being cut.
Buffer RenderSong(const Song& song) {
    // Length of a 16th in seconds. At 120 bpm it is 0.125, so a bar lasts 2 s and a four-bar loop
    // 8 s, or 352800 samples.
    const double step = 60.0 / song.bpm / 4.0;
    const int bars = static_cast<int>(song.chords.size());
    Buffer b(Samples(step * 16 * bars));
    // Goes up by one for each noise burst, so no two hits share a seed. Adding, removing or
    // reordering hits shifts the seeds of all later ones and so changes their samples.
    std::uint32_t seed = 100;

    for (int bar = 0; bar < bars; ++bar) {
        Chord chord = ParseChord(song.chords[static_cast<std::size_t>(bar)]);
        const int tones[] = {chord.root, chord.root + chord.third, chord.root + 7};
        double barStart = step * 16 * bar;

        // Pad: the chord held under the bar.
        for (int t : tones)
            Add(b,
                Tone{.start = barStart,
                     .duration = step * 16,
                     .from = MidiToHz(t - 12),
                     .wave = Wave::Triangle,
                     .env = {0.06, 0.0, 0.12},
                     .gain = 0.06},
                true);
        for (int s = 0; s < 16; ++s) {
            double at = barStart + step * s;
            // Arpeggio: chord tones climbing in 16ths.
            const int arp[] = {tones[0], tones[1], tones[2], tones[0] + 12};
            Add(b,
                Tone{.start = at,
                     .duration = step * 0.9,
                     .from = MidiToHz(arp[s % 4]),
                     .duty = 0.25,
                     .env = {0.002, 0.05, 0.02},
                     .gain = 0.07},
                true);
            // The falling sine is the drum's body and the 6 ms low-passed noise after it is the
            // beater's click.
            if (song.kick[s] == 'x') {
                Add(b,
                    Tone{.start = at,
                         .duration = 0.2,
                         .from = 150,
                         .to = 42,
                         .wave = Wave::Sine,
                         .env = {0.001, 0.09, 0.03},
                         .gain = 0.75},
                    true);
                Add(b,
                    Hiss{.start = at,
                         .duration = 0.006,
                         .kind = Filter::Kind::Low,
                         .from = 3000,
                         .env = {0.0003, 0.002, 0.002},
                         .gain = 0.3,
                         .seed = seed++},
                    true);
            }
            // This can cross the loop point: BGM2 has a snare on step 15, and in the last bar it
            // starts at about 7.383 s and lasts 0.17 s in a 7.5 s loop, so its last 53 ms land at
            // the start.
            if (song.snare[s] == 'x') {
                Add(b,
                    Hiss{.start = at,
                         .duration = 0.17,
                         .kind = Filter::Kind::Band,
                         .from = 2200,
                         .q = 0.7,
                         .env = {0.001, 0.05, 0.04},
                         .gain = 0.55,
                         .seed = seed++},
                    true);
                Add(b,
                    Tone{.start = at,
                         .duration = 0.08,
                         .from = 200,
                         .to = 160,
                         .wave = Wave::Sine,
                         .env = {0.001, 0.03, 0.02},
                         .gain = 0.3},
                    true);
            }
            if (song.hat[s] == 'x' || song.hat[s] == 'o')
                Add(b,
                    Hiss{.start = at,
                         .duration = 0.05,
                         .kind = Filter::Kind::High,
                         .from = 7000,
                         .env = {0.0005, 0.012, 0.01},
                         .gain = song.hat[s] == 'o' ? 0.2 : 0.11,
                         .seed = seed++},
                    true);
            char n = song.bass[s];
            if (n == 'r' || n == 'o' || n == 'f') {
                // The bass root lies two octaves under the chord's. For a C chord (60), 'r' plays
                // 36, 'o' 48 and 'f' 43.
                int note = chord.root - 24 + (n == 'o' ? 12 : n == 'f' ? 7 : 0);
                // At 1.8 steps, notes two steps apart nearly touch, while notes on neighbouring
                // steps overlap.
                Add(b,
                    Tone{.start = at,
                         .duration = step * 1.8,
                         .from = MidiToHz(note),
                         .wave = Wave::Triangle,
                         .env = {0.003, 0.25, 0.03},
                         .gain = 0.45},
                    true);
                // Doubles the triangle at the same pitch; the square's stronger harmonics give the
                // start of the note an edge, and its shorter decay then leaves the triangle alone.
                Add(b,
                    Tone{.start = at,
                         .duration = step * 1.8,
                         .from = MidiToHz(note),
                         .duty = 0.5,
                         .env = {0.003, 0.08, 0.03},
                         .gain = 0.06},
                    true);
            }
        }
    }

    // Lead: a square with a little vibrato, an octave-up sine for shine.
    double at = 0;
    // Here `at` is the running position in seconds. Each token moves it on by its full length,
    // rests too, so one wrong length shifts every note after it.
    for (const std::string& token : song.lead) {
        std::size_t colon = token.find(':');
        double length = step * std::stoi(token.substr(colon + 1));
        std::string note = token.substr(0, colon);
        if (note != "-") {
            double f = MidiToHz(NoteNumber(note));
            // Sounding for 92% of the length leaves a small gap, so a repeated note is heard as a
            // new one.
            Add(b,
                Tone{.start = at,
                     .duration = length * 0.92,
                     .from = f,
                     .duty = 0.5,
                     .env = {0.004, 0.35, 0.03},
                     .gain = 0.16,
                     .vibratoHz = 5.5,
                     .vibratoCents = 10},
                true);
            Add(b,
                Tone{.start = at,
                     .duration = length * 0.92,
                     .from = f * 2,
                     .wave = Wave::Sine,
                     .env = {0.004, 0.2, 0.03},
                     .gain = 0.05},
                true);
        }
        at += length;
    }
    // The position is a sum of rounded doubles, hence a tolerance rather than an exact comparison.
    // A short lead would leave a hole before the repeat, and a long one would wrap over the
    // opening notes.
    if (std::fabs(at - step * 16 * bars) > 1e-9)
        throw std::logic_error(std::string(song.name) + ": the lead does not fill the loop");

    Soften(b, 9000, true);
    Normalize(b, 0.8);
    return b;
}

const Song kSongs[] = {
    // Lobby and most levels: bright, C major.
    {"BGM1",
     120,
     {"C", "G", "Am", "F"},
     {"E5:2", "G5:2", "C6:2", "G5:2", "A5:4", "G5:4", "D5:2", "G5:2", "B5:2", "G5:2",
      "A5:2", "G5:2", "D5:4", "C5:2", "E5:2", "A5:2", "E5:2", "G5:4", "E5:2", "D5:2",
      "C5:2", "D5:2", "E5:2", "G5:2", "A5:2", "G5:2", "E5:2", "D5:2"},
     "x...x...x...x...",
     "....x.......x...",
     "..x...x...x...x.",
     "r...r.o.r...r.o."},
    // Levels ending in 5: A minor, pushing.
    {"BGM2",
     128,
     {"Am", "F", "C", "G"},
     {"A4:2", "C5:2", "E5:2", "A5:2", "G5:2", "E5:2", "C5:2", "E5:2", "F5:3", "E5:1",
      "C5:2", "A4:2", "C5:4", "-:4",  "G4:2", "C5:2", "E5:2", "G5:2", "E5:2", "C5:2",
      "G5:4", "B4:2", "D5:2", "G5:2", "B5:2", "A5:4", "G5:2", "B4:2"},
     "x.....x.x...x...",
     "....x.......x..x",
     "x.x.x.x.x.x.x.x.",
     "r.r.o.r.r.r.o.f."},
    // Levels ending in 0: F major, busy hats.
    {"BGM3",
     126,
     {"F", "Dm", "Bb", "C"},
     {"F5:2", "A5:2", "C6:2", "A5:2",  "F5:2",  "A5:2", "C6:4",  "D5:2", "F5:2", "A5:2",
      "F5:2", "D6:4", "C6:4", "Bb4:2", "D5:2",  "F5:2", "Bb5:2", "A5:2", "F5:2", "D5:4",
      "C5:2", "E5:2", "G5:2", "C6:2",  "Bb5:2", "A5:2", "G5:2",  "E5:2"},
     "x...x...x...x.x.",
     "....x.......x...",
     "oxxxoxxxoxxxoxxx",
     "r.o.r.o.r.o.f.o."},
};

// The name becomes the file name, so it must differ from those in InterfaceSounds: both lists are
// written to the same directory, and a repeated name would overwrite the earlier file.
const Effect kEffects[] = {
    {"button_click", ButtonClick},
    {"coin_pickup", CoinPickup},
    {"ball_pop", BallPop},
    {"cannon_shot", CannonShot},
    {"level_clear", LevelClear},
    {"fail", Fail},
    {"popup", Popup},
    {"upgrade", Upgrade},
    {"ball_bounce", BallBounce},
    {"shield", Shield},
};

}  // namespace

// Returns 0 on success, 1 when rendering or writing fails and 2 for a wrong argument count. The
// output directory must already exist, because WriteWav only opens files.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    try {
        std::vector<Effect> effects(std::begin(kEffects), std::end(kEffects));
        for (const Effect& e : InterfaceSounds()) effects.push_back(e);
        for (const Effect& e : effects) {
            Buffer b = e.make();
            // 0.003 s is 132 samples; the gain falls from 131/132 to exactly 0 on the last sample,
            // so an effect cannot end in a click.
            FadeTail(b, 0.003);
            WriteWav(dir + "/" + e.name + ".wav", b);
        }
        // Songs skip FadeTail, since a fade at the end would be heard as a dip each time the loop
        // comes round.
        for (const Song& s : kSongs) WriteWav(dir + "/" + s.name + ".wav", RenderSong(s));
    } catch (const std::exception& e) {
        // The first failure ends the run, and files already written stay in the directory.
        std::fprintf(stderr, "synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
