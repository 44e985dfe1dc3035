// Reading the remote ad settings: the exact field names, what is tolerated,
// and the texts that leave the record as it was.
#include <gtest/gtest.h>

#include <string>

#include "tests/ads/StartupKit.h"

using namespace Vesperlin;
using Record = AdsManager::RemoteConfigStructure;

namespace {

// Read succeeds whenever the text is a JSON object within its limits, even if single keys are
// refused. A refused key keeps its default and is named in the problem text, while an unknown key
// is passed over silently.
TEST(RemoteAdSettings, KeysSetTheirFieldsAndTheRestKeepDefaults) {
    struct Case {
        const char* what;
        const char* text;
        Record expected;
        bool noted;  // some key was refused and named in the problem
    };
    // Expected records start from a default Record, so these rows follow along when a default
    // changes.
    auto with = [](auto change) {
        Record r;
        change(r);
        return r;
    };
    // Case is forgiven but spelling is not: "timenoads" sets its field, while "ramlimit_gb" lacks
    // an underscore and counts as unknown. 3.0 is accepted as 3, 99.5 is refused, and 3000000000
    // is past the largest 32-bit int, 2147483647.
    const Case cases[] = {
        {"every field", R"({"TimeNoAds":1,"TimeHighCPM":2,"TimeMediumCPM":3,"RAM_Limit_GB":4,"LowEndTimeNoAds":5,
            "LowEndTimeHighCPM":6,"LowEndTimeMediumCPM":7,"TimeBetweenFullScreenAds":8.5,"ActionWithANR":1,"NativeAdOrder":2})",
         Record{1, 2, 3, 4, 5, 6, 7, 8.5f, 1, 2}, false},
        {"missing keys keep defaults", R"({"TimeNoAds": 60})", with([](Record& r) { r.TimeNoAds = 60; }), false},
        {"unknown keys are ignored", R"({"Colour": "pink", "TimeHighCPM": 5})", with([](Record& r) { r.TimeHighCPM = 5; }), false},
        {"an empty object", "{}", Record{}, false},
        {"numbers as text", R"({"TimeNoAds": " 120 ", "TimeBetweenFullScreenAds": "45.5"})",
         with([](Record& r) { r.TimeNoAds = 120; r.TimeBetweenFullScreenAds = 45.5f; }), false},
        {"whole values written as decimals", R"({"RAM_Limit_GB": 3.0})", with([](Record& r) { r.RAM_Limit_GB = 3; }), false},
        {"another case", R"({"timenoads": 9, "ramlimit_gb": 1})", with([](Record& r) { r.TimeNoAds = 9; }), false},
        {"the exact name wins over another case", R"({"timenoads": 9, "TimeNoAds": 8})", with([](Record& r) { r.TimeNoAds = 8; }), false},
        {"wrong kinds leave their fields", R"({"TimeNoAds": true, "TimeHighCPM": null, "TimeMediumCPM": [1], "ActionWithANR": {"a":1}, "LowEndTimeNoAds": 7})",
         with([](Record& r) { r.LowEndTimeNoAds = 7; }), true},
        {"fractions for whole fields", R"({"TimeNoAds": 99.5})", Record{}, true},
        {"past the integer range", R"({"TimeNoAds": 3000000000, "NativeAdOrder": -3000000000})", Record{}, true},
        {"text that is not a number", R"({"TimeNoAds": "soon", "TimeBetweenFullScreenAds": "1e999"})", Record{}, true},
        {"negatives are read as given", R"({"TimeNoAds": -5, "NativeAdOrder": -2})",
         with([](Record& r) { r.TimeNoAds = -5; r.NativeAdOrder = -2; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record out;
        out.TimeNoAds = 12345;  // must be replaced whole, not overlaid
        std::string problem;
        // ASSERT ends the whole test at the first row that fails, since comparing a record that
        // was not read would only add noise.
        ASSERT_TRUE(Record::Read(c.text, out, problem)) << problem;
        EXPECT_EQ(out.TimeNoAds, c.expected.TimeNoAds);
        EXPECT_EQ(out.TimeHighCPM, c.expected.TimeHighCPM);
        EXPECT_EQ(out.TimeMediumCPM, c.expected.TimeMediumCPM);
        EXPECT_EQ(out.RAM_Limit_GB, c.expected.RAM_Limit_GB);
        EXPECT_EQ(out.LowEndTimeNoAds, c.expected.LowEndTimeNoAds);
        EXPECT_EQ(out.LowEndTimeHighCPM, c.expected.LowEndTimeHighCPM);
        EXPECT_EQ(out.LowEndTimeMediumCPM, c.expected.LowEndTimeMediumCPM);
        EXPECT_EQ(out.TimeBetweenFullScreenAds, c.expected.TimeBetweenFullScreenAds);
        EXPECT_EQ(out.ActionWithANR, c.expected.ActionWithANR);
        EXPECT_EQ(out.NativeAdOrder, c.expected.NativeAdOrder);
        // Success with a filled problem means that some keys were refused; rows with only unknown
        // or differently cased keys must leave it empty.
        EXPECT_EQ(!problem.empty(), c.noted) << problem;
    }
}

TEST(RemoteAdSettings, TextWithoutAnObjectLeavesTheRecordAlone) {
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // A well-formed object with a known key, so its size of just over 70 KB is the only reason to
    // refuse it.
    const std::string huge = R"({"TimeNoAds": 1, "pad": ")" + std::string(70 * 1024, 'x') + "\"}";
    // The length 24 is needed for the text with a zero byte: 16 characters of object, the zero,
    // then 7 of garbage. Built without it, the string would end at the zero and be a valid object.
    for (const std::string& text : {std::string(), std::string("   "), std::string("not json"), std::string("[1, 2]"),
                                    std::string("42"), std::string("\"TimeNoAds\""), std::string(R"({"TimeNoAds": 1)"),
                                    std::string("{\"TimeNoAds\": 1}\0garbage", 24), deep, huge}) {
        SCOPED_TRACE(text.substr(0, 40));
        Record out;
        // A value no text here contains, so even a partly applied read would show.
        out.TimeNoAds = 777;
        std::string problem;
        EXPECT_FALSE(Record::Read(text, out, problem));
        EXPECT_FALSE(problem.empty());
        EXPECT_EQ(out.TimeNoAds, 777);
    }
}

TEST(RemoteAdSettings, NegativesBecomeZeroExceptTheIntervalActionAndOrder) {
    // Values are given in the order of the fields. The last three differ, so a mix-up among the
    // fields that keep their sign would be caught.
    Record r{-1, -2, -3, -4, -5, -6, -7, -8.f, -9, -10};
    r.RemoveNegatives();
    EXPECT_EQ(r.TimeNoAds, 0);
    EXPECT_EQ(r.TimeHighCPM, 0);
    EXPECT_EQ(r.TimeMediumCPM, 0);
    EXPECT_EQ(r.RAM_Limit_GB, 0);
    EXPECT_EQ(r.LowEndTimeNoAds, 0);
    EXPECT_EQ(r.LowEndTimeHighCPM, 0);
    EXPECT_EQ(r.LowEndTimeMediumCPM, 0);
    EXPECT_EQ(r.TimeBetweenFullScreenAds, -8.f);
    EXPECT_EQ(r.ActionWithANR, -9);
    // A negative order has a meaning that zero would destroy: it leaves the native ad's place to
    // the menu's own fallback, while 0 would move it to the front.
    EXPECT_EQ(r.NativeAdOrder, -10);
}

// Through start-up: the remote value read, negatives cut, and a broken
// value leaves the defaults with a line saying why.
TEST(RemoteAdSettings, StartUpReadsTheRemoteValueOnce) {
    struct Case {
        const char* text;
        // Unlike the rows of the first test, these name the defaults outright, 100 and 2, and must
        // be changed along with them.
        int timeNoAds;
        int ramLimit;
        const char* line;  // a line that must be logged; nullptr: none about AdSettings
    } cases[] = {
        {R"({"TimeNoAds": 42, "RAM_Limit_GB": -1})", 42, 0, nullptr},
        {R"({"TimeNoAds": true})", 100, 2, "AdSettings: TimeNoAds is not a whole number (true); those keep their defaults"},
        {"garbage", 100, 2, "AdSettings not read (the text is not JSON); the previous settings stay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        adstest::StartupOptions o;
        o.adSettings = c.text;
        adstest::StartupRun run(o);
        ASSERT_TRUE(run.RunUntilStarted());
        EXPECT_EQ(run.manager->AdsInfo().TimeNoAds, c.timeNoAds);
        // The first row's -1 arrives here as 0, because start-up removes negatives after reading.
        EXPECT_EQ(run.manager->AdsInfo().RAM_Limit_GB, c.ramLimit);
        if (c.line) {
            EXPECT_TRUE(run.Logged(c.line));
        } else {
            // Cutting a negative is silent: the first row has its -1 replaced, and still no line
            // may mention AdSettings.
            for (auto& l : run.lines) EXPECT_EQ(l.find("AdSettings"), std::string::npos) << l;
        }
    }
}

}  // namespace
