#pragma once
// Checks on text that comes from files, players and the platform.
#include <string>
#include <string_view>

namespace rl {

// True when text is valid UTF-8: no overlong forms, surrogates or values
// past U+10FFFF. The same text the JSON writer accepts.
bool IsValidUtf8(std::string_view text);
// The text as a log line can show it: control bytes, and every byte of text
// that is not UTF-8, as \xNN.
std::string Printable(std::string_view text);

}  // namespace rl
