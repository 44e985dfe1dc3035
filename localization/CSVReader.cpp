#include "localization/CSVReader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rl {

namespace {

// Bits set, without a library call where the target lacks the instruction.
inline std::size_t PopCount(std::uint64_t x) {
#if defined(__POPCNT__)
    return static_cast<std::size_t>(std::popcount(x));
#else
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<std::size_t>((x * 0x0101010101010101ull) >> 56);
#endif
}

struct Comma {
    std::size_t pos;
    std::size_t quotesBefore;
};

// One pass over the text that stops only at the five bytes the format cares
// about: ',', '"', '\', CR and LF. A line's commas are noted with the number
// of quotes before them; at the line's end, a comma splits when the quotes
// after it (the line's total less those before) are even in number, which is
// what SPLIT_RE's look-ahead tests. Line ends follow LINE_SPLIT_RE: CR LF and
// LF CR are one break, any other CR or LF is one break on its own.
//
// onLine(line, fields, holdsBackslash) runs for every line, the last one too
// (empty when the text ends with a break). Fields are views into text. The
// state lives in locals so that the compiler keeps it in registers.
template <class OnLine>
void Scan(std::string_view text, std::vector<Comma>& commas, std::vector<std::string_view>& fields, OnLine&& onLine) {
    const char* const base = text.data();
    const std::size_t size = text.size();
    std::size_t lineStart = 0;
    std::size_t pairEnd = SIZE_MAX;  // just past the last two-byte break
    std::size_t quotes = 0;
    bool backslash = false;
    // commas is storage only: the line's commas are its first commaCount
    // entries, written without a call per comma.
    std::size_t commaCount = 0;
    if (commas.size() < 64) commas.resize(64);
    auto roomFor = [&](std::size_t more) {
        if (commaCount + more > commas.size()) commas.resize(2 * commas.size() + more);
    };

    auto endLine = [&](std::size_t end) {
        fields.clear();
        std::size_t start = lineStart;
        for (std::size_t k = 0; k < commaCount; ++k) {
            const Comma& c = commas[k];
            if ((quotes - c.quotesBefore) % 2 == 0) {
                fields.emplace_back(base + start, c.pos - start);
                start = c.pos + 1;
            }
        }
        fields.emplace_back(base + start, end - start);
        onLine(std::string_view(base + lineStart, end - lineStart), fields, backslash);
        commaCount = 0;
        quotes = 0;
        backslash = false;
    };
    auto handle = [&](std::size_t pos) __attribute__((always_inline)) {
        char c = base[pos];
        switch (c) {
            case ',':
                roomFor(1);
                commas[commaCount++] = {pos, quotes};
                return;
            case '"': ++quotes; return;
            case '\\': backslash = true; return;
            default: break;
        }
        if (pos + 1 == pairEnd) return;  // the second byte of a CR LF or LF CR
        endLine(pos);
        char other = c == '\r' ? '\n' : '\r';
        std::size_t next = pos + 1;
        if (next < size && base[next] == other) pairEnd = ++next;
        lineStart = next;
    };

    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\'),
                  cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    // 64 bytes at a time: a text line holds a comma every few dozen bytes, so
    // wide steps mean few branches per line. The last bytes of the text (fewer
    // than 64), and targets without SSE2, take the byte loop below.
    // One bit per byte of the 64 that equals a or b.
    auto bits = [](const __m128i (&v)[4], __m128i a, __m128i b) {
        auto one = [&](int k) {
            auto m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v[k], a), _mm_cmpeq_epi8(v[k], b)));
            return static_cast<std::uint64_t>(static_cast<unsigned>(m)) << (16 * k);
        };
        return one(0) | one(1) | one(2) | one(3);
    };
    for (; i + 64 <= size; i += 64) {
        const char* p = base + i;
        const __m128i v[4] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48))};
        std::uint64_t commaM = bits(v, comma, comma);
        std::uint64_t quoteM = bits(v, quote, quote);
        std::uint64_t breakM = bits(v, cr, lf);
        std::uint64_t slashM = bits(v, slash, slash);
        if (breakM == 0) {
            // Inside one line: each comma's quotes-before count is the line's
            // so far plus the chunk's quotes below it.
            backslash |= slashM != 0;
            roomFor(64);
            if (quoteM == 0) {
                for (std::uint64_t m = commaM; m != 0; m &= m - 1)
                    commas[commaCount++] = {i + static_cast<std::size_t>(std::countr_zero(m)), quotes};
                continue;
            }
            for (std::uint64_t m = commaM; m != 0; m &= m - 1) {
                auto bit = static_cast<unsigned>(std::countr_zero(m));
                commas[commaCount++] = {i + bit, quotes + PopCount(quoteM & ((std::uint64_t(1) << bit) - 1))};
            }
            quotes += PopCount(quoteM);
            continue;
        }
        for (std::uint64_t m = commaM | quoteM | breakM | slashM; m != 0; m &= m - 1)
            handle(i + static_cast<std::size_t>(std::countr_zero(m)));
    }
#endif
    for (; i < size; ++i) {
        char c = base[i];
        if (c == ',' || c == '"' || c == '\\' || c == '\r' || c == '\n') handle(i);
    }
    endLine(size);
}

}  // namespace

void CSVReader::SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    std::vector<Comma> commas;
    std::vector<std::string_view> lineFields;
    Scan(line, commas, lineFields, [&](std::string_view, const std::vector<std::string_view>& f, bool) {
        // A line holds no breaks; should one slip in, its fields still come
        // out in order, the break cutting where LINE_SPLIT_RE would.
        fields.insert(fields.end(), f.begin(), f.end());
    });
}

std::vector<std::string_view> CSVReader::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::vector<Comma> commas;
    std::vector<std::string_view> fields;
    Scan(text, commas, fields, [&](std::string_view line, const std::vector<std::string_view>&, bool) { lines.push_back(line); });
    return lines;
}

CSVTable CSVReader::Read(std::string text) {
    CSVTableBuilder builder(std::move(text));
    std::vector<Comma> commas;
    std::vector<std::string_view> fields;
    std::size_t lineNumber = 0;
    std::string_view all = builder.Text();
    Scan(all, commas, fields, [&](std::string_view line, const std::vector<std::string_view>& lineFields, bool backslash) {
        builder.AddLine(lineFields, backslash);
        // Judged by the first data line: one allocation instead of a run of
        // doublings, which on a big table is most of the time spent.
        if (++lineNumber == 2 && !line.empty()) {
            std::size_t rest = all.size() - static_cast<std::size_t>(line.data() - all.data());
            builder.Reserve(rest / line.size() * 5 / 4 + 16);
        }
    });
    return builder.Finish();
}

}  // namespace rl
