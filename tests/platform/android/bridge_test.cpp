// The class bridge: the platform's locale, the ad SDK's data-processing
// setting, the activity, and calls that fail like Java exceptions.
#include <gtest/gtest.h>

#include "platform/android/JavaBridge.h"
#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Log.h"

using namespace rl;
using namespace rl::android;

namespace {

// Checks the bridge that lets native code call Java-style classes by name. Calls go in through
// JavaClass and JavaRef, and their effects are read back from return values, captured log lines,
// the Records store and the count of live bridge objects. Device settings and records are static
// state, so the fixture clears both before and after each test. A failing call shows up as an
// empty result plus an error line, and the failure tests look at both sides.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        Device::Reset();
        Records::Clear();
    }
    void TearDown() override {
        Device::Reset();
        Records::Clear();
    }
    // The ASSERT inside returns only from this helper: a refused configuration marks the test
    // failed, but the caller still goes on.
    void SetCountry(const std::string& code) {
        DeviceConfig c;
        c.country = code;
        c.language = "Spanish";
        std::string error;
        ASSERT_TRUE(Device::Configure(c, error)) << error;
    }
};

// The network choice's way of asking for the country.
std::optional<std::string> DefaultLocaleCountry() {
    JavaClass locale("java.util.Locale");
    JavaRef def = locale.CallStaticObject("getDefault");
    // A null reference becomes nullopt, which keeps a failed call apart from a locale whose
    // country is the empty string. def is released on return, so the caller can expect the live
    // count to be back where it began.
    return def ? def->CallString("getCountry") : std::nullopt;
}

TEST_F(Bridge, DefaultLocaleGivesTheDeviceCountryAndIsReleased) {
    long before = JavaObject::Live();
    SetCountry("ES");
    EXPECT_EQ(DefaultLocaleCountry(), "ES");
    SetCountry("");
    EXPECT_EQ(DefaultLocaleCountry(), std::optional<std::string>("")) << "empty, not null";
    EXPECT_EQ(JavaObject::Live(), before) << "every bridge object released after use";

    JavaRef def = JavaClass("java.util.Locale").CallStaticObject("getDefault");
    ASSERT_TRUE(def);
    EXPECT_EQ(JavaObject::Live(), before + 1);
    EXPECT_EQ(def->CallString("getLanguage"), "es");
    EXPECT_EQ(def->CallString("getDisplayLanguage"), "Spanish");
    def.reset();
    EXPECT_EQ(JavaObject::Live(), before);
}

TEST_F(Bridge, FailingCallsLogAndGiveNull) {
    LogCapture log;
    JavaClass missing("com.example.Missing");
    EXPECT_FALSE(missing.exists());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(missing.CallStatic("anything")));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ClassNotFoundException: com.example.Missing"));

    JavaClass locale("java.util.Locale");
    EXPECT_FALSE(locale.CallStaticObject("getNothing"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchMethodError: java.util.Locale.getNothing"));

    // The method exists, but the argument count is checked too: one extra string is refused, not
    // ignored.
    EXPECT_FALSE(locale.CallStaticObject("getDefault", {std::string("extra")}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "expected 0 argument(s), got 1"));

    // Asking for the wrong kind of result.
    EXPECT_FALSE(locale.CallStaticString("getDefault"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "returned Object, not the kind asked for"));
}

TEST_F(Bridge, DataProcessingOptionsAreRecordedInBothForms) {
    JavaClass settings("com.facebook.ads.AdSettings");
    // The list alone is the one-argument form; the next call adds country and state as int32_t.
    settings.CallStatic("setDataProcessingOptions", {std::vector<std::string>{}});
    settings.CallStatic("setDataProcessingOptions", {std::vector<std::string>{"LDU"}, int32_t{1}, int32_t{1000}});
    auto records = Records::Read("data_processing_options");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (nlohmann::json{{"options", nlohmann::json::array()}}));
    EXPECT_EQ(records[1], (nlohmann::json{{"options", {"LDU"}}, {"country", 1}, {"state", 1000}}));

    LogCapture log;
    // Three bad calls, each wrong in one way: a string where the list belongs, two arguments, and
    // a double in third place. Each must log its own exception line, hence the count of 3.
    settings.CallStatic("setDataProcessingOptions", {std::string("LDU")});
    settings.CallStatic("setDataProcessingOptions", {std::vector<std::string>{"LDU"}, int32_t{1}});
    settings.CallStatic("setDataProcessingOptions", {std::vector<std::string>{"LDU"}, int32_t{1}, 2.5});
    EXPECT_EQ(Records::Count("data_processing_options"), 2u) << "bad calls record nothing";
    EXPECT_EQ(log.Count("exception in com.facebook.ads.AdSettings.setDataProcessingOptions"), 3);

    // SetUp cleared the records, so entry 0 belongs to the first call this test made.
    auto calls = Records::Read("java_calls");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0]["class"], "com.facebook.ads.AdSettings");
    EXPECT_EQ(calls[0]["method"], "setDataProcessingOptions");
}

TEST_F(Bridge, ActivityNamesThePackage) {
    JavaRef activity = CurrentActivity();
    ASSERT_TRUE(activity);
    EXPECT_TRUE(IsActivity(activity));
    EXPECT_FALSE(IsActivity(JavaValue{std::string("context")}));
    EXPECT_FALSE(IsActivity(JavaValue{}));
    EXPECT_EQ(activity->CallString("getPackageName"), std::string(Device::ApplicationId()));
}

TEST_F(Bridge, ClassesCanBeAdded) {
    int calls = 0;
    // The lambda holds calls by reference, so it may run only while this test's local is alive.
    JavaBridge::DefineClass("com.example.Counter", {{"next", [&](const JavaArgs&, std::string&) -> JavaValue { return ++calls; }}});
    JavaClass counter("com.example.Counter");
    EXPECT_EQ(counter.CallStaticInt("next"), 1);
    EXPECT_EQ(counter.CallStaticInt("next"), 2);
}

}  // namespace
