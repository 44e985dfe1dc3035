/*
 * Turns POSIX locale names, and languages given by name or code, into an English language name, a
 * code and a country, using one constant table. LocaleFromEnvironment picks a variable and hands
 * it to ParseLocaleName, which looks the code up. LanguageCodeForName compares names exactly, so
 * free-form input goes through CanonicalLanguageName first.
 */
#include "platform/device/Locale.h"

#include <cctype>
#include <cstdlib>

namespace rl {

namespace {

struct LanguageEntry {
    const char* code;
    const char* name;
};

// The game's seven languages first, then the ones a phone commonly reports.
// Several codes may share a name (Norwegian has three).
constexpr LanguageEntry kLanguages[] = {
    {"en", "English"},    {"es", "Spanish"},     {"fr", "French"},     {"pt", "Portuguese"},
    {"it", "Italian"},    {"de", "German"},      {"ru", "Russian"},    {"af", "Afrikaans"},
    {"ar", "Arabic"},     {"eu", "Basque"},      {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"zh", "Chinese"},     {"hr", "Croatian"},   {"cs", "Czech"},
    {"da", "Danish"},     {"nl", "Dutch"},       {"et", "Estonian"},   {"fo", "Faroese"},
    {"fi", "Finnish"},    {"gl", "Galician"},    {"el", "Greek"},      {"he", "Hebrew"},
    {"hi", "Hindi"},      {"hu", "Hungarian"},   {"is", "Icelandic"},  {"id", "Indonesian"},
    {"ja", "Japanese"},   {"ko", "Korean"},      {"lv", "Latvian"},    {"lt", "Lithuanian"},
    {"ms", "Malay"},      {"nb", "Norwegian"},   {"nn", "Norwegian"},  {"no", "Norwegian"},
    {"fa", "Persian"},    {"pl", "Polish"},      {"ro", "Romanian"},   {"sr", "Serbian"},
    {"sk", "Slovak"},     {"sl", "Slovenian"},   {"sv", "Swedish"},    {"th", "Thai"},
    {"tr", "Turkish"},    {"uk", "Ukrainian"},   {"vi", "Vietnamese"}, {"cy", "Welsh"},
};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string LanguageNameForCode(std::string_view code) {
    std::string c = Lower(code);
    for (auto& e : kLanguages)
        if (c == e.code) return e.name;
    return "Unknown";
}

// Takes the table's exact spelling and gives the first code listed for it, so Norwegian yields nb
// although nn and no share the name. No match, "Unknown" included, gives an empty code.
std::string LanguageCodeForName(std::string_view name) {
    for (auto& e : kLanguages)
        if (name == e.name) return e.code;
    return {};
}

// Ignores case: "ES" and "spanish" both give Spanish. "unknown" is accepted as a name of its own,
// so an empty result means the input was not recognised.
std::string CanonicalLanguageName(std::string_view nameOrCode) {
    std::string want = Lower(nameOrCode);
    if (want.empty()) return {};
    for (auto& e : kLanguages)
        if (want == Lower(e.name) || want == e.code) return e.name;
    if (want == "unknown") return "Unknown";
    return {};
}

LocaleFacts ParseLocaleName(std::string_view name) {
    LocaleFacts f;
    // Drop the codeset and modifier: "sr_RS.UTF-8@latin" -> "sr_RS".
    auto cut = name.find_first_of(".@");
    std::string_view base = name.substr(0, cut);
    // "C.UTF-8" has been cut to "C" by now. It counts as English, with code and country left
    // empty.
    if (base.empty() || base == "C" || base == "POSIX") {
        f.language = "English";
        return f;
    }
    auto sep = base.find_first_of("_-");
    std::string_view lang = base.substr(0, sep);
    std::string_view country = sep == std::string_view::npos ? std::string_view{} : base.substr(sep + 1);
    // Kept even when the table lacks it: "xx_YY" gives code xx, country YY and the name Unknown.
    f.languageCode = Lower(lang);
    f.language = LanguageNameForCode(lang);
    f.country = Upper(country);
    return f;
}

LocaleFacts LocaleFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // An empty variable counts as unset; the first non-empty one decides, even if its language
        // is unknown.
        if (v && *v) return ParseLocaleName(v);
    }
    return ParseLocaleName("");
}

}  // namespace rl
