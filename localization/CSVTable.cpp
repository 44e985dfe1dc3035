#include "localization/CSVTable.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/engine/Log.h"

namespace rl {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every number starts with one of these; texts almost never do.
bool MayBeNumber(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.'; }

// The whole of s is [sign] digits: returns the value when it fits 32 bits.
std::optional<std::int32_t> ReadInteger(std::string_view s) {
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (i == s.size()) return std::nullopt;
    for (std::size_t k = i; k < s.size(); ++k)
        if (!IsDigit(s[k])) return std::nullopt;
    // from_chars takes '-' but not '+'.
    std::string_view digits = s[0] == '+' ? s.substr(1) : s;
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Checks the float grammar by hand so that from_chars never sees what it
// would accept beyond it ("inf", "nan", a second sign).
std::optional<float> ReadFloat(std::string_view s) {
    std::size_t i = 0, n = s.size();
    if (s[i] == '+' || s[i] == '-') ++i;
    std::size_t mantissaDigits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++mantissaDigits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < n && IsDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    std::string_view body = s[0] == '+' ? s.substr(1) : s;
    float value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != body.data() + body.size() || !std::isfinite(value)) return std::nullopt;
    // A non-zero number that rounds below the normal range is not kept as a
    // float: its value would not be the one written.
    if (value != 0 && std::fabs(value) < std::numeric_limits<float>::min()) return std::nullopt;
    if (value == 0) {
        for (char c : body.substr(0, body.find_first_of("eE")))
            if (c >= '1' && c <= '9') return std::nullopt;
    }
    return value;
}

}  // namespace

CSVValue ReadCellValue(std::string_view cleaned) {
    if (cleaned.empty()) return cleaned;
    if (!MayBeNumber(cleaned[0])) return cleaned;
    if (auto i = ReadInteger(cleaned)) return *i;
    if (auto f = ReadFloat(cleaned)) return *f;
    return cleaned;
}

// ---- CSVRow ----

int CSVRow::Line() const { return table_->rows_[index_].line; }
std::size_t CSVRow::FieldCount() const { return table_->rows_[index_].cellCount; }
std::size_t CSVRow::LineFieldCount() const { return table_->rows_[index_].lineFields; }
std::string_view CSVRow::Dropped() const {
    const auto& row = table_->rows_[index_];
    return std::string_view(table_->text_).substr(row.droppedOffset, row.droppedLength);
}
std::string_view CSVRow::Name(std::size_t field) const { return table_->header_[field]; }

CSVValue CSVRow::Value(std::size_t field) const {
    const auto& row = table_->rows_[index_];
    return table_->CellValue(table_->cells_[row.firstCell + field]);
}

std::string_view CSVRow::Text(std::size_t field) const {
    const auto& row = table_->rows_[index_];
    return table_->CellText(table_->cells_[row.firstCell + field]);
}

std::optional<CSVValue> CSVRow::Find(std::string_view name) const {
    for (std::size_t j = FieldCount(); j-- > 0;)
        if (table_->header_[j] == name) return Value(j);
    return std::nullopt;
}

// ---- CSVTable ----

std::string_view CSVTable::CellText(const Cell& c) const {
    const std::string& bytes = c.unescaped ? unescaped_ : text_;
    return std::string_view(bytes).substr(c.offset, c.length);
}

CSVValue CSVTable::CellValue(const Cell& c) const {
    switch (c.kind) {
        case Kind::Integer: return c.i;
        case Kind::Float: return c.f;
        case Kind::Text: break;
    }
    return CellText(c);
}

// ---- CSVTableBuilder ----

CSVTableBuilder::CSVTableBuilder(std::string text) {
    // Cells are kept as 32-bit offsets.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        Log::Error("CSV: a text of {} bytes is past the 4 GiB a table can hold; it is read as empty", text.size());
        text.clear();
    }
    table_.text_ = std::move(text);
    text_ = table_.text_;
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
}

void CSVTableBuilder::Reserve(std::size_t rows) {
    // A wild guess must not cost more than twice the text in cells.
    rows = std::min(rows, text_.size() / (8 * std::max<std::size_t>(1, table_.header_.size())) + 16);
    table_.rows_.reserve(rows);
    table_.cells_.reserve(rows * table_.header_.size());
}

void CSVTableBuilder::AddLine(std::span<const std::string_view> fields, bool mayHoldBackslash) {
    int line = ++table_.lineCount_;
    if (line == 1) {
        table_.header_.assign(fields.begin(), fields.end());
        return;
    }
    if (fields.empty() || fields[0].empty()) return;

    std::size_t kept = std::min(fields.size(), table_.header_.size());
    const char* base = table_.text_.data();
    CSVTable::Row row{line, static_cast<std::uint32_t>(fields.size()), static_cast<std::uint32_t>(table_.cells_.size()),
                      static_cast<std::uint32_t>(kept), 0, 0};
    const char* lineEnd = fields.back().data() + fields.back().size();
    if (kept < fields.size()) {
        // From the separator before the first dropped field to the line's end.
        const char* from = fields[kept].data() - 1;
        row.droppedOffset = static_cast<std::uint32_t>(from - base);
        row.droppedLength = static_cast<std::uint32_t>(lineEnd - from);
    }
    // One search per line: most lines hold no backslash at all.
    bool backslashes = mayHoldBackslash && std::memchr(fields[0].data(), '\\', static_cast<std::size_t>(lineEnd - fields[0].data())) != nullptr;
    // Cells are written in place, one size check per row: a cell assembled
    // elsewhere and copied in costs a stalled load per cell.
    std::size_t first = table_.cells_.size();
    table_.cells_.resize(first + kept);
    CSVTable::Cell* cells = table_.cells_.data() + first;
    for (std::size_t j = 0; j < kept; ++j) {
        const char* b = fields[j].data();
        const char* e = b + fields[j].size();
        assert(b >= base && e <= base + table_.text_.size());
        while (b != e && *b == '"') ++b;
        while (e != b && e[-1] == '"') --e;
        CSVTable::Cell& cell = cells[j];
        cell.kind = CSVTable::Kind::Text;
        std::string_view cleaned(b, static_cast<std::size_t>(e - b));
        if (!backslashes || std::memchr(b, '\\', cleaned.size()) == nullptr) {
            cell.offset = static_cast<std::uint32_t>(b - base);
            cell.length = static_cast<std::uint32_t>(cleaned.size());
        } else {
            std::string& out = table_.unescaped_;
            cell.unescaped = true;
            cell.offset = static_cast<std::uint32_t>(out.size());
            for (char c : cleaned)
                if (c != '\\') out.push_back(c);
            cell.length = static_cast<std::uint32_t>(out.size() - cell.offset);
            cleaned = std::string_view(out).substr(cell.offset);
        }
        if (cleaned.empty() || !MayBeNumber(cleaned[0])) continue;
        CSVValue value = ReadCellValue(cleaned);
        if (auto* i = std::get_if<std::int32_t>(&value)) {
            cell.kind = CSVTable::Kind::Integer;
            cell.i = *i;
        } else if (auto* fl = std::get_if<float>(&value)) {
            cell.kind = CSVTable::Kind::Float;
            cell.f = *fl;
        }
    }
    table_.rows_.push_back(row);
}

CSVTable CSVTableBuilder::Finish() { return std::move(table_); }

}  // namespace rl
