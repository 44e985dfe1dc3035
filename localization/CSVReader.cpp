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
        if (pos_ >= text_.size()) return text_.size();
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
    if (line.empty()) {  // memchr may not be handed the null data of an empty view
        fields.push_back(line);
        return;
    }
    const char* p = line.data();
    const char* end = p + line.size();
    // The first c in [from, to), or to.
    auto find = [](const char* from, const char* to, char c) {
        auto* hit = static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
        return hit ? hit : to;
    };
    // A comma splits when the quotes after it, to the end of the line, are
    // even in number. That count only changes at a quote, so the line is taken
    // as stretches between quotes: all commas of a stretch split, or none.
    std::size_t quotesAfter = static_cast<std::size_t>(std::count(p, end, '"'));
    const char* start = p;  // of the current field
    for (const char* stretch = p;;) {
        const char* quote = quotesAfter ? find(stretch, end, '"') : end;
        if (quotesAfter % 2 == 0) {
            for (const char* comma = find(stretch, quote, ','); comma != quote; comma = find(comma + 1, quote, ',')) {
                fields.emplace_back(start, static_cast<std::size_t>(comma - start));
                start = comma + 1;
            }
        }
        if (quote == end) break;
        --quotesAfter;
        stretch = quote + 1;
    }
    fields.emplace_back(start, static_cast<std::size_t>(end - start));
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
    std::size_t lineNumber = 0;
    while (walker.Next(line)) {
        SplitFields(line, fields);
        builder.AddLine(fields);
        // Judged by the first data line: one allocation instead of a run of
        // doublings, which on a big table is most of the time spent.
        if (++lineNumber == 2 && !line.empty()) {
            std::size_t rest = builder.Text().size() - static_cast<std::size_t>(line.data() - builder.Text().data());
            builder.Reserve(rest / line.size() * 5 / 4 + 16);
        }
    }
    return builder.Finish();
}

}  // namespace rl
