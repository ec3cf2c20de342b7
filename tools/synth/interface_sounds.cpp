// The interface's sounds: buttons, panels, speed changes, the result screens' score and coin
// rewards, the title. Bright and short (every one under a second), in C major so that any two
// that overlap still agree.
#include "Sounds.h"

namespace synth {
namespace {

double Hz(const char* note) {
    return MidiToHz(NoteNumber(note));
}

// A generic button: a soft, round blip that rises a little.
Buffer Button() {
    Buffer b(Samples(0.09));
    Add(b, Tone{.duration = 0.08,
                .from = 620,
                .to = 940,
                .wave = Wave::Sine,
                .env = {0.001, 0.025, 0.02},
                .gain = 0.8});
    Add(b, Tone{.duration = 0.05,
                .from = 1880,
                .wave = Wave::Triangle,
                .env = {0.0005, 0.01, 0.01},
                .gain = 0.15});
    Normalize(b, 0.65);
    return b;
}

// Tap to continue: a light, high double tick.
Buffer TapButton() {
    Buffer b(Samples(0.1));
    for (int i = 0; i < 2; ++i)
        Add(b, Tone{.start = 0.045 * i,
                    .duration = 0.045,
                    .from = i == 0 ? 1760.0 : 2350.0,
                    .wave = Wave::Sine,
                    .env = {0.0005, 0.012, 0.01},
                    .gain = i == 0 ? 0.5 : 0.6});
    Add(b, Hiss{.duration = 0.004,
                .kind = Filter::Kind::High,
                .from = 5000,
                .env = {0.0002, 0.0015, 0.001},
                .gain = 0.25,
                .seed = 101});
    Normalize(b, 0.6);
    return b;
}

// A panel pops open: a bubbly upward bloop with a small chime on top.
Buffer PopupNormal() {
    Buffer b(Samples(0.26));
    Add(b, Tone{.duration = 0.12,
                .from = 280,
                .to = 820,
                .wave = Wave::Sine,
                .env = {0.002, 0.05, 0.03},
                .gain = 0.8});
    Add(b, Tone{.duration = 0.1,
                .from = 560,
                .to = 1640,
                .wave = Wave::Triangle,
                .env = {0.002, 0.03, 0.03},
                .gain = 0.15});
    AddBell(b, 0.07, Hz("E6"), 0.05, 0.25);
    Normalize(b, 0.6);
    return b;
}

// A panel or the camera sliding: a breathy whoosh that rises and settles.
Buffer Move() {
    Buffer b(Samples(0.28));
    Add(b, Hiss{.duration = 0.27,
                .kind = Filter::Kind::Band,
                .from = 700,
                .to = 3600,
                .q = 1.1,
                .env = {0.08, 0.07, 0.1},
                .gain = 1.0,
                .seed = 103});
    Add(b, Tone{.duration = 0.24,
                .from = 300,
                .to = 520,
                .wave = Wave::Sine,
                .env = {0.07, 0.08, 0.08},
                .gain = 0.18});
    Normalize(b, 0.5);
    return b;
}

// The game speeds up: three quick rising notes over a climbing swish.
Buffer SpeedUp() {
    Buffer b(Samples(0.36));
    const char* run[] = {"C5", "E5", "G5", "C6"};
    for (int i = 0; i < 4; ++i)
        Add(b, Tone{.start = 0.055 * i,
                    .duration = i < 3 ? 0.07 : 0.17,
                    .from = Hz(run[i]),
                    .duty = 0.25,
                    .env = {0.002, i < 3 ? 0.0 : 0.07, 0.02},
                    .gain = 0.3});
    Add(b, Hiss{.duration = 0.3,
                .kind = Filter::Kind::Band,
                .from = 1200,
                .to = 6000,
                .env = {0.05, 0.1, 0.06},
                .gain = 0.25,
                .seed = 107});
    Soften(b, 7000, false);
    Normalize(b, 0.5);
    return b;
}

// The game slows down: the mirror of speeding up, falling and mellower.
Buffer SpeedDown() {
    Buffer b(Samples(0.36));
    const char* run[] = {"C6", "G5", "E5", "C5"};
    for (int i = 0; i < 4; ++i)
        Add(b, Tone{.start = 0.055 * i,
                    .duration = i < 3 ? 0.07 : 0.17,
                    .from = Hz(run[i]),
                    .to = i < 3 ? 0.0 : Hz(run[i]) * 0.94,
                    .wave = Wave::Triangle,
                    .env = {0.002, i < 3 ? 0.0 : 0.08, 0.02},
                    .gain = 0.45});
    Add(b, Hiss{.duration = 0.3,
                .kind = Filter::Kind::Band,
                .from = 5000,
                .to = 900,
                .env = {0.03, 0.1, 0.06},
                .gain = 0.2,
                .seed = 109});
    Soften(b, 6000, false);
    Normalize(b, 0.5);
    return b;
}

// A new cannon: a little brass fanfare, "ta-ta-taaa", with glitter as it lands.
Buffer CannonGet() {
    Buffer b(Samples(0.95));
    struct Hit {
        double at, length;
        const char* notes[3];
    };
    const Hit hits[] = {{0.0, 0.1, {"G4", "C5", "E5"}},
                        {0.12, 0.1, {"G4", "C5", "E5"}},
                        {0.24, 0.66, {"C5", "E5", "G5"}}};
    for (const Hit& h : hits) {
        for (const char* n : h.notes)
            Add(b, Tone{.start = h.at,
                        .duration = h.length,
                        .from = Hz(n),
                        .wave = Wave::Saw,
                        .env = {0.01, h.length > 0.2 ? 0.35 : 0.0, 0.04},
                        .gain = 0.14,
                        .vibratoHz = h.length > 0.2 ? 5.5 : 0.0,
                        .vibratoCents = h.length > 0.2 ? 14.0 : 0.0});
        Add(b, Tone{.start = h.at,
                    .duration = h.length,
                    .from = Hz(h.notes[0]) / 2,
                    .wave = Wave::Triangle,
                    .env = {0.005, h.length > 0.2 ? 0.3 : 0.0, 0.04},
                    .gain = 0.35});
    }
    Soften(b, 4200, false);
    AddSparkle(b, 0.3, 0.5, 7, {84, 88, 91, 96}, 0.12, 113);
    Normalize(b, 0.65);
    return b;
}

// The level's score shown: two bright bell strokes, a fifth apart.
Buffer ScoreNormal() {
    Buffer b(Samples(0.5));
    AddBell(b, 0.0, Hz("G5"), 0.09, 0.5);
    AddBell(b, 0.09, Hz("D6"), 0.12, 0.55);
    Echo(b, 0.11, 0.25);
    Normalize(b, 0.6);
    return b;
}

// A new best score: a bell arpeggio up two octaves onto a ringing chord, glitter on top.
Buffer ScoreBest() {
    Buffer b(Samples(0.98));
    const char* run[] = {"C5", "E5", "G5", "C6", "E6"};
    for (int i = 0; i < 5; ++i) AddBell(b, 0.06 * i, Hz(run[i]), 0.08, 0.4);
    for (const char* n : {"C6", "E6", "G6"}) AddBell(b, 0.32, Hz(n), 0.14, 0.3);
    for (const char* n : {"C5", "G5"})
        Add(b, Tone{.start = 0.32,
                    .duration = 0.62,
                    .from = Hz(n),
                    .duty = 0.3,
                    .env = {0.01, 0.25, 0.2},
                    .gain = 0.08,
                    .vibratoHz = 6,
                    .vibratoCents = 10});
    AddSparkle(b, 0.34, 0.4, 9, {91, 96, 100, 103}, 0.12, 127);
    Echo(b, 0.09, 0.2);
    Soften(b, 9000, false);
    Normalize(b, 0.65);
    return b;
}

// One coin landing in the purse: two quick square notes, like the pickup but smaller.
void AddCoin(Buffer& b, double at, double hz, double gain) {
    Add(b, Tone{.start = at,
                .duration = 0.05,
                .from = hz,
                .duty = 0.5,
                .env = {0.001, 0.0, 0.01},
                .gain = gain});
    Add(b, Tone{.start = at + 0.045,
                .duration = 0.16,
                .from = hz * 1.335,  // a fourth up
                .duty = 0.5,
                .env = {0.001, 0.05, 0.04},
                .gain = gain});
}

// The bonus paid: a cascade of coins climbing, then glitter.
Buffer BonusCoin() {
    Buffer b(Samples(0.9));
    const char* run[] = {"B5", "C6", "D6", "E6", "G6", "A6"};
    for (int i = 0; i < 6; ++i) AddCoin(b, 0.075 * i, Hz(run[i]), 0.2);
    AddSparkle(b, 0.42, 0.3, 6, {96, 100, 103, 108}, 0.15, 131);
    Soften(b, 7500, false);
    Normalize(b, 0.6);
    return b;
}

// Offline earnings collected: a purse shaken (a rattle of clinks) and a last bright coin.
Buffer OffCoin() {
    Buffer b(Samples(0.7));
    Noise pick{977};
    for (int i = 0; i < 9; ++i) {
        double at = 0.035 * i + 0.01 * (pick.Next() + 1.0);
        Add(b, Hiss{.start = at,
                    .duration = 0.03,
                    .kind = Filter::Kind::Band,
                    .from = 5200 + 900 * pick.Next(),
                    .q = 0.3,
                    .env = {0.0005, 0.006, 0.01},
                    .gain = 0.35,
                    .seed = 200u + static_cast<std::uint32_t>(i)});
        AddBell(b, at, 2600 + 500 * pick.Next(), 0.02, 0.12);
    }
    AddCoin(b, 0.36, Hz("E6"), 0.28);
    Soften(b, 8000, false);
    Normalize(b, 0.6);
    return b;
}

// The level cleared on the result screen: a bright chord stab with a crash, ringing out.
Buffer ClearLevel() {
    Buffer b(Samples(0.9));
    Add(b, Tone{.duration = 0.1,
                .from = Hz("G4"),
                .wave = Wave::Saw,
                .env = {0.004, 0.0, 0.02},
                .gain = 0.18});
    for (const char* n : {"C5", "E5", "G5", "C6"})
        Add(b, Tone{.start = 0.1,
                    .duration = 0.78,
                    .from = Hz(n),
                    .wave = Wave::Saw,
                    .env = {0.006, 0.3, 0.25},
                    .gain = 0.12,
                    .vibratoHz = 5.5,
                    .vibratoCents = 10});
    Add(b, Tone{.start = 0.1,
                .duration = 0.78,
                .from = Hz("C3"),
                .wave = Wave::Triangle,
                .env = {0.004, 0.3, 0.25},
                .gain = 0.45});
    Soften(b, 5000, false);
    Add(b, Hiss{.start = 0.1,
                .duration = 0.7,
                .kind = Filter::Kind::High,
                .from = 6000,
                .env = {0.002, 0.12, 0.2},
                .gain = 0.08,
                .seed = 137});
    AddSparkle(b, 0.2, 0.55, 8, {84, 88, 91, 96, 100}, 0.1, 139);
    Normalize(b, 0.65);
    return b;
}

// A small success: two bell notes up a fourth.
Buffer Clear() {
    Buffer b(Samples(0.48));
    AddBell(b, 0.0, Hz("G5"), 0.07, 0.45);
    AddBell(b, 0.08, Hz("C6"), 0.13, 0.55);
    Add(b, Tone{.start = 0.08,
                .duration = 0.38,
                .from = Hz("C5"),
                .wave = Wave::Triangle,
                .env = {0.005, 0.13, 0.1},
                .gain = 0.2});
    Echo(b, 0.1, 0.2);
    Normalize(b, 0.6);
    return b;
}

// Carrying on after a loss: a rising sweep that opens into a warm major arpeggio.
Buffer Continue() {
    Buffer b(Samples(0.82));
    Add(b, Tone{.duration = 0.22,
                .from = 260,
                .to = 1050,
                .wave = Wave::Triangle,
                .env = {0.02, 0.0, 0.04},
                .gain = 0.3});
    const char* run[] = {"E5", "G#5", "B5", "E6"};
    for (int i = 0; i < 4; ++i)
        Add(b, Tone{.start = 0.2 + 0.07 * i,
                    .duration = i < 3 ? 0.5 - 0.07 * i : 0.4,
                    .from = Hz(run[i]),
                    .duty = 0.35,
                    .env = {0.004, 0.18, 0.12},
                    .gain = 0.18,
                    .vibratoHz = 6,
                    .vibratoCents = 10});
    Add(b, Hiss{.duration = 0.25,
                .kind = Filter::Kind::Band,
                .from = 900,
                .to = 5000,
                .env = {0.1, 0.0, 0.05},
                .gain = 0.2,
                .seed = 149});
    Soften(b, 7000, false);
    AddSparkle(b, 0.45, 0.3, 5, {88, 92, 95, 100}, 0.1, 151);
    Normalize(b, 0.6);
    return b;
}

// The title logo: a whoosh in, then a bright stroke with a bell motif and glitter.
Buffer TitleLogo() {
    Buffer b(Samples(0.98));
    Add(b, Hiss{.duration = 0.26,
                .kind = Filter::Kind::Band,
                .from = 500,
                .to = 5000,
                .q = 0.9,
                .env = {0.2, 0.0, 0.05},
                .gain = 0.35,
                .seed = 157});
    Add(b, Tone{.start = 0.24,
                .duration = 0.12,
                .from = 160,
                .to = 60,
                .wave = Wave::Sine,
                .env = {0.001, 0.05, 0.03},
                .gain = 0.6});
    for (const char* n : {"C5", "G5", "E6"})
        Add(b, Tone{.start = 0.24,
                    .duration = 0.7,
                    .from = Hz(n),
                    .duty = 0.3,
                    .env = {0.004, 0.25, 0.25},
                    .gain = 0.1,
                    .vibratoHz = 5,
                    .vibratoCents = 8});
    const char* motif[] = {"C6", "G6", "E6", "C7"};
    for (int i = 0; i < 4; ++i) AddBell(b, 0.24 + 0.09 * i, Hz(motif[i]), 0.1, 0.3);
    AddSparkle(b, 0.55, 0.3, 6, {96, 100, 103, 108}, 0.08, 163);
    Echo(b, 0.12, 0.22);
    Soften(b, 9000, false);
    Normalize(b, 0.65);
    return b;
}

}  // namespace

const std::vector<Effect>& InterfaceSounds() {
    static const std::vector<Effect> sounds = {
        {"button", Button},
        {"tap_button", TapButton},
        {"popup_nomal", PopupNormal},
        {"move", Move},
        {"speed_up", SpeedUp},
        {"speed_down", SpeedDown},
        {"cannon_get", CannonGet},
        {"score_normal", ScoreNormal},
        {"score_best", ScoreBest},
        {"bonus_coin", BonusCoin},
        {"off_coin", OffCoin},
        {"clear_level", ClearLevel},
        {"clear", Clear},
        {"continue", Continue},
        {"title_rogo", TitleLogo},
    };
    return sounds;
}

}  // namespace synth
