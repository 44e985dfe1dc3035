#pragma once
// A whole-game run's folder for the e2e tests: a folder of its own under the
// system's temporary folder (named by the test and the process, so two
// checkouts testing at once keep apart), with a data folder; the files a
// run leaves there are read back as JSON. The stand-ins' services file is
// forgotten after each test.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/Game.h"
#include "platform/app/Host.h"
#include "platform/sdk/Services.h"

namespace rosalume::testing {

class GameRun : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) /
              ("rosalume-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
    }
    void TearDown() override {
        rl::Services::Reset();
        std::filesystem::remove_all(dir);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // A JSON file the run wrote (a scene dump); null, and a failure, when missing.
    nlohmann::json Load(const std::filesystem::path& file) const {
        std::ifstream in(file.is_absolute() ? file : dir / file);
        EXPECT_TRUE(in) << "missing " << file;
        return in ? nlohmann::json::parse(in) : nlohmann::json();
    }
    // The lines of a record in the data folder ("ads.jsonl"); none when it is missing.
    std::vector<nlohmann::json> Lines(const std::string& record) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "data" / record);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // Plays the game with these arguments after the program's name.
    static int Play(const std::vector<std::string>& args, rl::app::GameDefinition game = rosalume::Game()) {
        std::vector<const char*> argv{"rosalume"};
        for (const auto& a : args) argv.push_back(a.c_str());
        return rl::app::Run(static_cast<int>(argv.size()), argv.data(), std::move(game));
    }
};

}  // namespace rosalume::testing
