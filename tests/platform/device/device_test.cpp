// Device facts: the locale environment, overrides, screen and safe area,
// application identity, pause and focus.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/device/Device.h"
#include "platform/device/Locale.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using namespace rl;

namespace {

// Device keeps its state for the whole process. Resetting on both sides means a test neither
// inherits overrides from an earlier one nor leaves its own behind.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { Device::Reset(); }
    void TearDown() override { Device::Reset(); }
};

TEST(Locale, NamesFromLocaleNames) {
    struct Case {
        const char* locale;
        const char* language;
        const char* code;
        // The part after '.' or '@' is ignored, and a region may be digits, as in es_419. "C",
        // "POSIX" and an empty name count as English but leave both codes empty, while an
        // unfamiliar language is named "Unknown" and still keeps its code and country.
        const char* country;
    } cases[] = {
        {"es_ES.UTF-8", "Spanish", "es", "ES"},
        {"pt_BR", "Portuguese", "pt", "BR"},
        {"fr_CA.ISO-8859-1", "French", "fr", "CA"},
        {"it_IT@euro", "Italian", "it", "IT"},
        {"de_DE.UTF-8", "German", "de", "DE"},
        {"ru_RU.KOI8-R", "Russian", "ru", "RU"},
        {"sr_RS.UTF-8@latin", "Serbian", "sr", "RS"},
        {"nb_NO", "Norwegian", "nb", "NO"},
        {"es_419", "Spanish", "es", "419"},
        {"en", "English", "en", ""},
        {"C", "English", "", ""},
        {"POSIX", "English", "", ""},
        {"C.UTF-8", "English", "", ""},
        {"", "English", "", ""},
        {"xx_YY", "Unknown", "xx", "YY"},
    };
    for (auto& c : cases) {
        LocaleFacts f = ParseLocaleName(c.locale);
        EXPECT_EQ(f.language, c.language) << c.locale;
        EXPECT_EQ(f.languageCode, c.code) << c.locale;
        EXPECT_EQ(f.country, c.country) << c.locale;
    }
}

TEST(Locale, EnvironmentPrecedenceIsLcAllThenLcMessagesThenLang) {
    // The variables' state before the test; had separates a variable that was unset from one that
    // was set to an empty text.
    struct Saved {
        const char* name;
        std::string value;
        bool had;
    } saved[] = {{"LC_ALL", "", false}, {"LC_MESSAGES", "", false}, {"LANG", "", false}};
    for (auto& s : saved)
        if (const char* v = std::getenv(s.name)) s.value = v, s.had = true;

    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
    setenv("LC_ALL", "", 1);  // empty counts as unset
    // LC_ALL is present but empty, so LC_MESSAGES decides, ahead of the German LANG.
    EXPECT_EQ(LocaleFromEnvironment().language, "French");
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    EXPECT_EQ(LocaleFromEnvironment().language, "Italian");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    // Only LANG is left, so the country comes from de_DE.
    EXPECT_EQ(LocaleFromEnvironment().country, "DE");
    unsetenv("LANG");
    EXPECT_EQ(LocaleFromEnvironment().language, "English");

    // Puts the environment back for the tests that read it later. The checks above are all EXPECT,
    // which do not return on failure, so this part is reached; an ASSERT there would skip it.
    for (auto& s : saved) {
        if (s.had) setenv(s.name, s.value.c_str(), 1);
        else unsetenv(s.name);
    }
}

// Some overrides are tidied on the way in: the country goes to upper case and the model loses its
// outer blanks. The language code is derived from the language name, with no code given.
TEST_F(DeviceTest, OverridesReachEveryReader) {
    DeviceConfig c;
    c.language = "Spanish";
    c.country = "es";
    c.memoryMB = 1536;
    c.model = "  samsung SM-A515F ";
    c.dpi = 420;
    // Given as x, y, width and height: the right edge is 80 + 1760 = 1840, which fits the default
    // screen.
    c.safeArea = Rect(80, 0, 1760, 1080);
    std::string error;
    ASSERT_TRUE(Device::Configure(c, error)) << error;
    EXPECT_EQ(Device::Language(), "Spanish");
    EXPECT_EQ(Device::LanguageCode(), "es");
    EXPECT_EQ(Device::Country(), "ES");
    EXPECT_EQ(Device::SystemMemoryMB(), 1536);
    EXPECT_EQ(Device::Model(), "samsung SM-A515F");
    EXPECT_FLOAT_EQ(Device::Dpi(), 420);
    EXPECT_EQ(Device::SafeArea(), Rect(80, 0, 1760, 1080));
}

TEST_F(DeviceTest, LanguageOverrideAcceptsNamesAndCodesInAnyCase) {
    struct Case {
        const char* given;
        const char* name;
        const char* code;
    } cases[] = {{"spanish", "Spanish", "es"}, {"RU", "Russian", "ru"}, {"Norwegian", "Norwegian", "nb"}, {"German", "German", "de"}};
    for (auto& c : cases) {
        DeviceConfig cfg;
        cfg.language = c.given;
        std::string error;
        ASSERT_TRUE(Device::Configure(cfg, error)) << c.given << ": " << error;
        EXPECT_EQ(Device::Language(), c.name) << c.given;
        EXPECT_EQ(Device::LanguageCode(), c.code) << c.given;
    }
}

TEST_F(DeviceTest, WithoutOverridesFactsComeFromTheSystem) {
    DeviceConfig c;
    c.screenWidth = 1280;
    c.screenHeight = 720;
    std::string error;
    ASSERT_TRUE(Device::Configure(c, error)) << error;
    // Compared with the function that reads the environment, not with fixed text, so the test
    // holds whatever the locale of the machine; the memory check below works the same way.
    EXPECT_EQ(Device::Language(), LocaleFromEnvironment().language);
    EXPECT_EQ(Device::Country(), LocaleFromEnvironment().country);
    EXPECT_GT(Device::SystemMemoryMB(), 0);
    EXPECT_EQ(Device::SystemMemoryMB(), ReadSystemMemoryMB());
    EXPECT_FALSE(Device::Model().empty());
    // Without an override the density is 96 and the refresh rate 60, and the safe area covers the
    // whole configured screen.
    EXPECT_FLOAT_EQ(Device::Dpi(), 96);
    EXPECT_EQ(Device::RefreshRate(), 60);
    EXPECT_EQ(Device::SafeArea(), Rect(0, 0, 1280, 720));
}

TEST_F(DeviceTest, BadOverridesAreRefusedWithTheirValueAndChangeNothing) {
    // Puts values in force that differ from the defaults, so a refused configuration that was
    // applied in part would show up.
    DeviceConfig good;
    good.language = "French";
    good.memoryMB = 2048;
    std::string error;
    ASSERT_TRUE(Device::Configure(good, error));

    struct Case {
        const char* what;
        DeviceConfig config;
        const char* message;
    };
    std::vector<Case> cases;
    // Each case starts from a default configuration and changes one field, so the refusal can only
    // come from that field.
    auto add = [&](const char* what, auto edit, const char* message) {
        DeviceConfig c;
        edit(c);
        cases.push_back({what, c, message});
    };
    add("language", [](DeviceConfig& c) { c.language = "Klingon"; }, "Klingon");
    add("country letters", [](DeviceConfig& c) { c.country = "ESP"; }, "ESP");
    add("country digits", [](DeviceConfig& c) { c.country = "E1"; }, "E1");
    add("memory", [](DeviceConfig& c) { c.memoryMB = 0; }, "memory");
    add("model", [](DeviceConfig& c) { c.model = "   "; }, "model");
    add("dpi", [](DeviceConfig& c) { c.dpi = -3; }, "dpi");
    // Starts at x = 0 and is 2000 wide, which reaches past the default screen's right edge.
    add("safe area outside", [](DeviceConfig& c) { c.safeArea = Rect(0, 0, 2000, 1080); }, "safe area");
    add("safe area negative", [](DeviceConfig& c) { c.safeArea = Rect(-1, 0, 100, 100); }, "safe area");
    add("screen", [](DeviceConfig& c) { c.screenWidth = 0; }, "screen");
    for (auto& c : cases) {
        std::string err;
        EXPECT_FALSE(Device::Configure(c.config, err)) << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        // These come from the accepted configuration: a refusal must leave every earlier value in
        // place, whichever field was at fault.
        EXPECT_EQ(Device::Language(), "French") << c.what;
        EXPECT_EQ(Device::SystemMemoryMB(), 2048) << c.what;
    }
}

TEST_F(DeviceTest, EmptyCountryOverrideIsKept) {
    DeviceConfig c;
    // An empty text is a value in its own right here. Leaving the field unset would take the
    // country from the environment instead.
    c.country = "";
    std::string error;
    ASSERT_TRUE(Device::Configure(c, error)) << error;
    EXPECT_EQ(Device::Country(), "");
}

TEST_F(DeviceTest, SafeAreaFollowsTheScreenUnlessGivenAndIsCutToIt) {
    DeviceConfig c;
    std::string error;
    ASSERT_TRUE(Device::Configure(c, error));
    Device::SetScreen(800, 600);
    EXPECT_EQ(Device::ScreenWidth(), 800);
    // With no override the safe area is the whole screen, and so changes with it.
    EXPECT_EQ(Device::SafeArea(), Rect(0, 0, 800, 600));

    c.safeArea = Rect(100, 50, 1700, 1000);
    ASSERT_TRUE(Device::Configure(c, error));
    // The rectangle comes back uncut, which 800 x 600 could not hold: configuring also sets the
    // screen back to the size in c.
    EXPECT_EQ(Device::SafeArea(), Rect(100, 50, 1700, 1000));
    Device::SetScreen(1280, 720);
    // The corner stays and the size is cut to the screen: 1280 - 100 = 1180 wide and 720 - 50 =
    // 670 high.
    EXPECT_EQ(Device::SafeArea(), Rect(100, 50, 1180, 670));
    Device::SetScreen(0, 720);  // ignored
    EXPECT_EQ(Device::ScreenWidth(), 1280);
}

TEST(SafeAreaText, ParsesFourNumbers) {
    Rect r;
    std::string error;
    ASSERT_TRUE(ParseSafeArea("80,0,1760,1080", r, error)) << error;
    EXPECT_EQ(r, Rect(80, 0, 1760, 1080));
    ASSERT_TRUE(ParseSafeArea(" 1.5, 2 ,3,4", r, error)) << error;
    EXPECT_EQ(r, Rect(1.5f, 2, 3, 4));
    // Besides a wrong count and text that is not a number, this covers a zero or negative size,
    // leftover characters after the last number, and nan, which many number parsers accept.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "a,b,c,d", "1,,3,4", "0,0,0,10", "0,0,10,-1", "1,2,3,4x", "nan,0,1,1"}) {
        // Cleared so that the message checked below belongs to this text and not to the one
        // before.
        error.clear();
        EXPECT_FALSE(ParseSafeArea(bad, r, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << "message names the text: " << error;
    }
}

TEST_F(DeviceTest, FrameRateAndIdentity) {
    DeviceConfig screen;
    screen.displayRefreshRate = 75;
    std::string error;
    ASSERT_TRUE(Device::Configure(screen, error)) << error;
    EXPECT_EQ(Device::TargetFrameRate(), 60) << "60 until the game asks";
    struct Case {
        int asked, paced;
    };
    // A positive rate is kept as asked, even 144 on a 75 Hz screen. Zero and negative values mean
    // the screen's refresh rate.
    for (Case c : {Case{30, 30}, Case{0, 75}, Case{-1, 75}, Case{144, 144}, Case{75, 75}}) {
        Device::SetTargetFrameRate(c.asked);
        EXPECT_EQ(Device::TargetFrameRate(), c.paced) << c.asked;
    }
    // The request for zero is what is stored, not the 75 it stood for, so a later configuration
    // with 120 Hz changes the answer without asking again.
    Device::SetTargetFrameRate(0);
    screen.displayRefreshRate = 120;
    ASSERT_TRUE(Device::Configure(screen, error)) << error;
    EXPECT_EQ(Device::TargetFrameRate(), 120) << "the refresh rate of the screen as it is now";
    Device::Reset();
    EXPECT_EQ(Device::TargetFrameRate(), 60);
    EXPECT_EQ(Device::ApplicationId(), ROSALUME_APP_ID);
    EXPECT_EQ(Device::ProductName(), ROSALUME_PRODUCT_NAME);
    EXPECT_EQ(Device::Version(), ROSALUME_VERSION);
}

// Records the events in the order they arrive, so the test can compare the whole sequence at once.
class AppEvents : public Component {
public:
    std::vector<std::string> got;
    void OnApplicationPause(bool p) override { got.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { got.push_back(f ? "focus" : "blur"); }
};

TEST_F(DeviceTest, PauseAndFocusReachComponentsAndAreRemembered) {
    Engine engine;
    auto* c = GameObject::Create("listener")->AddComponent<AppEvents>();
    engine.Step(1 / 60.f);
    Device::SetApplicationFocused(false);
    Device::SetApplicationPaused(true);
    // The flags change with the call itself, before any further frame runs.
    EXPECT_TRUE(Device::IsPaused());
    EXPECT_FALSE(Device::IsFocused());
    Device::SetApplicationPaused(false);
    Device::SetApplicationFocused(true);
    engine.Step(1 / 60.f);
    // Leaving and returning mirror each other: focus goes first and comes back last.
    EXPECT_EQ(c->got, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_FALSE(Device::IsPaused());

    // The Note calls update only the remembered flags. A frame runs before the count is checked,
    // so an event that was merely delayed would be caught as well.
    Device::NotePaused(true);
    Device::NoteFocused(false);
    engine.Step(1 / 60.f);
    EXPECT_TRUE(Device::IsPaused());
    EXPECT_FALSE(Device::IsFocused());
    EXPECT_EQ(c->got.size(), 4u) << "noting tells no component";
}

}  // namespace
