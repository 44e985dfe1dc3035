// Records: memory and JSON-lines files, safe stream names, threads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <thread>

#include "platform/device/Records.h"
#include "platform/engine/Log.h"
#include "tests/platform/device/TempDir.h"

using namespace rl;
using rl::testing::ReadFile;
using rl::testing::TempDir;

namespace {

class RecordsTest : public ::testing::Test {
protected:
    // Records are reached through static calls, so both the entries and the folder have to be
    // cleared for each test.
    void SetUp() override {
        Records::Clear();
        Records::SetFolder({});
    }
    void TearDown() override {
        Records::Clear();
        // The folder a test chose was temporary and is already gone here, so later records must
        // not be sent to it.
        Records::SetFolder({});
    }
};

// A final newline adds no empty element, but a last line without one is still returned, so this
// does not show whether the text ended properly.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST_F(RecordsTest, AppendWritesLinesAndNoteStaysInMemory) {
    TempDir dir;
    Records::SetFolder(dir.path() + "/nested");  // made when first needed
    EXPECT_TRUE(Records::Append("events", {{"name", "a"}}));
    // The newline inside the name has to be escaped in the file. Written raw, it would split this
    // record and give three lines instead of two.
    EXPECT_TRUE(Records::Append("events", {{"name", "b\nc"}, {"n", 2}}));
    Records::Note("calls", {{"m", "x"}});
    auto lines = Lines(ReadFile(dir.path() + "/nested/events.jsonl"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["name"], "b\nc");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/nested/calls.jsonl"));
    EXPECT_EQ(Records::Read("events").size(), 2u);
    EXPECT_EQ(Records::Read("calls")[0]["m"], "x");
    EXPECT_TRUE(Records::Read("nothing").empty());
}

TEST_F(RecordsTest, StreamNamesCannotLeaveTheFolder) {
    TempDir dir;
    Records::SetFolder(dir.path());
    LogCapture log;
    // Besides path characters, capitals, spaces, dots and the empty name are refused. A refused
    // name must not leave an entry in memory either.
    for (const char* bad : {"../escape", "a/b", "", "Upper", "with space", "dot.ted"}) {
        EXPECT_FALSE(Records::Append(bad, {{"x", 1}})) << bad;
        EXPECT_EQ(Records::Count(bad), 0u) << bad;
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'../escape'"));
    // This is where "../escape" would have landed if it had been joined to the folder as it
    // stands.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path() / "escape.jsonl"));
}

TEST_F(RecordsTest, UnwritableFolderKeepsMemoryAndSaysSoOnce) {
    TempDir dir;
    rl::testing::WriteFile(dir / "file", "x");
    Records::SetFolder(dir / "file");  // a file where the folder should be
    LogCapture log;
    // False means that the file was not written; the entry is kept all the same, as the count of 2
    // below shows.
    EXPECT_FALSE(Records::Append("events", {{"n", 1}}));
    EXPECT_FALSE(Records::Append("events", {{"n", 2}}));
    EXPECT_EQ(Records::Count("events"), 2u);
    EXPECT_EQ(log.Count("kept in memory only"), 1);
}

// A FIFO with nobody reading (or a folder) where a record file should be
// must not stall the game's thread; the entries stay in memory.
TEST_F(RecordsTest, ARecordThatIsNotARegularFileIsNotWritten) {
    TempDir dir;
    Records::SetFolder(dir.path());
    // Opening a FIFO for writing normally blocks until some process opens it for reading, and here
    // none does.
    ASSERT_EQ(::mkfifo((dir / "events.jsonl").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "ads.jsonl");
    LogCapture log;
    EXPECT_FALSE(Records::Append("events", {{"n", 1}}));
    EXPECT_FALSE(Records::Append("ads", {{"n", 1}}));
    EXPECT_EQ(Records::Count("events"), 1u);
    EXPECT_EQ(Records::Count("ads"), 1u);
    // The FIFO must also still be there, neither deleted nor replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "events.jsonl"));
}

TEST_F(RecordsTest, InvalidTextIsWrittenAsValidJson) {
    TempDir dir;
    Records::SetFolder(dir.path());
    // The byte 0xff cannot occur in UTF-8, and nlohmann::json throws by default when it has to
    // write such a string, so the writer must handle this case itself.
    EXPECT_TRUE(Records::Append("events", {{"name", std::string("bad \xff byte")}}));
    auto lines = Lines(ReadFile(dir / "events.jsonl"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(nlohmann::json::accept(lines[0])) << lines[0];
}

TEST_F(RecordsTest, MemoryKeepsTheMostRecentEntries) {
    // Ten entries more than the limit push out those numbered 0 to 9, so the oldest one left is
    // 10.
    for (size_t i = 0; i < Records::kMemoryLimit + 10; ++i) Records::Note("calls", {{"i", i}});
    auto all = Records::Read("calls");
    ASSERT_EQ(all.size(), Records::kMemoryLimit);
    EXPECT_EQ(all.front()["i"], 10);
}

TEST_F(RecordsTest, ThreadsAppendWholeLines) {
    TempDir dir;
    Records::SetFolder(dir.path());
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // The padding makes each line more than 100 characters long, which gives writes from
            // different threads more chance to mix if they are not kept apart.
            for (int i = 0; i < kEach; ++i) Records::Append("events", {{"t", t}, {"i", i}, {"pad", std::string(100, 'x')}});
        });
    for (auto& t : threads) t.join();
    auto lines = Lines(ReadFile(dir / "events.jsonl"));
    ASSERT_EQ(lines.size(), size_t(kThreads * kEach));
    // Holds the number expected next from each thread. Lines of different threads may alternate in
    // any way, but within one thread they must run from 0 to 199 without a gap or a repeat.
    std::vector<int> next(kThreads, 0);
    for (auto& l : lines) {
        auto j = nlohmann::json::parse(l);
        int t = j["t"];
        EXPECT_EQ(j["i"], next[t]++) << "each thread's lines in its order";
    }
}

}  // namespace
