#pragma once
// The game's text table: language, then text code, then text.
//
// Built once from the "Texts" resource, a CSV table (see CSVReader) whose
// header is "Code" followed by one column per language, named EN ES FR PT IT
// DE RU, each once, in any order, all seven present. Every row has a field for
// every column, codes are unique, and no code or text reads as a number. A
// table that breaks a rule is not built: each problem is logged as an error
// naming the file, line and column, and every look-up then answers with its
// text code, so the game goes on showing codes instead of texts.
//
// Two slips are logged the same way but cost only their own cell, not the
// whole table: fields past the header (a text with an unquoted comma) are
// left out, and the bytes of a cell that are not UTF-8 read as U+FFFD.
#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>

#include "localization/LanguageCode.h"

namespace rl {

// The answer of a look-up: a view of the table's own text, or, for what the
// table lacks, a text made for the answer. Only the made ones allocate; a
// view lives as long as its table.
class TextLookup {
public:
    static TextLookup Viewing(std::string_view text) { return TextLookup(text, {}, false); }
    static TextLookup Owning(std::string text) { return TextLookup({}, std::move(text), true); }

    std::string_view view() const { return owned_ ? std::string_view(made_) : view_; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    // True when the text was made for this answer (the table had none).
    bool owning() const { return owned_; }

    friend bool operator==(const TextLookup& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& os, const TextLookup& t);

private:
    TextLookup(std::string_view view, std::string made, bool owned) : view_(view), made_(std::move(made)), owned_(owned) {}
    std::string_view view_;
    std::string made_;
    bool owned_;
};

class Texts {
public:
    // A table that was never built: look-ups answer with their codes.
    Texts() = default;
    // Builds the table from the text of a resource; `file` names it in the
    // error messages.
    explicit Texts(std::string text, std::string_view file = "Texts.csv");
    // Loads the text resource by name (Resources::LoadText) and builds it.
    static Texts Load(std::string_view resource = "Texts");

    bool IsBuilt() const { return built_; }
    std::size_t CodeCount() const { return texts_[0].size(); }

    // The text of a code, or null when the table has none.
    const std::string* Find(LanguageCode language, std::string_view textCode) const;

    // Never empty: the text; the code followed by " Key Not Found" when the
    // table lacks it; "NoTextFound" when the text is empty. A table that was
    // not built answers with the code itself ("NoTextFound" for an empty one).
    // Found texts are views of the table; only the answers for codes that
    // are not there are made (and allocate).
    TextLookup GetText(LanguageCode language, std::string_view textCode) const;

    // The text with every "<br>" turned into CR LF.
    static std::string FormatText(std::string_view text);

    // The language to start in when none was stored: the device's language if
    // the game has it, English otherwise. German is never chosen here.
    static LanguageCode GetSystemLanguage();
    // The language a run starts in: the one stored under `key` (an integer
    // setting), or the system language when none is; a stored number that
    // is no language (a damaged or foreign file) counts as none, with a
    // warning naming `who`. The choice is stored back and flushed.
    static LanguageCode ChooseStartLanguage(const std::string& key, std::string_view who);
    // The mapping itself, from the device's language as its English name
    // ("Spanish", "Portuguese"): the first of Spanish, French, Portuguese,
    // Italian, Russian that the name contains decides; EN for none.
    static LanguageCode LanguageFromDeviceName(std::string_view englishName);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using CodeMap = std::unordered_map<std::string, std::string, Hash, std::equal_to<>>;

    void Build(std::string text, std::string_view file);

    std::array<CodeMap, kLanguageCount> texts_;
    bool built_ = false;
    mutable bool warnedLanguage_ = false;
};

}  // namespace rl
