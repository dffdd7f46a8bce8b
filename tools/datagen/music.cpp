// The game's music: a circus march of our own, a steam-calliope tune over an
// oom-pah bass with a bass drum and a tick, 80 bars of 2/4 at 126 beats a
// minute (about 76 s), written so that its end runs straight into its start:
// the game loops it. 16-bit mono 22050 Hz PCM, "music.wav".
//
// The tune is written below in scale steps of F major (0 = F4, 7 = F5; a
// trailing '#' or 'b' raises or lowers a step by a semitone, 'r' is a rest),
// each note with its length in eighths; every phrase is eight bars of four
// eighths, with one chord per bar.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "datagen.h"

namespace datagen {
namespace {

constexpr int kRate = 22050;
constexpr double kBeatsPerMinute = 126.0;
constexpr double kEighth = 60.0 / kBeatsPerMinute / 2.0;
constexpr double kBar = 4 * kEighth;
constexpr int kTonic = 65;  // F4

using Buffer = std::vector<double>;

struct Chord {
    int root;      // semitones above F
    int tones[4];  // semitones above the root
    int count;
};
constexpr Chord kF = {0, {0, 4, 7, 0}, 3};
constexpr Chord kF7 = {0, {0, 4, 7, 10}, 4};
constexpr Chord kC7 = {7, {0, 4, 7, 10}, 4};
constexpr Chord kDm = {2, {0, 3, 7, 0}, 3};
constexpr Chord kA7 = {4, {0, 4, 7, 10}, 4};
constexpr Chord kG7 = {2, {0, 4, 7, 10}, 4};
constexpr Chord kBb = {5, {0, 4, 7, 0}, 3};

struct Phrase {
    const char* melody;
    Chord chords[8];
};

// The march (A, and A2 with its other ending), the minor strain (B) and the
// trio in B flat (C, C2).
const Phrase kA = {
    "4:1 3#:1 4:1 5:1  4:2 2:2  3:1 2#:1 3:1 4:1  3:2 1:2 "
    "1:1 0#:1 1:1 2:1  3:1 4:1 6:1 4:1  2:2 4:2  7:3 r:1",
    {kF, kF, kC7, kC7, kC7, kC7, kF, kF}};
const Phrase kA2 = {
    "4:1 3#:1 4:1 5:1  4:2 2:2  3:1 2#:1 3:1 4:1  3:2 1:2 "
    "1:1 0#:1 1:1 2:1  3:1 4:1 6:1 4:1  6:1 4:1 3:1 1:1  0:3 r:1",
    {kF, kF, kC7, kC7, kC7, kC7, kC7, kF}};
const Phrase kB = {
    "5:2 7:2  9:2 8:1 7:1  8:2 4#:2  6:2 r:2 "
    "5:1 6:1 7:1 5:1  9:2 7:2  8:1 7:1 6:1 4:1  3:2 6:2",
    {kDm, kDm, kA7, kA7, kDm, kDm, kG7, kC7}};
const Phrase kC = {"3:3 4:1  5:2 3:2  2:3 3:1  4:4  4:3 5:1  6b:2 4:2  5:2 7:2  3:4",
                   {kBb, kBb, kF7, kF7, kF7, kF7, kBb, kBb}};
const Phrase kC2 = {"3:3 4:1  5:2 3:2  2:3 3:1  4:4  4:3 5:1  6b:2 4:2  5:1 4:1 3:1 2:1  3:3 r:1",
                    {kBb, kBb, kF7, kF7, kF7, kF7, kF7, kBb}};

// How each pass of a phrase is played.
struct Pass {
    const Phrase* phrase;
    int octave;    // of the tune, in octaves from F4
    bool doubled;  // a second pipe an octave above
    double level;  // of the tune
};
const Pass kForm[] = {
    {&kA, 0, false, 0.9},  {&kA2, 0, false, 0.9},  {&kB, 0, false, 0.85}, {&kA2, 0, true, 0.9},
    {&kC, -1, false, 0.8}, {&kC2, -1, false, 0.8}, {&kB, 0, true, 0.85},  {&kA2, 0, false, 0.9},
    {&kA, 0, true, 0.95},  {&kA2, 0, true, 0.95},
};

double Hz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

int StepToSemitones(int step) {
    static const int kScale[7] = {0, 2, 4, 5, 7, 9, 11};
    const int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
    return 12 * octave + kScale[step - 7 * octave];
}

void AddInto(Buffer& into, size_t at, const Buffer& what, double gain) {
    if (into.size() < at + what.size()) {
        into.resize(at + what.size(), 0.0);
    }
    for (size_t i = 0; i < what.size(); ++i) {
        into[at + i] += what[i] * gain;
    }
}

size_t SampleAt(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kRate));
}

// One calliope pipe: a breathy whistle with a quick vibrato, tuned a hair
// apart from its twin so the pair beats like steam pipes do.
Buffer Pipe(Rng& rng, double freq, double seconds) {
    const double release = 0.05;
    const size_t n = SampleAt(seconds + release);
    Buffer b(n, 0.0);
    const double phase0 = rng.Uniform() * 2 * kPi;
    const double vibRate = 6.2 + rng.Uniform() * 0.6;
    double phase = 0, twin = phase0;
    double noise = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double vib = 1.0 + 0.004 * std::sin(2 * kPi * vibRate * t + phase0);
        phase += 2 * kPi * freq * vib / kRate;
        twin += 2 * kPi * freq * 1.003 * vib / kRate;
        double v = 0;
        const double harmonics[] = {1.0, 0.32, 0.16, 0.06};
        for (int h = 0; h < 4; ++h) {
            if (freq * (h + 1) < kRate * 0.45) {
                v += harmonics[h] * (std::sin((h + 1) * phase) + 0.6 * std::sin((h + 1) * twin));
            }
        }
        noise = 0.9 * noise + 0.1 * (rng.Uniform() * 2 - 1);  // a little breath
        v += 0.5 * noise * std::sin(phase);
        double env = std::min(1.0, t / 0.018);
        if (t > seconds) {
            env *= std::max(0.0, 1.0 - (t - seconds) / release);
        }
        b[i] = v * env;
    }
    return b;
}

// The tuba's oom: a round low note that swells and dies away.
Buffer Tuba(double freq, double seconds) {
    const size_t n = SampleAt(seconds + 0.06);
    Buffer b(n, 0.0);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += 2 * kPi * freq / kRate;
        const double v = std::sin(phase) + 0.45 * std::sin(2 * phase) + 0.22 * std::sin(3 * phase) +
                         0.1 * std::sin(4 * phase);
        double env = std::min(1.0, t / 0.012) * (0.55 + 0.45 * std::exp(-t / 0.09));
        if (t > seconds) {
            env *= std::max(0.0, 1.0 - (t - seconds) / 0.06);
        }
        b[i] = v * env;
    }
    return b;
}

// The pah: a short reed-organ chord.
Buffer Pah(const Chord& chord, double seconds) {
    const size_t n = SampleAt(seconds + 0.03);
    Buffer b(n, 0.0);
    for (int k = 0; k < chord.count; ++k) {
        // Voiced around A3..F4.
        int midi = kTonic - 12 + chord.root + chord.tones[k];
        while (midi < 57) {
            midi += 12;
        }
        while (midi > 67) {
            midi -= 12;
        }
        const double freq = Hz(midi);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            phase += 2 * kPi * freq / kRate;
            double v = 0;
            for (int h = 1; h <= 6; h += 1) {
                v += std::sin(h * phase) / (h * (h % 2 == 0 ? 2.0 : 1.0));
            }
            double env = std::min(1.0, t / 0.006) * std::exp(-t / 0.25);
            if (t > seconds) {
                env *= std::max(0.0, 1.0 - (t - seconds) / 0.03);
            }
            b[i] += v * env;
        }
    }
    return b;
}

Buffer Kick() {
    const size_t n = SampleAt(0.18);
    Buffer b(n, 0.0);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += 2 * kPi * (48.0 + 70.0 * std::exp(-t / 0.03)) / kRate;
        b[i] = std::sin(phase) * std::exp(-t / 0.06);
    }
    return b;
}

Buffer Tick(Rng& rng) {
    const size_t n = SampleAt(0.04);
    Buffer b(n, 0.0);
    double prev = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double white = rng.Uniform() * 2 - 1;
        b[i] = (white - prev) * std::exp(-t / 0.012);  // a crude high pass
        prev = white;
    }
    return b;
}

struct Note {
    int semitones;  // above F4; unused for a rest
    bool rest;
    int eighths;
};

std::vector<Note> ParseMelody(const char* text) {
    std::vector<Note> notes;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        const size_t colon = token.find(':');
        std::string pitch = token.substr(0, colon);
        Note note{0, false, std::stoi(token.substr(colon + 1))};
        if (pitch == "r") {
            note.rest = true;
        } else {
            int alter = 0;
            if (pitch.back() == '#') {
                alter = 1;
                pitch.pop_back();
            } else if (pitch.back() == 'b') {
                alter = -1;
                pitch.pop_back();
            }
            note.semitones = StepToSemitones(std::stoi(pitch)) + alter;
        }
        notes.push_back(note);
    }
    return notes;
}

Buffer March() {
    Rng rng(0x0C1C05);
    int bars = 0;
    for (const Pass& pass : kForm) {
        (void)pass;
        bars += 8;
    }
    const size_t loop = SampleAt(bars * kBar);
    Buffer out(loop + SampleAt(2.0), 0.0);
    const Buffer kick = Kick();

    int bar = 0;
    for (const Pass& pass : kForm) {
        const Phrase& phrase = *pass.phrase;
        // The tune.
        double at = bar * kBar;
        for (const Note& note : ParseMelody(phrase.melody)) {
            const double length = note.eighths * kEighth;
            if (!note.rest) {
                const int midi = kTonic + note.semitones + 12 * pass.octave;
                const double held = length * (note.eighths == 1 ? 0.7 : 0.86);
                AddInto(out, SampleAt(at), Pipe(rng, Hz(midi), held), 0.22 * pass.level);
                if (pass.doubled) {
                    AddInto(out, SampleAt(at), Pipe(rng, Hz(midi + 12), held), 0.09 * pass.level);
                }
            }
            at += length;
        }
        // Oom on the first beat (root, then the fifth when the chord stays),
        // pah on the second; the drum with the oom, a tick with the pah.
        for (int b = 0; b < 8; ++b) {
            const Chord& chord = phrase.chords[b];
            const bool repeat = b > 0 && phrase.chords[b - 1].root == chord.root && b % 2 == 1;
            int bass = kTonic - 24 + chord.root + (repeat ? 7 : 0);
            if (bass > kTonic - 17) {
                bass -= 12;
            }
            const double start = (bar + b) * kBar;
            AddInto(out, SampleAt(start), Tuba(Hz(bass), kEighth * 1.3), 0.30);
            AddInto(out, SampleAt(start), kick, 0.35);
            AddInto(out, SampleAt(start + 2 * kEighth), Pah(chord, kEighth * 0.8), 0.09);
            AddInto(out, SampleAt(start + 2 * kEighth), Tick(rng), 0.06);
            // In the last bars of the louder passes the drum also fills the off-beat.
            if (pass.doubled && b == 7) {
                AddInto(out, SampleAt(start + 3 * kEighth), kick, 0.25);
            }
        }
        bar += 8;
    }
    // What rings past the end sounds over the start, so the loop has no seam.
    for (size_t i = loop; i < out.size(); ++i) {
        out[i - loop] += out[i];
    }
    out.resize(loop);
    return out;
}

std::vector<int16_t> ToPcm(const Buffer& b) {
    double peak = 0;
    for (double s : b) {
        peak = std::max(peak, std::abs(s));
    }
    const double gain = peak > 0 ? 0.7 / peak : 0.0;  // about 3 dB of headroom
    std::vector<int16_t> pcm(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(b[i] * gain, -1.0, 1.0) * 32767.0));
    }
    return pcm;
}

}  // namespace

void AddMusicJobs(std::vector<Job>& jobs) {
    jobs.push_back({"music", [](const std::filesystem::path& dir) {
                        return WriteWav(dir / "music.wav", ToPcm(March()), kRate);
                    }});
}

}  // namespace datagen
