#pragma once
// Text repairs and case changes on UTF-8, for the table's cells and labels.
#include <string>
#include <string_view>

namespace rl {

// The text with every ill-formed stretch replaced by U+FFFD, one per maximal
// part of a sequence that could have begun a character (as browsers decode:
// "\xE2\x82" is one replacement, "\xC0\xAF" two). Valid text comes back as
// it was.
std::string ReplaceInvalidUtf8(std::string_view text);

// The text in capitals, letter by letter: ASCII, Latin-1, Latin Extended-A
// and Cyrillic, which cover the game's languages ("ß" becomes "SS", "ÿ"
// "Ÿ", "ё" "Ё"). Other characters, and bytes that are not UTF-8, stay as
// they are.
std::string ToUpperCase(std::string_view text);

}  // namespace rl
