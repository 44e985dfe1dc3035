// The game's own text table: it builds, and every code reads well in every
// language.
#include <gtest/gtest.h>

#include <string>

#include "localization/CSVReader.h"
#include "localization/Texts.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace rl {
namespace {

TEST(TextsAsset, BuildsWithoutAProblem) {
    LogCapture log;
    Texts texts = Texts::Load();
    EXPECT_TRUE(texts.IsBuilt());
    EXPECT_GT(texts.CodeCount(), 40u);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}

TEST(TextsAsset, EveryCodeHasATextInEveryLanguage) {
    auto text = Resources::LoadText("Texts");
    ASSERT_TRUE(text);
    Texts texts = Texts::Load();
    CSVTable table = CSVReader::Read(*text);
    // Names, brands and the language names are the same everywhere; anything
    // else that reads as in English in another column was left untranslated.
    std::array<int, kLanguageCount> asInEnglish{};
    int translated = 0;
    for (CSVRow row : table) {
        std::string_view code = row.Text(0);
        bool sameEverywhere = true;
        for (int l = 0; l < kLanguageCount; ++l) {
            std::string shown = texts.GetText(LanguageCode(l), code).str();
            SCOPED_TRACE(std::string(code) + " in " + std::string(ToString(LanguageCode(l))));
            EXPECT_NE(shown, "NoTextFound");
            EXPECT_EQ(shown.find("Key Not Found"), std::string::npos);
            EXPECT_EQ(shown, std::string(shown.c_str()));  // no NUL
            EXPECT_FALSE(shown.front() == ' ' || shown.back() == ' ') << "a blank at an end is an authoring slip";
            sameEverywhere = sameEverywhere && shown == texts.GetText(LanguageCode::EN, code);
        }
        if (sameEverywhere) continue;
        ++translated;
        for (int l = 1; l < kLanguageCount; ++l)
            if (texts.GetText(LanguageCode(l), code) == texts.GetText(LanguageCode::EN, code)) ++asInEnglish[l];
    }
    for (int l = 1; l < kLanguageCount; ++l)
        EXPECT_LE(asInEnglish[l] * 10, translated) << ToString(LanguageCode(l)) << ": " << asInEnglish[l] << " of "
                                                   << translated << " texts read as in English";
}

}  // namespace
}  // namespace rl
