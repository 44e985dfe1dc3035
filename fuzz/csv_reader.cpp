// The text-table reader against PCRE2 running its literal patterns: both must
// cut every input into the same lines and fields, and reading must not crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "localization/CSVReader.h"
#include "localization/CSVRegexReader.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (rl::Log::SetConsole(false), true);
    (void)quiet;
    if (size > 4096) return 0;  // the regular expression rescans: keep it fast
    std::string text(reinterpret_cast<const char*>(data), size);

    auto lines = rl::CSVReader::SplitLines(text);
    auto expectedLines = rl::CSVRegexReader::SplitLines(text);
    if (lines != expectedLines) std::abort();
    std::vector<std::string_view> fields, expected;
    for (auto line : lines) {
        fields.clear();
        expected.clear();
        rl::CSVReader::SplitFields(line, fields);
        rl::CSVRegexReader::SplitFields(line, expected);
        if (fields != expected) std::abort();
    }
    rl::CSVReader::Read(text);
    return 0;
}
