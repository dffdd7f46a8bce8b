// The ten sound effects: 16-bit mono 22050 Hz PCM. Effects are synthesised
// here; the voice lines come from the eSpeak NG speech synthesiser, run in its
// synchronous mode with fixed voices and rates so that every run gives the
// same samples.
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "datagen.h"

namespace datagen {
namespace {

constexpr int kRate = 22050;
constexpr double kDt = 1.0 / kRate;
using Buffer = std::vector<double>;

Buffer Silence(double seconds) {
    return Buffer(static_cast<size_t>(seconds * kRate), 0.0);
}

void Mix(Buffer& into, const Buffer& what, double at, double gain = 1.0) {
    const size_t start = static_cast<size_t>(at * kRate);
    if (into.size() < start + what.size()) {
        into.resize(start + what.size(), 0.0);
    }
    for (size_t i = 0; i < what.size(); ++i) {
        into[start + i] += what[i] * gain;
    }
}

// A band-pass biquad (unity gain at the centre), run over a whole buffer.
Buffer BandPass(const Buffer& in, double freq, double q) {
    const double w0 = 2 * kPi * std::min(freq, kRate * 0.45) / kRate;
    const double alpha = std::sin(w0) / (2 * q);
    const double a0 = 1 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2 * std::cos(w0) / a0, a2 = (1 - alpha) / a0;
    Buffer out(in.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const double y = b0 * in[i] + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = in[i];
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    return out;
}

Buffer LowPass(const Buffer& in, double freq) {
    Buffer out(in.size());
    const double a = 1 - std::exp(-2 * kPi * freq / kRate);
    double y = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        y += a * (in[i] - y);
        out[i] = y;
    }
    return out;
}

Buffer Noise(Rng& rng, double seconds) {
    Buffer b(static_cast<size_t>(seconds * kRate));
    for (double& s : b) {
        s = rng.Range(-1.0, 1.0);
    }
    return b;
}

// Every note ends with a release: over its last `release` seconds (at most half
// of it) it falls by 60 dB at an even rate, so no note stops with a click.
constexpr double kRelease = 0.03;

void FadeOut(Buffer& b, double release) {
    const size_t n = std::min(b.size() / 2, static_cast<size_t>(release * kRate));
    for (size_t i = 0; i < n; ++i) {
        b[b.size() - n + i] *= std::pow(0.001, static_cast<double>(i + 1) / n);
    }
}

// A noise burst or other sound dying away with time constant `decay`, released at its end.
void Decay(Buffer& b, double decay) {
    for (size_t i = 0; i < b.size(); ++i) {
        b[i] *= std::exp(-static_cast<double>(i) * kDt / decay);
    }
    FadeOut(b, kRelease);
}

// A tone whose frequency follows `freq(t)`, with harmonics of the given weights,
// released over its last `release` seconds.
template <typename F, typename A>
Buffer Tone(double seconds, F freq, A amp, std::initializer_list<double> harmonics = {1.0},
            double release = kRelease) {
    Buffer b(static_cast<size_t>(seconds * kRate));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = i * kDt;
        phase += 2 * kPi * freq(t) * kDt;
        double s = 0;
        int h = 1;
        for (double w : harmonics) {
            s += w * std::sin(phase * h);
            ++h;
        }
        b[i] = s * amp(t);
    }
    FadeOut(b, release);
    return b;
}

// The common loudness of the effects (RMS over the part that sounds).
constexpr double kLoudness = 0.16;

// Scales a sound to `loudness` with its peak safely below full scale, fades
// its ends and converts it to 16-bit samples.
std::vector<int16_t> Finish(Buffer b, double loudness) {
    const size_t fade = std::min<size_t>(b.size() / 4, kRate / 300);
    for (size_t i = 0; i < fade; ++i) {
        b[i] *= static_cast<double>(i) / fade;
    }
    FadeOut(b, kRelease);
    double peak = 0;
    for (double s : b) {
        peak = std::max(peak, std::abs(s));
    }
    if (peak <= 0) {
        return std::vector<int16_t>(b.size(), 0);
    }
    // Loudness over the part that actually sounds (50 ms windows above a tenth of the peak).
    const size_t win = kRate / 20;
    double sum = 0;
    size_t count = 0;
    for (size_t start = 0; start < b.size(); start += win) {
        const size_t end = std::min(b.size(), start + win);
        double w = 0, wp = 0;
        for (size_t i = start; i < end; ++i) {
            w += b[i] * b[i];
            wp = std::max(wp, std::abs(b[i]));
        }
        if (wp > peak * 0.1) {
            sum += w;
            count += end - start;
        }
    }
    const double rms = std::sqrt(sum / std::max<size_t>(count, 1));
    const double gain = std::min(loudness / rms, 0.89 / peak);
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        const double v = std::clamp(b[i] * gain, -1.0, 1.0);
        out[i] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
    return out;
}

// --- Effects -----------------------------------------------------------------------

Buffer Pop() {
    Rng rng(0x909);
    Buffer b = Silence(0.2);
    Buffer crack = BandPass(Noise(rng, 0.09), 2600, 0.9);
    Decay(crack, 0.011);
    Mix(b, crack, 0.0, 2.5);
    Mix(b,
        Tone(
            0.16, [](double t) { return 90 + 260 * std::exp(-t / 0.02); },
            [](double t) { return std::exp(-t / 0.035); }),
        0.0, 0.8);
    return b;
}

Buffer Boing(double base, double length, double wobble) {
    return Tone(
        length,
        [=](double t) {
            const double rise = base * (1.0 + 0.9 * (1 - std::exp(-t / 0.035)));
            return rise * (1 + wobble * std::exp(-t / 0.28) * std::sin(2 * kPi * 11 * t));
        },
        [=](double t) { return std::min(1.0, t / 0.004) * std::exp(-t / (length * 0.38)); },
        {1.0, 0.45, 0.25, 0.12}, length * 0.3);
}

Buffer Vault() {
    Rng rng(0xFA11);
    Buffer b = Silence(1.0);
    // A slide whistle falling, then the bump on the floor.
    Mix(b,
        Tone(
            0.56,
            [](double t) {
                return (300 + 1100 * std::pow(1 - t / 0.56, 1.6)) *
                       (1 + 0.012 * std::sin(2 * kPi * 6 * t));
            },
            [](double t) { return std::min(1.0, t / 0.02) * (t < 0.5 ? 1.0 : (0.56 - t) / 0.06); },
            {1.0, 0.08}),
        0.0, 0.5);
    Mix(b,
        Tone(
            0.35, [](double t) { return 55 + 60 * std::exp(-t / 0.03); },
            [](double t) { return std::exp(-t / 0.1); }, {1.0}, 0.08),
        0.58, 1.4);
    Buffer thud = LowPass(Noise(rng, 0.25), 700);
    Decay(thud, 0.05);
    Mix(b, thud, 0.58, 3.0);
    // Something rattles after the fall.
    for (int i = 0; i < 4; ++i) {
        Buffer rattle = BandPass(Noise(rng, 0.05), 1800 + 400 * i, 2.0);
        Decay(rattle, 0.006);
        Mix(b, rattle, 0.7 + 0.06 * i + 0.01 * i * i, 0.5 / (1 + i));
    }
    return b;
}

Buffer Clap() {
    Rng rng(0xC1A9);
    Buffer b = Silence(1.4);
    const int claps = 110;
    for (int i = 0; i < claps; ++i) {
        // Claps are densest early and thin out at the end.
        const double t = 1.25 * std::pow(rng.Uniform(), 1.5);
        Buffer c = BandPass(Noise(rng, 0.06), rng.Range(900, 2400), 1.4);
        Decay(c, rng.Range(0.005, 0.009));
        Mix(b, c, t, rng.Range(0.4, 1.0));
    }
    return b;
}

Buffer SexyGroove() {
    Rng rng(0x6400E);
    const double beat = 60.0 / 112;
    const double s16 = beat / 4;
    Buffer b = Silence(beat * 4 + 0.3);
    auto swing = [&](int step) { return step * s16 + ((step % 2) ? s16 * 0.22 : 0.0); };
    // Funky bass: E2, with walks up to G and A.
    const struct {
        int step;
        double freq, len;
    } bass[] = {{0, 82.41, 0.22},  {3, 82.41, 0.1},   {4, 98.0, 0.12},  {6, 110.0, 0.2},
                {8, 82.41, 0.22},  {10, 123.47, 0.1}, {11, 110.0, 0.1}, {12, 98.0, 0.12},
                {14, 73.42, 0.16}, {15, 82.41, 0.3}};
    for (const auto& n : bass) {
        const double f = n.freq, len = n.len;
        // Held for `len`, then released.
        Buffer note = Tone(
            len + 0.06, [f](double) { return f; },
            [](double t) { return std::min(1.0, t / 0.005) * std::exp(-t / 0.25); },
            {1.0, 0.6, 0.35, 0.2, 0.12}, 0.06);
        Mix(b, LowPass(note, 900), swing(n.step), 0.9);
    }
    // Wah-wah chord stabs: E9.
    for (int step : {2, 7, 10, 13}) {
        for (double f : {164.81, 207.65, 293.66, 369.99}) {
            Buffer stab = Tone(
                0.16, [f](double t) { return f * (1 + 0.004 * std::sin(2 * kPi * 5 * t)); },
                [](double t) { return std::min(1.0, t / 0.01) * std::exp(-t / 0.08); },
                {1.0, 0.5, 0.33, 0.25, 0.2});
            // The wah: a band-pass sweeping up and back down over the stab.
            Buffer wah(stab.size());
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (size_t i = 0; i < stab.size(); ++i) {
                const double fc = 500 + 1500 * std::sin(kPi * std::min(1.0, i * kDt / 0.16));
                const double w0 = 2 * kPi * fc / kRate;
                const double alpha = std::sin(w0) / 6.0;
                const double a0 = 1 + alpha;
                const double y =
                    (alpha * stab[i] - alpha * x2 + 2 * std::cos(w0) * y1 - (1 - alpha) * y2) / a0;
                x2 = x1;
                x1 = stab[i];
                y2 = y1;
                y1 = y;
                wah[i] = y;
            }
            Mix(b, wah, swing(step), 0.22);
        }
    }
    // Drums: kick, snare, closed hi-hat.
    for (int step = 0; step < 16; ++step) {
        if (step == 0 || step == 6 || step == 8 || step == 11) {
            Mix(b,
                Tone(
                    0.2, [](double t) { return 50 + 100 * std::exp(-t / 0.025); },
                    [](double t) { return std::exp(-t / 0.07); }),
                swing(step), 0.9);
        }
        if (step == 4 || step == 12) {
            Buffer sn = BandPass(Noise(rng, 0.15), 1800, 0.8);
            Decay(sn, 0.04);
            Mix(b, sn, swing(step), 0.7);
        }
        Buffer hat = BandPass(Noise(rng, 0.05), 7000, 1.5);
        Decay(hat, step % 4 == 2 ? 0.03 : 0.012);
        Mix(b, hat, swing(step), 0.25);
    }
    return b;
}

Buffer Register() {
    Rng rng(0xCA54);
    Buffer b = Silence(1.0);
    // "Ka": the keys and the drawer's latch.
    for (double t : {0.0, 0.045, 0.1}) {
        Buffer click = BandPass(Noise(rng, 0.05), 3200, 1.2);
        Decay(click, 0.005);
        Mix(b, click, t, 1.2);
    }
    Buffer slide = LowPass(Noise(rng, 0.12), 500);
    for (size_t j = 0; j < slide.size(); ++j) {
        slide[j] *= std::sin(kPi * j / slide.size());
    }
    Mix(b, slide, 0.1, 1.5);
    // "Ching": the bell, rung out before the second is over.
    const struct {
        double f, decay, amp;
    } partials[] = {{2093, 0.5, 1.0},
                    {2637, 0.35, 0.6},
                    {4186, 0.3, 0.5},
                    {5274, 0.18, 0.35},
                    {6280, 0.12, 0.25}};
    for (const auto& p : partials) {
        const double f = p.f, d = p.decay;
        Mix(b,
            Tone(
                0.8, [f](double) { return f; },
                [d](double t) { return std::min(1.0, t / 0.002) * std::exp(-t / d); }, {1.0}, 0.25),
            0.16, p.amp * 0.5);
    }
    return b;
}

// --- Voices -----------------------------------------------------------------------------

// The synthesiser ends some sounds of a word abruptly. Where the level drops
// faster than 1.5 dB per millisecond, the gain eases it down beforehand instead.
void SoftenFalls(Buffer& b) {
    const size_t block = kRate / 1000;
    const size_t blocks = b.size() / block + 1;
    // Level of each 1 ms block: the RMS of the 5 ms around it.
    std::vector<double> level(blocks, 0.0);
    for (size_t k = 0; k < blocks; ++k) {
        const size_t from = k >= 2 ? (k - 2) * block : 0;
        const size_t to = std::min(b.size(), (k + 3) * block);
        double sum = 0;
        for (size_t i = from; i < to; ++i) {
            sum += b[i] * b[i];
        }
        level[k] = std::sqrt(sum / std::max<size_t>(to - from, 1));
    }
    // The highest level each block may have so that what follows is reached
    // falling no faster than the limit.
    const double perBlock = std::pow(10.0, 1.5 / 20);
    std::vector<double> gain(blocks, 1.0);
    double allowed = 1e9;
    for (size_t k = blocks; k-- > 0;) {
        allowed = std::min(level[k], allowed * perBlock);
        gain[k] = level[k] > 0 ? allowed / level[k] : 1.0;
    }
    for (size_t i = 0; i < b.size(); ++i) {
        const size_t k = i / block;
        const double frac = static_cast<double>(i % block) / block;
        b[i] *= gain[k] + (gain[std::min(k + 1, blocks - 1)] - gain[k]) * frac;
    }
}

std::vector<short>* g_speech = nullptr;

int OnSpeech(short* wav, int count, espeak_EVENT*) {
    if (wav != nullptr && count > 0 && g_speech != nullptr) {
        g_speech->insert(g_speech->end(), wav, wav + count);
    }
    return 0;
}

class Speaker {
public:
    Speaker() {
        rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate_ > 0) {
            espeak_SetSynthCallback(OnSpeech);
        }
    }
    ~Speaker() {
        if (rate_ > 0) {
            espeak_Terminate();
        }
    }
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    bool ok() const { return rate_ > 0; }

    // Speaks `text` and returns the samples at our rate, trimmed of silence.
    Buffer Say(const char* voice, const char* text, int wordsPerMinute, int pitch, int range) {
        std::vector<short> raw;
        g_speech = &raw;
        // The synthesiser's breath noise draws on the C library's generator.
        std::srand(20240);
        espeak_SetVoiceByName(voice);
        espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
        espeak_SetParameter(espeakPITCH, pitch, 0);
        espeak_SetParameter(espeakRANGE, range, 0);
        espeak_SetParameter(espeakVOLUME, 100, 0);
        espeak_Synth(text, std::strlen(text) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     nullptr);
        espeak_Synchronize();
        g_speech = nullptr;
        // Resample to our rate when the synthesiser runs at another.
        Buffer out;
        const double step = static_cast<double>(rate_) / kRate;
        for (double pos = 0; pos + 1 < raw.size(); pos += step) {
            const size_t i = static_cast<size_t>(pos);
            const double frac = pos - i;
            out.push_back((raw[i] * (1 - frac) + raw[i + 1] * frac) / 32768.0);
        }
        size_t first = 0, last = out.size();
        while (first < last && std::abs(out[first]) < 0.01)
            ++first;
        while (last > first && std::abs(out[last - 1]) < 0.01)
            --last;
        Buffer spoken(out.begin() + first, out.begin() + last);
        FadeOut(spoken, kRelease);
        SoftenFalls(spoken);
        return spoken;
    }

private:
    int rate_ = 0;
};

void Echo(Buffer& b, double delay, double gain) {
    const size_t d = static_cast<size_t>(delay * kRate);
    b.resize(b.size() + d * 2, 0.0);
    for (size_t i = b.size(); i-- > d;) {
        b[i] += b[i - d] * gain;
    }
}

Buffer Elvis(Speaker& sp) {
    Buffer b = sp.Say("en-us+m3", "Thank you. Thank you very much.", 130, 22, 45);
    Echo(b, 0.09, 0.22);
    return b;
}

Buffer OohLaLa(Speaker& sp) {
    Buffer b = sp.Say("fr", "Oh là là !", 115, 62, 95);
    Echo(b, 0.07, 0.15);
    return b;
}

// A choir pad under a sung "hallelujah": each syllable held on its note.
Buffer Hallelujah(Speaker& sp) {
    Buffer b = Silence(2.8);
    struct Syllable {
        const char* text;
        int pitch;
        double at, chordRoot;
    };
    const Syllable sung[] = {{"hal", 48, 0.05, 261.63},
                             {"le", 48, 0.45, 261.63},
                             {"lu", 66, 0.8, 349.23},
                             {"jah", 56, 1.3, 261.63}};
    for (const Syllable& s : sung) {
        Buffer v = sp.Say("en+f3", s.text, 80, s.pitch, 0);
        Mix(b, v, s.at, 0.9);
    }
    // The choir: three voices per chord, gently detuned, with vibrato.
    const struct {
        double at, len;
        double notes[3];
    } chords[] = {{0.0, 0.8, {261.63, 329.63, 392.0}},
                  {0.75, 0.6, {261.63, 349.23, 440.0}},
                  {1.3, 1.4, {261.63, 329.63, 392.0}}};
    for (const auto& c : chords) {
        for (double f : c.notes) {
            for (double detune : {-0.004, 0.0, 0.005}) {
                const double len = c.len;
                Buffer voice = Tone(
                    len,
                    [f, detune](double t) {
                        return f * (1 + detune) * (1 + 0.006 * std::sin(2 * kPi * 5.2 * t));
                    },
                    [len](double t) {
                        return std::min(1.0, t / 0.12) * std::min(1.0, (len - t) / 0.25);
                    },
                    {1.0, 0.5, 0.3, 0.18, 0.1});
                Mix(b, BandPass(voice, 800, 0.7), c.at, 0.08);
                Mix(b, voice, c.at, 0.025);
            }
        }
    }
    return b;
}

bool Write(const std::filesystem::path& dir, const char* name, const Buffer& b,
           double loudness = kLoudness) {
    return WriteWav(dir / name, Finish(b, loudness), kRate);
}

// The game plays the two boings 10 dB below full volume, so they are made as
// loud as their peak allows: in play they then sit a few dB under the pops
// instead of 10 dB under everything else.
constexpr double kBoingLoudness = 1.0;

}  // namespace

void AddSoundJobs(std::vector<Job>& jobs) {
    jobs.push_back({"sounds", [](const std::filesystem::path& dir) {
                        bool ok =
                            Write(dir, "pop.wav", Pop()) &&
                            Write(dir, "boing.wav", Boing(150, 0.5, 0.12), kBoingLoudness) &&
                            Write(dir, "boing2.wav", Boing(260, 0.32, 0.07), kBoingLoudness) &&
                            Write(dir, "Vault.wav", Vault()) && Write(dir, "clap.wav", Clap()) &&
                            Write(dir, "sexygroo.wav", SexyGroove()) &&
                            Write(dir, "Register.wav", Register());
                        Speaker speaker;
                        if (!speaker.ok()) {
                            return false;
                        }
                        return ok && Write(dir, "elvis.wav", Elvis(speaker)) &&
                               Write(dir, "ooh_lala.wav", OohLaLa(speaker)) &&
                               Write(dir, "hallelu.wav", Hallelujah(speaker));
                    }});
}

}  // namespace datagen
