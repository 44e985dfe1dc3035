/*
 * Turns a table of codes and translations into one look-up map per language, and picks the
 * language to start in. Load fetches the resource text and Build checks the header, then the rows,
 * and fills the maps only if nothing was refused; until then built_ stays unset. GetText relies on
 * that flag and always gives some text to show, even for a failed look-up. ChooseStartLanguage
 * works without a table, from the stored setting and the device language.
 */
#include "localization/Texts.h"

#include <filesystem>
#include <ostream>
#include <optional>
#include <vector>

#include "localization/CSVReader.h"
#include "localization/Utf8Text.h"
#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Settings.h"

namespace rl {

namespace {

constexpr std::string_view kCodeColumn = "Code";
// Appended straight to the code, so the leading space is the separator: "MENU" becomes "MENU Key
// Not Found".
constexpr std::string_view kKeyNotFound = " Key Not Found";
constexpr std::string_view kNoTextFound = "NoTextFound";

// Logs the content problems of one table file, each once, as
// "FILE:LINE:COLUMN (NAME): problem". A broken file can have a problem on
// every line; past kShown only the count is given. A refusal keeps the table
// from being built; a repair is a problem the build works around (the cell
// is mended), logged the same way.
class Problems {
public:
    // Only a view of the name is kept, so the string behind it must outlive this object.
    explicit Problems(std::string_view file) : file_(file) {}

    template <class... A>
    void Refuse(int line, std::size_t column, std::string_view columnName, fmt::format_string<A...> f, A&&... a) {
        // Counted apart from count_, which Write raises for refusals and repairs alike, so Build
        // can stop on refusals and carry on with repairs.
        ++refusals_;
        Write(line, column, columnName, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    void Repair(int line, std::size_t column, std::string_view columnName, fmt::format_string<A...> f, A&&... a) {
        Write(line, column, columnName, fmt::format(f, std::forward<A>(a)...));
    }

    int Count() const { return count_; }
    int Refusals() const { return refusals_; }

    void RefusedSummary() const {
        MoreSummary();
        Log::Error("Texts: the table of {} was not built ({} problem{}); labels show their text codes", file_, count_,
                   count_ == 1 ? "" : "s");
    }
    // Build gets here only with no refusals, so at this point count_ holds repairs alone; a table
    // without problems logs nothing.
    void RepairedSummary() const {
        if (count_ == 0) return;
        MoreSummary();
        Log::Warning("Texts: the table of {} was built with {} problem{} mended in place (see the errors above)", file_,
                     count_, count_ == 1 ? "" : "s");
    }

private:
    void Write(int line, std::size_t column, std::string_view columnName, const std::string& text) {
        // Counting goes on after the logging stops: with 45 problems, 40 are written out and
        // MoreSummary reports the other 5.
        if (++count_ > kShown) return;
        // Columns count from 1; column 0 marks a problem of the line as a whole, and its column
        // name is then ignored.
        std::string where = column == 0 ? fmt::format("{}:{}", file_, line)
                                        : fmt::format("{}:{}:{} ({})", file_, line, column, Printable(columnName));
        Log::Error("Texts: {}: {}", where, text);
    }
    void MoreSummary() const {
        if (count_ > kShown) Log::Error("Texts: {}: {} more problems not listed", file_, count_ - kShown);
    }

    static constexpr int kShown = 40;
    std::string_view file_;
    int count_ = 0;
    int refusals_ = 0;
};

// Checks one cell of a text row: a number refuses the table, bytes that are
// not UTF-8 are mended when it is built.
void CheckCell(Problems& problems, const CSVRow& row, std::size_t j) {
    std::string_view what = j == 0 ? "code" : "text";
    // A cell such as "12" or "1.5" is typed as a number and refuses the whole table, as a code or
    // as a text. Text(j) still gives its characters for the message.
    if (!std::holds_alternative<std::string_view>(row.Value(j)))
        problems.Refuse(row.Line(), j + 1, row.Name(j), "the {} \"{}\" reads as a number; codes and texts must be words",
                        what, row.Text(j));
    else if (!IsValidUtf8(row.Text(j)))
        problems.Repair(row.Line(), j + 1, row.Name(j), "the {} is not valid UTF-8; its bad bytes show as U+FFFD", what);
}

// The cell as the table keeps it.
std::string Mended(std::string_view cell) { return IsValidUtf8(cell) ? std::string(cell) : ReplaceInvalidUtf8(cell); }

// The first data row as read, before any check: when the table is then
// refused, it shows how the reader cut the file.
void LogFirstRow(const CSVTable& table) {
    // Without a data row, table[0] would refer to a row that does not exist.
    if (table.empty()) return;
    CSVRow first = table[0];
    std::string line;
    for (std::size_t j = 0; j < first.FieldCount(); ++j)
        line += fmt::format("{}{}={}", j ? " " : "", Printable(first.Name(j)), Printable(first.Text(j)));
    Log::Info("Texts: first row: {}", line);
}

}  // namespace

Texts::Texts(std::string text, std::string_view file) { Build(std::move(text), file); }

Texts Texts::Load(std::string_view resource) {
    std::string csv = std::string(resource) + ".csv";
    std::error_code ec;
    // This name serves the log messages only. With ec passed, a file system error counts as "no
    // such file" instead of throwing, and the plain resource name is used.
    std::string file = std::filesystem::is_regular_file(Resources::Path(csv), ec) ? csv : std::string(resource);
    auto text = Resources::LoadText(resource);
    if (!text) {
        Log::Error("Texts: the text resource \"{}\" is missing (no {} under {}); the table was not built, labels show "
                   "their text codes",
                   resource, csv, Resources::Root());
        return Texts();
    }
    return Texts(std::move(*text), file);
}

void Texts::Build(std::string text, std::string_view file) {
    // The table takes over the text, and the cell views used below point into it, so it has to
    // stay alive until the maps hold their own copies.
    CSVTable table = CSVReader::Read(std::move(text));
    Problems problems(file);
    LogFirstRow(table);

    // The header: "Code", then each of the seven languages once.
    const std::vector<std::string>& header = table.Header();
    // Maps a column to its language, so the language columns may come in any order. EN is just a
    // filler: it stays in column 0, which the fill loop skips, and in refused columns, which end
    // the build before that loop.
    std::vector<LanguageCode> columnLanguage(header.size(), LanguageCode::EN);
    std::array<std::size_t, kLanguageCount> columnOf{};  // 1-based; 0 = absent
    // Header names are compared uncleaned, so "code", or Code in double quotes, is refused.
    if (header.empty() || header[0] != kCodeColumn)
        problems.Refuse(1, 1, header.empty() ? "" : header[0], "the header must start with the column \"{}\", not \"{}\"",
                        kCodeColumn, header.empty() ? "" : Printable(header[0]));
    for (std::size_t j = 1; j < header.size(); ++j) {
        auto language = ParseLanguageCode(header[j]);
        if (!language) {
            problems.Refuse(1, j + 1, header[j], "unknown language column \"{}\" (the columns are EN ES FR PT IT DE RU)",
                            Printable(header[j]));
            continue;
        }
        // A reference, so the assignment further down records the column. With ES in columns 3 and
        // 6, the second finds 3 here and is reported against it.
        auto& seen = columnOf[static_cast<std::size_t>(*language)];
        if (seen != 0) {
            problems.Refuse(1, j + 1, header[j], "the language column {} appears twice (first as column {})", header[j],
                            seen);
            continue;
        }
        seen = j + 1;
        columnLanguage[j] = *language;
    }
    std::string missing;
    for (int l = 0; l < kLanguageCount; ++l)
        if (columnOf[l] == 0) missing += fmt::format("{}{}", missing.empty() ? "" : " ", ToString(LanguageCode(l)));
    if (!missing.empty()) problems.Refuse(1, 0, "", "the header has no column for {}", missing);
    // Past this point the header is exactly the code column and the seven languages, eight columns
    // in all, so the row checks can name columns reliably.
    if (problems.Refusals() > 0) return problems.RefusedSummary();

    if (table.empty()) {
        // LineCount includes the header, so 2 means a single skipped line and more than 2 a range
        // of them.
        if (table.LineCount() > 2)
            problems.Refuse(1, 0, "", "no data row after the header (lines 2 to {} are blank or begin with a comma)",
                            table.LineCount());
        else if (table.LineCount() == 2)
            problems.Refuse(1, 0, "", "no data row after the header (line 2 is blank or begins with a comma)");
        else
            problems.Refuse(1, 0, "", "no data row after the header (the file has one line)");
        return problems.RefusedSummary();
    }

    // The rows: complete, unique codes, words only.
    std::unordered_map<std::string_view, int> lineOfCode;
    for (CSVRow row : table) {
        // FieldCount never exceeds the header's, so here header[j] exists and names the first
        // missing column. A row of 6 fields under 8 columns is reported at column 7.
        if (row.FieldCount() < header.size()) {
            std::size_t j = row.FieldCount();
            problems.Refuse(row.Line(), j + 1, header[j], "the row has {} field{} and the header {}; this one and any "
                            "after it are missing", row.FieldCount(), row.FieldCount() == 1 ? "" : "s", header.size());
        }
        // Empty fields past the header (",,," from a spreadsheet) are harmless;
        // anything else means a text held an unquoted comma, which shifts every
        // later language of the row by one column. The row keeps the fields
        // under the header; the rest are left out.
        if (row.Dropped().find_first_not_of(",\"") != std::string_view::npos)
            problems.Repair(row.Line(), header.size() + 1, "past the header",
                            "the row has {} fields and the header {}; a text with a comma must be in double quotes "
                            "(the fields past the header are left out)",
                            row.LineFieldCount(), header.size());
        for (std::size_t j = 0; j < row.FieldCount(); ++j) CheckCell(problems, row, j);
        auto [it, added] = lineOfCode.emplace(row.Text(0), row.Line());
        if (!added)
            problems.Refuse(row.Line(), 1, header[0], "duplicate code \"{}\" (first on line {})", Printable(row.Text(0)),
                            it->second);
    }
    // Short rows have been refused by now, so every remaining row has a cell under each header
    // column and Text(j) below stays in range.
    if (problems.Refusals() > 0) return problems.RefusedSummary();

    for (std::size_t j = 1; j < header.size(); ++j) {
        Log::Info("Texts: column {}", header[j]);
        CodeMap& texts = texts_[static_cast<std::size_t>(columnLanguage[j])];
        texts.reserve(table.size());
        // Mended returns strings of their own, which the maps need because the table is gone when
        // Build returns.
        for (CSVRow row : table) texts.emplace(Mended(row.Text(0)), Mended(row.Text(j)));
    }
    // Set last, after every early return, so a refused table leaves GetText answering with the
    // codes.
    built_ = true;
    problems.RepairedSummary();
}

const std::string* Texts::Find(LanguageCode language, std::string_view textCode) const {
    // A negative language turns into a huge unsigned index, so the one comparison below rejects
    // values on both sides of the range.
    auto index = static_cast<std::size_t>(language);
    if (index >= texts_.size()) return nullptr;
    const CodeMap& texts = texts_[index];
    auto it = texts.find(textCode);
    return it == texts.end() ? nullptr : &it->second;
}

TextLookup Texts::GetText(LanguageCode language, std::string_view textCode) const {
    // With no table the code itself is the answer. It is copied because textCode is only a view of
    // the caller's string; an empty code would show nothing, so it gets the fixed text.
    if (!built_) return textCode.empty() ? TextLookup::Viewing(kNoTextFound) : TextLookup::Owning(std::string(textCode));
    // Warns once per object, since labels may ask again and again. The look-up is not stopped
    // here: Find returns null for such a language and the code with its suffix is made below.
    if (!LanguageCodeFromValue(static_cast<std::int32_t>(language)) && !warnedLanguage_) {
        warnedLanguage_ = true;
        Log::Warning("Texts: there is no language {}; its look-ups show the code followed by \"{}\"",
                     static_cast<std::int32_t>(language), kKeyNotFound);
    }
    const std::string* text = Find(language, textCode);
    if (!text) {
        std::string made;
        made.reserve(textCode.size() + kKeyNotFound.size());
        made.append(textCode).append(kKeyNotFound);
        return TextLookup::Owning(std::move(made));
    }
    // The code is known but its cell is empty, which differs from an unknown code and gets the
    // fixed text without the code.
    if (text->empty()) return TextLookup::Viewing(kNoTextFound);
    return TextLookup::Viewing(*text);
}

std::ostream& operator<<(std::ostream& os, const TextLookup& t) { return os << t.view(); }

std::string Texts::FormatText(std::string_view text) {
    static constexpr std::string_view kBreak = "<br>";
    std::string out;
    // Each break shrinks from four characters to two, so the result never outgrows this
    // reservation.
    out.reserve(text.size());
    for (std::size_t pos = 0;;) {
        // At the last piece hit is npos, and substr cuts the oversized count at the end of the
        // text. For "A<br>B", hit is 1, pos moves to 5, and "B" is added before the loop ends.
        std::size_t hit = text.find(kBreak, pos);
        out.append(text.substr(pos, hit - pos));
        if (hit == std::string_view::npos) break;
        out.append("\r\n");
        pos = hit + kBreak.size();
    }
    return out;
}

LanguageCode Texts::GetSystemLanguage() { return LanguageFromDeviceName(Device::Language()); }

LanguageCode Texts::ChooseStartLanguage(const std::string& key, std::string_view who) {
    // The default -1 lies outside the language values, so it can stand for "nothing chosen yet"; a
    // stored -1 is treated the same way, without a warning.
    const std::int32_t stored = Settings::GetInt(key, -1);
    LanguageCode language;
    if (stored == -1) {
        language = GetSystemLanguage();
    } else if (auto known = LanguageCodeFromValue(stored)) {
        language = *known;
    } else {
        // No table column has this number: start over as if nothing was
        // ever chosen.
        Log::Warning("{}: stored {} = {} is no language; using the device language", who, key, stored);
        language = GetSystemLanguage();
    }
    // Written back in every case, so a bad number is replaced and later starts keep this choice
    // even if the device language changes.
    Settings::SetInt(key, static_cast<std::int32_t>(language));
    Settings::Save();
    return language;
}

LanguageCode Texts::LanguageFromDeviceName(std::string_view englishName) {
    static constexpr std::pair<std::string_view, LanguageCode> kOrder[] = {
        {"Spanish", LanguageCode::ES}, {"French", LanguageCode::FR},  {"Portuguese", LanguageCode::PT},
        {"Italian", LanguageCode::IT}, {"Russian", LanguageCode::RU},
    };
    // Matches anywhere in the name, with case respected, so "Spanish (Mexico)" gives ES. The first
    // entry found wins, and a name matching none falls through to EN.
    for (auto [name, language] : kOrder)
        if (englishName.find(name) != std::string_view::npos) return language;
    return LanguageCode::EN;
}

}  // namespace rl
