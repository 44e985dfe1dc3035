// The stored-settings reader takes any bytes as a settings file's text: it
// keeps the values it can, or refuses the whole text with a reason and an
// empty store, and never crashes or runs out of stack. What it kept, written
// as a save would write it, reads back to the very same store.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (rl::Log::SetConsole(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    rl::SettingsStore store;
    std::string problem = store.Read(text, "fuzz.json");
    std::string saved = store.Text();
    if (!problem.empty()) {
        if (saved != "{}\n") __builtin_trap();
        return 0;
    }

    rl::SettingsStore again;
    if (!again.Read(saved, "saved.json").empty()) __builtin_trap();
    if (again.Text() != saved) __builtin_trap();
    return 0;
}
