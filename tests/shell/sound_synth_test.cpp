// The synthesised sounds: every one is there, soft, click-free at its ends,
// seamless where it loops, and the same in every run.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "shell/SoundSynth.h"

using namespace rl;

namespace {

struct Stats {
    float peak = 0;
    // Average absolute difference between neighbouring samples; the loop test uses it as the
    // measure of an ordinary step.
    double meanStep = 0;
    bool finite = true;
};

// For the samples 0, 0.5, 0.25 this gives a peak of 0.5 and a mean step of (0.5 + 0.25) / 2 =
// 0.375. An empty sound keeps the defaults.
Stats Measure(const std::vector<float>& s) {
    Stats st;
    for (size_t i = 0; i < s.size(); ++i) {
        // Tracked separately because std::max with the running peak first ignores a NaN, so the
        // peak alone would not reveal one.
        st.finite = st.finite && std::isfinite(s[i]);
        st.peak = std::max(st.peak, std::abs(s[i]));
        if (i) st.meanStep += std::abs(s[i] - s[i - 1]);
    }
    // With one sample there is no step to average, and with none the unsigned size minus one would
    // wrap around.
    if (s.size() > 1) st.meanStep /= static_cast<double>(s.size() - 1);
    return st;
}

struct Expect {
    GameSound sound;
    float minSeconds, maxSeconds;
};

// Music long enough that its repetition is not tiring; effects short.
constexpr Expect kSounds[] = {
    {GameSound::MenuMusic, 15, 40},  {GameSound::DressingMusic, 15, 40}, {GameSound::ButtonClick, 0.03f, 0.15f},
    {GameSound::MenuClick, 0.03f, 0.15f}, {GameSound::GlitterLoop, 2, 8}, {GameSound::ChangeBurst, 0.3f, 1.5f},
    {GameSound::PaintLoop, 1, 4},    {GameSound::ZoomIn, 0.2f, 0.8f},     {GameSound::ZoomOut, 0.2f, 0.8f},
    {GameSound::Shutter, 0.1f, 0.5f}, {GameSound::Logo, 1, 3},
};

TEST(SoundSynth, EverySoundIsThereSoftAndOfItsLength) {
    // Ties the table to the enum's count, so a sound added there without a row here stops the
    // build.
    static_assert(std::size(kSounds) == kGameSoundCount);
    std::set<std::string_view> names;
    for (const Expect& e : kSounds) {
        SCOPED_TRACE(std::string(ToString(e.sound)));
        names.insert(ToString(e.sound));
        const std::vector<float> s = SoundSynth::Render(e.sound);
        // Treats each float as one moment in time, so the length is the sample count divided by
        // the rate.
        const float seconds = static_cast<float>(s.size()) / SoundSynth::kRate;
        EXPECT_GE(seconds, e.minSeconds);
        EXPECT_LE(seconds, e.maxSeconds);
        const Stats st = Measure(s);
        EXPECT_TRUE(st.finite);
        EXPECT_GT(st.peak, 0.1f) << "audible";
        EXPECT_LE(st.peak, 0.6f) << "headroom: effects and music sound together";
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kGameSoundCount)) << "each has its own name";
}

TEST(SoundSynth, OneShotsStartAndEndInSilenceAndLoopsJoinWithoutAJump) {
    for (const Expect& e : kSounds) {
        SCOPED_TRACE(std::string(ToString(e.sound)));
        const std::vector<float> s = SoundSynth::Render(e.sound);
        // Guards front() and back() and makes sure that there are steps to average.
        ASSERT_GT(s.size(), 2u);
        if (IsLoop(e.sound)) {
            // The step from the last sample back to the first is no larger
            // than the sound's ordinary steps: no click at the seam.
            const Stats st = Measure(s);
            // The bound scales with the sound: a mean step of 0.01 allows a seam of up to 0.04.
            EXPECT_LE(std::abs(s.front() - s.back()), 4 * st.meanStep);
        } else {
            EXPECT_LT(std::abs(s.front()), 0.02f);
            EXPECT_LT(std::abs(s.back()), 0.02f);
        }
    }
}

TEST(SoundSynth, RenderingIsTheSameEveryTime) {
    // Compares sample by sample with exact equality, so anything carried over from one rendering
    // to the next, such as a running random state, would fail here.
    for (GameSound sound : {GameSound::GlitterLoop, GameSound::PaintLoop, GameSound::Shutter, GameSound::MenuMusic})
        EXPECT_EQ(SoundSynth::Render(sound), SoundSynth::Render(sound)) << ToString(sound);
}

TEST(SoundSynth, ClipsAreRenderedOnceAndSharedAcrossThreads) {
    // Sized beforehand, so each thread writes to a slot of its own and the vector never
    // reallocates under them; no lock is needed.
    std::vector<AudioClipPtr> seen(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = SoundSynth::Clip(GameSound::DressingMusic); });
    // The slots may be read only after all the joins, which make the threads' writes visible here.
    for (auto& t : threads) t.join();
    ASSERT_NE(seen[0], nullptr);
    // Compares pointers, not contents: all the threads must have received the same clip object.
    for (auto& clip : seen) EXPECT_EQ(clip, seen[0]);
    EXPECT_EQ(SoundSynth::Clip(GameSound::DressingMusic), seen[0]);
    EXPECT_EQ(seen[0]->name(), "DressingMusic");
    EXPECT_EQ(seen[0]->frequency(), SoundSynth::kRate);
    // The count is one past the last sound, and such a value yields null instead of a clip.
    EXPECT_EQ(SoundSynth::Clip(static_cast<GameSound>(kGameSoundCount)), nullptr);
}

}  // namespace
