// Where a run reads its assets from: an installed binary finds the copy
// installed beside it, a build-tree binary the source tree's.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/app/AssetsFolder.h"

namespace {

namespace fs = std::filesystem;
using rl::app::AssetsLookup;
using rl::app::ChooseAssetsFolder;

class AssetsFolder : public ::testing::Test {
protected:
    fs::path prefix;
    void SetUp() override {
        prefix = fs::path(::testing::TempDir()) / ("rosalume-assets-" + std::to_string(::getpid()));
        fs::remove_all(prefix);
        fs::create_directories(prefix / "bin");
    }
    void TearDown() override { fs::remove_all(prefix); }
    AssetsLookup Installed() const {
        AssetsLookup l;
        l.executable = (prefix / "bin" / "rosalume").string();
        l.sourceTree = "/src/assets";
        return l;
    }
};

TEST_F(AssetsFolder, AnInstalledBinaryFindsTheCopyBesideIt) {
    fs::create_directories(prefix / "share" / "rosalume" / "assets");
    EXPECT_EQ(ChooseAssetsFolder(Installed()), (prefix / "share" / "rosalume" / "assets").string())
        << "the path is written without the bin/.. detour";

    // The option and the environment still win over it, in that order.
    AssetsLookup l = Installed();
    l.environment = "/env/assets";
    EXPECT_EQ(ChooseAssetsFolder(l), "/env/assets");
    l.option = "/option/assets";
    EXPECT_EQ(ChooseAssetsFolder(l), "/option/assets");
}

TEST_F(AssetsFolder, WithoutAnInstalledCopyTheSourceTreeIsTaken) {
    EXPECT_EQ(ChooseAssetsFolder(Installed()), "/src/assets");
    // A file where the folder would be is not a copy of the assets.
    fs::create_directories(prefix / "share" / "rosalume");
    { std::FILE* f = std::fopen((prefix / "share" / "rosalume" / "assets").c_str(), "w"); std::fclose(f); }
    EXPECT_EQ(ChooseAssetsFolder(Installed()), "/src/assets");
    AssetsLookup unknown = Installed();
    unknown.executable.clear();
    EXPECT_EQ(ChooseAssetsFolder(unknown), "/src/assets");
}

TEST(ExecutablePath, IsThisProgram) {
    const std::string exe = rl::app::ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(fs::equivalent(exe, "/proc/self/exe"));
}

}  // namespace
