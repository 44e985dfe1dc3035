// The monkey's random numbers and its options. A seed written down in a bug
// report must replay the same run on every build, so the generator is pinned
// to its published vectors and the reductions to values worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/CommandLine.h"
#include "platform/app/MonkeyRandom.h"

using namespace rl::app;

namespace {

TEST(MonkeyRandom, MatchesTheReferenceGenerators) {
    uint64_t state = 0;
    // The state is passed by reference and advanced, so this is the first output for a state of 0.
    EXPECT_EQ(SplitMix64(state), 0xe220a8397b1dcdafULL);

    const uint64_t words[4] = {1, 2, 3, 4};
    // Built from four raw state words, which leaves seed expansion out of the check. By hand, the
    // first output is rotl(2 * 5, 7) * 9 = 1280 * 9 = 11520; the step then turns the second word
    // into 0, which makes the next output 0.
    MonkeyRandom xoshiro(words);
    for (uint64_t expected : {11520ULL, 0ULL, 1509978240ULL, 1215971899390074240ULL})
        EXPECT_EQ(xoshiro.Next(), expected);
}

TEST(MonkeyRandom, ASeedGivesTheSameValuesEverywhere) {
    MonkeyRandom r(42);
    EXPECT_EQ(r.Next(), 0x15780b2e0c2ec716ULL);
    EXPECT_EQ(r.Next(), 0x6104d9866d113a7eULL);
    EXPECT_EQ(r.Next(), 0xae17533239e499a1ULL);
    std::vector<uint32_t> dice;
    // These draws go on from the three Next calls above, and the Unit values go on from the dice.
    // Adding, removing or reordering a draw changes every expected value after it.
    for (int i = 0; i < 10; ++i) dice.push_back(r.Below(6));
    EXPECT_EQ(dice, (std::vector<uint32_t>{5, 5, 4, 4, 5, 4, 3, 4, 1, 4}));
    EXPECT_FLOAT_EQ(r.Unit(), 0.3214116096496582f);
    EXPECT_FLOAT_EQ(r.Unit(), 0.7111499309539795f);

    // Each scene's stream is its own, and seed 0 is a seed like any other.
    EXPECT_NE(StreamSeed(42, "MainMenu"), StreamSeed(42, "PrincessGame"));
    EXPECT_NE(StreamSeed(42, "MainMenu"), StreamSeed(43, "MainMenu"));
    // An all-zero xoshiro state produces zeros forever, so seed 0 has to be expanded into words
    // that are not all zero.
    EXPECT_NE(MonkeyRandom(0).Next(), 0u);
}

TEST(MonkeyRandom, RangesStayInsideTheirBounds) {
    MonkeyRandom r(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 10000; ++i) {
        // Between includes both of its ends, Unit can return 0 but not 1, and Below excludes its
        // bound, so Below(1) can only be 0.
        int v = r.Between(2, 4);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 4);
        sawLow |= v == 2;
        sawHigh |= v == 4;
        float u = r.Unit();
        ASSERT_GE(u, 0.f);
        ASSERT_LT(u, 1.f);
        ASSERT_LT(r.Below(1), 1u);
    }
    EXPECT_TRUE(sawLow && sawHigh) << "both ends of a range come up";
}

ParseResult Parse(std::vector<const char*> args, Options& o) {
    args.insert(args.begin(), "rosalume");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), o);
}

TEST(MonkeyOptions, ASeedAndFramesPerSceneAndNoFoldersOfThePlayer) {
    Options o;
    auto r = Parse({"--monkey", "18446744073709551615", "--monkey-frames", "500", "--size", "320x180"}, o);
    ASSERT_EQ(r.outcome, ParseResult::Outcome::Run) << r.message;
    // This is 2^64 - 1, the largest seed; a signed 64-bit integer or a double on the way would not
    // hold it exactly.
    EXPECT_EQ(o.monkeySeed, 18446744073709551615ULL);
    EXPECT_EQ(o.monkeyFrames, 500);
    EXPECT_TRUE(o.dataDir.empty()) << "left for the monkey's scratch folder, not the player's settings";
    EXPECT_TRUE(o.galleryDir.empty());

    Options given;
    ASSERT_EQ(Parse({"--monkey", "0", "--data-dir", "/tmp/rl-monkey"}, given).outcome, ParseResult::Outcome::Run);
    EXPECT_EQ(given.monkeySeed, 0u);
    // No --monkey-frames was given here, so this is the default number of frames per scene.
    EXPECT_EQ(given.monkeyFrames, 3000);
    EXPECT_EQ(given.dataDir, "/tmp/rl-monkey");
}

TEST(MonkeyOptions, BadOrClashingOptionsExitWithTwoAndSayWhy) {
    struct Case {
        std::vector<const char*> args;
        const char* mentions;
    };
    // The text is refused, not converted: strtoull would turn -1 into 2^64 - 1 and read 12abc as
    // 12. The last cases are well-formed options that clash with each other or lack the one they
    // depend on.
    std::vector<Case> cases = {
        {{"--monkey", "-1"}, "got '-1'"},
        {{"--monkey", "18446744073709551616"}, "got '18446744073709551616'"},  // one past 64 bits
        {{"--monkey", "12abc"}, "got '12abc'"},
        {{"--monkey", ""}, "--monkey expects a seed"},
        {{"--monkey", "1", "--monkey-frames", "0"}, "--monkey-frames"},
        {{"--monkey-frames", "100"}, "--monkey-frames needs --monkey"},
        {{"--monkey", "1", "--frames", "100"}, "leave out --frames"},
        {{"--monkey", "1", "--seconds", "3"}, "leave out --frames, --seconds"},
    };
    for (auto& c : cases) {
        Options o;
        auto r = Parse(c.args, o);
        SCOPED_TRACE(c.mentions);
        EXPECT_EQ(r.outcome, ParseResult::Outcome::Exit);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.message.find(c.mentions), std::string::npos) << r.message;
    }
}

}  // namespace
