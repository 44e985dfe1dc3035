// Capitals for the labels' upper-case form, letter by letter over UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "localization/Utf8Text.h"

namespace rl {
namespace {

TEST(ToUpperCase, CoversTheGamesLanguagesAndLeavesTheRest) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"play 1, 2!", "PLAY 1, 2!"},
        {"atrás ñandú", "ATRÁS ÑANDÚ"},
        {"boucles d'oreilles œ ÿ ç", "BOUCLES D'OREILLES Œ Ÿ Ç"},
        {"não está", "NÃO ESTÁ"},
        {"perché più", "PERCHÉ PIÙ"},
        {"Zurück, Straße", "ZURÜCK, STRASSE"},
        {"Причёска ёжик", "ПРИЧЁСКА ЁЖИК"},
        {"ґ є ї", "Ґ Є Ї"},
        {"ł ő ź ı", "Ł Ő Ź I"},          // Latin Extended-A, odd and even pairs
        {"ALREADY ÀÉ ЖЁ", "ALREADY ÀÉ ЖЁ"},
        {"÷ × µ", "÷ × Μ"},             // signs are no letters; micro becomes mu
        {"αβγ 😀", "αβγ 😀"},          // outside the covered scripts
        {"a\xFF" "b\xE2\x82", "A\xFF" "B\xE2\x82"},  // bytes that are not UTF-8 pass through
        {"one\r\ntwo", "ONE\r\nTWO"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUpperCase(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace rl
