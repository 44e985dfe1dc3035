// The mixing function and the mixer itself, as the SDL callback drives them.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/audio/Mixer.h"

using namespace rl;

namespace {

// With every sample equal, an output sample is simply the gain times that value, so the tests can
// read the gain straight from the buffer.
AudioClipPtr Constant(size_t frames, int rate, float value) {
    return AudioClip::FromSamples("dc", std::vector<float>(frames, value), rate);
}

// Gain and target start equal, so a voice sounds at its full level from the first frame unless a
// test moves the target.
Voice MakeVoice(AudioClipPtr clip, float gain, bool loop = false) {
    Voice v;
    v.id = 1;
    v.clip = std::move(clip);
    v.gain = v.target = gain;
    v.loop = loop;
    return v;
}

// The buffer holds interleaved left and right samples and starts at zero because voices are summed
// into it. The voices keep their position and gain between calls, so repeated calls continue the
// same sound.
std::vector<float> Mix(std::vector<Voice>& voices, int frames, int rate) {
    std::vector<float> out(2 * static_cast<size_t>(frames), 0.f);
    MixVoices(voices, out.data(), frames, rate);
    return out;
}

TEST(MixVoices, GainChangesRampWithoutJumps) {
    const int rate = 48000;
    // The largest gain change allowed per frame: a full swing from 0 to 1 takes kRampSeconds, and
    // smaller changes take proportionally less.
    const float step = 1.f / (kRampSeconds * rate);
    std::vector<Voice> voices{MakeVoice(Constant(rate, rate, 1.f), 1.f, true)};
    Mix(voices, 64, rate);

    for (float target : {0.f, 0.7f, 0.2f, 1.f}) {
        // Taken before the target moves: this is the level the previous block ended on, and the
        // first sample of the new block is compared with it. The 1% slack below allows for float
        // rounding.
        const float from = voices[0].gain;
        voices[0].target = target;
        auto out = Mix(voices, 1024, rate);
        float previous = from;
        for (int i = 0; i < 1024; ++i) {
            ASSERT_LE(std::fabs(out[2 * i] - previous), step * 1.01f) << "jump at frame " << i << " towards " << target;
            previous = out[2 * i];
        }
        EXPECT_FLOAT_EQ(out[2 * 1023], target) << "the ramp reaches its target within the block";
        const int rampFrames = static_cast<int>(std::ceil(std::fabs(target - from) / step));
        EXPECT_GT(rampFrames, 0);
        // A ramp of a single frame may rightly land on its target with the first sample.
        if (rampFrames > 1) {
            EXPECT_NE(out[0], target) << "the first sample already jumped to " << target;
        }
    }
}

TEST(MixVoices, ZeroGainAddsNothing) {
    std::vector<Voice> voices{MakeVoice(Constant(4800, 48000, 1.f), 0.f, true)};
    auto out = Mix(voices, 4800, 48000);
    for (float s : out) ASSERT_EQ(s, 0.f);
}

TEST(MixVoices, StoppedVoiceFadesOutThenIsDone) {
    const int rate = 48000;
    std::vector<Voice> voices{MakeVoice(Constant(rate, rate, 0.5f), 1.f, true)};
    // The releasing flag is what ends the voice after its fade. A target of 0 alone, as in the
    // ramp test, leaves it alive to be raised again.
    voices[0].releasing = true;
    voices[0].target = 0;
    auto out = Mix(voices, 1024, rate);
    EXPECT_TRUE(voices[0].done);
    EXPECT_GT(out[0], 0.49f) << "the fade starts from the sounding level";
    const int rampFrames = static_cast<int>(kRampSeconds * rate);
    // One extra frame is allowed because the ramp length was truncated to a whole number.
    for (int i = rampFrames + 1; i < 1024; ++i) ASSERT_EQ(out[2 * i], 0.f);
}

struct BlockCase {
    int clipRate;
    int outRate;
    size_t clipFrames;
    int block;
};

class ExactEnd : public ::testing::TestWithParam<BlockCase> {};

// However the output is cut into blocks, a one-shot ends on the exact frame
// where its length in output time is reached.
TEST_P(ExactEnd, OneShotEndsOnItsLastOutputFrame) {
    const auto c = GetParam();
    std::vector<Voice> voices{MakeVoice(Constant(c.clipFrames, c.clipRate, 1.f), 1.f)};
    // Clip length converted to output frames, rounded up: 3 frames at 8000 Hz become 3 * 48000 /
    // 8000 = 18 frames, and 9600 at 96000 Hz become 4410 at 44100 Hz.
    const uint64_t exact = (c.clipFrames * static_cast<uint64_t>(c.outRate) + c.clipRate - 1) / c.clipRate;
    uint64_t sounded = 0;
    while (!voices[0].done && sounded < 10 * exact) {
        auto out = Mix(voices, c.block, c.outRate);
        // Clip value and gain are both 1, so a non-zero left sample marks a frame in which the
        // voice sounded.
        for (int i = 0; i < c.block; ++i) sounded += out[2 * i] != 0.f;
    }
    EXPECT_TRUE(voices[0].done);
    EXPECT_EQ(sounded, exact);
}

// Covers equal rates, conversion up and down, blocks that do not divide the length, and a block of
// a single frame.
INSTANTIATE_TEST_SUITE_P(Mixer, ExactEnd,
                         ::testing::Values(BlockCase{48000, 48000, 48000, 512}, BlockCase{44100, 48000, 44100, 333},
                                           BlockCase{22050, 44100, 1000, 7}, BlockCase{8000, 48000, 3, 1},
                                           BlockCase{96000, 44100, 9600, 1024}));

TEST(MixVoices, StereoClipsKeepTheirSidesAndMonoGoesToBoth) {
    auto stereo = AudioClip::FromInterleaved("lr", {0.25f, -0.5f, 0.25f, -0.5f}, 2, 48000);
    auto mono = Constant(2, 48000, 0.1f);
    std::vector<Voice> voices{MakeVoice(stereo, 1.f), MakeVoice(mono, 1.f)};
    auto out = Mix(voices, 2, 48000);
    // The mono clip adds 0.1 to each side: 0.25 + 0.1 on the left and -0.5 + 0.1 on the right.
    EXPECT_FLOAT_EQ(out[0], 0.35f);
    EXPECT_FLOAT_EQ(out[1], -0.4f);
}

TEST(MixVoices, EmptyClipAndMissingClipEndAtOnce) {
    // The empty clip is set to loop on purpose: looping over no samples can never produce one, so
    // the voice must end regardless.
    std::vector<Voice> voices{MakeVoice(Constant(0, 48000, 0), 1.f, true), MakeVoice(nullptr, 1.f)};
    Mix(voices, 16, 48000);
    EXPECT_TRUE(voices[0].done);
    EXPECT_TRUE(voices[1].done);
}

TEST(Mixer, RenderClampsAndReportsPeak) {
    Mixer mixer(48000);
    auto loud = Constant(480, 48000, 0.8f);
    mixer.Start(loud, 1, true);
    mixer.Start(loud, 1, true);
    std::vector<float> out(2 * 256);
    mixer.Render(out.data(), 256);
    // The two voices sum to 1.6, so a peak of exactly 1 shows that it is measured after clamping.
    EXPECT_FLOAT_EQ(mixer.LastPeak(), 1.f);
    for (float s : out) ASSERT_LE(s, 1.f);
}

TEST(Mixer, StartAtAnOffsetAndStateOfUnknownVoices) {
    Mixer mixer(48000);
    VoiceId id = mixer.Start(Constant(48000, 48000, 0.5f), 0.5f, false, 0.25);
    // The offset is given in seconds and is visible at once, before anything has been rendered.
    EXPECT_NEAR(mixer.Query(id).seconds, 0.25, 1e-9);
    EXPECT_TRUE(mixer.Query(id).playing);
    EXPECT_FALSE(mixer.Query(id + 1000).playing);
    EXPECT_FALSE(mixer.Query(kNoVoice).playing);
    EXPECT_EQ(mixer.Start(nullptr, 1, false), kNoVoice);
    // 99 seconds is far beyond a clip of 100 frames. One block is rendered before the voice is
    // queried.
    VoiceId past = mixer.Start(Constant(100, 48000, 0.5f), 1, false, 99.0);
    std::vector<float> out(2 * 16);
    mixer.Render(out.data(), 16);
    EXPECT_FALSE(mixer.Query(past).playing) << "starting past the end plays nothing";
}

// The main thread starts, changes and stops voices while another thread
// renders, as the SDL callback does.
TEST(Mixer, MainThreadControlsVoicesWhileTheAudioThreadRenders) {
    // Each round touches a voice right after starting it, so the calls can land before, during or
    // after a block on the other thread.
    Mixer mixer(48000);
    auto clip = Constant(4800, 48000, 0.1f);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> out(2 * 256);
        while (!stop.load()) {
            mixer.Render(out.data(), 256);
            blocks.fetch_add(1);
        }
    });
    for (int round = 0; round < 2000; ++round) {
        VoiceId id = mixer.Start(clip, 0.5f, round % 2 == 0);
        mixer.SetGain(id, 0.2f);
        // Half of the voices start as loops. Clearing the flag lets them run out, which the final
        // count relies on, since only every third voice is stopped.
        mixer.SetLoop(id, false);
        (void)mixer.Query(id);
        if (round % 3 == 0) mixer.Stop(id);
    }
    while (blocks.load() < 50) std::this_thread::yield();
    stop = true;
    audio.join();
    // The audio thread has been joined, so this thread may render alone. Three blocks of 4800
    // frames are three times the clip's length, enough for the remaining voices to finish.
    std::vector<float> out(2 * 4800);
    for (int i = 0; i < 3; ++i) mixer.Render(out.data(), 4800);
    EXPECT_EQ(mixer.ActiveVoices(), 0u) << "every one-shot ended and every stopped voice faded";
}

}  // namespace
