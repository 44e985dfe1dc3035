#pragma once
// Reads the comma-separated tables the game ships (the "Texts" resource).
//
// The format is defined by two regular expressions: lines end at every match
// of LINE_SPLIT_RE (CR LF and LF CR are one break each; two CRs or two LFs in
// a row leave an empty line between them), and a line splits at every match of
// SPLIT_RE, a comma followed by an even number of double quotes up to the end
// of the line. A line break inside quotes still ends the line. The rest of the
// format (header, skipped lines, cleaning, typing) is CSVTableBuilder's.
//
// This reader cuts with a linear scan that means exactly what the expressions
// mean; CSVRegexReader runs the expressions themselves and the tests hold the
// two readers to the same output.
#include <string>
#include <string_view>
#include <vector>

#include "localization/CSVTable.h"

namespace rl {

class CSVReader {
public:
    static constexpr std::string_view LINE_SPLIT_RE = R"(\r\n|\n\r|\n|\r)";
    static constexpr std::string_view SPLIT_RE = R"(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))";
    // Stripped from both ends of each field.
    static constexpr std::string_view TRIM_CHARS = "\"";

    // The rows of the text, in file order. Never fails: a text of fewer than
    // two lines gives no rows, odd lines give odd rows.
    static CSVTable Read(std::string text);

    // The two cuts on their own, as views into the argument.
    static std::vector<std::string_view> SplitLines(std::string_view text);
    static void SplitFields(std::string_view line, std::vector<std::string_view>& fields);
};

}  // namespace rl
