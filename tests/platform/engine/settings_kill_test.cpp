// A game killed at any moment while it saves its settings: the file it leaves
// always reads, and holds the value the game last reported saved or the one
// whose save had finished when the kill came. Each round forks a child that
// saves in a tight loop through the engine's own store, kills it after a
// random delay, checks the file with the game's own reader, and starts the
// next child on the same file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "tests/platform/device/TempDir.h"

using namespace rl;
using namespace rl::testing;
namespace fs = std::filesystem;

namespace {

constexpr int kKills = 1000;
constexpr int kMaxDelayMicroseconds = 20000;

// The padding changes length with the counter, so a file torn between two
// saves, or a save cut short, does not read as a whole one.
std::string PaddingFor(int32_t counter) { return std::string(static_cast<size_t>(counter % 3001), static_cast<char>('a' + counter % 26)); }

// The child: opens the store as a run does, then counts and saves until it is
// killed, telling the parent each value whose save returned. Never returns.
[[noreturn]] void SaveUntilKilled(const std::string& file, int report) {
    Log::SetConsole(false);
    Engine engine;
    engine.settings().Open(file);
    int32_t counter = Settings::GetInt("counter", 0);
    for (;;) {
        ++counter;
        Settings::SetInt("counter", counter);
        Settings::SetString("padding", PaddingFor(counter));
        if (!Settings::Save()) ::_exit(3);
        // Four bytes are below PIPE_BUF: each report arrives whole or not at all.
        if (::write(report, &counter, sizeof counter) != sizeof counter) ::_exit(4);
    }
}

void SleepMicroseconds(long us) {
    timespec ts{us / 1000000, (us % 1000000) * 1000};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Reads one value the child reported saved; false once it has ended and
// every report is read.
bool ReadReport(int fd, int32_t& value) {
    for (;;) {
        ssize_t n = ::read(fd, &value, sizeof value);
        if (n < 0 && errno == EINTR) continue;
        return n == static_cast<ssize_t>(sizeof value);
    }
}

TEST(SettingsKill, AKillAtAnyMomentOfASaveLeavesAWholeFileWithALateValue) {
    TempDir dir;
    const std::string file = dir / "settings.json";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, kMaxDelayMicroseconds);

    int32_t confirmed = 0;  // the value the file held when the last child started
    int beforeAnySave = 0, lastReported = 0, savedUnreported = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SaveUntilKilled(file, fds[1]);
        }
        ::close(fds[1]);
        std::vector<int32_t> reports;
        int32_t value;
        // A quarter of the kills wait for a first save, so that however slow
        // this machine saves, they land in the loop and not all at start-up.
        if (round % 4 == 0) {
            ASSERT_TRUE(ReadReport(fds[0], value)) << "the child ended before it saved";
            reports.push_back(value);
        }
        SleepMicroseconds(delay(random));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself (status " << status << "): a save failed";
        while (ReadReport(fds[0], value)) reports.push_back(value);
        ::close(fds[0]);

        int32_t expected = confirmed;
        for (int32_t r : reports) {
            ASSERT_EQ(r, expected + 1) << "each run counts on from what the file held";
            expected = r;
        }

        FileRead read = ReadRegularFile(file, StoreFile::kMaxBytes);
        if (read.status == FileRead::Status::Missing) {
            ASSERT_EQ(expected, 0) << "a file once saved never goes missing";
            ++beforeAnySave;
            continue;
        }
        ASSERT_EQ(read.status, FileRead::Status::Read) << read.problem;
        SettingsStore reader;
        ASSERT_EQ(reader.Read(read.bytes, file), "") << "the file does not parse:\n" << read.bytes;
        int32_t held = reader.GetInt("counter", -1);
        ASSERT_TRUE(held == expected || held == expected + 1)
            << "the file holds " << held << " where the child last reported " << expected;
        ASSERT_EQ(reader.GetString("padding"), PaddingFor(held)) << "the file mixes two saves";
        if (reports.empty() && held == confirmed) ++beforeAnySave;
        else if (held == expected) ++lastReported;
        else ++savedUnreported;
        confirmed = held;
    }
    std::printf("%d kills: %d before the first save of the run, %d after a reported save, %d between a save and its report; "
                "the counter reached %d\n",
                kKills, beforeAnySave, lastReported, savedUnreported, confirmed);

    // The next run starts from the last value and clears what the killed saves left.
    {
        Engine engine;
        engine.settings().Open(file);
        EXPECT_EQ(Settings::GetInt("counter"), confirmed);
    }
    for (auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), "settings.json") << "no temporary or moved-aside file remains";
}

}  // namespace
