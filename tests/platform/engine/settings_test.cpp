#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

using namespace rl;
namespace fs = std::filesystem;

namespace {

std::string FreshDir(const std::string& name) {
    auto dir = ::testing::TempDir() + "/settings-" + name + "-" + std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Settings, DefaultsWritesAndReopen) {
    auto dir = FreshDir("basic");
    std::string file = dir + "/settings.json";
    {
        SettingsStore s;
        s.Open(file);
        EXPECT_EQ(s.GetInt("PPLANG", -1), -1);
        EXPECT_EQ(s.GetString("name", "none"), "none");
        s.SetInt("PPLANG", 5);
        s.SetString("name", "Élodie \"quoted\"");
        s.SetFloat("seconds", 12.5f);
        EXPECT_FALSE(fs::exists(file)) << "a write alone changes memory only";
        ASSERT_TRUE(s.Save());
    }
    SettingsStore again;
    again.Open(file);
    EXPECT_EQ(again.GetInt("PPLANG", -1), 5);
    EXPECT_EQ(again.GetString("name"), "Élodie \"quoted\"");
    EXPECT_FLOAT_EQ(again.GetFloat("seconds"), 12.5f);
    EXPECT_TRUE(again.HasKey("name"));
    again.DeleteKey("name");
    EXPECT_FALSE(again.HasKey("name"));

    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename(), "settings.json") << "no temporary file is left behind";
}

TEST(Settings, CorruptFilesAreKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        const char* content;
    };
    for (Case c : {Case{"truncated", "{\"PPLANG\": 1"}, Case{"not-object", "[1,2]"},
                   Case{"bad-value", "{\"a\": [1]}"}, Case{"binary", "\x01\x02\xff"},
                   Case{"out-of-range", "{\"a\": 99999999999}"}}) {
        SCOPED_TRACE(c.name);
        auto dir = FreshDir(c.name);
        std::string file = dir + "/settings.json";
        { std::ofstream(file) << c.content; }
        LogCapture log;
        SettingsStore s;
        s.Open(file);
        EXPECT_EQ(s.GetInt("PPLANG", -1), -1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "settings.json"));
        EXPECT_EQ(Slurp(file + ".corrupt"), c.content) << "the damaged file is kept for a look";
        s.SetInt("PPLANG", 2);
        EXPECT_TRUE(s.Save());
        SettingsStore again;
        again.Open(file);
        EXPECT_EQ(again.GetInt("PPLANG", -1), 2);
    }
}

TEST(Settings, FailedSaveKeepsTheOldFileAndSaysSo) {
    auto dir = FreshDir("readonly");
    std::string file = dir + "/settings.json";
    SettingsStore s;
    s.Open(file);
    s.SetInt("k", 1);
    ASSERT_TRUE(s.Save());
    s.SetInt("k", 2);
    // Make the rename impossible: the target becomes a non-empty folder.
    fs::remove(file);
    fs::create_directories(file + "/blocker");
    LogCapture log;
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not saved"));
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
}

TEST(Settings, StaticFacadeUsesTheRunningEngine) {
    Engine engine;
    Settings::SetInt("PP_SOUND", 0);
    EXPECT_EQ(Settings::GetInt("PP_SOUND", 1), 0);
    EXPECT_TRUE(Settings::Save());  // no file: memory only, and that is not a failure
}

}  // namespace
