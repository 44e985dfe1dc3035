// Opening addresses: which are opened, how the browser is started, and what
// headless runs record.
#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Log.h"
#include "tests/platform/device/TempDir.h"

using namespace rl;
using rl::testing::ReadFile;
using rl::testing::TempDir;

namespace {

// Takes the place of starting a process: it keeps each argument list and reports success or
// failure as told. An empty calls list shows that an address was turned down, or only recorded,
// before anything would have been started.
struct RecordingSpawner {
    std::vector<std::vector<std::string>> calls;
    bool succeed = true;
    Spawner Get() {
        // The lambda holds a pointer to this object, so the object must stay in place for as long
        // as Device may call it. It reads succeed at the time of the call, which lets a test
        // switch to failure after SetUp has installed the spawner.
        return [this](const std::vector<std::string>& argv, std::string& error) {
            calls.push_back(argv);
            if (!succeed) error = "No such file or directory";
            return succeed;
        };
    }
};

class OpenUrl : public ::testing::Test {
protected:
    // Reset comes first so that it cannot undo the configuration and the spawner set after it.
    void SetUp() override {
        Device::Reset();
        Records::Clear();
        Configure(false, "");
        Device::SetSpawner(spawner.Get());
    }
    // This runs before the fixture's members are destroyed, so Device is reset while the spawner
    // it was given still exists.
    void TearDown() override {
        Device::Reset();
        Records::Clear();
    }
    void Configure(bool headless, const std::string& dataDir) {
        DeviceConfig c;
        c.headless = headless;
        c.dataDir = dataDir;
        std::string error;
        // A fatal assertion leaves only this helper; the function that called it goes on.
        ASSERT_TRUE(Device::Configure(c, error)) << error;
    }
    RecordingSpawner spawner;
};

// Web addresses come back exactly as given, even with the scheme in capitals. Store links turn
// into web pages with their query carried over unchanged, so the referrer keeps its %3D and is not
// decoded or encoded again.
TEST(BrowserAddress, AcceptedAddressesAndTheirStoreMapping) {
    struct Case {
        const char* url;
        const char* address;
    } cases[] = {
        {"https://www.vesperlin.com/privacy", "https://www.vesperlin.com/privacy"},
        {"http://example.com", "http://example.com"},
        {"HTTPS://Example.com/a?b=1#c", "HTTPS://Example.com/a?b=1#c"},
        {"market://details?id=com.vesperlin.rosalume", "https://play.google.com/store/apps/details?id=com.vesperlin.rosalume"},
        {"market://details?id=com.x.y&referrer=utm_source%3Dgame", "https://play.google.com/store/apps/details?id=com.x.y&referrer=utm_source%3Dgame"},
        {"market://search?q=pub:Vesperlin", "https://play.google.com/store/search?q=pub:Vesperlin"},
        {"market://dev?id=123456", "https://play.google.com/store/apps/dev?id=123456"},
    };
    for (auto& c : cases) {
        std::string reason;
        EXPECT_EQ(BrowserAddressFor(c.url, reason), c.address) << c.url << ": " << reason;
    }
}

// A refusal is an empty result plus a reason, of which the table holds just a fragment. The mailto
// case has no "://" and so counts as having no scheme, while a leading dash is taken as part of
// the scheme, which keeps such text from reaching the browser command as an option.
TEST(BrowserAddress, RefusedAddressesSayWhy) {
    struct Case {
        const char* url;
        const char* reason;
    } cases[] = {
        {"", "empty"},
        {"file:///etc/passwd", "scheme 'file'"},
        {"javascript://alert(1)", "scheme 'javascript'"},
        {"intent://scan/#Intent;scheme=zxing;end", "scheme 'intent'"},
        {"mailto:someone@example.com", "no scheme"},
        {"www.example.com", "no scheme"},
        {"-https://example.com", "scheme '-https'"},
        {"https://", "without a host"},
        {"https:///path", "without a host"},
        {"https://example.com/a b", "space"},
        {"https://example.com/\n--help", "control"},
        {"market://details?id=", "application id"},
        {"market://details?id=com.x;rm", "application id"},
        {"market://details", "application id"},
        {"market://search?q=", "query"},
        {"market://launch?id=com.x", "unsupported store link"},
    };
    for (auto& c : cases) {
        std::string reason;
        EXPECT_EQ(BrowserAddressFor(c.url, reason), "") << c.url;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.url << ": " << reason;
    }
}

TEST_F(OpenUrl, BrowserGetsTheAddressAsOneArgument) {
    // Characters a shell would act on stay inside the one argument.
    const std::string tricky = "https://example.com/?q=$(reboot)&x=`id`;echo|cat>'f'\"";
    EXPECT_TRUE(Device::OpenURL(tricky));
    EXPECT_TRUE(Device::OpenURL("market://details?id=com.vesperlin.rosalume"));
    ASSERT_EQ(spawner.calls.size(), 2u);
    // Comparing the whole argument list catches an address that was split, quoted or escaped on
    // the way, not only one that was changed.
    EXPECT_EQ(spawner.calls[0], (std::vector<std::string>{"xdg-open", tricky}));
    EXPECT_EQ(spawner.calls[1],
              (std::vector<std::string>{"xdg-open", "https://play.google.com/store/apps/details?id=com.vesperlin.rosalume"}));
    auto records = Records::Read("opened_urls");
    ASSERT_EQ(records.size(), 2u);
    // The record keeps the link as the caller gave it, although the browser received the mapped
    // address.
    EXPECT_EQ(records[1]["url"], "market://details?id=com.vesperlin.rosalume");
    EXPECT_EQ(records[1]["opened"], true);
}

TEST_F(OpenUrl, OtherSchemesAreRefusedAndLogged) {
    LogCapture log;
    EXPECT_FALSE(Device::OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(Device::OpenURL("javascript://alert(1)"));
    // A refused address leaves neither a started program nor a record, just the warning in the
    // log.
    EXPECT_TRUE(spawner.calls.empty());
    EXPECT_EQ(Records::Count("opened_urls"), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused to open 'file:///etc/passwd'"));
}

TEST_F(OpenUrl, FailureToStartTheBrowserIsReported) {
    LogCapture log;
    spawner.succeed = false;
    EXPECT_FALSE(Device::OpenURL("https://example.com"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No such file or directory"));
    // An address counts as opened only once the browser has started, so a failed start adds no
    // record.
    EXPECT_EQ(Records::Count("opened_urls"), 0u);
}

TEST_F(OpenUrl, HeadlessRecordsAJsonLineInsteadOfOpening) {
    TempDir dir;
    // Replaces the configuration made in SetUp, so that the records now go to files in this
    // folder.
    Configure(true, dir.path());
    EXPECT_TRUE(Device::OpenURL("https://example.com/one"));
    EXPECT_TRUE(Device::OpenURL("market://details?id=com.a.b"));
    // Headless mode still applies the scheme check, which is why the file holds two lines and not
    // three.
    EXPECT_FALSE(Device::OpenURL("ftp://example.com"));
    EXPECT_TRUE(spawner.calls.empty());

    std::string text = ReadFile(dir / "opened_urls.jsonl");
    std::vector<nlohmann::json> lines;
    size_t pos = 0;
    // Each pass takes the text up to the next newline and continues one character after it. A last
    // line without its newline fails the test instead of being accepted as complete.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        ASSERT_NE(end, std::string::npos) << "every line ends";
        lines.push_back(nlohmann::json::parse(text.substr(pos, end - pos)));
        pos = end + 1;
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["address"], "https://example.com/one");
    // OpenURL returned true for this address, but the record says that no browser was started.
    EXPECT_EQ(lines[0]["opened"], false);
    EXPECT_EQ(lines[1]["address"], "https://play.google.com/store/apps/details?id=com.a.b");
}

// Starts real processes, without the recording spawner, so a program named true must be on the
// search path. An empty argument list has no program to start and must be refused too.
TEST(Spawn, StartsARealProgramAndReportsAMissingOne) {
    std::string error;
    EXPECT_TRUE(SpawnDetached({"true"}, error)) << error;
    EXPECT_FALSE(SpawnDetached({"rosalume-no-such-program"}, error));
    EXPECT_NE(error.find("rosalume-no-such-program"), std::string::npos) << error;
    EXPECT_FALSE(SpawnDetached({}, error));
}

}  // namespace
