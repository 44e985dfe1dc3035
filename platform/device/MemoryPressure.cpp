/*
 * Reads the ten-second averages out of the kernel's pressure text and decides, one reading at a
 * time, whether to warn. The text must have a usable "some" figure. The monitor carries an armed
 * flag and the time of its last warning from sample to sample, so readings must arrive in time
 * order.
 */
#include "platform/device/MemoryPressure.h"

#include <cstdlib>
#include <string>

namespace rl {

namespace {

// The avg10 figure of the line that starts with `kind`.
std::optional<double> Avg10(std::string_view text, std::string_view kind) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // The space after the kind is required, so a longer word with the same start is passed
        // over.
        if (line.substr(0, kind.size()) != kind || line.size() <= kind.size() || line[kind.size()] != ' ') continue;
        auto at = line.find("avg10=");
        if (at == std::string_view::npos) return std::nullopt;
        std::string number(line.substr(at + 6, line.find(' ', at) - (at + 6)));
        if (number.empty()) return std::nullopt;
        char* stop = nullptr;
        double v = std::strtod(number.c_str(), &stop);
        if (stop != number.c_str() + number.size() || v < 0) return std::nullopt;
        return v;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PressureFigures> ParsePressure(std::string_view text) {
    auto some = Avg10(text, "some");
    if (!some) return std::nullopt;
    PressureFigures f;
    f.someAvg10 = *some;
    // Older kernels and some containers report only the "some" line.
    f.fullAvg10 = Avg10(text, "full").value_or(0);
    return f;
}

bool MemoryPressureMonitor::Sample(const PressureFigures& f, double now) {
    bool high = f.someAvg10 >= t_.some || f.fullAvg10 >= t_.full;
    // With the default thresholds the monitor re-arms below 10 and 2.5, both at once. The
    // re-arming sample itself returns false.
    bool low = f.someAvg10 < t_.some / 2 && f.fullAvg10 < t_.full / 2;
    if (!armed_) {
        if (low) armed_ = true;
        return false;
    }
    if (!high) return false;
    // The monitor stays armed here, so pressure that is still high when the quiet time ends warns
    // then.
    if (lastWarning_ && now - *lastWarning_ < t_.quietSeconds) return false;
    armed_ = false;
    lastWarning_ = now;
    return true;
}

}  // namespace rl
