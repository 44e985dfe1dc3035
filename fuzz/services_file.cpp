// The services file reader takes any bytes: it accepts them or says why not,
// and never crashes or runs out of stack.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/Log.h"
#include "platform/sdk/Services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (rl::Log::SetConsole(false), true);
    (void)quiet;
    std::string error;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!rl::Services::LoadText(text, "fuzz.json", error) && error.empty()) __builtin_trap();
    return 0;
}
