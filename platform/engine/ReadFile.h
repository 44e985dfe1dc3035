#pragma once
// Reading a whole file that the user named (an input script, a settings
// store): only a regular file is read, and never more than a cap. A FIFO, a
// directory or a device such as /dev/zero would otherwise block the start of
// a run or read without end.
#include <cstddef>
#include <string>

namespace rl {

// Reads all of `path` into `out`. False, with `out` untouched and `error`
// saying why (the reason only; the caller names the file in its own terms),
// when it cannot be opened, is not a regular file, or holds more than
// `maxBytes` bytes. Never blocks on a FIFO.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error);

}  // namespace rl
