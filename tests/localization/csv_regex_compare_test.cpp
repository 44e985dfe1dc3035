// The linear reader must cut exactly where LINE_SPLIT_RE and SPLIT_RE cut.
// CSVRegexReader runs those literal expressions through PCRE2; the two are
// compared on every short string of the characters that matter and on many
// generated tables.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "localization/CSVReader.h"
#include "localization/CSVRegexReader.h"

namespace rl {
namespace {

using Mode = CSVRegexReader::Mode;

std::vector<std::string> Strings(const std::vector<std::string_view>& views) { return {views.begin(), views.end()}; }

// Every string of up to maxLength characters drawn from alphabet.
template <class Fn>
void ForEveryString(std::string_view alphabet, std::size_t maxLength, Fn fn) {
    std::string s;
    std::vector<std::size_t> digits;
    for (std::size_t len = 0; len <= maxLength; ++len) {
        digits.assign(len, 0);
        for (;;) {
            s.resize(len);
            for (std::size_t i = 0; i < len; ++i) s[i] = alphabet[digits[i]];
            fn(s);
            std::size_t i = 0;
            while (i < len && ++digits[i] == alphabet.size()) digits[i++] = 0;
            if (i == len) break;
        }
    }
}

TEST(CSVAgainstPcre2, FieldsOfEveryShortLine) {
    std::vector<std::string_view> fast, regex;
    int failures = 0;
    ForEveryString("a,\"\\ ", 8, [&](const std::string& line) {
        CSVReader::SplitFields(line, fast);
        CSVRegexReader::SplitFields(line, regex, Mode::Interpreted);
        if (Strings(fast) != Strings(regex) && ++failures <= 5)
            ADD_FAILURE() << "line " << testing::PrintToString(line) << ": " << testing::PrintToString(Strings(fast))
                          << " vs PCRE2 " << testing::PrintToString(Strings(regex));
    });
    EXPECT_EQ(failures, 0);
}

TEST(CSVAgainstPcre2, LinesOfEveryShortText) {
    int failures = 0;
    ForEveryString("a\r\n,", 9, [&](const std::string& text) {
        auto fast = Strings(CSVReader::SplitLines(text));
        auto regex = Strings(CSVRegexReader::SplitLines(text, Mode::Interpreted));
        if (fast != regex && ++failures <= 5)
            ADD_FAILURE() << "text " << testing::PrintToString(text) << ": " << testing::PrintToString(fast)
                          << " vs PCRE2 " << testing::PrintToString(regex);
    });
    EXPECT_EQ(failures, 0);
}

// Generated tables: lines of words, blanks, commas, quotes (single, doubled,
// tripled), backslashes, numbers and UTF-8, joined by every kind of break.
class TableGenerator {
public:
    explicit TableGenerator(unsigned seed) : rng_(seed) {}

    std::string Text() {
        std::string text;
        int lines = Pick(0, 12);
        for (int i = 0; i < lines; ++i) {
            text += Line();
            static const char* breaks[] = {"\n", "\r\n", "\r", "\n\r", "\r\r", "\n\n", "\r\n\r"};
            if (i + 1 < lines || Pick(0, 1)) text += breaks[Pick(0, 6)];
        }
        return text;
    }

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::string Line() {
        std::string line;
        int fields = Pick(0, 9);
        for (int i = 0; i < fields; ++i) {
            if (i) line += ',';
            line += Field();
        }
        return line;
    }

    std::string Field() {
        static const char* pieces[] = {"a",  "Hola", " ",  "\"",  "\"\"", "\"\"\"", "\\",  "\\\"", ",",
                                       "12", "-3",   "1.5", "1e3", "é",   "Привет", "",    "\t",  "x y"};
        std::string f;
        int n = Pick(0, 4);
        bool quoted = Pick(0, 3) == 0;
        if (quoted) f += '"';
        for (int i = 0; i < n; ++i) f += pieces[Pick(0, std::size(pieces) - 1)];
        if (quoted) f += '"';
        return f;
    }

    std::mt19937 rng_;
};

// Compares the whole output of two reads: header, line count, and each row's
// line, counts, dropped text and typed cells.
void ExpectSameTable(const CSVTable& fast, const CSVTable& regex, const std::string& text) {
    SCOPED_TRACE(testing::PrintToString(text));
    ASSERT_EQ(fast.Header(), regex.Header());
    ASSERT_EQ(fast.LineCount(), regex.LineCount());
    ASSERT_EQ(fast.size(), regex.size());
    for (std::size_t i = 0; i < fast.size(); ++i) {
        CSVRow a = fast[i], b = regex[i];
        ASSERT_EQ(a.Line(), b.Line());
        ASSERT_EQ(a.FieldCount(), b.FieldCount());
        ASSERT_EQ(a.LineFieldCount(), b.LineFieldCount());
        ASSERT_EQ(a.Dropped(), b.Dropped());
        for (std::size_t j = 0; j < a.FieldCount(); ++j) {
            ASSERT_EQ(a.Text(j), b.Text(j));
            ASSERT_EQ(a.Value(j).index(), b.Value(j).index());
        }
    }
}

TEST(CSVAgainstPcre2, GeneratedTablesReadTheSame) {
    TableGenerator gen(20261223);
    for (int i = 0; i < 20000; ++i) {
        std::string text = gen.Text();
        ExpectSameTable(CSVReader::Read(text), CSVRegexReader::Read(text, Mode::Interpreted), text);
        if (HasFatalFailure()) return;
    }
}

TEST(CSVAgainstPcre2, EveryOffsetWithinLongLines) {
    // The reader takes long lines in wide steps; put each tricky stretch at
    // every position across several steps, inside lines of every length.
    const char* stretches[] = {",",       "\"a,b\"",   "\r\n", "\n\r", "\r\r", "\n",  "\"\"\",x", ",\\,",
                               "\",\r\n,\"", "a\"b,c\"", ",,,,",  "\\\"",  "\r",  "\"\r\"", ",\n,"};
    for (const char* stretch : stretches) {
        for (std::size_t at = 0; at < 140; ++at) {
            for (std::size_t tail : {0, 1, 15, 63, 64, 65}) {
                std::string text = "Code,EN\n" + std::string(at, 'x') + "," + stretch + std::string(tail, 'y') + ",z";
                ExpectSameTable(CSVReader::Read(text), CSVRegexReader::Read(text, Mode::Interpreted), text);
                if (HasFatalFailure()) return;
                auto fast = Strings(CSVReader::SplitLines(text));
                ASSERT_EQ(fast, Strings(CSVRegexReader::SplitLines(text, Mode::Interpreted))) << testing::PrintToString(text);
            }
        }
    }
}

TEST(CSVAgainstPcre2, LongLinesOfManyQuotes) {
    // Quotes and commas mixed across many wide steps of the fast reader, on a
    // line far longer than a text table holds (SPLIT_RE rescans the rest of
    // the line at every comma, so the reference is slow here).
    std::string line = "Code";
    for (int i = 0; i < 3000; ++i) line += i % 3 ? ",\"a\"" : ",\"b,c\"\"";
    std::vector<std::string_view> fast, jit, interpreted;
    CSVReader::SplitFields(line, fast);
    CSVRegexReader::SplitFields(line, jit, Mode::Jit);
    CSVRegexReader::SplitFields(line, interpreted, Mode::Interpreted);
    EXPECT_EQ(Strings(fast), Strings(jit));
    EXPECT_EQ(Strings(fast), Strings(interpreted));
}

TEST(CSVAgainstPcre2, JitAndInterpretedPcre2Agree) {
    // The benchmark's baseline runs the compiled patterns; they must mean the same.
    TableGenerator gen(7);
    for (int i = 0; i < 3000; ++i) {
        std::string text = gen.Text();
        ExpectSameTable(CSVRegexReader::Read(text, Mode::Jit), CSVRegexReader::Read(text, Mode::Interpreted), text);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace rl
