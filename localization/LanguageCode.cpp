/*
 * Converts languages to and from their names and stored numbers. The position of a name in kNames
 * is the enum value, so the two orders must match.
 */
#include "localization/LanguageCode.h"

#include <array>

namespace rl {

namespace {

constexpr std::array<std::string_view, kLanguageCount> kNames = {"EN", "ES", "FR", "PT", "IT", "DE", "RU"};

}  // namespace

std::string_view ToString(LanguageCode language) {
    auto value = LanguageCodeFromValue(static_cast<std::int32_t>(language));
    return value ? kNames[static_cast<std::size_t>(*value)] : std::string_view("?");
}

std::optional<LanguageCode> ParseLanguageCode(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<LanguageCode>(i);
    return std::nullopt;
}

std::optional<LanguageCode> LanguageCodeFromValue(std::int64_t value) {
    // Tested at 64 bits before the cast: 4294967297 is refused instead of wrapping to 1.
    if (value < 0 || value >= kLanguageCount) return std::nullopt;
    return static_cast<LanguageCode>(value);
}

}  // namespace rl
