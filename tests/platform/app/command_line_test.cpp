/*
 * Runs the command-line parser on argument lists built in memory and checks the outcome, the exit
 * code, the message and the Options it fills. Parse stands in for main's argument array, and the
 * tests go through it for good input, bad input, limits and help. The last test works on text
 * instead: it takes the option names out of the parser's source and compares them with the help
 * output and the README table, so it needs the source tree at run time.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/CommandLine.h"

using namespace rl::app;

namespace {

// The vector is taken by value, so inserting the program name as argv[0] leaves the caller's
// argument list unchanged for later use in its trace.
ParseResult Parse(std::vector<const char*> args, Options& o) {
    args.insert(args.begin(), "rosalume");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), o);
}

TEST(CommandLine, GoodOptionsFillTheOptions) {
    Options o;
    auto r = Parse({"--headless", "--size", "640x360", "--fps", "30", "--frames", "5", "--scene", "MainMenu",
                    "--screenshot-at", "1.5:/tmp/a.png", "--screenshot-at", "2:/tmp/b.png", "--dump-at", "0:/tmp/d.json",
                    "--language", "Spanish", "--country", "", "--memory-mb", "1536", "--dpi", "320", "--safe-area",
                    "10,0,1260,720", "--data-dir", "/tmp/rl-data", "--ads-debugger"},
                   o);
    // An assertion rather than an expectation: after a refused command line the checks below would
    // only add noise, and the message says which option was at fault.
    ASSERT_EQ(r.outcome, ParseResult::Outcome::Run) << r.message;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.frames, 5);
    EXPECT_EQ(o.scene, "MainMenu");
    // The count is asserted before the elements are indexed, because reading past the end of the
    // vector would be undefined behaviour.
    ASSERT_EQ(o.screenshotsAt.size(), 2u);
    EXPECT_DOUBLE_EQ(o.screenshotsAt[0].seconds, 1.5);
    EXPECT_EQ(o.screenshotsAt[1].file, "/tmp/b.png");
    ASSERT_EQ(o.dumpsAt.size(), 1u);
    EXPECT_EQ(o.language, "Spanish");
    EXPECT_EQ(o.country, "") << "an empty country code is a value, not an absence";
    EXPECT_EQ(o.memoryMb, 1536);
    EXPECT_EQ(o.dpi, 320);
    ASSERT_TRUE(o.safeArea);
    // The last two numbers are a width and a height, not a far corner: the area spans x from 10 to
    // 1270.
    EXPECT_EQ(*o.safeArea, rl::Rect(10, 0, 1260, 720));
    EXPECT_EQ(o.dataDir, "/tmp/rl-data");
    EXPECT_FALSE(o.galleryDir.empty()) << "a default gallery folder is chosen";
    EXPECT_TRUE(o.adsDebugger);
}

// Each case lists the arguments and a piece of text the message has to contain. Where the wording
// matters the piece is long, so that a value refused for the wrong reason also fails.
TEST(CommandLine, BadOptionsExitWithTwoAndNameTheProblem) {
    struct Case {
        std::vector<const char*> args;
        const char* mentions;
    };
    // Several values look alike but fail differently. 1e300 is a finite double and so is out of
    // range, while 1e999 overflows a double and is not finite. 18446744073709551617 is 2^64 + 1,
    // which would wrap to a harmless-looking 1 in 64 bits. 0x10 is a form strtod would read as 16.
    // 1e39 fits a double but not a float, so the limit has to be checked before narrowing.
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
        {{"--memory-mb", "0"}, "--memory-mb"},
        {{"--clock", "2025-13-01"}, "--clock: '2025-13-01' is not a date and time: month 13"},
        {{"--clock", "2025-02-30T10:00Z"}, "'2025-02-30T10:00Z' is not a date and time: 2025-02 has no day 30"},
        {{"--clock", "nan"}, "--clock: 'nan'"},
        {{"--clock", ""}, "--clock: ''"},
        {{"--clock", "2025-03-01T09:30:00Z trailing"}, "unexpected ' trailing'"},
        {{"--clock", "12025-03-01"}, "--clock: '12025-03-01'"},
        {{"--clock"}, "--clock"},
        {{"--input", ""}, "--input needs the name of a script file"},
        // Numbers that are not finite, or past what a run can mean. A NaN
        // slips past every comparison, so it must be caught by name.
        {{"--seconds", "nan"}, "--seconds: 'nan' is not a finite number of seconds"},
        {{"--seconds", "-nan"}, "--seconds: '-nan' is not a finite number"},
        {{"--seconds", "inf"}, "--seconds: 'inf' is not a finite number"},
        {{"--seconds", "1e300"}, "--seconds: 1e300 seconds is out of range (0 to 86400)"},
        {{"--seconds", "1e999"}, "--seconds: '1e999' is not a finite number"},
        {{"--seconds", "86400.5"}, "--seconds: 86400.5 seconds is out of range"},
        {{"--seconds", "-1"}, "--seconds: -1 seconds is out of range"},
        {{"--seconds", "0x10"}, "--seconds: '0x10' is not a finite number"},
        {{"--fps", "nan"}, "--fps"},
        {{"--fps", "1001"}, "--fps"},
        {{"--fps", "1e300"}, "--fps"},
        {{"--frames", "1e300"}, "--frames"},
        {{"--frames", "18446744073709551617"}, "--frames"},
        {{"--frames", "100000001"}, "--frames"},
        {{"--dpi", "inf"}, "--dpi"},
        {{"--memory-mb", "nan"}, "--memory-mb"},
        {{"--dump-at", "nan:d.json"}, "--dump-at: 'nan' is not a number of seconds (in 'nan:d.json')"},
        {{"--dump-at", "-inf:d.json"}, "--dump-at: '-inf' is not a number of seconds"},
        {{"--dump-at", "1e300:d.json"}, "--dump-at: 1e300 seconds is longer than a day (86400 at most, in '1e300:d.json')"},
        {{"--screenshot-at", "inf:shot.png"}, "--screenshot-at: 'inf' is not a number of seconds"},
        {{"--screenshot-at", "1 :shot.png"}, "--screenshot-at: '1 ' is not a number of seconds"},
        {{"--safe-area", "nan,0,10,10"}, "--safe-area expects X,Y,W,H as finite numbers"},
        {{"--safe-area", "0,0,inf,10"}, "--safe-area expects X,Y,W,H as finite numbers"},
        {{"--safe-area", "0,0,1e39,10"}, "--safe-area: 1e+39 is larger than any screen (100000 pixels at most)"},
        {{"--safe-area", "-5,0,10,10"}, "--safe-area starts inside the screen"},
        {{"--safe-area", "0,0,10,10,"}, "--safe-area expects X,Y,W,H as finite numbers"},
    };
    for (auto& c : cases) {
        Options o;
        auto r = Parse(c.args, o);
        // A case such as a lone --clock has no second argument, so the size is checked before it
        // is added to the trace.
        SCOPED_TRACE(std::string(c.args.front()) + " " + (c.args.size() > 1 ? c.args[1] : ""));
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
    // The local time stays as written, 09:30, with the offset kept beside it as 2 * 60 = 120
    // minutes; it is not converted to 07:30 UTC.
    EXPECT_EQ(o.clock->local, (rl::LocalDate{2025, 3, 1, 9, 30, 0}));
    EXPECT_EQ(o.clock->utcOffsetMinutes, 120);
}

// Limits are inclusive. The table of bad options holds the neighbours just past them, such as
// 86400.5 seconds, 1001 fps and 100000001 frames, so the two tests together fix each of those
// boundaries from both sides.
TEST(CommandLine, NumbersAtTheirLimitsAreTaken) {
    Options o;
    auto r = Parse({"--seconds", "86400", "--fps", "1000", "--frames", "100000000", "--dump-at", "86400:d.json",
                    "--screenshot-at", "0:s.png", "--safe-area", "0,0,100000,1.5"},
                   o);
    ASSERT_EQ(r.outcome, ParseResult::Outcome::Run) << r.message;
    EXPECT_EQ(o.seconds, 86400);
    EXPECT_EQ(o.fps, 1000);
    EXPECT_EQ(o.frames, 100000000);
    EXPECT_DOUBLE_EQ(o.dumpsAt.at(0).seconds, 86400);
    EXPECT_DOUBLE_EQ(o.screenshotsAt.at(0).seconds, 0);
    EXPECT_EQ(*o.safeArea, rl::Rect(0, 0, 100000, 1.5f));

    // Fresh Options for each parse, so that a value left from the limits above cannot pass for one
    // set here.
    Options zero;
    ASSERT_EQ(Parse({"--seconds", "0"}, zero).outcome, ParseResult::Outcome::Run);
    EXPECT_EQ(zero.seconds, 0) << "zero seconds is a limit, not its absence";
    Options none;
    ASSERT_EQ(Parse({}, none).outcome, ParseResult::Outcome::Run);
    EXPECT_FALSE(none.seconds);
    EXPECT_FALSE(none.adsDebugger) << "the ad log overlay only when asked";
}

TEST(CommandLine, HelpAndVersionExitWithZero) {
    for (const char* flag : {"--help", "--version"}) {
        Options o;
        auto r = Parse({flag}, o);
        EXPECT_EQ(r.outcome, ParseResult::Outcome::Exit);
        // Help and errors share the Exit outcome; the exit code, 0 here and 2 for bad options, is
        // what tells them apart.
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_FALSE(r.message.empty());
    }
    Options o;
    EXPECT_NE(Parse({"--help"}, o).message.find("--ads-debugger"), std::string::npos);
}

// Every option the parser declares is in --help and in the README's table
// of options, and the table lists no option the parser does not know: an
// option added, renamed or dropped in one place and not the other fails here.
std::string SourceFile(const char* relative) {
    std::ifstream in(std::string(ROSALUME_SOURCE_DIR) + "/" + relative);
    // Only a non-fatal check compiles here, since ASSERT macros return void and this function
    // returns a string. An unreadable file therefore yields empty text, which the callers' own
    // assertions then catch.
    EXPECT_TRUE(in) << "cannot read " << relative;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects the first capture group of each match, so a pattern must have one. The set drops
// repeats and gives the callers a sorted order. The iterator refers to both arguments, which must
// outlive the loop.
std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> out;
    for (std::sregex_iterator i(text.begin(), text.end(), pattern), end; i != end; ++i) out.insert((*i)[1]);
    return out;
}

TEST(CommandLineHelp, EveryDeclaredOptionIsInTheHelpAndTheReadmeTable) {
    // The name must fill the whole string literal, closing quote included; a declaration written
    // with a short alias in the same literal would not be found. The whitespace part lets the name
    // stand on the line after the call. The raw string needs its own delimiter because the pattern
    // contains a parenthesis followed by a quote.
    const std::set<std::string> declared =
        Matches(SourceFile("platform/app/CommandLine.cpp"),
                std::regex(R"re((?:add_option|add_flag|set_version_flag)\(\s*"(--[a-z0-9-]+)")re"));
    // Without this floor, a pattern that matched nothing would leave the loop over declared
    // options empty and the help check would pass without testing anything.
    ASSERT_GE(declared.size(), 20u) << "the declarations were not found: has the parser's style changed?";

    Options o;
    const std::string help = Parse({"--help"}, o).message;
    for (const std::string& option : declared) {
        SCOPED_TRACE(option);
        // The characters required on both sides keep one option from passing for another: --monkey
        // must not count as present just because --monkey-frames is. Multiline mode lets a name
        // also start or end a line.
        EXPECT_TRUE(std::regex_search(help, std::regex("(^|[ ,])" + option + "([ ,=]|$)", std::regex::multiline)))
            << option << " is missing from --help:\n" << help;
    }

    // The README's table: the rows under "## Command line" up to the first
    // line that is not a row.
    const std::string readme = SourceFile("README.md");
    const size_t section = readme.find("\n## Command line\n");
    ASSERT_NE(section, std::string::npos) << "the README has no Command line section";
    std::string table;
    // The search finds a newline followed by a bar; adding 1 skips the newline, so the first line
    // read is the table's first row.
    std::istringstream lines(readme.substr(readme.find("\n|", section) + 1));
    // rfind with position 0 is a starts-with test, so the loop stops at the first line without a
    // leading bar and later tables are left out.
    for (std::string line; std::getline(lines, line) && line.rfind("|", 0) == 0;) table += line + "\n";
    // Only the opening backtick is required, so a cell that also shows the option's value inside
    // the same code span still gives the bare name.
    const std::set<std::string> documented = Matches(table, std::regex(R"re(`(--[a-z0-9-]+))re"));
    std::set<std::string> expected = declared;
    // The pattern looks for three declaring calls only, and --help need not be among them, yet the
    // parser answers to it and the table has to list it.
    expected.insert("--help");
    for (const std::string& option : expected) EXPECT_TRUE(documented.count(option)) << option << " is missing from the README's table";
    for (const std::string& option : documented)
        EXPECT_TRUE(expected.count(option)) << "the README's table lists " << option << ", which the game does not take";
}

}  // namespace
