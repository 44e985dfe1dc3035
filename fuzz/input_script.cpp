// The input-script parser on arbitrary bytes: it must never crash, and it
// either gives commands that keep their promises or an error that names the
// file and a line.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto script = rl::InputScript::ParseText("fuzz.txt", text, error);
    if (!script) {
        if (error.rfind("fuzz.txt:", 0) != 0) std::abort();
        return 0;
    }
    double last = 0;
    for (const auto& c : script->commands) {
        if (!std::isfinite(c.at) || c.at < 0 || c.at < last || c.line < 1) std::abort();
        if (c.from.x < 0 || c.from.y < 0 || c.to.x < 0 || c.to.y < 0 || c.seconds < 0) std::abort();
        last = c.at;
    }
    if (!std::isfinite(script->EndTime())) std::abort();
    return 0;
}
