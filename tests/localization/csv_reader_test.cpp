// The CSV format as the game's tables use it: cutting, cleaning, typing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "localization/CSVReader.h"

namespace rl {
namespace {

// A row as plain strings, "name=text" per kept field, for compact checks.
std::vector<std::string> Cells(const CSVRow& row) {
    std::vector<std::string> out;
    for (std::size_t j = 0; j < row.FieldCount(); ++j)
        out.push_back(std::string(row.Name(j)) + "=" + std::string(row.Text(j)));
    return out;
}

TEST(CSVReader, QuotedCommaStaysInItsFieldAndLosesTheQuotes) {
    CSVTable t = CSVReader::Read("Code,EN,ES\nHELLO,\"Hi, friend\",Hola\n");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(Cells(t[0]), (std::vector<std::string>{"Code=HELLO", "EN=Hi, friend", "ES=Hola"}));
    EXPECT_EQ(t[0].Line(), 2);
}

struct CleanCase {
    const char* name;
    const char* field;  // as written in the file, as the second field of a line
    const char* text;   // after cleaning
};
// Test logs name a case by its name, not by its bytes.
void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }


class CSVCleaning : public testing::TestWithParam<CleanCase> {};

TEST_P(CSVCleaning, CleansTheField) {
    const CleanCase& c = GetParam();
    CSVTable t = CSVReader::Read(std::string("Code,EN\nK,") + c.field);
    ASSERT_EQ(t.size(), 1u);
    ASSERT_EQ(t[0].FieldCount(), 2u);
    EXPECT_EQ(t[0].Text(1), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CSVCleaning,
    testing::Values(
        // One quote opens, three close: the word's own doubled quotes before it stay doubled.
        CleanCase{"TrailingTripleQuote", R"("She said ""yes""")", R"(She said ""yes)"},
        CleanCase{"DoubledQuotesInsideStay", R"("a ""b"" c")", R"(a ""b"" c)"},
        CleanCase{"BackslashBetweenLetters", R"(a\b)", "ab"},
        CleanCase{"EveryBackslashGoes", R"(\\a\nb\)", "anb"},
        // Quotes are trimmed before backslashes go, so an escaped quote at the
        // start keeps its quote.
        CleanCase{"BackslashBeforeLeadingQuote", R"(\"a")", R"("a)"},
        CleanCase{"BackslashBeforeTrailingQuote", R"("a\")", "a"},
        CleanCase{"LeadingAndTrailingBlanksKept", "  Hi there ", "  Hi there "},
        CleanCase{"BlanksInsideQuotesKept", R"(" Hi ")", " Hi "},
        CleanCase{"OnlyQuotes", R"("""")", ""},
        CleanCase{"Utf8Untouched", "\"Привет, ¿qué tal?\"", "Привет, ¿qué tal?"},
        CleanCase{"UnquotedCommaEndsTheField", "Hola, amiga", "Hola"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CSVReader, BlankAndCommaLedLinesAreSkippedWherever) {
    CSVTable t = CSVReader::Read("Code,EN\n\nA,1\n,orphan\n   \nB,2\n,\n\n");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].Text(0), "A");
    EXPECT_EQ(t[0].Line(), 3);
    // A line of blanks has a first field that is not empty: it is a row.
    EXPECT_EQ(t[1].Text(0), "   ");
    EXPECT_EQ(t[1].FieldCount(), 1u);
    EXPECT_EQ(t[2].Text(0), "B");
    EXPECT_EQ(t[2].Line(), 6);
    EXPECT_EQ(t.LineCount(), 9);
}

TEST(CSVReader, LineBreaksFollowTheFirstAlternativeThatMatches) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},    // "\n\r" then "\n"
        {"a\r\n\rb", {"a", "", "b"}},    // "\r\n" then "\r"
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n", {"a", ""}},
        {"", {""}},
        {"\r", {"", ""}},
        {"\"x\ny\"", {"\"x", "y\""}},    // quotes do not hold a line together
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (auto line : CSVReader::SplitLines(c.text)) got.emplace_back(line);
        EXPECT_EQ(got, c.lines) << testing::PrintToString(std::string(c.text));
    }
}

TEST(CSVReader, FieldsSplitAtCommasFollowedByAnEvenNumberOfQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"", {""}},
        {",", {"", ""}},
        {"a,\"b,c\",d", {"a", "\"b,c\"", "d"}},
        {"a,\"b", {"a,\"b"}},                  // one quote after the comma: odd, no split
        {"\"a,b", {"\"a", "b"}},               // the quotes before a comma do not count
        {"a\",b", {"a\"", "b"}},
        {"a,\"b,c", {"a,\"b", "c"}},
        {"\"\",\"\"", {"\"\"", "\"\""}},
        {"x,\"\"\"y,z\"\"\",w", {"x", "\"\"\"y,z\"\"\"", "w"}},
        {"a,b\"c\"d,e", {"a", "b\"c\"d", "e"}},
    };
    std::vector<std::string_view> fields;
    for (const Case& c : cases) {
        CSVReader::SplitFields(c.line, fields);
        EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), c.fields) << c.line;
    }
}

TEST(CSVReader, RowsKeepTheFirstFieldsUpToTheHeader) {
    CSVTable t = CSVReader::Read("Code,EN,ES\nA,one\nB,x,y,z,,w\nC,1,2\n");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(Cells(t[0]), (std::vector<std::string>{"Code=A", "EN=one"}));
    EXPECT_FALSE(t[0].Find("ES").has_value());
    EXPECT_EQ(t[0].Dropped(), "");
    EXPECT_EQ(t[1].FieldCount(), 3u);
    EXPECT_EQ(t[1].LineFieldCount(), 6u);
    EXPECT_EQ(t[1].Dropped(), ",z,,w");
    EXPECT_EQ(t[2].Dropped(), "");
}

TEST(CSVReader, HeaderNamesStandAsWrittenAndALaterDuplicateWins) {
    CSVTable t = CSVReader::Read("\"Code\", EN,EN\nK,first,second\nL,only\n");
    EXPECT_EQ(t.Header(), (std::vector<std::string>{"\"Code\"", " EN", "EN"}));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(std::get<std::string_view>(*t[0].Find("EN")), "second");
    EXPECT_EQ(std::get<std::string_view>(*t[0].Find(" EN")), "first");
    EXPECT_FALSE(t[0].Find("Code").has_value());
    // The later column is missing from the short row, so the name means the earlier one.
    EXPECT_FALSE(t[1].Find("EN").has_value());
    EXPECT_EQ(std::get<std::string_view>(*t[1].Find(" EN")), "only");
}

TEST(CSVReader, FewerThanTwoLinesGiveNoRows) {
    for (const char* text : {"", "Code,EN", "Code,EN\n", "Code,EN\n\n\n"}) {
        CSVTable t = CSVReader::Read(text);
        EXPECT_TRUE(t.empty()) << text;
        EXPECT_FALSE(t.Header().empty());
    }
}

TEST(CSVReader, ALeadingByteOrderMarkIsNotPartOfTheText) {
    CSVTable t = CSVReader::Read("\xEF\xBB\xBF" "Code,EN\nK,v\n");
    EXPECT_EQ(t.Header()[0], "Code");
    ASSERT_EQ(t.size(), 1u);
    // Only at the very start.
    t = CSVReader::Read("Code,EN\n\xEF\xBB\xBFK,v\n");
    EXPECT_EQ(t[0].Text(0), "\xEF\xBB\xBFK");
}

TEST(CSVReader, CellsStayValidAfterTheTableMoves) {
    // A short text lives inside the string object itself; cells must follow it.
    CSVTable t = CSVReader::Read("C,E\nk,a\\b");
    CSVTable moved = std::move(t);
    std::vector<CSVTable> many;
    many.push_back(std::move(moved));
    many.resize(50);
    EXPECT_EQ(many[0][0].Text(0), "k");
    EXPECT_EQ(many[0][0].Text(1), "ab");
}

// ---- typing ----

struct TypeCase {
    const char* text;
    enum Kind { Int, Float, Text } kind;
    double value = 0;
};

TEST(CSVCellTypes, IntegersThenFloatsElseText) {
    const TypeCase cases[] = {
        {"0", TypeCase::Int, 0},
        {"42", TypeCase::Int, 42},
        {"-0", TypeCase::Int, 0},
        {"+7", TypeCase::Int, 7},
        {"007", TypeCase::Int, 7},
        {"2147483647", TypeCase::Int, 2147483647.0},
        {"-2147483648", TypeCase::Int, -2147483648.0},
        {"2147483648", TypeCase::Float, 2147483648.0},  // past int32: read as a float
        {"1.5", TypeCase::Float, 1.5},
        {"-.5", TypeCase::Float, -0.5},
        {"5.", TypeCase::Float, 5},
        {"1e3", TypeCase::Float, 1000},
        {"+2.5E-3", TypeCase::Float, 0.0025},
        {"0e99", TypeCase::Float, 0},
        {"3.4e38", TypeCase::Float, 3.4e38},
        {"1e39", TypeCase::Text},   // past the largest single
        {"1e-50", TypeCase::Text},  // would read as zero
        {"", TypeCase::Text},
        {"-", TypeCase::Text},
        {"+", TypeCase::Text},
        {".", TypeCase::Text},
        {"+-1", TypeCase::Text},
        {"--1", TypeCase::Text},
        {" 1", TypeCase::Text},
        {"1 ", TypeCase::Text},
        {"1,5", TypeCase::Text},
        {"1,000", TypeCase::Text},
        {"1e", TypeCase::Text},
        {"1e+", TypeCase::Text},
        {"e5", TypeCase::Text},
        {"inf", TypeCase::Text},
        {"-inf", TypeCase::Text},
        {"nan", TypeCase::Text},
        {"0x1F", TypeCase::Text},
        {"1.2.3", TypeCase::Text},
        {"12abc", TypeCase::Text},
        {"١٢", TypeCase::Text},  // digits of other scripts
    };
    for (const TypeCase& c : cases) {
        CSVValue v = ReadCellValue(c.text);
        switch (c.kind) {
            case TypeCase::Int:
                ASSERT_TRUE(std::holds_alternative<std::int32_t>(v)) << c.text;
                EXPECT_EQ(std::get<std::int32_t>(v), static_cast<std::int32_t>(c.value)) << c.text;
                break;
            case TypeCase::Float:
                ASSERT_TRUE(std::holds_alternative<float>(v)) << c.text;
                EXPECT_FLOAT_EQ(std::get<float>(v), static_cast<float>(c.value)) << c.text;
                break;
            case TypeCase::Text:
                ASSERT_TRUE(std::holds_alternative<std::string_view>(v)) << c.text;
                EXPECT_EQ(std::get<std::string_view>(v), c.text);
                break;
        }
    }
}

TEST(CSVCellTypes, TypingSeesTheCleanedField) {
    CSVTable t = CSVReader::Read("Code,A,B,C\nK,\"12\",1\\2,\" 3\"\n");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(std::get<std::int32_t>(t[0].Value(1)), 12);
    EXPECT_EQ(std::get<std::int32_t>(t[0].Value(2)), 12);
    EXPECT_EQ(std::get<std::string_view>(t[0].Value(3)), " 3");
    EXPECT_EQ(t[0].Text(1), "12");  // the text of a number cell stays readable
}

}  // namespace
}  // namespace rl
