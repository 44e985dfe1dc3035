// The bounded reader and the atomic writer, against the paths a hostile or
// unlucky user leaves: devices, FIFOs, folders, huge files, taken names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/Files.h"
#include "tests/platform/engine/FileFixtures.h"

using namespace rl;
using namespace rl::testing;
namespace fs = std::filesystem;

namespace {

// Each case builds its path in a fresh TempDir and names its own limit. The cap is inclusive:
// sixteen bytes under a cap of 16 come back whole, while the next test has seventeen refused.
TEST(ReadRegularFile, ReadsWholeRegularFilesUpToTheCap) {
    struct Case {
        const char* name;
        std::function<std::string(const TempDir&)> make;  // returns the path to read
        size_t cap;
        const char* expected;  // nullptr: anything non-empty
    };
    const Case cases[] = {
        {"plain", [](const TempDir& d) { WriteFile(d / "f", "hola"); return d / "f"; }, 16, "hola"},
        {"empty", [](const TempDir& d) { WriteFile(d / "f", ""); return d / "f"; }, 16, ""},
        {"exactly the cap", [](const TempDir& d) { WriteFile(d / "f", "0123456789abcdef"); return d / "f"; }, 16,
         "0123456789abcdef"},
        {"symlink to a plain file",
         [](const TempDir& d) {
             WriteFile(d / "real", "behind a link");
             fs::create_symlink(d / "real", d / "link");
             return d / "link";
         },
         64, "behind a link"},
        // Reports a size of 0 and is read to its end all the same.
        {"proc file", [](const TempDir&) { return std::string("/proc/self/status"); }, 1 << 20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FileRead r = ReadRegularFile(c.make(dir), c.cap);
        // ASSERT leaves the whole test on a wrong status, because the bytes of a failed read would
        // say nothing more.
        ASSERT_EQ(r.status, FileRead::Status::Read) << r.problem;
        // A null `expected` marks content that differs from run to run, so only its presence can
        // be checked.
        if (c.expected) EXPECT_EQ(r.bytes, c.expected);
        else EXPECT_FALSE(r.bytes.empty());
    }
}

// A refusal has to show in three ways at once: the Unreadable status, a problem text containing
// the case's own wording, and no partial bytes.
TEST(ReadRegularFile, RefusesWhatIsNotARegularFileWithinTheCapAndLeavesIt) {
    for (const OddFile& odd : OddFiles()) {
        SCOPED_TRACE(odd.name);
        // Under root the refusal such a case expects would not come, so it is passed over.
        if (odd.rootReadsIt && RunningAsRoot()) continue;
        TempDir dir;
        std::string path = dir / "f";
        odd.make(path);
        // Taken before the read, to compare with afterwards: a refused path must stay as it was
        // found.
        std::string before = Fingerprint(path);
        FileRead r = ReadRegularFile(path, 1 << 20);
        EXPECT_EQ(r.status, FileRead::Status::Unreadable);
        EXPECT_NE(r.problem.find(odd.problem), std::string::npos) << r.problem;
        EXPECT_TRUE(r.bytes.empty());
        EXPECT_EQ(Fingerprint(path), before);
    }
    TempDir dir;
    // Seventeen characters against a cap of 16. One byte over is enough, and the problem names the
    // cap rather than the file's size.
    WriteFile(dir / "f", "0123456789abcdefg");
    FileRead past = ReadRegularFile(dir / "f", 16);
    EXPECT_EQ(past.status, FileRead::Status::Unreadable);
    EXPECT_EQ(past.problem, "larger than 16 bytes");
    // Says it is empty, so only the reading itself can find it too long.
    FileRead growing = ReadRegularFile("/proc/self/maps", 8);
    EXPECT_EQ(growing.status, FileRead::Status::Unreadable);
    EXPECT_EQ(growing.problem, "larger than 8 bytes");
}

TEST(ReadRegularFile, NothingThereIsMissing) {
    TempDir dir;
    WriteFile(dir / "plain", "x");
    fs::create_symlink(dir / "gone", dir / "dangling");
    // The first two fail to open because a name does not exist, the third because "plain" is a
    // file and can have nothing below it. All three must read as Missing, not as Unreadable.
    for (std::string path : {dir / "absent", dir / "dangling", dir / "plain/below"}) {
        SCOPED_TRACE(path);
        FileRead r = ReadRegularFile(path, 16);
        EXPECT_EQ(r.status, FileRead::Status::Missing);
        EXPECT_FALSE(r.problem.empty());
    }
}

TEST(WriteFileAtomically, CreatesFoldersAndReplacesWhole) {
    TempDir dir;
    // Neither folder has been made, so the first write must create both. The second write finds
    // the file there and must leave only its own text, with nothing appended.
    std::string file = dir / "nested/deeper/out.txt";
    EXPECT_EQ(WriteFileAtomically(file, "first", 0644), "");
    EXPECT_EQ(WriteFileAtomically(file, "second", 0644), "");
    EXPECT_EQ(ReadFile(file), "second");
    // /proc takes no new folders, even from root, so this fails whoever runs the test.
    EXPECT_NE(WriteFileAtomically("/proc/definitely/not/here", "x"), "");
}

TEST(WriteFileAtomically, TakenTemporaryNamesAreSkippedAndLeftAlone) {
    TempDir dir;
    std::string file = dir / "out.json";
    WriteFile(dir / "victim", "victim");
    long long next = NextTemporaryNumber();
    // Without the right number the names taken below would not be the ones the write tries, and
    // the test would prove nothing.
    ASSERT_GE(next, 0) << "the write's temporary name could not be watched";
    // Names a killed run with this process id left, one of them a link that
    // an exclusive create must not follow.
    std::string stem = file + ".tmp." + std::to_string(::getpid()) + ".";
    // Five names in a row get taken. If `next` is 7, then 7 to 10 are plain files and 11 is the
    // link, so the first free number is 12.
    for (long long n = next; n < next + 4; ++n) WriteFile(stem + std::to_string(n), "left");
    fs::create_symlink(dir / "victim", stem + std::to_string(next + 4));

    EXPECT_EQ(WriteFileAtomically(file, "new"), "");
    EXPECT_EQ(ReadFile(file), "new");
    for (long long n = next; n < next + 4; ++n) EXPECT_EQ(ReadFile(stem + std::to_string(n)), "left");
    // A write that followed the link would have put its text here.
    EXPECT_EQ(ReadFile(dir / "victim"), "victim");
}

TEST(RemoveStaleTemporaries, RemovesOnlyTheNamesOfProcessesThatAreGone) {
    std::string self = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    // This process's own id counts as stale, and so do 0 and an id too long for any integer type.
    // A missing, empty, negative or non-numeric part means the name is not a temporary, so it
    // stays.
    const Case cases[] = {
        {"settings.json.tmp.99999999.0", true},  // past any process id the kernel gives
        {"settings.json.tmp." + self + ".7", true},
        {"settings.json.tmp.123456789012345678901234567890.1", true},
        {"settings.json.tmp.0.3", true},
        {"settings.json.tmp.1.3", false},  // init is always running
        {"settings.json.tmp.99999999", false},
        {"settings.json.tmp.99999999.x", false},
        {"settings.json.tmp..1", false},
        {"settings.json.tmp.-5.1", false},
        {"settings.json.tmpx.99999999.1", false},
        {"other.json.tmp.99999999.0", false},
        {"settings.json", false},
        {"settings.json.corrupt", false},
    };
    TempDir dir;
    int expected = 0;
    for (const Case& c : cases) {
        WriteFile(dir / c.name, "x");
        // A bool adds as 0 or 1, so this ends as the number of rows marked true, which is four.
        expected += c.removed;
    }
    EXPECT_EQ(RemoveStaleTemporaries(dir / "settings.json"), expected);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    // The four are gone by now, and the nine files that were kept must not be counted.
    EXPECT_EQ(RemoveStaleTemporaries(dir / "settings.json"), 0);
    EXPECT_EQ(RemoveStaleTemporaries(dir / "absent/settings.json"), 0) << "a missing folder holds nothing";
}

}  // namespace
