// The grown-ups' area in the whole game, headless: from the title a grown-up
// opens the area, types a birth year, reaches the panel and steps the
// language picker on; in the very next frame every label on screen shows
// the new language's text, and the stored language is the new one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "localization/Texts.h"
#include "tests/e2e/game/GameRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class GrownUpsRun : public rosalume::testing::GameRun {};

// Every text of the table in one language.
std::set<std::string> TextsIn(rl::LanguageCode language) {
    const char* assets = std::getenv("ROSALUME_ASSETS");
    std::ifstream in(std::string(assets ? assets : "assets") + "/Texts.csv");
    std::stringstream all;
    all << in.rdbuf();
    rl::Texts table(all.str());
    std::set<std::string> out;
    std::istringstream lines(all.str());
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        const std::string code = line.substr(0, line.find(','));
        if (!code.empty()) out.insert(rl::Texts::FormatText(table.GetText(language, code).str()));
    }
    return out;
}

TEST_F(GrownUpsRun, ThePickerTurnsEveryLabelOnScreenToTheNewLanguageInTheNextFrame) {
    // The title takes taps once the launch cover has gone (two seconds on a
    // fresh device).
    std::ofstream(dir / "script.txt") << "at 2.3 tap-object Canvas/Title/SafeArea/Parental\n"
                                         "at 2.5 tap-object ParentalGate/Numeros/Key 1\n"
                                         "at 2.6 tap-object ParentalGate/Numeros/Key 9\n"
                                         "at 2.7 tap-object ParentalGate/Numeros/Key 8\n"
                                         "at 2.8 tap-object ParentalGate/Numeros/Key 5\n"
                                         "at 5 dump " + Path("english.json") + "\n"
                                         "at 5.3 tap-object ParentalGate/Info/Language/Right\n"
                                         "at 5.31 dump " + Path("spanish.json") + "\n"
                                         "at 5.5 quit\n";
    ASSERT_EQ(Play({"--headless", "--quiet", "--scene", "MainMenu", "--size", "640x360", "--language", "English",
                    "--data-dir", Path("data"), "--input", Path("script.txt")}),
              0);

    auto labels = [](const json& dump) {
        std::vector<json> out;
        for (auto& o : dump["objects"]) {
            if (!o["activeInHierarchy"].get<bool>() || !o["text"].is_string()) continue;
            const auto& components = o["components"];
            if (std::find(components.begin(), components.end(), "SetText") != components.end()) out.push_back(o);
        }
        return out;
    };
    const json english = Load("english.json"), spanish = Load("spanish.json");
    EXPECT_EQ(spanish["frame"].get<int>(), english["frame"].get<int>() + 19) << "the frame after the tap";
    const std::set<std::string> en = TextsIn(rl::LanguageCode::EN), es = TextsIn(rl::LanguageCode::ES);
    const auto before = labels(english), after = labels(spanish);
    EXPECT_GE(after.size(), 10u) << "the panel's labels";
    EXPECT_EQ(before.size(), after.size());
    for (auto& l : before) EXPECT_TRUE(en.count(l["text"].get<std::string>())) << l["path"] << ": " << l["text"];
    int changed = 0;
    for (auto& l : after) {
        const std::string text = l["text"].get<std::string>();
        EXPECT_TRUE(es.count(text)) << l["path"] << " is not in Spanish: " << text;
        changed += !en.count(text);
    }
    // The social networks' names are the same in every language.
    EXPECT_GE(changed + 4, static_cast<int>(after.size())) << "the other labels read differently in Spanish";

    const json settings = Load("data/settings.json");
    EXPECT_EQ(settings.value("PPLANG", -1), static_cast<int>(rl::LanguageCode::ES));
}

}  // namespace

namespace {

// The title logo's subtitle is a picture drawn in each language.
TEST_F(GrownUpsRun, TheTitlesSubtitleIsThePictureOfTheDevicesLanguage) {
    for (const auto& [language, file] : {std::pair<std::string, std::string>{"Spanish", "es"}, {"Russian", "ru"}, {"German", "en"}}) {
        SCOPED_TRACE(language);
        fs::remove_all(dir / "data");
        std::ofstream(dir / "script.txt") << "at 2.2 dump " + Path("title.json") + "\nat 2.3 quit\n";
        ASSERT_EQ(Play({"--headless", "--quiet", "--scene", "MainMenu", "--size", "640x360", "--language", language,
                        "--data-dir", Path("data"), "--input", Path("script.txt")}),
                  0);
        rl::Services::Reset();
        const json dump = Load("title.json");
        std::string sprite;
        for (auto& o : dump["objects"])
            if (o["path"] == "Canvas/Title/Subtitle" && o["sprite"].is_string()) sprite = o["sprite"];
        // A German device starts in English.
        EXPECT_EQ(sprite, "art/title/subtitle_" + file + ".svg");
    }
}

}  // namespace
