#include "localization/Utf8Text.h"

#include <cstdint>

namespace rl {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The bytes a well-formed sequence may have second, given its first; the
// later ones are always 80..BF. Empty (lo > hi) for a byte that begins none.
struct Lead {
    std::size_t length;
    unsigned char lo, hi;
};

Lead LeadOf(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
    if (c == 0xE0) return {3, 0xA0, 0xBF};  // no overlong forms
    if (c == 0xED) return {3, 0x80, 0x9F};  // no surrogates
    if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
    if (c == 0xF0) return {4, 0x90, 0xBF};
    if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
    if (c == 0xF4) return {4, 0x80, 0x8F};  // nothing past U+10FFFF
    return {0, 1, 0};
}

// Reads the sequence at s[i]: its code point and length, or the length of
// its maximal ill-formed part with ok false.
struct Decoded {
    char32_t cp;
    std::size_t length;
    bool ok;
};

Decoded DecodeAt(std::string_view s, std::size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return {c, 1, true};
    Lead lead = LeadOf(c);
    if (lead.length == 0) return {0, 1, false};
    char32_t cp = c & (0x7F >> lead.length);
    for (std::size_t k = 1; k < lead.length; ++k) {
        if (i + k >= s.size()) return {0, k, false};
        auto cc = static_cast<unsigned char>(s[i + k]);
        unsigned char lo = k == 1 ? lead.lo : 0x80, hi = k == 1 ? lead.hi : 0xBF;
        if (cc < lo || cc > hi) return {0, k, false};
        cp = (cp << 6) | (cc & 0x3F);
    }
    return {cp, lead.length, true};
}

void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// In the paired ranges a capital and its small letter sit side by side; the
// capital is odd or even depending on the range.
char32_t PairUpper(char32_t cp, bool capitalIsEven) {
    return (cp % 2 == 0) == capitalIsEven ? cp : cp - 1;
}

char32_t Upper(char32_t cp) {
    if (cp >= 'a' && cp <= 'z') return cp - 0x20;
    if (cp < 0xB5) return cp;
    if (cp == 0xB5) return 0x39C;  // micro sign: Greek capital mu
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
    if (cp == 0xFF) return 0x178;
    if (cp >= 0x100 && cp <= 0x12F) return PairUpper(cp, true);
    if (cp == 0x131) return 'I';  // dotless i
    if (cp >= 0x132 && cp <= 0x137) return PairUpper(cp, true);
    if (cp >= 0x139 && cp <= 0x148) return PairUpper(cp, false);
    if (cp >= 0x14A && cp <= 0x177) return PairUpper(cp, true);
    if (cp >= 0x179 && cp <= 0x17E) return PairUpper(cp, false);
    if (cp == 0x17F) return 'S';  // long s
    if (cp >= 0x430 && cp <= 0x44F) return cp - 0x20;
    if (cp >= 0x450 && cp <= 0x45F) return cp - 0x50;
    if (cp >= 0x460 && cp <= 0x481) return PairUpper(cp, true);
    if (cp >= 0x48A && cp <= 0x4BF) return PairUpper(cp, true);
    if (cp >= 0x4C1 && cp <= 0x4CE) return PairUpper(cp, false);
    if (cp == 0x4CF) return 0x4C0;
    if (cp >= 0x4D0 && cp <= 0x4FF) return PairUpper(cp, true);
    return cp;
}

}  // namespace

std::string ReplaceInvalidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = DecodeAt(text, i);
        if (d.ok)
            out.append(text.substr(i, d.length));
        else
            out.append(kReplacement);
        i += d.length;
    }
    return out;
}

std::string ToUpperCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = DecodeAt(text, i);
        if (!d.ok) {
            out.append(text.substr(i, d.length));
        } else if (d.cp == 0xDF) {
            out.append("SS");  // sharp s has no capital of one letter in common use
        } else {
            Encode(Upper(d.cp), out);
        }
        i += d.length;
    }
    return out;
}

}  // namespace rl
