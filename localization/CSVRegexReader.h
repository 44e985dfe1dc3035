#pragma once
// A CSV reader that cuts lines and fields by running CSVReader::LINE_SPLIT_RE
// and CSVReader::SPLIT_RE themselves, through PCRE2. It is the reference the
// fast reader is held to (tests, benchmark); the game does not use it, since
// SPLIT_RE's look-ahead rescans the rest of the line at every comma.
#include <string>
#include <string_view>
#include <vector>

#include "localization/CSVTable.h"

namespace rl {

class CSVRegexReader {
public:
    enum class Mode { Interpreted, Jit };

    // The same rows as CSVReader::Read. With Mode::Jit the patterns are
    // compiled to machine code where PCRE2 supports it (interpreted otherwise).
    static CSVTable Read(std::string text, Mode mode = Mode::Jit);

    static std::vector<std::string_view> SplitLines(std::string_view text, Mode mode = Mode::Jit);
    static void SplitFields(std::string_view line, std::vector<std::string_view>& fields, Mode mode = Mode::Jit);
};

}  // namespace rl
