#include <gtest/gtest.h>

#include <vector>

#include "platform/app/CommandLine.h"

using namespace rl::app;

namespace {

ParseResult Parse(std::vector<const char*> args, Options& o) {
    args.insert(args.begin(), "rosalume");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), o);
}

TEST(CommandLine, GoodOptionsFillTheOptions) {
    Options o;
    auto r = Parse({"--headless", "--size", "640x360", "--fps", "30", "--frames", "5", "--scene", "MainMenu",
                    "--screenshot-at", "1.5:/tmp/a.png", "--screenshot-at", "2:/tmp/b.png", "--dump-at", "0:/tmp/d.json",
                    "--language", "Spanish", "--country", "", "--memory-mb", "1536", "--dpi", "320", "--safe-area",
                    "10,0,1260,720", "--data-dir", "/tmp/rl-data"},
                   o);
    ASSERT_EQ(r.outcome, ParseResult::Outcome::Run) << r.message;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.frames, 5);
    EXPECT_EQ(o.scene, "MainMenu");
    ASSERT_EQ(o.screenshotsAt.size(), 2u);
    EXPECT_DOUBLE_EQ(o.screenshotsAt[0].seconds, 1.5);
    EXPECT_EQ(o.screenshotsAt[1].file, "/tmp/b.png");
    ASSERT_EQ(o.dumpsAt.size(), 1u);
    EXPECT_EQ(o.language, "Spanish");
    EXPECT_EQ(o.country, "") << "an empty country code is a value, not an absence";
    EXPECT_EQ(o.memoryMb, 1536);
    EXPECT_EQ(o.dpi, 320);
    ASSERT_TRUE(o.safeArea);
    EXPECT_EQ(*o.safeArea, rl::Rect(10, 0, 1260, 720));
    EXPECT_EQ(o.dataDir, "/tmp/rl-data");
    EXPECT_FALSE(o.galleryDir.empty()) << "a default gallery folder is chosen";
}

TEST(CommandLine, BadOptionsExitWithTwoAndNameTheProblem) {
    struct Case {
        std::vector<const char*> args;
        const char* mentions;
    };
    std::vector<Case> cases = {
        {{"--bogus"}, "--bogus"},
        {{"--frames", "many"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--fps", "0"}, "--fps"},
        {{"--size", "640"}, "--size"},
        {{"--size", "640x360x2"}, "--size"},
        {{"--size", "4x4"}, "--size"},
        {{"--screenshot-at", "shot.png"}, "SECONDS:FILE"},
        {{"--screenshot-at", "soon:shot.png"}, "soon"},
        {{"--dump-at", "1:"}, "SECONDS:FILE"},
        {{"--safe-area", "1,2,3"}, "--safe-area"},
        {{"--safe-area", "0,0,0,10"}, "positive"},
        {{"--input", "/no/such/script.txt"}, "--input"},
        {{"--memory-mb", "0"}, "--memory-mb"},
        {{"--clock", "2025-13-01"}, "--clock: '2025-13-01' is not a date and time: month 13"},
        {{"--clock", "2025-02-30T10:00Z"}, "'2025-02-30T10:00Z' is not a date and time: 2025-02 has no day 30"},
        {{"--clock", "nan"}, "--clock: 'nan'"},
        {{"--clock", ""}, "--clock: ''"},
        {{"--clock", "2025-03-01T09:30:00Z trailing"}, "unexpected ' trailing'"},
        {{"--clock", "12025-03-01"}, "--clock: '12025-03-01'"},
        {{"--clock"}, "--clock"},
    };
    for (auto& c : cases) {
        Options o;
        auto r = Parse(c.args, o);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(r.outcome, ParseResult::Outcome::Exit);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.message.find(c.mentions), std::string::npos) << r.message;
    }
}

TEST(CommandLine, ClockIsReadOnlyWhenGiven) {
    Options o;
    ASSERT_EQ(Parse({"--headless"}, o).outcome, ParseResult::Outcome::Run);
    EXPECT_FALSE(o.clock) << "without --clock the run reads the system clock";
    ASSERT_EQ(Parse({"--clock", "2025-03-01T09:30:00+02:00"}, o).outcome, ParseResult::Outcome::Run);
    ASSERT_TRUE(o.clock);
    EXPECT_EQ(o.clock->local, (rl::LocalDate{2025, 3, 1, 9, 30, 0}));
    EXPECT_EQ(o.clock->utcOffsetMinutes, 120);
}

TEST(CommandLine, HelpAndVersionExitWithZero) {
    for (const char* flag : {"--help", "--version"}) {
        Options o;
        auto r = Parse({flag}, o);
        EXPECT_EQ(r.outcome, ParseResult::Outcome::Exit);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_FALSE(r.message.empty());
    }
}

}  // namespace
