// Shared preferences through the bridge class: survive a restart, need the
// activity, never leave a broken file behind.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/android/JavaBridge.h"
#include "platform/android/SharedPreferences.h"
#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "tests/platform/device/TempDir.h"
#include "tests/platform/engine/FileFixtures.h"

using namespace rl;
using namespace rl::android;
using namespace rl::testing;

namespace {

// Exercises a store of text values kept as one JSON file in the device's data folder, reached
// through the Java-style bridge class or directly through SharedPreferences. Values are also held
// in static memory, so Forget plays the part of a restart: the next read has to come from the
// file. The fixture gives each test its own temporary folder and drops memory and device settings
// afterwards. The tests on bad input spoil the file, the folder or the arguments, then check the
// returned value and the log, and often what is left on disk.
class Prefs : public ::testing::Test {
protected:
    void SetUp() override { UseFolder(dir.path()); }
    void TearDown() override {
        SharedPreferences::Forget();
        Device::Reset();
    }
    void UseFolder(const std::string& folder) {
        DeviceConfig c;
        c.dataDir = folder;
        std::string error;
        ASSERT_TRUE(Device::Configure(c, error)) << error;
    }
    // The framework's calls: getString(context, key, default), saveString(context, key, value).
    std::optional<std::string> Get(const std::string& key, const std::string& def) {
        // A missing key gives def, while nullopt means the call itself failed, so comparing with a
        // text also checks that the call worked.
        return JavaClass("AndroidSharedPreferencesBridge").CallStaticString("getString", {CurrentActivity(), key, def});
    }
    void Save(const std::string& key, const std::string& value) {
        JavaClass("AndroidSharedPreferencesBridge").CallStatic("saveString", {CurrentActivity(), key, value});
    }
    TempDir dir;
};

TEST_F(Prefs, ValuesSurviveARestart) {
    EXPECT_EQ(Get("IABTCF_gdprApplies", "none"), "none");
    Save("IABTCF_gdprApplies", "1");
    // The quotes and the line break need escaping in JSON, so this value shows that writing and
    // reading undo each other.
    Save("greeting", "hola \"amigo\"\n");
    EXPECT_EQ(Get("IABTCF_gdprApplies", "none"), "1");

    SharedPreferences::Forget();  // a new run reads the file again
    EXPECT_EQ(Get("IABTCF_gdprApplies", "none"), "1");
    EXPECT_EQ(Get("greeting", ""), "hola \"amigo\"\n");
    auto file = nlohmann::json::parse(ReadFile(dir / SharedPreferences::kFileName));
    EXPECT_EQ(file["IABTCF_gdprApplies"], "1");
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), SharedPreferences::kFileName) << "no temporary file left";
}

TEST_F(Prefs, ContextMustBeTheActivity) {
    LogCapture log;
    JavaClass bridge("AndroidSharedPreferencesBridge");
    bridge.CallStatic("saveString", {JavaValue{}, std::string("k"), std::string("v")});
    bridge.CallStatic("saveString", {std::string("context"), std::string("k"), std::string("v")});
    EXPECT_EQ(log.Count("the context argument is not an activity"), 2);
    // A refused call gives no value at all; it does not fall back to the default "d".
    EXPECT_FALSE(bridge.CallStaticString("getString", {JavaValue{}, std::string("k"), std::string("d")}));
    EXPECT_EQ(Get("k", "absent"), "absent") << "nothing was saved";
    bridge.CallStatic("saveString", {CurrentActivity(), std::string("k"), int32_t{3}});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "argument 3 must be a String, got int"));
}

TEST_F(Prefs, CorruptFileIsKeptAsideAndPreferencesStartEmpty) {
    // The first pair is readable, but the file is judged as a whole: "a" is not rescued and the
    // default comes back.
    WriteFile(dir / SharedPreferences::kFileName, "{\"a\": \"1\", broken");
    LogCapture log;
    EXPECT_EQ(Get("a", "default"), "default");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is unusable"));
    EXPECT_EQ(ReadFile(dir / (std::string(SharedPreferences::kFileName) + ".corrupt")), "{\"a\": \"1\", broken");
    // The store stays usable after the broken file is set aside, and the new file has to be
    // readable on the next run.
    Save("a", "2");
    SharedPreferences::Forget();
    EXPECT_EQ(Get("a", "default"), "2");
}

TEST_F(Prefs, ValuesThatAreNotTextsAreDroppedAndTheTextsKept) {
    // This is valid JSON, so each entry is judged alone and only b is a text. In the calls below
    // the second "d" is the default value, not the key d.
    WriteFile(dir / SharedPreferences::kFileName, "{\"a\": 1, \"b\": \"2\", \"c\": [\"3\"], \"d\": null}");
    LogCapture log;
    EXPECT_EQ(Get("b", "d"), "2");
    EXPECT_EQ(Get("a", "d"), "d");
    EXPECT_EQ(Get("c", "d"), "d");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'a' dropped: a number, not a text"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'c' dropped: an array, not a text"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'d' dropped: null, not a text"));
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(SharedPreferences::kFileName) + ".corrupt")));
}

TEST_F(Prefs, OddThingsAtThePathAreLeftInPlaceAndNeverReplaced) {
    std::string file = dir / SharedPreferences::kFileName;
    for (const OddFile& odd : OddFiles()) {
        SCOPED_TRACE(odd.name);
        // Root can read these in spite of their permissions, so the expected problem would not
        // arise.
        if (odd.rootReadsIt && RunningAsRoot()) continue;
        std::filesystem::remove_all(file);
        // Without this the read below would be answered from memory, where the previous round left
        // k as "v2".
        SharedPreferences::Forget();
        odd.make(file);
        // Taken before the first read and compared after the last save, so neither may have
        // touched what is at the path.
        std::string before = Fingerprint(file);
        LogCapture log;
        EXPECT_EQ(Get("k", "default"), "default");
        EXPECT_TRUE(log.Contains(LogLevel::Error, odd.problem));
        // Each save reports failure but still updates the value in memory, so the last one, v2, is
        // what remains. The cause stays the same, so it is logged once.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(SharedPreferences::SaveString("k", "v" + std::to_string(i)));
        EXPECT_EQ(log.Count("not saved"), 1);
        EXPECT_EQ(SharedPreferences::GetString("k", ""), "v2") << "kept in memory for the run";
        EXPECT_EQ(Fingerprint(file), before);
        if (odd.rootReadsIt) ::chmod(file.c_str(), 0600);
    }
}

TEST_F(Prefs, UnwritableFolderKeepsTheValueForTheRun) {
    // Nothing can be created beneath a plain file, whatever rights the user running the test has.
    WriteFile(dir / "plain", "x");
    UseFolder(dir / "plain");  // a file where the folder should be
    LogCapture log;
    EXPECT_FALSE(SharedPreferences::SaveString("k", "v"));
    EXPECT_FALSE(SharedPreferences::SaveString("other", "w"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'k' not saved"));
    EXPECT_EQ(log.Count("not saved"), 1) << "one line for one cause";
    EXPECT_EQ(SharedPreferences::GetString("k", ""), "v");
    EXPECT_EQ(SharedPreferences::GetString("other", ""), "w");
}

TEST_F(Prefs, TextThatIsNotUtf8IsRefusedNotAltered) {
    LogCapture log;
    // In UTF-8 the byte e9 opens a three-byte character, and here the text ends after it; the byte
    // ff cannot occur at all. Unlike a value that could not be written, refused text is not kept
    // in memory either.
    EXPECT_FALSE(SharedPreferences::SaveString("k", std::string("caf\xe9")));
    EXPECT_FALSE(SharedPreferences::SaveString(std::string("\xff"), "v"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not valid UTF-8"));
    EXPECT_EQ(SharedPreferences::GetString("k", "absent"), "absent");
    EXPECT_TRUE(SharedPreferences::SaveString("k", "caf\xc3\xa9"));
    SharedPreferences::Forget();
    EXPECT_EQ(SharedPreferences::GetString("k", ""), "caf\xc3\xa9");
}

TEST_F(Prefs, WithoutADataFolderTheyLiveInMemory) {
    UseFolder("");
    // With no folder set there is no write to fail, so saving counts as a success.
    EXPECT_TRUE(SharedPreferences::SaveString("k", "v"));
    EXPECT_EQ(SharedPreferences::GetString("k", ""), "v");
    // No Forget here: the change of folder alone has to part the store from the values it holds in
    // memory.
    UseFolder(dir.path());
    EXPECT_EQ(SharedPreferences::GetString("k", "other folder"), "other folder");
}

}  // namespace
