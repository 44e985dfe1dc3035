#pragma once
// The languages the game can show. The values are stored in the "PPLANG"
// setting, so they never change.
#include <cstdint>
#include <optional>
#include <string_view>

namespace rl {

enum class LanguageCode : std::int32_t { EN = 0, ES = 1, FR = 2, PT = 3, IT = 4, DE = 5, RU = 6 };

inline constexpr int kLanguageCount = 7;

// The enumerator name: "EN", "ES", ... "RU"; "?" for a value outside the seven.
std::string_view ToString(LanguageCode language);

// The language named by its enumerator name, exactly as written ("ES", not
// "es" or " ES"); empty for anything else.
std::optional<LanguageCode> ParseLanguageCode(std::string_view name);

// The language of a stored value; empty for a value outside the seven, which a
// damaged or foreign settings file can hold.
std::optional<LanguageCode> LanguageCodeFromValue(std::int64_t value);

}  // namespace rl
