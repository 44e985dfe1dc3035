#pragma once
// The device's language and country as the locale environment gives them.
//
// POSIX locale names look like language[_TERRITORY][.codeset][@modifier]
// ("es_ES.UTF-8", "pt_BR", "sr_RS@latin", "C"). The language is reported by
// its English name, as a phone reports it ("Spanish"); a language this table
// does not know is "Unknown", and "C"/"POSIX" count as English.
#include <string>
#include <string_view>

namespace rl {

struct LocaleFacts {
    std::string languageCode;  // ISO 639 code as written, lower case ("es"); empty for C/POSIX
    std::string language;      // English name ("Spanish"), or "Unknown"
    std::string country;       // territory as written, upper case ("ES"); may be empty
};

// Parses one locale name. An empty name gives English with no country.
LocaleFacts ParseLocaleName(std::string_view name);

// The locale in force for messages: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG, as the C library picks it.
LocaleFacts LocaleFromEnvironment();

// English name of an ISO 639 language code ("de" -> "German"); "Unknown"
// when the table lacks it.
std::string LanguageNameForCode(std::string_view code);

// The first ISO 639 code of an English language name ("Norwegian" -> "nb");
// empty when the table lacks it.
std::string LanguageCodeForName(std::string_view name);

// The canonical spelling of a language given by name or by code, case
// ignored ("spanish", "ES" -> "Spanish"); empty when neither is known.
std::string CanonicalLanguageName(std::string_view nameOrCode);

}  // namespace rl
