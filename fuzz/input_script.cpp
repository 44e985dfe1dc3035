// The input-script parser on arbitrary bytes: it must never crash, and it
// either gives commands that keep their promises (finite times within a day,
// finite places on the picture) or an error that names the file and a line.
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
        if (!std::isfinite(c.at) || c.at < 0 || c.at > rl::kMaxScriptSeconds || c.at < last || c.line < 1) std::abort();
        if (!std::isfinite(c.seconds) || c.seconds < 0 || c.seconds > rl::kMaxScriptSeconds) std::abort();
        for (rl::Vec2 p : {c.from, c.to})
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0 || p.y < 0) std::abort();
        if (!std::isfinite(c.wheelSteps) || std::fabs(c.wheelSteps) > 1000) std::abort();
        last = c.at;
    }
    // Every script ends within two days: the last time plus the longest drag.
    if (!std::isfinite(script->EndTime()) || script->EndTime() > 2 * rl::kMaxScriptSeconds) std::abort();
    return 0;
}
