#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/input/InputScript.h"

using namespace rl;
using Verb = ScriptCommand::Verb;

namespace {

struct Good {
    const char* line;
    Verb verb;
    double at;
    Vec2 from, to;
    double seconds;
    const char* argument;
};

TEST(InputScriptParse, EveryVerbReadsItsArguments) {
    const Good cases[] = {
        {"at 0 tap 10 20", Verb::Tap, 0, {10, 20}, {10, 20}, 0, ""},
        {"at 1.5 down 0 0", Verb::Down, 1.5, {0, 0}, {0, 0}, 0, ""},
        {"at 2 move 639.5 359.5", Verb::Move, 2, {639.5f, 359.5f}, {639.5f, 359.5f}, 0, ""},
        {"at 2.25 up 1 2", Verb::Up, 2.25, {1, 2}, {1, 2}, 0, ""},
        {"at 3 drag 100 600 900 600 0.5", Verb::Drag, 3, {100, 600}, {900, 600}, 0.5, ""},
        {"at 3 drag 1 1 2 2 0", Verb::Drag, 3, {1, 1}, {2, 2}, 0, ""},
        {"at 4 tap-object Canvas/Menu/Play Button", Verb::TapObject, 4, {}, {}, 0, "Canvas/Menu/Play Button"},
        {"at 4 tap-object Tray/Content/Item[2]", Verb::TapObject, 4, {}, {}, 0, "Tray/Content/Item[2]"},
        {"at 5 key back", Verb::KeyBack, 5, {}, {}, 0, ""},
        {"at 6 focus lost", Verb::FocusLost, 6, {}, {}, 0, ""},
        {"at 6 focus gained", Verb::FocusGained, 6, {}, {}, 0, ""},
        {"at 7 pause", Verb::Pause, 7, {}, {}, 0, ""},
        {"at 7 resume", Verb::Resume, 7, {}, {}, 0, ""},
        {"at 8 low-memory", Verb::LowMemory, 8, {}, {}, 0, ""},
        {"at 9 screenshot out/menu shot.png", Verb::Screenshot, 9, {}, {}, 0, "out/menu shot.png"},
        {"at 9 screenshot SHOT.PNG", Verb::Screenshot, 9, {}, {}, 0, "SHOT.PNG"},
        {"at 9 dump out/menu.json", Verb::Dump, 9, {}, {}, 0, "out/menu.json"},
        {"at 10 quit", Verb::Quit, 10, {}, {}, 0, ""},
        {"  at\t1e1   quit   # stop here", Verb::Quit, 10, {}, {}, 0, ""},
        {"at 1 tap-object A#B/C  # a '#' inside a name is kept", Verb::TapObject, 1, {}, {}, 0, "A#B/C"},
    };
    for (const Good& c : cases) {
        std::string error;
        auto script = InputScript::ParseText("good.txt", c.line, error);
        ASSERT_TRUE(script) << c.line << ": " << error;
        ASSERT_EQ(script->commands.size(), 1u) << c.line;
        const ScriptCommand& got = script->commands[0];
        EXPECT_EQ(got.verb, c.verb) << c.line;
        EXPECT_DOUBLE_EQ(got.at, c.at) << c.line;
        EXPECT_EQ(got.from, c.from) << c.line;
        EXPECT_EQ(got.to, c.to) << c.line;
        EXPECT_DOUBLE_EQ(got.seconds, c.seconds) << c.line;
        EXPECT_EQ(got.argument, c.argument) << c.line;
        EXPECT_EQ(got.line, 1) << c.line;
    }
}

struct Bad {
    const char* line;
    const char* message;  // what the error must say after "bad.txt:N: "
};

TEST(InputScriptParse, MalformedLinesNameFileLineAndProblem) {
    const Bad cases[] = {
        {"tap 10 20", "expected 'at SECONDS VERB ...', found 'tap'"},
        {"at", "'at' needs a time in seconds and a verb"},
        {"at soon tap 1 1", "'soon' is not a time in seconds"},
        {"at 1s tap 1 1", "'1s' is not a time in seconds"},
        {"at -1 tap 1 1", "time -1 is negative"},
        {"at nan tap 1 1", "'nan' is not a time in seconds"},
        {"at inf quit", "'inf' is not a time in seconds"},
        {"at 1", "missing verb after the time"},
        {"at 1 tapp 1 1", "unknown verb 'tapp'; verbs: tap, down, move, up, drag, tap-object"},
        {"at 1 tap 1", "'tap' takes X Y, got 1 argument"},
        {"at 1 tap 1 2 3", "'tap' takes X Y, got 3 arguments"},
        {"at 1 down x 2", "'down': 'x' is not a number"},
        {"at 1 move 1 -2", "'move': coordinate -2 is negative"},
        {"at 1 up 1e999 1", "'up': '1e999' is not a number"},
        {"at 1 up 1e300 1", "'up': coordinate 1e300 is larger than any picture (100000 at most)"},
        {"at 1 drag 1 2 3 4", "'drag' takes X1 Y1 X2 Y2 SECONDS, got 4 arguments"},
        {"at 1 drag 1 2 3 4 fast", "'drag': 'fast' is not a duration in seconds"},
        {"at 1 drag 1 2 3 4 -0.5", "'drag': duration -0.5 is negative"},
        {"at 1 tap-object", "'tap-object' needs the PATH of an object"},
        {"at 1 tap-object   # nothing", "'tap-object' needs the PATH of an object"},
        {"at 1 key", "'key' takes a key name (back), got 0 arguments"},
        {"at 1 key home", "unknown key 'home'; the only key is 'back'"},
        {"at 1 focus", "'focus' takes 'lost' or 'gained', got 0 arguments"},
        {"at 1 focus maybe", "'focus' takes 'lost' or 'gained', not 'maybe'"},
        {"at 1 pause now", "'pause' takes no arguments, got 1 argument"},
        {"at 1 quit 0", "'quit' takes no arguments, got 1 argument"},
        {"at 1 screenshot", "'screenshot' needs a file name ending in .png"},
        {"at 1 screenshot shot.jpg", "'screenshot': file 'shot.jpg' does not end in .png"},
        {"at 1 dump scene.txt", "'dump': file 'scene.txt' does not end in .json"},
    };
    for (const Bad& c : cases) {
        // The bad line comes third, after a comment and a good command.
        std::string text = std::string("# header\nat 0 tap 1 1\n") + c.line + "\nat 9 quit\n";
        std::string error;
        auto script = InputScript::ParseText("bad.txt", text, error);
        EXPECT_FALSE(script) << c.line;
        EXPECT_EQ(error.rfind(std::string("bad.txt:3: ") + c.message, 0), 0u) << c.line << "\n  gave: " << error;
    }
}

TEST(InputScriptParse, CommentsBlankLinesLineEndsAndOrder) {
    std::string error;
    auto script = InputScript::ParseText(
        "s.txt", "\xEF\xBB\xBF# title\r\n\r\n   \nat 2 quit\r\nat 0.5 tap 1 1 # first\nat 2 key back\nat 1 drag 0 0 5 5 3",
        error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->commands.size(), 4u);
    // By time; commands due together keep their order in the file.
    EXPECT_EQ(script->commands[0].line, 5);
    EXPECT_EQ(script->commands[1].line, 7);
    EXPECT_EQ(script->commands[2].verb, Verb::Quit);
    EXPECT_EQ(script->commands[3].verb, Verb::KeyBack);
    EXPECT_DOUBLE_EQ(script->EndTime(), 4);  // the drag ends at 1 + 3

    auto empty = InputScript::ParseText("e.txt", "# nothing to do\n", error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->commands.empty());

    EXPECT_FALSE(InputScript::ParseText("nul.txt", std::string("at 1 quit\nat 2\0 quit\n", 21), error));
    EXPECT_EQ(error.rfind("nul.txt:2: ", 0), 0u) << error;
}

TEST(InputScriptParse, FilesAreReadOrTheReasonGiven) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse("/nonexistent/folder/play.txt", error));
    EXPECT_NE(error.find("/nonexistent/folder/play.txt: cannot read the input script"), std::string::npos) << error;

    std::string path = ::testing::TempDir() + "rl_play_test.txt";
    {
        std::ofstream out(path);
        out << "at 0 tap 3 4\nat 1 tap-object\n";
    }
    EXPECT_FALSE(InputScript::Parse(path, error));
    EXPECT_EQ(error, path + ":2: 'tap-object' needs the PATH of an object");
    std::remove(path.c_str());
}

}  // namespace
