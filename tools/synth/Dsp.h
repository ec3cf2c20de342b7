#pragma once
// The synthesizer's building blocks: oscillators (band-limited square and saw), envelopes,
// filtered noise from a fixed-seed generator, a state-variable filter, and the WAV writer.
// Nothing here reads a clock or the environment, so every sound comes out the same each run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<double>;

inline std::size_t Samples(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

inline double MidiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// "C4", "F#5", "Bb3" to a MIDI note number (C4 = 60).
inline int NoteNumber(const std::string& name) {
    static const int kPitch[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("note " + name);
    int pc = kPitch[name[0] - 'A'];
    std::size_t at = 1;
    if (at < name.size() && name[at] == '#')
        ++pc, ++at;
    else if (at < name.size() && name[at] == 'b')
        --pc, ++at;
    if (at >= name.size()) throw std::invalid_argument("octave missing in " + name);
    return 12 * (std::stoi(name.substr(at)) + 1) + pc;
}

// xorshift32: cheap, and the same sequence everywhere.
struct Noise {
    std::uint32_t state;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// Chamberlin state-variable filter; stable for cutoffs well below a sixth of the rate.
struct Filter {
    enum class Kind { Low, Band, High } kind = Kind::Low;
    double q = 1.0;  // damping: 2 is very soft, 0.5 is resonant
    double low = 0, band = 0;
    double Run(double in, double cutoff) {
        double f = 2.0 * std::sin(kPi * std::min(cutoff, kRate / 6.0) / kRate);
        low += f * band;
        double high = in - low - q * band;
        band += f * high;
        return kind == Kind::Low ? low : kind == Kind::Band ? band : high;
    }
};

enum class Wave { Sine, Square, Triangle, Saw };

// Smooths the jump of a square or saw over one sample either side (polyBLEP), which keeps
// their harmonics above half the sample rate from folding back as off-key whistles.
inline double Blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One sample of the wave at phase 0..1, dt being the phase step per sample.
inline double Shape(Wave w, double phase, double duty, double dt) {
    switch (w) {
        case Wave::Sine:
            return std::sin(2.0 * kPi * phase);
        case Wave::Square: {
            double down = phase + 1.0 - duty;
            return (phase < duty ? 1.0 : -1.0) + Blep(phase, dt) -
                   Blep(down - std::floor(down), dt);
        }
        case Wave::Triangle:
            return 4.0 * std::fabs(phase - 0.5) - 1.0;
        case Wave::Saw:
            return 2.0 * phase - 1.0 - Blep(phase, dt);
    }
    return 0.0;
}

// Amplitude over a note: a linear attack, an exponential decay (time constant `decay`, none
// when 0) and a linear release at the end, so no note starts or stops with a click.
struct Envelope {
    double attack = 0.004;
    double decay = 0.0;
    double release = 0.01;
    double At(double t, double duration) const {
        double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
        double d = decay > 0 ? std::exp(-t / decay) : 1.0;
        double r = release > 0 ? std::clamp((duration - t) / release, 0.0, 1.0) : 1.0;
        return a * d * r;
    }
};

struct Tone {
    double start = 0, duration = 0.1;  // seconds
    double from = 440, to = 0;         // Hz; `to` > 0 glides exponentially over the note
    Wave wave = Wave::Square;
    double duty = 0.5;
    Envelope env;
    double gain = 0.5;
    double vibratoHz = 0, vibratoCents = 0;
};

// Adds a tone; in a loop buffer (wrap) whatever runs past the end comes back at the start.
inline void Add(Buffer& out, const Tone& n, bool wrap = false) {
    std::size_t first = Samples(n.start), count = Samples(n.duration);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = n.to > 0 ? n.from * std::pow(n.to / n.from, t / n.duration) : n.from;
        if (n.vibratoCents > 0)
            f *= std::pow(2.0, n.vibratoCents / 1200.0 * std::sin(2.0 * kPi * n.vibratoHz * t));
        double v = Shape(n.wave, phase, n.duty, f / kRate) * n.env.At(t, n.duration) * n.gain;
        phase += f / kRate;
        phase -= std::floor(phase);
        std::size_t at = first + i;
        if (wrap)
            at %= out.size();
        else if (at >= out.size())
            break;
        out[at] += v;
    }
}

struct Hiss {
    double start = 0, duration = 0.1;
    Filter::Kind kind = Filter::Kind::Band;
    double from = 2000, to = 0;  // cutoff, Hz; `to` > 0 sweeps exponentially
    double q = 1.0;
    Envelope env;
    double gain = 0.5;
    std::uint32_t seed = 1;
};

inline void Add(Buffer& out, const Hiss& h, bool wrap = false) {
    Noise noise{h.seed * 2654435761u + 1u};
    Filter filter{h.kind, h.q};
    std::size_t first = Samples(h.start), count = Samples(h.duration);
    for (std::size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        double cutoff = h.to > 0 ? h.from * std::pow(h.to / h.from, t / h.duration) : h.from;
        double v = filter.Run(noise.Next(), cutoff) * h.env.At(t, h.duration) * h.gain;
        std::size_t at = first + i;
        if (wrap)
            at %= out.size();
        else if (at >= out.size())
            break;
        out[at] += v;
    }
}

// Low-pass over the whole buffer. A loop is filtered twice round and the second pass kept, so
// its end flows into its start without a step.
inline void Soften(Buffer& b, double cutoff, bool loop) {
    Filter f{Filter::Kind::Low, 1.2};
    if (loop)
        for (double v : b) f.Run(v, cutoff);
    for (double& v : b) v = f.Run(v, cutoff);
}

inline void Normalize(Buffer& b, double peak) {
    double m = 0;
    for (double v : b) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (double& v : b) v *= peak / m;
}

// Ramps the last milliseconds of an effect to silence, whatever filters left ringing.
inline void FadeTail(Buffer& b, double seconds) {
    std::size_t n = std::min(b.size(), Samples(seconds));
    for (std::size_t i = 0; i < n; ++i)
        b[b.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
}

// A struck bell (a glockenspiel bar): the fundamental and two inharmonic partials that die
// away faster, so it rings sweet rather than buzzing. `decay` is the fundamental's time
// constant in seconds.
inline void AddBell(Buffer& out, double start, double hz, double decay, double gain) {
    const double partials[][3] = {{1.0, 1.0, 1.0}, {2.76, 0.32, 0.4}, {5.4, 0.12, 0.2}};
    for (const auto& p : partials) {
        double f = hz * p[0];
        if (f > kRate / 3.0) continue;
        Add(out, Tone{.start = start,
                      .duration = decay * p[2] * 6.0,
                      .from = f,
                      .wave = Wave::Sine,
                      .env = {0.001, decay * p[2], 0.02},
                      .gain = gain * p[1]});
    }
}

// `count` tiny high bells scattered over [start, start + span] on the notes given (MIDI),
// picked by a seeded generator: the glitter over a reward.
inline void AddSparkle(Buffer& out, double start, double span, int count,
                       const std::vector<int>& notes, double gain, std::uint32_t seed) {
    Noise pick{seed * 2654435761u + 7u};
    for (int i = 0; i < count; ++i) {
        double at = start + span * (i + 0.5 * (pick.Next() + 1.0)) / count;
        std::size_t n = static_cast<std::size_t>((pick.Next() + 1.0) * 0.5 * notes.size());
        n = std::min(n, notes.size() - 1);
        double fade = 1.0 - 0.5 * i / std::max(1, count - 1);
        AddBell(out, at, MidiToHz(notes[n]), 0.05, gain * fade);
    }
}

// A single feedback echo (delay in seconds, each repeat `feedback` times the last), for a
// little room around bright sounds. The repeats that run past the end are dropped.
inline void Echo(Buffer& b, double delay, double feedback) {
    std::size_t d = Samples(delay);
    for (std::size_t i = d; i < b.size(); ++i) b[i] += feedback * b[i - d];
}

inline void Put(std::vector<unsigned char>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline void WriteWav(const std::string& path, const Buffer& b) {
    std::vector<unsigned char> out;
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    std::uint32_t data = static_cast<std::uint32_t>(b.size() * 2);
    tag("RIFF");
    Put(out, 36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 1, 2);  // mono
    Put(out, kRate, 4);
    Put(out, kRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    tag("data");
    Put(out, data, 4);
    for (double v : b) {
        long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        Put(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(s)) & 0xffffu, 2);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace synth
