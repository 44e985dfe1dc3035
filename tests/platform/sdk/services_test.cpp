// The services file: sections over defaults, warnings for what nobody
// declared, refusal of malformed files with a message naming the problem.
#include <gtest/gtest.h>

#include <thread>

#include "platform/android/HangWatcher.h"
#include "platform/android/Permissions.h"
#include "platform/engine/Log.h"
#include "platform/sdk/Services.h"
#include "tests/platform/device/TempDir.h"
#include "tests/platform/engine/FileFixtures.h"

using namespace rl;
using json = nlohmann::json;
using rl::testing::TempDir;
using rl::testing::WriteFile;

namespace {

// The tests share one process-wide Services state, reached through static calls, so the fixture
// clears it before and after each test. Without that, a section declared or a file loaded in one
// test would still be in force in the next.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { Services::Reset(); }
    void TearDown() override {
        Services::Reset();
        // AndroidSectionsReachTheAndroidSide changes the watcher's timing and target, and the
        // watcher's settings are static too, so they are put back to a default-built configuration
        // here.
        android::HangWatcher::Configure({});
    }
    // A stand-in as the ad adapters declare themselves.
    static void DeclareAdmob(const std::string& section = "admob") {
        // The defaults double as the description of what a file may hold. The kind of a default is
        // the kind a value must have, a nested object is checked and merged key by key, null
        // accepts any kind, and an empty object accepts any keys.
        Services::Declare(section, {{"init_delay_seconds", 0.5},
                                    {"fill_rate", 1.0},
                                    {"fail_with", nullptr},
                                    {"banner", {{"height", 50}, {"collapsible", false}}},
                                    {"extras", json::object()}});
    }
};

TEST_F(ServicesTest, WithoutAFileSectionsAreTheirDefaults) {
    DeclareAdmob();
    EXPECT_FALSE(Services::Loaded());
    json admob = Services::Section("admob");
    EXPECT_EQ(admob["fill_rate"], 1.0);
    EXPECT_EQ(admob["banner"]["height"], 50);
    // Asking for a section nobody declared gives an empty object, not null or an error.
    EXPECT_EQ(Services::Section("never_declared"), json::object());
    // This test never declares permissions, so its defaults are there even straight after a Reset.
    EXPECT_EQ(Services::Section("permissions")["answer"], "grant");
}

TEST_F(ServicesTest, FileValuesLieOverTheDefaults) {
    DeclareAdmob();
    std::string error;
    // Keys beginning with an underscore are notes: they are dropped at the top level and inside
    // sections, and cause no warning. Comments within the JSON are accepted as well.
    ASSERT_TRUE(Services::LoadText(R"({
        "_comment": "a demo run",
        // comments are allowed too
        "admob": {"fill_rate": 0.25, "banner": {"collapsible": true}, "extras": {"any": 1}, "fail_with": "No fill", "_note": "x"},
        "attribution": {"answer": "rated"}
    })", "demo.json", error)) << error;
    EXPECT_TRUE(Services::Loaded());
    json admob = Services::Section("admob");
    EXPECT_EQ(admob["fill_rate"], 0.25);
    EXPECT_EQ(admob["init_delay_seconds"], 0.5) << "untouched keys keep their defaults";
    // The height of 50 comes from the defaults and collapsible from the file; replacing the whole
    // nested object would have lost the height.
    EXPECT_EQ(admob["banner"], (json{{"height", 50}, {"collapsible", true}})) << "nested sections merge key by key";
    EXPECT_EQ(admob["extras"], (json{{"any", 1}})) << "an empty default takes any keys";
    EXPECT_EQ(admob["fail_with"], "No fill") << "a null default takes any kind";
    EXPECT_FALSE(admob.contains("_note"));
    EXPECT_TRUE(Services::Has("admob"));
    EXPECT_FALSE(Services::Has("levelplay"));
    EXPECT_EQ(Services::Section("attribution")["answer"], "rated") << "known section, keys not yet declared";
    EXPECT_TRUE(Services::Warnings().empty());
}

TEST_F(ServicesTest, UnknownSectionsAndKeysAreWarnings) {
    DeclareAdmob();
    // The capture has to exist before the load, because the warnings are logged while LoadText
    // runs.
    LogCapture log;
    std::string error;
    ASSERT_TRUE(Services::LoadText(R"({"admobb": {}, "admob": {"fil_rate": 0.5, "banner": {"heigth": 1}}})", "f.json", error))
        << error;
    auto warnings = Services::Warnings();
    // One warning for the section admobb and one for each misspelt key, at the top of admob and
    // inside its banner. None of them makes the load fail.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown section 'admobb' (known: admob, attribution,"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown key 'admob.fil_rate'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown key 'admob.banner.heigth'"));
    EXPECT_EQ(Services::Section("admob")["fill_rate"], 1.0);
}

TEST_F(ServicesTest, MalformedFilesAreRefusedNamingTheProblem) {
    DeclareAdmob();
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "parse error"},
        {"{\"admob\": {\"fill_rate\": 0.5,}}", "line 1, column 29"},
        {"{\n\"admob\": {\n\"fill_rate\": 0.5\n}\n", "line 5"},
        {"[1, 2]", "must be a JSON object of sections, got a list"},
        {"\"admob\"", "got a text"},
        {"{\"admob\": 3}", "section 'admob' must be an object, got a number"},
        {"{\"gallery\": []}", "section 'gallery' must be an object, got a list"},
        {"{\"admob\": {\"fill_rate\": \"high\"}}", "'admob.fill_rate' must be a number, got a text"},
        {"{\"admob\": {\"banner\": {\"collapsible\": 1}}}", "'admob.banner.collapsible' must be true or false, got a number"},
        {"{\"admob\": {\"banner\": true}}", "'admob.banner' must be an object"},
        {"{\"permissions\": {\"denied\": \"android.permission.CAMERA\"}}", "'permissions.denied' must be a list, got a text"},
        {"{\"admob\": {}, \"admob\": {}}", "key 'admob' appears more than once"},
        {"{\"admob\": {\"banner\": {\"height\": 1, \"height\": 2}}}", "key 'admob.banner.height' appears more than once"},
        {"{} {}", "parse error"},
    };
    for (auto& c : cases) {
        // A new string for each case, so that a message left by an earlier one cannot satisfy the
        // checks.
        std::string error;
        EXPECT_FALSE(Services::LoadText(c.text, "bad.json", error)) << c.text;
        EXPECT_NE(error.find("services file bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
        EXPECT_FALSE(Services::Loaded()) << "a refused file changes nothing";
        // Some refused texts carry a readable fill_rate of 0.5 before the mistake, so finding 1.0
        // shows that nothing was applied part way.
        EXPECT_EQ(Services::Section("admob")["fill_rate"], 1.0);
    }
}

TEST_F(ServicesTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    std::string error;
    // Twenty lists inside two objects, 22 levels in all, is still accepted; the limit must stay
    // above that.
    std::string fine = "{\"attribution\": {\"x\": " + std::string(20, '[') + std::string(20, ']') + "}}";
    EXPECT_TRUE(Services::LoadText(fine, "fine.json", error)) << error;
    json before = Services::Section("attribution");
    // The brackets balance, so depth is the one thing wrong with this text. The parser has to stop
    // at its limit and not recurse to the bottom.
    std::string deep = "{\"attribution\": {\"x\": " + std::string(200000, '[') + std::string(200000, ']') + "}}";
    EXPECT_FALSE(Services::LoadText(deep, "deep.json", error));
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
    EXPECT_EQ(Services::Section("attribution"), before) << "the earlier file stays";
    // The same depth with nothing closed: the refusal must not depend on reaching the end of a
    // well-formed text.
    std::string open = "{\"attribution\": {\"x\": " + std::string(200000, '[');
    EXPECT_FALSE(Services::LoadText(open, "open.json", error));
    std::string objects;
    // Opens 100000 objects one inside the other, since objects must count towards the depth just
    // as lists do.
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_FALSE(Services::LoadText(objects, "objects.json", error));
}

TEST_F(ServicesTest, RefusedReloadKeepsTheEarlierFile) {
    DeclareAdmob();
    std::string error;
    ASSERT_TRUE(Services::LoadText(R"({"admob": {"fill_rate": 0.5}})", "one.json", error));
    // A value of the wrong kind in a declared section refuses the whole file, and the 0.5 from
    // one.json stays in force instead of the default 1.0.
    EXPECT_FALSE(Services::LoadText(R"({"admob": {"fill_rate": "x"}})", "two.json", error));
    EXPECT_EQ(Services::Section("admob")["fill_rate"], 0.5);
}

TEST_F(ServicesTest, FilesOnDisk) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(Services::Load(dir / "absent.json", error));
    EXPECT_NE(error.find("absent.json: cannot be read"), std::string::npos) << error;

    // The text around the padding adds 12 bytes, so the file is just over the limit. It is valid
    // JSON with a key that would be ignored, which leaves size as the sole reason to refuse it.
    WriteFile(dir / "big.json", "{\"_pad\": \"" + std::string(Services::kMaxFileBytes, 'x') + "\"}");
    EXPECT_FALSE(Services::Load(dir / "big.json", error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;

    EXPECT_FALSE(Services::Load(dir.path(), error)) << "a folder is not a file";
    for (const rl::testing::OddFile& odd : rl::testing::OddFiles()) {
        SCOPED_TRACE(odd.name);
        // Root is not held back by file permissions, so a file that is odd merely for being
        // unreadable would load when the tests run as root.
        if (odd.rootReadsIt && rl::testing::RunningAsRoot()) continue;
        // Each odd file gets its own folder because they are all created under the same name.
        TempDir oddDir;
        odd.make(oddDir / "services.json");
        EXPECT_FALSE(Services::Load(oddDir / "services.json", error)) << "read without blocking or without end";
        EXPECT_NE(error.find(odd.problem), std::string::npos) << error;
    }

    WriteFile(dir / "good.json", R"({"attribution": {"folder": "x"}})");
    ASSERT_TRUE(Services::Load(dir / "good.json", error)) << error;
    EXPECT_EQ(Services::Section("attribution")["folder"], "x");
}

TEST_F(ServicesTest, SectionDeclaredAfterTheLoadIsCheckedThen) {
    std::string error;
    // With no keys declared for attribution there is nothing to check the values against, so the
    // load accepts them all and keeps them for later.
    ASSERT_TRUE(Services::LoadText(R"({"attribution": {"fill_rate": "high", "init_delay_seconds": 2, "extra": 1}})", "late.json", error))
        << error;
    EXPECT_TRUE(Services::Warnings().empty()) << "attribution is a known section, its keys not yet declared";
    LogCapture log;
    // Declaring checks the values already loaded. The file has been accepted by now, so a wrong
    // kind can no longer refuse it: "high" gives a warning and the default 1.0, while the valid 2
    // replaces 0.5.
    DeclareAdmob("attribution");
    json admob = Services::Section("attribution");
    EXPECT_EQ(admob["fill_rate"], 1.0) << "a value of the wrong kind leaves the default";
    EXPECT_EQ(admob["init_delay_seconds"], 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'attribution.fill_rate' must be a number, got a text; the default is used"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown key 'attribution.extra'"));
    DeclareAdmob("attribution");  // a second stand-in of the same kind
    EXPECT_EQ(log.Count("unknown key 'attribution.extra'"), 1) << "each warning once";
}

TEST_F(ServicesTest, DeclaredSectionsReceiveTheirValues) {
    std::vector<json> got;
    // The callback runs at once, inside Declare, with the defaults as no file is loaded. It runs
    // again after a successful load with the merged section, so a receiver must cope with being
    // called more than once.
    Services::Declare("review", {{"can_review", true}}, [&](const json& s) { got.push_back(s); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["can_review"], true);
    std::string error;
    ASSERT_TRUE(Services::LoadText(R"({"review": {"can_review": false}})", "r.json", error));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1]["can_review"], false);
}

TEST_F(ServicesTest, AndroidSectionsReachTheAndroidSide) {
    std::string error;
    ASSERT_TRUE(Services::LoadText(R"({
        "permissions": {"denied": ["android.permission.WRITE_EXTERNAL_STORAGE"], "answer": "deny"},
        "watchdog": {"threshold_seconds": 2.5, "stall_seconds": 3}
    })", "android.json", error)) << error;
    // Loading alone is enough for the values to take effect; the test makes no call to pass them
    // on to Permissions or HangWatcher.
    EXPECT_FALSE(android::Permissions::IsGranted("android.permission.WRITE_EXTERNAL_STORAGE"));
    EXPECT_DOUBLE_EQ(android::HangWatcher::Current().thresholdSeconds, 2.5);
    EXPECT_DOUBLE_EQ(android::HangWatcher::Current().stallSeconds, 3);
    android::HangWatcher::SetTarget("Ads");  // scene set-up after the load keeps the file's timing
    EXPECT_DOUBLE_EQ(android::HangWatcher::Current().thresholdSeconds, 2.5);
    EXPECT_EQ(android::HangWatcher::Current().target, "Ads");

    LogCapture log;
    // A number out of range is of the right kind, so the file is accepted and the zero is reported
    // as a warning. The file has no permissions section, which puts the denied list back to its
    // default.
    ASSERT_TRUE(Services::LoadText(R"({"watchdog": {"threshold_seconds": 0}})", "zero.json", error));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'watchdog.threshold_seconds' must be above 0"));
    EXPECT_TRUE(android::Permissions::IsGranted("android.permission.WRITE_EXTERNAL_STORAGE")) << "a new load starts from the defaults";

    Services::Reset();
    // Reset passes the defaults on to the watcher as well: the threshold is 5 again.
    EXPECT_DOUBLE_EQ(android::HangWatcher::Current().thresholdSeconds, 5);
}

TEST_F(ServicesTest, SectionsAreReadFromManyThreads) {
    DeclareAdmob();
    std::string error;
    ASSERT_TRUE(Services::LoadText(R"({"admob": {"fill_rate": 0.5}})", "t.json", error));
    std::vector<std::thread> readers;
    // Atomic because the reader threads all add to it; each matching read adds 1.
    std::atomic<int> ok{0};
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) ok += Services::Section("admob")["fill_rate"] == 0.5;
        });
    // Declares another section while the readers run, so that reads and writes of the shared state
    // overlap. The value in admob must not waver meanwhile.
    for (int i = 0; i < 20; ++i) Services::Declare("review", {{"can_review", true}});
    for (auto& r : readers) r.join();
    // 4 threads times 200 reads. The threads are joined first, so the count is final.
    EXPECT_EQ(ok.load(), 800);
}

}  // namespace
