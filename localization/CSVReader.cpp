#include "localization/CSVReader.h"

#include <algorithm>
#include <cstring>

namespace rl {

namespace {

// Walks the lines of a text. The next CR and the next LF are each searched
// once with memchr and reused until the walk passes them, so a file without
// CRs costs one failed search in all.
class LineWalker {
public:
    explicit LineWalker(std::string_view text) : text_(text), nextCR_(Find('\r')), nextLF_(Find('\n')) {}

    bool Next(std::string_view& line) {
        if (done_) return false;
        std::size_t n = text_.size();
        if (nextCR_ < pos_) nextCR_ = Find('\r');
        if (nextLF_ < pos_) nextLF_ = Find('\n');
        std::size_t end = std::min(nextCR_, nextLF_);
        if (end == n) {
            line = text_.substr(pos_);
            done_ = true;
            return true;
        }
        line = text_.substr(pos_, end - pos_);
        // The first alternative that matches wins: "\r\n" and "\n\r" are one
        // break, "\r\r" and "\n\n" are two.
        char other = text_[end] == '\r' ? '\n' : '\r';
        pos_ = end + ((end + 1 < n && text_[end + 1] == other) ? 2 : 1);
        return true;
    }

private:
    std::size_t Find(char c) const {
        const void* hit = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
        return hit ? static_cast<const char*>(hit) - text_.data() : text_.size();
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    // Positions of the next CR and LF at or after pos_, text_.size() for none.
    std::size_t nextCR_;
    std::size_t nextLF_;
    bool done_ = false;
};

}  // namespace

void CSVReader::SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    const char* p = line.data();
    const char* end = p + line.size();
    if (std::memchr(p, '"', line.size()) == nullptr) {
        // No quotes: every comma is followed by zero quotes, an even number.
        for (;;) {
            auto* comma = static_cast<const char*>(std::memchr(p, ',', end - p));
            if (!comma) break;
            fields.emplace_back(p, comma - p);
            p = comma + 1;
        }
        fields.emplace_back(p, end - p);
        return;
    }
    // A comma splits when the quotes after it, to the end of the line, are
    // even in number: count them all, then count down while walking.
    std::size_t quotesAfter = std::count(p, end, '"');
    const char* start = p;
    for (const char* c = p; c != end; ++c) {
        if (*c == '"') {
            --quotesAfter;
        } else if (*c == ',' && quotesAfter % 2 == 0) {
            fields.emplace_back(start, c - start);
            start = c + 1;
        }
    }
    fields.emplace_back(start, end - start);
}

std::vector<std::string_view> CSVReader::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    LineWalker walker(text);
    std::string_view line;
    while (walker.Next(line)) lines.push_back(line);
    return lines;
}

CSVTable CSVReader::Read(std::string text) {
    CSVTableBuilder builder(std::move(text));
    LineWalker walker(builder.Text());
    std::vector<std::string_view> fields;
    std::string_view line;
    while (walker.Next(line)) {
        SplitFields(line, fields);
        builder.AddLine(fields);
    }
    return builder.Finish();
}

}  // namespace rl
