#include "localization/CSVReader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

// RL_CSV_NO_SIMD builds the plain byte loop only, RL_CSV_NO_AVX2 leaves out
// the AVX2 path (both for testing the other paths on a machine that has it).
#if defined(__SSE2__) && !defined(RL_CSV_NO_SIMD)
#include <emmintrin.h>
#define RL_CSV_SSE2 1
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(RL_CSV_NO_SIMD) && !defined(RL_CSV_NO_AVX2)
#include <immintrin.h>
#define RL_CSV_AVX2 1
#endif

namespace rl {

namespace {

// The bytes of one 64-byte stretch that the format cares about, one bit per
// byte (bit k for byte k).
struct Marks {
    std::uint64_t comma, quote, lineBreak, backslash;
};

inline Marks MarkBytes(const char* p) {
#if defined(RL_CSV_SSE2)
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\'),
                  cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                  v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                  v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)),
                  v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    auto bits = [&](__m128i e0, __m128i e1, __m128i e2, __m128i e3) {
        auto one = [](__m128i e) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(e))); };
        return one(e0) | one(e1) << 16 | one(e2) << 32 | one(e3) << 48;
    };
    auto equal = [&](__m128i c) {
        return bits(_mm_cmpeq_epi8(v0, c), _mm_cmpeq_epi8(v1, c), _mm_cmpeq_epi8(v2, c), _mm_cmpeq_epi8(v3, c));
    };
    auto either = [](__m128i v, __m128i a, __m128i b) { return _mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)); };
    return Marks{equal(comma), equal(quote), bits(either(v0, cr, lf), either(v1, cr, lf), either(v2, cr, lf), either(v3, cr, lf)),
                 equal(slash)};
#else
    Marks m{0, 0, 0, 0};
    for (int k = 0; k < 64; ++k) {
        std::uint64_t bit = std::uint64_t(1) << k;
        switch (p[k]) {
            case ',': m.comma |= bit; break;
            case '"': m.quote |= bit; break;
            case '\r':
            case '\n': m.lineBreak |= bit; break;
            case '\\': m.backslash |= bit; break;
            default: break;
        }
    }
    return m;
#endif
}

#if defined(RL_CSV_AVX2)
// The same with 32-byte compares, on processors that have them.
__attribute__((target("avx2"))) inline Marks MarkBytesAvx2(const char* p) {
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                  v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    auto bits = [](__m256i e0, __m256i e1) __attribute__((target("avx2"))) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(e0))) |
               static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(e1))) << 32;
    };
    auto equal = [&](char c) __attribute__((target("avx2"))) {
        const __m256i b = _mm256_set1_epi8(c);
        return bits(_mm256_cmpeq_epi8(v0, b), _mm256_cmpeq_epi8(v1, b));
    };
    // One look-up by the low four bits of each byte gives ',', '"', CR or LF
    // back for exactly those bytes (bytes from 0x80 look up zero): with the
    // commas and quotes known, the rest are the breaks.
    const __m256i table = _mm256_setr_epi8(1, 0, '"', 0, 0, 0, 0, 0, 0, 0, '\n', 0, ',', '\r', 0, 0,  //
                                           1, 0, '"', 0, 0, 0, 0, 0, 0, 0, '\n', 0, ',', '\r', 0, 0);
    const std::uint64_t marked = bits(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v0), v0),
                                      _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v1), v1));
    const std::uint64_t comma = equal(','), quote = equal('"');
    return Marks{comma, quote, marked & ~(comma | quote), equal('\\')};
}
#endif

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

// Bit k of the result is the parity of the set bits 0..k of x.
inline std::uint64_t PrefixParity(std::uint64_t x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// Every bit at k or above (none for k >= 64).
inline std::uint64_t BitsFrom(std::size_t k) { return k < 64 ? ~std::uint64_t(0) << k : 0; }

// Cuts a line the slow way: a comma splits when the quotes after it, up to
// the end of the line, are even in number. Writes the separators' positions
// to seps (room for one per byte) and returns their count.
std::size_t CutByCounting(const char* base, std::size_t start, std::size_t end, std::size_t* seps) {
    std::size_t quotes = 0;
    for (std::size_t k = start; k < end; ++k) quotes += base[k] == '"';
    std::size_t n = 0;
    for (std::size_t k = start; k < end; ++k) {
        if (base[k] == '"')
            --quotes;
        else if (base[k] == ',' && quotes % 2 == 0)
            seps[n++] = k;
    }
    return n;
}

// Storage the scan reuses from step to step, without clearing it.
template <class T>
class Store {
public:
    explicit Store(std::size_t size) : data_(new T[size]), size_(size) {}
    T* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    // Twice the room, keeping the first `keep` entries.
    void Grow(std::size_t keep) {
        std::unique_ptr<T[]> bigger(new T[2 * size_]);
        std::copy(data_.get(), data_.get() + keep, bigger.get());
        data_ = std::move(bigger);
        size_ *= 2;
    }

private:
    std::unique_ptr<T[]> data_;
    std::size_t size_;
};

// A line as the first stage leaves it: [start, end) of the text, its
// separators at [sepBegin, sepEnd) of the separator store.
struct CutLine {
    std::size_t start, end, sepBegin, sepEnd;
    bool backslash;  // the line holds one
    bool oddQuotes;  // its quotes are odd in number: its separators are not yet known
};

constexpr std::size_t kStepSeps = 64 + 4;  // separators one step may write (see push)
constexpr std::size_t kStepLines = 64 + 1;  // lines one step may end, with the text's last
constexpr std::size_t kTurnSteps = 256;     // steps of the first stage per turn (16 KiB)

// Cuts the text in two stages that take turns, so that the first runs
// without calls and keeps its state in registers.
//
// The first stage reads the text in 64-byte steps (the last step padded with
// zeros, which the format ignores) and notes each line's end and field
// separators, until the text ends or its stores are full. Line ends follow
// LINE_SPLIT_RE: CR LF and LF CR are one break, any other CR or LF is one
// break on its own. Fields follow SPLIT_RE: a comma splits when the quotes
// after it up to the line's end are even in number. On a line whose quotes
// are even in number in all (every line of a well-formed table: quotes come in
// pairs), that is a comma with an even number of quotes before it, a comma
// outside the quoted stretches, which the prefix parity of the quote bits
// gives for 64 bytes at once. A line whose quotes are odd in number is cut
// again by counting, in the second stage.
//
// The second stage hands the finished lines to onLine(start, end, seps, n,
// holdsBackslash), in order, the last line too (empty when the text ends with
// a break): the line is [start, end) and its n field separators (commas) are
// at seps[0..n), positions in text. The separators of an unfinished line stay
// for the next turn.
template <class Marker, class OnLine>
inline void ScanWith(std::string_view text, OnLine& onLine) {
    const char* const base = text.data();
    const std::size_t size = text.size();
    // A short text fits in one turn; a long one takes turns of kTurnSteps.
    Store<std::size_t> sepStore(std::min<std::size_t>(size, kTurnSteps * 64) + 2 * kStepSeps);
    Store<CutLine> lineStore(std::min<std::size_t>(size / 16, 128) + 2 * kStepLines);
    std::vector<std::size_t> recut;  // separators of a line of odd quotes

    std::size_t i = 0;               // the next step's first byte
    std::size_t n = 0;               // separators in the store
    std::size_t lineStart = 0;
    std::size_t lineSeps = 0;        // the current line's first separator in the store
    std::uint64_t oddBefore = 0;     // all ones when the line's quotes before this step are odd in number
    std::uint64_t slashes = 0;       // the line's backslashes so far (any bit)
    std::uint64_t skipBreak = 0;     // bit 0 set: byte 0 of this step is the second byte of a CR LF or LF CR
    bool finished = false;
    const std::size_t fullEnd = size - size % 64;  // the steps that need no padding end here
    while (!finished) {
        // Room for every separator the turn can note: the stage then runs
        // without checking it at each step.
        const std::size_t turnEnd = std::min(fullEnd, i + kTurnSteps * 64);
        const bool lastTurn = turnEnd == fullEnd;
        const std::size_t steps = (turnEnd - i) / 64 + (lastTurn && size > fullEnd ? 1 : 0);
        while (sepStore.size() < n + steps * 64 + 4) sepStore.Grow(n);
        std::size_t* const seps = sepStore.data();
        CutLine* lines = lineStore.data();
        std::size_t lineRoom = lineStore.size();
        std::size_t lineCount = 0;

        // The positions of the set bits of c, bit k standing for byte at + k.
        // Four are written whatever the count (the room is there, and only
        // the first n count), so that a step's usual zero to three separators
        // cost no branch that the processor would mispredict.
        auto push = [&](std::uint64_t c, std::size_t at) __attribute__((always_inline)) {
            std::size_t* out = seps + n;
            n += Marker::Count(c);
            for (int k = 0; k < 4; ++k, c &= c - 1) out[k] = at + static_cast<std::size_t>(std::countr_zero(c));
            for (out += 4; c != 0; c &= c - 1) *out++ = at + static_cast<std::size_t>(std::countr_zero(c));
        };

        // One step: the 64 bytes from i.
        auto step = [&](const Marks& m) __attribute__((always_inline)) {
            // Bit k: the line's quotes up to byte k are odd in number.
            const std::uint64_t parity = Marker::Parity(m.quote);
            std::uint64_t odd = parity ^ oddBefore;
            std::uint64_t breaks = m.lineBreak & ~skipBreak;
            skipBreak = 0;
            if (breaks == 0) [[likely]] {
                push(m.comma & ~odd, i);
                slashes |= m.backslash;
                oddBefore = std::uint64_t(0) - (odd >> 63);
                return;
            }
            if (lineCount + kStepLines > lineRoom) [[unlikely]] {
                lineStore.Grow(lineCount);
                lines = lineStore.data();
                lineRoom = lineStore.size();
            }
            std::uint64_t from = ~std::uint64_t(0);  // the bytes of this step on the current line
            while (breaks != 0) {
                const auto b = static_cast<unsigned>(std::countr_zero(breaks));
                const std::uint64_t here = from & ((std::uint64_t(1) << b) - 1);
                push(m.comma & ~odd & here, i);
                slashes |= m.backslash & here;
                const std::size_t pos = i + b;
                lines[lineCount++] = CutLine{lineStart, pos, lineSeps, n, slashes != 0, ((odd >> b) & 1) != 0};
                lineSeps = n;
                slashes = 0;
                breaks &= breaks - 1;
                std::size_t next = pos + 1;
                if (next < size && base[next] == (base[pos] == '\r' ? '\n' : '\r')) {
                    ++next;
                    const std::uint64_t second = (std::uint64_t(1) << (b + 1) % 64);
                    if (b + 1 < 64)
                        breaks &= ~second;
                    else
                        skipBreak = 1;
                }
                lineStart = next;
                // The new line counts its quotes from zero; a break is no quote.
                odd = parity ^ (std::uint64_t(0) - ((parity >> b) & 1));
                from = BitsFrom(next - i);
            }
            push(m.comma & ~odd & from, i);
            slashes |= m.backslash & from;
            oddBefore = std::uint64_t(0) - (odd >> 63);
        };

        // ---- first stage ----
        for (; i < turnEnd; i += 64) step(Marker::Mark(base + i));
        if (lastTurn) {
            if (size > fullEnd) {
                char padded[64] = {};
                std::memcpy(padded, base + i, size - i);
                step(Marker::Mark(padded));
            }
            lines[lineCount++] = CutLine{lineStart, size, lineSeps, n, slashes != 0, (oddBefore & 1) != 0};
            finished = true;
        }

        // ---- second stage ----
        for (std::size_t k = 0; k < lineCount; ++k) {
            const CutLine& line = lines[k];
            if (!line.oddQuotes) [[likely]] {
                onLine(line.start, line.end, static_cast<const std::size_t*>(seps + line.sepBegin), line.sepEnd - line.sepBegin,
                       line.backslash);
                continue;
            }
            recut.resize(line.end - line.start);
            std::size_t count = CutByCounting(base, line.start, line.end, recut.data());
            onLine(line.start, line.end, static_cast<const std::size_t*>(recut.data()), count, line.backslash);
        }
        // The unfinished line's separators go to the front; a line too long
        // for the store makes it grow.
        n -= lineSeps;
        std::copy(seps + lineSeps, seps + lineSeps + n, seps);
        lineSeps = 0;
    }
}

struct NarrowMarker {
    static Marks Mark(const char* p) { return MarkBytes(p); }
    static std::uint64_t Parity(std::uint64_t quotes) { return PrefixParity(quotes); }
    static std::size_t Count(std::uint64_t x) { return PopCount(x); }
};

template <class OnLine>
void Scan(std::string_view text, OnLine&& onLine);

#if defined(RL_CSV_AVX2)
#define RL_CSV_WIDE_TARGET target("avx2,bmi,popcnt,pclmul")
struct WideMarker {
    __attribute__((RL_CSV_WIDE_TARGET)) static Marks Mark(const char* p) { return MarkBytesAvx2(p); }
    // A carry-less product with all ones is the prefix parity.
    __attribute__((RL_CSV_WIDE_TARGET)) static std::uint64_t Parity(std::uint64_t quotes) {
        const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(quotes)), _mm_set1_epi8(-1), 0);
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
    }
    __attribute__((RL_CSV_WIDE_TARGET)) static std::size_t Count(std::uint64_t x) { return static_cast<std::size_t>(_mm_popcnt_u64(x)); }
};

// The whole scan compiled for AVX2, so that the marks of each step are made
// in registers, not through a call.
template <class OnLine>
__attribute__((RL_CSV_WIDE_TARGET, flatten)) void ScanWide(std::string_view text, OnLine& onLine) {
    ScanWith<WideMarker>(text, onLine);
}

// The processor has every instruction set RL_CSV_WIDE_TARGET names (the
// check includes the system's support for the wide registers).
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                            __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul");
    return has;
}
#endif

template <class OnLine>
void Scan(std::string_view text, OnLine&& onLine) {
#if defined(RL_CSV_AVX2)
    if (HasAvx2()) return ScanWide(text, onLine);
#endif
    ScanWith<NarrowMarker>(text, onLine);
}

}  // namespace

void CSVReader::SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    // A line holds no breaks; should one slip in, its fields still come out
    // in order, the break cutting where LINE_SPLIT_RE would.
    Scan(line, [&](std::size_t start, std::size_t end, const std::size_t* s, std::size_t n, bool) {
        for (std::size_t k = 0; k < n; ++k) {
            fields.push_back(line.substr(start, s[k] - start));
            start = s[k] + 1;
        }
        fields.push_back(line.substr(start, end - start));
    });
}

std::vector<std::string_view> CSVReader::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    Scan(text, [&](std::size_t start, std::size_t end, const std::size_t*, std::size_t, bool) {
        lines.push_back(text.substr(start, end - start));
    });
    return lines;
}

CSVTable CSVReader::Read(std::string text) {
    CSVTableBuilder builder(std::move(text));
    std::size_t lineNumber = 0;
    std::string_view all = builder.Text();
    Scan(all, [&](std::size_t start, std::size_t end, const std::size_t* s, std::size_t n, bool backslash) {
        builder.AddLine(start, end, std::span<const std::size_t>(s, n), backslash);
        // Judged by the first data line: one allocation instead of a run of
        // doublings, which on a big table is most of the time spent.
        if (++lineNumber == 2 && end > start) builder.Reserve((all.size() - start) / (end - start) * 5 / 4 + 16);
    });
    return builder.Finish();
}

}  // namespace rl
