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
// Leading zeros are allowed ("007"); the digits are summed in 64 bits, which
// stop growing once past the range so that no length overflows them.
std::optional<std::int32_t> ReadInteger(std::string_view s) {
    const bool negative = s[0] == '-';
    std::size_t i = (s[0] == '+' || negative) ? 1 : 0;
    if (i == s.size()) return std::nullopt;
    constexpr std::uint64_t kPastRange = std::uint64_t(1) << 31;  // |INT32_MIN|
    std::uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        auto digit = static_cast<unsigned>(static_cast<unsigned char>(s[i])) - '0';
        if (digit > 9) return std::nullopt;
        if (magnitude <= kPastRange) magnitude = magnitude * 10 + digit;
    }
    if (magnitude > (negative ? kPastRange : kPastRange - 1)) return std::nullopt;
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude)) : static_cast<std::int32_t>(magnitude);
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
    std::size_t cells = cellCount_ + rows * table_.header_.size();
    if (cells > table_.cells_.size()) table_.cells_.resize(cells);
}

void CSVTableBuilder::GrowCells(std::size_t count) {
    auto& cells = table_.cells_;
    cells.resize(std::max(2 * cells.size(), cellCount_ + count + 64));
}

inline CSVTable::Cell* CSVTableBuilder::CellsFor(std::size_t count) {
    if (cellCount_ + count > table_.cells_.size()) [[unlikely]]
        GrowCells(count);
    CSVTable::Cell* out = table_.cells_.data() + cellCount_;
    cellCount_ += count;
    return out;
}

void CSVTableBuilder::TypeCell(CSVTable::Cell& cell, std::string_view cleaned) {
    CSVValue value = ReadCellValue(cleaned);
    if (auto* i = std::get_if<std::int32_t>(&value)) {
        cell.kind = CSVTable::Kind::Integer;
        cell.i = *i;
    } else if (auto* fl = std::get_if<float>(&value)) {
        cell.kind = CSVTable::Kind::Float;
        cell.f = *fl;
    }
}

// [b, e) is already stripped of quotes, which are no backslashes: the cleaned
// bytes are the rest less every backslash.
void CSVTableBuilder::FillUnescaped(CSVTable::Cell& cell, const char* b, const char* e) {
    std::string& out = table_.unescaped_;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(e - b));
    char* w = out.data() + at;
    for (const char* r = b; r != e;) {
        const void* hit = std::memchr(r, '\\', static_cast<std::size_t>(e - r));
        const char* stop = hit ? static_cast<const char*>(hit) : e;
        std::memcpy(w, r, static_cast<std::size_t>(stop - r));
        w += stop - r;
        r = stop == e ? e : stop + 1;
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    cell.kind = CSVTable::Kind::Text;
    cell.unescaped = true;
    cell.offset = static_cast<std::uint32_t>(at);
    cell.length = static_cast<std::uint32_t>(out.size() - at);
    std::string_view cleaned = std::string_view(out).substr(at);
    if (!cleaned.empty() && MayBeNumber(cleaned[0])) TypeCell(cell, cleaned);
}

// Inlined into the two line loops: a call per cell costs more than what it
// does for most cells. The line loops pass base in a local, so that the
// stores into cells do not make it be read again.
__attribute__((always_inline)) inline void CSVTableBuilder::FillCell(CSVTable::Cell& cell, const char* base, const char* b,
                                                                     const char* e, bool holdsBackslash) {
    assert(b >= base && e <= base + table_.text_.size());
    // Strip all leading quotes, then all trailing ones. A quoted field mostly
    // has one at each end: those two are taken without a branch, and only a
    // field with more (or of fewer than two bytes) takes the loops.
    if (e - b >= 2) [[likely]] {
        b += *b == '"';
        e -= e[-1] == '"';
    }
    if (b == e || *b == '"' || e[-1] == '"') [[unlikely]] {
        while (b != e && *b == '"') ++b;
        while (e != b && e[-1] == '"') --e;
    }
    if (holdsBackslash) [[unlikely]] {
        FillUnescaped(cell, b, e);
        return;
    }
    cell.offset = static_cast<std::uint32_t>(b - base);
    cell.length = static_cast<std::uint32_t>(e - b);
    cell.kind = CSVTable::Kind::Text;
    cell.unescaped = false;
    // Texts almost never start like a number: one test decides most cells.
    if (b != e && MayBeNumber(*b)) [[unlikely]]
        TypeCell(cell, std::string_view(b, static_cast<std::size_t>(e - b)));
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
    CSVTable::Row row{line, static_cast<std::uint32_t>(fields.size()), static_cast<std::uint32_t>(cellCount_),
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
    CSVTable::Cell* cells = CellsFor(kept);
    for (std::size_t j = 0; j < kept; ++j) {
        const char* b = fields[j].data();
        const char* e = b + fields[j].size();
        FillCell(cells[j], base, b, e, backslashes && std::memchr(b, '\\', fields[j].size()) != nullptr);
    }
    table_.rows_.push_back(row);
}

void CSVTableBuilder::AddLine(std::size_t start, std::size_t end, std::span<const std::size_t> separators, bool mayHoldBackslash) {
    const char* at = text_.data();  // positions are in text_
    const std::size_t n = separators.size();
    int line = ++table_.lineCount_;
    if (line == 1) [[unlikely]] {
        auto& header = table_.header_;
        header.clear();
        for (std::size_t k = 0; k < n; ++k) {
            header.emplace_back(at + start, separators[k] - start);
            start = separators[k] + 1;
        }
        header.emplace_back(at + start, end - start);
        return;
    }
    if ((n != 0 ? separators[0] : end) == start) return;  // the first field is empty

    const std::size_t fieldCount = n + 1;
    const std::size_t kept = std::min(fieldCount, table_.header_.size());
    const char* const textBase = table_.text_.data();
    const auto shift = static_cast<std::size_t>(at - textBase);  // a byte-order mark
    CSVTable::Row row{line, static_cast<std::uint32_t>(fieldCount), static_cast<std::uint32_t>(cellCount_),
                      static_cast<std::uint32_t>(kept), 0, 0};
    if (kept < fieldCount) {
        // From the separator before the first dropped field to the line's end.
        const std::size_t from = separators[kept - 1];
        row.droppedOffset = static_cast<std::uint32_t>(shift + from);
        row.droppedLength = static_cast<std::uint32_t>(end - from);
    }
    CSVTable::Cell* cells = CellsFor(kept);
    // The next backslash of the line, if it may hold one: a search per field
    // that holds one, not per field.
    const char* const lineEnd = at + end;
    const char* slash = nullptr;
    if (mayHoldBackslash) slash = static_cast<const char*>(std::memchr(at + start, '\\', end - start));
    std::size_t fieldStart = start;
    for (std::size_t j = 0; j < kept; ++j) {
        const std::size_t fieldEnd = j < n ? separators[j] : end;
        const char* b = at + fieldStart;
        const char* e = at + fieldEnd;
        const bool holds = slash != nullptr && slash < e;
        FillCell(cells[j], textBase, b, e, holds);
        if (holds) slash = static_cast<const char*>(std::memchr(e, '\\', static_cast<std::size_t>(lineEnd - e)));
        fieldStart = fieldEnd + 1;
    }
    table_.rows_.push_back(row);
}

CSVTable CSVTableBuilder::Finish() {
    table_.cells_.resize(cellCount_);
    return std::move(table_);
}

}  // namespace rl
