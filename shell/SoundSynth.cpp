#include "shell/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace rl {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;
constexpr int kRate = SoundSynth::kRate;

float Midi(int note) { return 440.f * std::pow(2.f, (note - 69) / 12.f); }

// A mono buffer of fixed length. Loop buffers wrap what is written past
// their end to their start, so a ringing note carries across the seam.
struct Track {
    std::vector<float> s;
    bool loop = false;

    Track(float seconds, bool isLoop) : s(static_cast<size_t>(std::lround(seconds * kRate)), 0.f), loop(isLoop) {}

    void Add(long index, float v) {
        const long n = static_cast<long>(s.size());
        if (loop) index = ((index % n) + n) % n;
        else if (index < 0 || index >= n) return;
        s[static_cast<size_t>(index)] += v;
    }
};

// Partials of a struck or plucked tone: frequency ratio, level, decay time.
struct Partial {
    float ratio, level, tau;
};

// A struck tone (bells, music box, marimba): a quick attack, then each
// partial dies away on its own time constant; gone after `ring` seconds.
void Strike(Track& t, float at, float freq, float amp, std::initializer_list<Partial> partials, float ring,
            float attack = 0.004f) {
    // Each partial is a rotating phasor shrinking by a fixed factor per
    // sample: the same damped sine as exp(-t / tau) * sin(w t), without a
    // call to exp or sin per sample (the music has hundreds of notes).
    struct Osc {
        double re = 0, im = 0, cosW = 1, sinW = 0, decay = 1;
        float level = 0;
    };
    std::vector<Osc> osc;
    for (const Partial& p : partials) {
        const double w = 2.0 * 3.14159265358979 * freq * p.ratio / kRate;
        Osc o;
        o.re = 1;  // phasor at angle 0: its imaginary part is the sine
        o.cosW = std::cos(w);
        o.sinW = std::sin(w);
        o.decay = std::exp(-1.0 / (p.tau * kRate));
        o.level = p.level;
        osc.push_back(o);
    }
    const long start = std::lround(at * kRate);
    const long n = std::lround(ring * kRate);
    for (long i = 0; i < n; ++i) {
        const float time = static_cast<float>(i) / kRate;
        const float a = std::min(1.f, time / attack);
        // The last 30 ms fade to zero so a cut ring never clicks.
        const float tail = std::min(1.f, (ring - time) / 0.03f);
        double v = 0;
        for (Osc& o : osc) {
            v += o.level * o.im;
            const double re = (o.re * o.cosW - o.im * o.sinW) * o.decay;
            o.im = (o.re * o.sinW + o.im * o.cosW) * o.decay;
            o.re = re;
        }
        t.Add(start + i, amp * a * tail * static_cast<float>(v));
    }
}

void MusicBox(Track& t, float at, float freq, float amp) {
    Strike(t, at, freq, amp, {{1, 1, 0.7f}, {2, 0.18f, 0.35f}, {4.02f, 0.06f, 0.12f}}, 1.8f);
}

void Marimba(Track& t, float at, float freq, float amp) {
    Strike(t, at, freq, amp, {{1, 1, 0.35f}, {3.98f, 0.12f, 0.05f}, {10.f, 0.02f, 0.02f}}, 0.9f, 0.003f);
}

void Bass(Track& t, float at, float freq, float amp, float length) {
    Strike(t, at, freq, amp, {{1, 1, 0.6f}, {2, 0.15f, 0.3f}}, length, 0.012f);
}

// A held, soft chord tone with a slow swell: two slightly detuned sines and
// a faint octave, as undamped phasors.
void Pad(Track& t, float at, float freq, float amp, float length) {
    struct Osc {
        double re = 1, im = 0, cosW = 1, sinW = 0;
        float level = 0;
    };
    std::array<Osc, 3> osc;
    const std::array<std::pair<double, float>, 3> parts = {{{1.0, 1.f}, {1.004, 0.7f}, {2.0, 0.12f}}};
    for (size_t k = 0; k < osc.size(); ++k) {
        const double w = 2.0 * 3.14159265358979 * freq * parts[k].first / kRate;
        osc[k].cosW = std::cos(w);
        osc[k].sinW = std::sin(w);
        osc[k].level = parts[k].second;
    }
    const long start = std::lround(at * kRate);
    const float release = 0.5f;
    const long n = std::lround((length + release) * kRate);
    for (long i = 0; i < n; ++i) {
        const float time = static_cast<float>(i) / kRate;
        float env = std::min(1.f, time / 0.35f);
        if (time > length) env *= std::max(0.f, 1.f - (time - length) / release);
        double v = 0;
        for (Osc& o : osc) {
            v += o.level * o.im;
            const double re = o.re * o.cosW - o.im * o.sinW;
            o.im = o.re * o.sinW + o.im * o.cosW;
            o.re = re;
        }
        t.Add(start + i, amp * env * static_cast<float>(v));
    }
}

// A tone whose pitch glides from f0 to f1 (exponentially) under a smooth
// rise-and-fall envelope.
void Glide(Track& t, float at, float f0, float f1, float length, float amp) {
    const long start = std::lround(at * kRate);
    const long n = std::lround(length * kRate);
    float phase = 0, phase5 = 0;
    for (long i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(n);
        const float f = f0 * std::pow(f1 / f0, x);
        phase += kTwoPi * f / kRate;
        phase5 += kTwoPi * f * 1.5f / kRate;
        const float env = std::sin(kPi * x) * std::sin(kPi * x);
        t.Add(start + i, amp * env * (std::sin(phase) + 0.3f * std::sin(phase5)));
    }
}

// Deterministic white noise.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.f - 1.f;
    }
};

// One-pole low-pass coefficient for a corner frequency.
float LowPassK(float hz) { return 1.f - std::exp(-kTwoPi * hz / kRate); }

// Smooths a whole track with a one-pole low-pass (loops: run over the loop
// twice so the filter state at the seam matches).
void Soften(Track& t, float hz) {
    const float k = LowPassK(hz);
    float y = 0;
    if (t.loop)
        for (float v : t.s) y += k * (v - y);
    for (float& v : t.s) {
        y += k * (v - y);
        v = y;
    }
}

void Normalize(Track& t, float peak) {
    float m = 0;
    for (float v : t.s) m = std::max(m, std::abs(v));
    if (m <= 0) return;
    const float g = peak / m;
    for (float& v : t.s) v *= g;
}

// ---- music ----

struct Note {
    float beat, beats;
    int midi;
};

// Calm 4/4 in C major: music box tune over a pad and a soft bass.
std::vector<float> MenuMusic() {
    constexpr float kBeat = 60.f / 88.f;
    constexpr int kBars = 8;
    Track t(kBars * 4 * kBeat, true);
    // Chord roots (bass octave) and triads, one per bar: C Am F G C Am Dm G.
    const std::array<int, kBars> roots = {48, 45, 41, 43, 48, 45, 50, 43};
    const std::array<std::array<int, 3>, kBars> chords = {{
        {60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62},
        {60, 64, 67}, {57, 60, 64}, {50, 53, 57}, {55, 59, 62},
    }};
    const Note melody[] = {
        {0, 1, 76}, {1, 1, 79}, {2, 2, 84},               // C
        {4, 1, 81}, {5, 1, 79}, {6, 2, 76},               // Am
        {8, 1, 77}, {9, 1, 81}, {10, 1, 84}, {11, 1, 81}, // F
        {12, 3, 79}, {15, 1, 74},                         // G
        {16, 1, 76}, {17, 1, 79}, {18, 1, 84}, {19, 1, 88},
        {20, 1, 86}, {21, 1, 84}, {22, 2, 81},
        {24, 1, 77}, {25, 1, 81}, {26, 1, 86}, {27, 1, 84},
        {28, 2, 83}, {30, 2, 79},
    };
    for (int bar = 0; bar < kBars; ++bar) {
        const float b0 = bar * 4 * kBeat;
        for (int n : chords[bar]) Pad(t, b0, Midi(n), 0.035f, 4 * kBeat - 0.1f);
        Bass(t, b0, Midi(roots[bar]), 0.16f, 2 * kBeat);
        Bass(t, b0 + 2 * kBeat, Midi(roots[bar] + 7), 0.11f, 2 * kBeat);
        // A quiet twinkle of chord tones on the off-beats.
        for (int e = 0; e < 4; ++e)
            MusicBox(t, b0 + (e + 0.5f) * kBeat, Midi(chords[bar][e % 3] + 12), 0.045f);
    }
    for (const Note& n : melody) MusicBox(t, n.beat * kBeat, Midi(n.midi), 0.2f);
    Soften(t, 5000);
    Normalize(t, 0.45f);
    return std::move(t.s);
}

// A gentle waltz in F major: marimba tune, bass on one, chords on two and three.
std::vector<float> DressingMusic() {
    constexpr float kBeat = 60.f / 112.f;
    constexpr int kBars = 16;
    Track t(kBars * 3 * kBeat, true);
    // F Dm Bb C F Dm Gm C Am Dm Bb C F Bb C F
    const std::array<int, kBars> roots = {41, 38, 46, 36, 41, 38, 43, 36, 45, 38, 46, 36, 41, 46, 36, 41};
    const std::array<std::array<int, 3>, kBars> chords = {{
        {65, 69, 72}, {62, 65, 69}, {62, 65, 70}, {64, 67, 72},
        {65, 69, 72}, {62, 65, 69}, {62, 67, 70}, {64, 67, 72},
        {64, 69, 72}, {62, 65, 69}, {62, 65, 70}, {64, 67, 72},
        {65, 69, 72}, {62, 65, 70}, {64, 67, 72}, {65, 69, 72},
    }};
    const Note melody[] = {
        {0, 2, 81}, {2, 1, 79},  {3, 2, 77}, {5, 1, 74},  {6, 1, 74}, {7, 1, 77},  {8, 1, 82},
        {9, 2, 81}, {11, 1, 79}, {12, 1, 77}, {13, 1, 81}, {14, 1, 84}, {15, 2, 86}, {17, 1, 81},
        {18, 1, 82}, {19, 1, 81}, {20, 1, 79}, {21, 2, 76}, {23, 1, 79},
        {24, 1, 81}, {25, 1, 84}, {26, 1, 88}, {27, 2, 86}, {29, 1, 81},
        {30, 1, 82}, {31, 1, 86}, {32, 1, 77}, {33, 2, 79}, {35, 1, 76},
        {36, 1, 77}, {37, 1, 81}, {38, 1, 84}, {39, 1, 86}, {40, 1, 84}, {41, 1, 82},
        {42, 1, 81}, {43, 1, 79}, {44, 1, 76}, {45, 3, 77},
    };
    for (int bar = 0; bar < kBars; ++bar) {
        const float b0 = bar * 3 * kBeat;
        Bass(t, b0, Midi(roots[bar]), 0.17f, 1.4f * kBeat);
        for (int beat = 1; beat < 3; ++beat)
            for (int n : chords[bar]) Marimba(t, b0 + beat * kBeat, Midi(n), 0.04f);
    }
    for (const Note& n : melody) Marimba(t, n.beat * kBeat, Midi(n.midi), 0.22f);
    Soften(t, 4500);
    Normalize(t, 0.45f);
    return std::move(t.s);
}

// ---- effects ----

std::vector<float> ButtonClick() {
    Track t(0.07f, false);
    Strike(t, 0, Midi(91), 1, {{1, 1, 0.014f}, {2, 0.2f, 0.006f}}, 0.07f, 0.0015f);
    Soften(t, 7000);
    Normalize(t, 0.45f);
    return std::move(t.s);
}

std::vector<float> MenuClick() {
    Track t(0.09f, false);
    Strike(t, 0, Midi(81), 1, {{1, 1, 0.022f}, {2.76f, 0.25f, 0.008f}}, 0.09f, 0.0015f);
    Soften(t, 6000);
    Normalize(t, 0.4f);
    return std::move(t.s);
}

std::vector<float> GlitterLoop() {
    Track t(4.f, true);
    const int notes[] = {84, 86, 88, 91, 93, 96, 98, 100, 103};
    Noise rnd(0x5eed);
    constexpr int kPings = 20;
    for (int i = 0; i < kPings; ++i) {
        // Evenly spread with a little jitter, so the shimmer never clumps.
        const float at = (i + 0.5f + 0.4f * rnd.Next()) * 4.f / kPings;
        const int note = notes[static_cast<size_t>((rnd.Next() + 1) * 0.5f * 8.999f)];
        const float amp = 0.06f + 0.04f * (rnd.Next() + 1) * 0.5f;
        Strike(t, at, Midi(note), amp, {{1, 1, 0.12f}, {2.01f, 0.3f, 0.05f}}, 0.6f, 0.003f);
    }
    Soften(t, 9000);
    Normalize(t, 0.25f);
    return std::move(t.s);
}

std::vector<float> ChangeBurst() {
    Track t(1.0f, false);
    const int notes[] = {84, 88, 91, 96, 100, 103};
    for (int i = 0; i < 6; ++i)
        Strike(t, 0.05f * i, Midi(notes[i]), 0.5f - 0.04f * i, {{1, 1, 0.25f}, {2, 0.25f, 0.1f}}, 0.95f - 0.05f * i);
    // A soft airy whoosh under the sparkle: band-limited noise swelling and
    // falling over a third of a second.
    Noise rnd(0xb0b);
    const float lo = LowPassK(300), hi = LowPassK(3000);
    float yl = 0, yh = 0;
    const long n = std::lround(0.35f * kRate);
    for (long i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(n);
        const float w = rnd.Next();
        yh += hi * (w - yh);
        yl += lo * (w - yl);
        t.Add(i, 0.35f * std::sin(kPi * x) * (yh - yl));
    }
    Normalize(t, 0.55f);
    return std::move(t.s);
}

std::vector<float> PaintLoop() {
    constexpr float kLength = 2.f;
    Track t(kLength, true);
    Noise rnd(0x9a1);
    const std::vector<float> white = [&] {
        std::vector<float> w(t.s.size());
        for (float& v : w) v = rnd.Next();
        return w;
    }();
    // Band-pass the noise (soft bristles), running the filters over the loop
    // twice so the seam carries the same filter state.
    const float lo = LowPassK(250), hi = LowPassK(1800);
    float yl = 0, yh = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < white.size(); ++i) {
            yh += hi * (white[i] - yh);
            yl += lo * (white[i] - yl);
            if (pass == 1) t.s[i] = yh - yl;
        }
    // Strokes: five swells per loop, so the modulation closes at the seam.
    for (size_t i = 0; i < t.s.size(); ++i) {
        const float time = static_cast<float>(i) / kRate;
        t.s[i] *= 0.6f + 0.4f * std::sin(kTwoPi * 2.5f * time);
    }
    Normalize(t, 0.28f);
    return std::move(t.s);
}

std::vector<float> Zoom(bool in) {
    Track t(0.42f, false);
    const float low = Midi(64), high = Midi(76);
    Glide(t, 0, in ? low : high, in ? high : low, 0.42f, 1);
    Soften(t, 5000);
    Normalize(t, 0.4f);
    return std::move(t.s);
}

std::vector<float> Shutter() {
    Track t(0.25f, false);
    Noise rnd(0xca3);
    const float hi = LowPassK(4000), lo = LowPassK(900);
    for (float at : {0.f, 0.085f}) {
        float yh = 0, yl = 0;
        const long start = std::lround(at * kRate);
        const long n = std::lround(0.05f * kRate);
        for (long i = 0; i < n; ++i) {
            const float time = static_cast<float>(i) / kRate;
            const float w = rnd.Next();
            yh += hi * (w - yh);
            yl += lo * (w - yl);
            t.Add(start + i, std::min(1.f, time / 0.002f) * std::exp(-time / 0.008f) * (yh - yl));
        }
    }
    // A tiny bright "ting" with the second click: the picture is taken.
    Strike(t, 0.085f, Midi(96), 0.12f, {{1, 1, 0.05f}}, 0.16f);
    Normalize(t, 0.5f);
    return std::move(t.s);
}

std::vector<float> Logo() {
    Track t(2.2f, false);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        Strike(t, 0.13f * i, Midi(notes[i]), 0.3f, {{1, 1, 0.8f}, {2, 0.2f, 0.4f}, {3.01f, 0.05f, 0.2f}}, 2.2f - 0.13f * i);
    for (int n : {60, 64, 67}) Pad(t, 0.4f, Midi(n), 0.05f, 1.1f);
    Soften(t, 6000);
    Normalize(t, 0.55f);
    return std::move(t.s);
}

}  // namespace

std::string_view ToString(GameSound sound) {
    static constexpr std::array<std::string_view, kGameSoundCount> kNames = {
        "MenuMusic", "DressingMusic", "ButtonClick", "MenuClick", "GlitterLoop", "ChangeBurst",
        "PaintLoop", "ZoomIn",        "ZoomOut",     "Shutter",   "Logo",
    };
    const auto i = static_cast<size_t>(sound);
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}

bool IsLoop(GameSound sound) {
    return sound == GameSound::MenuMusic || sound == GameSound::DressingMusic || sound == GameSound::GlitterLoop ||
           sound == GameSound::PaintLoop;
}

namespace SoundSynth {

std::vector<float> Render(GameSound sound) {
    switch (sound) {
        case GameSound::MenuMusic: return MenuMusic();
        case GameSound::DressingMusic: return DressingMusic();
        case GameSound::ButtonClick: return ButtonClick();
        case GameSound::MenuClick: return MenuClick();
        case GameSound::GlitterLoop: return GlitterLoop();
        case GameSound::ChangeBurst: return ChangeBurst();
        case GameSound::PaintLoop: return PaintLoop();
        case GameSound::ZoomIn: return Zoom(true);
        case GameSound::ZoomOut: return Zoom(false);
        case GameSound::Shutter: return Shutter();
        case GameSound::Logo: return Logo();
    }
    return {};
}

AudioClipPtr Clip(GameSound sound) {
    static std::mutex mutex;
    static std::array<AudioClipPtr, kGameSoundCount> clips;
    const auto i = static_cast<size_t>(sound);
    if (i >= clips.size()) return nullptr;
    std::lock_guard lock(mutex);
    if (!clips[i]) clips[i] = AudioClip::FromSamples(std::string(ToString(sound)), Render(sound), kRate);
    return clips[i];
}

}  // namespace SoundSynth

}  // namespace rl
