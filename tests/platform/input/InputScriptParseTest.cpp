/*
 * Feeds script text and files to the parser and compares the resulting commands, or the exact
 * error, with tables of expected results. ParseText works in memory, where the file name is just a
 * label that comes back in errors; Parse reads from disk and adds the reasons a file can be
 * refused. Both return a value that tests false on failure and then leave the reason in the error
 * string. Tests of unusual files share a fixture that builds a folder named after the process and
 * deletes it afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/input/InputScript.h"

using namespace rl;
using Verb = ScriptCommand::Verb;
namespace fs = std::filesystem;

namespace {

// One accepted line and the single command it must give. Verbs with one point expect it in both
// from and to, so a drag is the one verb whose ends differ here. wheelSteps comes last with a
// default so that rows other than scroll can leave it out.
struct Good {
    const char* line;
    Verb verb;
    double at;
    Vec2 from, to;
    double seconds;
    const char* argument;
    float wheelSteps = 0;
};

TEST(InputScriptParse, EveryVerbReadsItsArguments) {
    // The limit of 86400 is inclusive, both for a time and for a drag's duration. Paths and file
    // names run to the end of the line with their inner spaces, minus the blanks before a trailing
    // comment. A '#' starts a comment after a blank but not inside a word, so A#B/C survives
    // whole.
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
        {"at 86400 quit", Verb::Quit, 86400, {}, {}, 0, ""},
        {"at 0 drag 1 1 2 2 86400", Verb::Drag, 0, {1, 1}, {2, 2}, 86400, ""},
        {"at 1 scroll 300 200 -2.5", Verb::Scroll, 1, {300, 200}, {300, 200}, 0, "", -2.5f},
        {"  at\t1e1   quit   # stop here", Verb::Quit, 10, {}, {}, 0, ""},
        {"at 1 tap-object A#B/C  # a '#' inside a name is kept", Verb::TapObject, 1, {}, {}, 0, "A#B/C"},
    };
    for (const Good& c : cases) {
        std::string error;
        // The rows carry no line break, so each case also shows that a last line without one is
        // parsed.
        auto script = InputScript::ParseText("good.txt", c.line, error);
        // Has to be an ASSERT, because the lines below dereference script.
        ASSERT_TRUE(script) << c.line << ": " << error;
        ASSERT_EQ(script->commands.size(), 1u) << c.line;
        const ScriptCommand& got = script->commands[0];
        EXPECT_EQ(got.verb, c.verb) << c.line;
        EXPECT_DOUBLE_EQ(got.at, c.at) << c.line;
        EXPECT_EQ(got.from, c.from) << c.line;
        EXPECT_EQ(got.to, c.to) << c.line;
        EXPECT_DOUBLE_EQ(got.seconds, c.seconds) << c.line;
        EXPECT_EQ(got.argument, c.argument) << c.line;
        EXPECT_EQ(got.wheelSteps, c.wheelSteps) << c.line;
        // Line numbers count from 1.
        EXPECT_EQ(got.line, 1) << c.line;
    }
}

// One refused line. The error need only begin with message, so a row may stop early, as 'time 1e9
// is longer than a day' does before the limit in brackets.
struct Bad {
    const char* line;
    const char* message;  // what the error must say after "bad.txt:N: "
};

TEST(InputScriptParse, MalformedLinesNameFileLineAndProblem) {
    // Two different checks meet here. nan, inf and 1e999, which overflows a double, are refused as
    // not being numbers, while 1e300 is a finite double and falls to the range check instead.
    // Messages quote a number as the script spelled it, so 1e300 is not written out in digits.
    const Bad cases[] = {
        {"tap 10 20", "expected 'at SECONDS VERB ...', found 'tap'"},
        {"at", "'at' needs a time in seconds and a verb"},
        {"at soon tap 1 1", "'soon' is not a time in seconds"},
        {"at 1s tap 1 1", "'1s' is not a time in seconds"},
        {"at -1 tap 1 1", "time -1 is negative"},
        {"at nan tap 1 1", "'nan' is not a time in seconds"},
        {"at inf quit", "'inf' is not a time in seconds"},
        {"at -inf quit", "'-inf' is not a time in seconds"},
        {"at 1e999 quit", "'1e999' is not a time in seconds"},
        {"at 1e300 tap 10 10", "time 1e300 is longer than a day (86400 seconds at most)"},
        {"at 1e9 quit", "time 1e9 is longer than a day"},
        {"at 86400.5 quit", "time 86400.5 is longer than a day"},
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
        {"at 1 drag 1 2 3 4 nan", "'drag': 'nan' is not a duration in seconds"},
        {"at 1 drag 1 2 3 4 inf", "'drag': 'inf' is not a duration in seconds"},
        {"at 1 drag 1 2 3 4 1e300", "'drag': duration 1e300 is longer than a day (86400 seconds at most)"},
        {"at 1 drag nan 2 3 4 1", "'drag': 'nan' is not a number"},
        {"at 1 drag 1 2 inf 4 1", "'drag': 'inf' is not a number"},
        {"at 1 scroll 1 2", "'scroll' takes X Y STEPS, got 2 arguments"},
        {"at 1 scroll 1 2 lots", "'scroll': 'lots' is not a number of wheel steps"},
        {"at 1 scroll 1 2 nan", "'scroll': 'nan' is not a number of wheel steps"},
        {"at 1 scroll 1 2 -1e300", "'scroll': -1e300 wheel steps is more than a wheel turns (1000 at most either way)"},
        {"at 1 scroll 1 -2 1", "'scroll': coordinate -2 is negative"},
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
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
        // The prefix also fixes the line at 3: the lines before the bad one are counted, even the
        // comment.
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
    // Quit and key back are both due at 2, so the sort has to be stable to keep quit first.
    EXPECT_EQ(script->commands[2].verb, Verb::Quit);
    EXPECT_EQ(script->commands[3].verb, Verb::KeyBack);
    // The end is the latest finish of any command, not the start of the last one in the list,
    // which is 2.
    EXPECT_DOUBLE_EQ(script->EndTime(), 4);  // the drag ends at 1 + 3

    // A script without commands is valid: the result is an empty list, not a failure.
    auto empty = InputScript::ParseText("e.txt", "# nothing to do\n", error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->commands.empty());

    // The length of 21 is given because a std::string built from the bare literal would stop at
    // the zero byte. That byte must be an error on its own line and not pass for the end of the
    // text.
    EXPECT_FALSE(InputScript::ParseText("nul.txt", std::string("at 1 quit\nat 2\0 quit\n", 21), error));
    EXPECT_EQ(error.rfind("nul.txt:2: ", 0), 0u) << error;
}

TEST(InputScriptParse, FilesAreReadOrTheReasonGiven) {
    std::string error;
    // A file that cannot be read gives an error without a line number; the tail is the system's
    // own text for the cause.
    EXPECT_FALSE(InputScript::Parse("/nonexistent/folder/play.txt", error));
    EXPECT_EQ(error, "/nonexistent/folder/play.txt: cannot read the input script: No such file or directory");

    // The process id keeps two checkouts testing at once apart.
    std::string path = ::testing::TempDir() + "rl_play_test-" + std::to_string(::getpid()) + ".txt";
    {
        // The stream lives in its own block so that the text is flushed and the file closed before
        // Parse opens it.
        std::ofstream out(path);
        out << "at 0 tap 3 4\nat 1 tap-object\n";
    }
    // Once the file is read, errors take the same name:line: form as in ParseText, with the full
    // path as the name.
    EXPECT_FALSE(InputScript::Parse(path, error));
    EXPECT_EQ(error, path + ":2: 'tap-object' needs the PATH of an object");
    std::remove(path.c_str());
}

// Files that are not scripts at all. Each would block the start of a run or
// read without end if it were read as one.
class OddScriptFiles : public ::testing::Test {
protected:
    OddScriptFiles() {
        dir = fs::path(::testing::TempDir()) / ("rl_odd_scripts_" + std::to_string(::getpid()));
        // Clears what an aborted run with the same process id may have left; mkfifo, for one,
        // fails if the name exists.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~OddScriptFiles() override { fs::remove_all(dir); }
    // Builds the path of a name in the test folder and creates nothing.
    std::string P(const char* name) const { return (dir / name).string(); }
    // A file of `bytes` bytes of comment lines: a valid script of that size.
    std::string Comments(const char* name, size_t bytes) const {
        // Whole lines are added until the text is at least long enough, then it is cut to one byte
        // less than asked and closed with a line break, which makes the size exact. A cut inside a
        // line leaves a shorter comment, still valid. bytes must be at least 1, since bytes - 1
        // would wrap at zero.
        std::string text;
        while (text.size() < bytes) text += "# a comment line of a long script, nothing to do yet\n";
        text.resize(bytes - 1);
        text += '\n';
        // The temporary stream is destroyed at the end of this statement, so the file is complete
        // when its path is returned.
        std::ofstream(P(name), std::ios::binary) << text;
        return P(name);
    }
    fs::path dir;
};

TEST_F(OddScriptFiles, AreRefusedNamingTheFileAndWhy) {
    ASSERT_EQ(::mkfifo(P("play.fifo").c_str(), 0600), 0);
    fs::create_directories(P("play.d"));
    // The link is followed: the reason given is about the device it points to, not about a link.
    fs::create_symlink("/dev/zero", P("zeros.txt"));
    // 2 << 20 is 2097152 bytes, twice the limit named in the message; the next file is a single
    // byte over it.
    const std::string big = Comments("big.txt", 2 << 20);
    const std::string over = Comments("over.txt", kMaxScriptBytes + 1);
    struct Case {
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {P("play.fifo"), "not a regular file (a FIFO)"},
        {P("play.d"), "not a regular file (a folder)"},
        {P("zeros.txt"), "not a regular file (a character device)"},
        {"/dev/zero", "not a regular file (a character device)"},
        {big, "larger than 1048576 bytes"},
        {over, "larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A reader that opened the FIFO as a file would wait here for a writer:
        // this one comes and goes, so that such a reader fails instead of hanging.
        std::thread writer;
        // Opening a FIFO for writing blocks until someone opens it for reading, so this needs a
        // thread of its own.
        if (c.file == P("play.fifo")) writer = std::thread([&] { ::close(::open(c.file.c_str(), O_WRONLY)); });
        std::string error;
        auto script = InputScript::Parse(c.file, error);
        if (writer.joinable()) {
            // O_NONBLOCK lets this open return at once even when the writer has already come and
            // gone.
            int reader = ::open(c.file.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer's open return
            // The join has to come before the end of the round: the thread refers to c, and
            // destroying a joinable std::thread ends the program.
            writer.join();
            ::close(reader);
        }
        EXPECT_FALSE(script);
        EXPECT_EQ(error, c.file + ": cannot read the input script: " + c.reason);
    }
}

TEST_F(OddScriptFiles, AScriptAsLargeAsAllowedIsRead) {
    std::string error;
    // Exactly the limit is still accepted. The file holds nothing but comments, so success shows
    // as an empty command list.
    auto script = InputScript::Parse(Comments("full.txt", kMaxScriptBytes), error);
    ASSERT_TRUE(script) << error;
    EXPECT_TRUE(script->commands.empty());
}

TEST_F(OddScriptFiles, AnUnreadableFileSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    std::ofstream(P("secret.txt")) << "at 0 quit\n";
    // The permissions go after the file is written. The fixture can still delete it, as removing a
    // file needs rights on the folder, not on the file.
    fs::permissions(P("secret.txt"), fs::perms::none);
    std::string error;
    EXPECT_FALSE(InputScript::Parse(P("secret.txt"), error));
    EXPECT_EQ(error, P("secret.txt") + ": cannot read the input script: Permission denied");
}

}  // namespace
