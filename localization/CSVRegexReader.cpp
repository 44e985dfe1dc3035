#include "localization/CSVRegexReader.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdlib>
#include <memory>

#include "localization/CSVReader.h"
#include "platform/engine/Log.h"

namespace rl {

namespace {

// One compiled pattern with its match data. Compiled once per pattern, mode
// and thread; the patterns are constants, so a failure to compile is a fault
// of this file and stops the program with the PCRE2 message.
class Pattern {
public:
    Pattern(std::string_view pattern, bool jit) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error, &offset, nullptr);
        if (!code_) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(error, message, sizeof message);
            Log::Error("CSVRegexReader: pattern {} does not compile at {}: {}", pattern, offset,
                       reinterpret_cast<const char*>(message));
            std::abort();
        }
        if (jit) pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);  // falls back to the interpreter on failure
        data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    }
    ~Pattern() {
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // Regex.Split: the pieces between matches, in order. Neither pattern can
    // match the empty string, so every match moves the search forward.
    void Split(std::string_view subject, std::vector<std::string_view>& pieces) {
        pieces.clear();
        if (subject.data() == nullptr) subject = std::string_view("", 0);  // PCRE2 refuses a null subject
        auto* s = reinterpret_cast<PCRE2_SPTR>(subject.data());
        PCRE2_SIZE start = 0, from = 0;
        for (;;) {
            int rc = pcre2_match(code_, s, subject.size(), from, 0, data_, nullptr);
            if (rc == PCRE2_ERROR_NOMATCH) break;
            if (rc < 0) {
                Log::Error("CSVRegexReader: match failed with PCRE2 error {}", rc);
                break;
            }
            PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
            pieces.push_back(subject.substr(start, ovector[0] - start));
            start = from = ovector[1];
        }
        pieces.push_back(subject.substr(start));
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_data* data_ = nullptr;
};

Pattern& LinePattern(CSVRegexReader::Mode mode) {
    thread_local Pattern interpreted(CSVReader::LINE_SPLIT_RE, false);
    thread_local Pattern jit(CSVReader::LINE_SPLIT_RE, true);
    return mode == CSVRegexReader::Mode::Jit ? jit : interpreted;
}

Pattern& FieldPattern(CSVRegexReader::Mode mode) {
    thread_local Pattern interpreted(CSVReader::SPLIT_RE, false);
    thread_local Pattern jit(CSVReader::SPLIT_RE, true);
    return mode == CSVRegexReader::Mode::Jit ? jit : interpreted;
}

}  // namespace

std::vector<std::string_view> CSVRegexReader::SplitLines(std::string_view text, Mode mode) {
    std::vector<std::string_view> lines;
    LinePattern(mode).Split(text, lines);
    return lines;
}

void CSVRegexReader::SplitFields(std::string_view line, std::vector<std::string_view>& fields, Mode mode) {
    FieldPattern(mode).Split(line, fields);
}

CSVTable CSVRegexReader::Read(std::string text, Mode mode) {
    CSVTableBuilder builder(std::move(text));
    std::vector<std::string_view> lines = SplitLines(builder.Text(), mode);
    std::vector<std::string_view> fields;
    for (std::string_view line : lines) {
        SplitFields(line, fields, mode);
        builder.AddLine(fields);
    }
    return builder.Finish();
}

}  // namespace rl
