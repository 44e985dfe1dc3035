#pragma once
// The rows a CSV reader returns, and the steps every reader shares once a line
// has been cut into fields: the header, skipped lines, cleaning and typing.
//
// A table owns the resource text; cells are kept as offsets into it (or into a
// side buffer for fields that held backslashes), so reading a table allocates
// per table, not per cell. Text cells come back as views into the table: copy
// them to keep them longer than the table.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rl {

// A cleaned field, typed: a 32-bit integer, a single-precision float or text.
using CSVValue = std::variant<std::int32_t, float, std::string_view>;

// Types a cleaned field. Number formats, independent of the locale:
//   integer  an optional '+' or '-' and one or more ASCII digits, nothing else,
//            within -2147483648..2147483647 ("007" and "-0" are integers);
//   float    an optional sign, digits with an optional '.' and fraction (or a
//            '.' and a fraction), an optional exponent 'e'/'E' with an optional
//            sign and digits; the value must be a finite, normal-range single
//            ("1.5", ".5", "5.", "1e3", "-2.5E-3"; "1e39" and "1e-50" are text);
//   text     everything else: blanks anywhere (" 1"), group separators
//            ("1,000"), a decimal comma ("1,5"), "inf", "nan", hex ("0x1F").
CSVValue ReadCellValue(std::string_view cleaned);

class CSVTable;

// One data line of the table. As a map it files field j under header name j;
// when a name appears twice in the header, the later field wins.
class CSVRow {
public:
    // Line of the resource text, from 1 (the header).
    int Line() const;
    // Fields kept: the smaller of the header's and the line's field counts.
    std::size_t FieldCount() const;
    // Fields on the line before any were dropped.
    std::size_t LineFieldCount() const;
    // The raw text of the dropped fields, separators included (",x,,y" for
    // two fields past a header of the line's first fields); empty for none.
    std::string_view Dropped() const;
    std::string_view Name(std::size_t field) const;
    CSVValue Value(std::size_t field) const;
    // The cleaned text of a field, whatever its type.
    std::string_view Text(std::size_t field) const;
    std::optional<CSVValue> Find(std::string_view name) const;

private:
    friend class CSVTable;
    CSVRow(const CSVTable* table, std::size_t index) : table_(table), index_(index) {}
    const CSVTable* table_;
    std::size_t index_;
};

class CSVTable {
public:
    // Column names of line 1, exactly as they stand (no quotes stripped, no
    // blanks trimmed). Empty only for a table that never read a line.
    const std::vector<std::string>& Header() const { return header_; }
    // Lines the text was cut into (the header included).
    int LineCount() const { return lineCount_; }

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    CSVRow operator[](std::size_t i) const { return CSVRow(this, i); }

    class Iterator {
    public:
        Iterator(const CSVTable* t, std::size_t i) : table_(t), i_(i) {}
        CSVRow operator*() const { return (*table_)[i_]; }
        Iterator& operator++() { ++i_; return *this; }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }
    private:
        const CSVTable* table_;
        std::size_t i_;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, rows_.size()}; }

private:
    friend class CSVRow;
    friend class CSVTableBuilder;

    enum class Kind : std::uint8_t { Integer, Float, Text };
    struct Cell {
        // The builder writes every member of a cell in place; growing the
        // store does not clear the cells first.
        Cell() noexcept {}
        std::uint32_t offset;
        std::uint32_t length;
        Kind kind;
        bool unescaped;  // the cleaned bytes live in unescaped_, not text_
        union {
            std::int32_t i;
            float f;
        };
    };
    struct Row {
        std::int32_t line;
        std::uint32_t lineFields;
        std::uint32_t firstCell;
        std::uint32_t cellCount;
        std::uint32_t droppedOffset;  // into text_
        std::uint32_t droppedLength;
    };

    std::string_view CellText(const Cell& c) const;
    CSVValue CellValue(const Cell& c) const;

    std::string text_;
    std::string unescaped_;
    std::vector<std::string> header_;
    std::vector<Cell> cells_;
    std::vector<Row> rows_;
    int lineCount_ = 0;
};

// Turns the lines of a text, already cut into fields, into a table. Readers
// differ only in how they cut; this is the rest of the format:
//  - the resource text is UTF-8; a leading byte-order mark is not part of it;
//  - line 1 is the header, used as it stands;
//  - a later line whose first field is empty (a blank line, or one that
//    begins with a comma) is skipped;
//  - a row keeps its first min(header, line) fields;
//  - each field loses all leading '"', then all trailing '"', then every '\'
//    wherever it stands; blanks and doubled quotes inside stay;
//  - the cleaned field is typed by ReadCellValue.
class CSVTableBuilder {
public:
    explicit CSVTableBuilder(std::string text);
    CSVTableBuilder(const CSVTableBuilder&) = delete;
    CSVTableBuilder& operator=(const CSVTableBuilder&) = delete;
    // The text the reader cuts; fields passed to AddLine are views into it.
    std::string_view Text() const { return text_; }
    // A reader that already knows the line holds no backslash says so.
    void AddLine(std::span<const std::string_view> fields, bool mayHoldBackslash = true);
    // The same for a line given as [start, end) of Text(), its fields
    // separated by the single commas at the positions in separators (in
    // order). mayHoldBackslash false means the line holds none.
    void AddLine(std::size_t start, std::size_t end, std::span<const std::size_t> separators, bool mayHoldBackslash);
    // Room for about this many rows, once the header is in (a guess is fine).
    void Reserve(std::size_t rows);
    CSVTable Finish();

private:
    // Room for count more cells, growing the store when needed.
    CSVTable::Cell* CellsFor(std::size_t count);
    void GrowCells(std::size_t count);
    // Cleans and types the field [begin, end) of the table's text (base) into
    // cell; holdsBackslash says whether the field holds one.
    void FillCell(CSVTable::Cell& cell, const char* base, const char* begin, const char* end, bool holdsBackslash);
    void FillUnescaped(CSVTable::Cell& cell, const char* begin, const char* end);
    static void TypeCell(CSVTable::Cell& cell, std::string_view cleaned);

    std::string_view text_;
    CSVTable table_;
    // cells_ is grown ahead in large steps; the first cellCount_ are written.
    std::size_t cellCount_ = 0;
};

}  // namespace rl
