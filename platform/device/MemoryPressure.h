#pragma once
// Turns the kernel's memory pressure figures (/proc/pressure/memory) into
// low-memory warnings, the way a phone's system warns an app.
//
// The file reads
//   some avg10=0.00 avg60=0.00 avg300=0.00 total=0
//   full avg10=0.00 avg60=0.00 avg300=0.00 total=0
// where avg10 is the share (percent) of the last ten seconds in which some
// (or all) tasks stalled waiting for memory. A warning fires when either
// figure crosses its threshold; the next one needs the pressure to fall back
// below half of it and a quiet interval to pass, so a long squeeze gives one
// warning, not one per poll.
#include <optional>
#include <string_view>

namespace rl {

struct PressureFigures {
    double someAvg10 = 0;
    double fullAvg10 = 0;
};

// Nothing when the text is not in the kernel's form.
std::optional<PressureFigures> ParsePressure(std::string_view text);

class MemoryPressureMonitor {
public:
    struct Thresholds {
        double some = 20;          // percent of time some task stalled
        double full = 5;           // percent of time every task stalled
        double quietSeconds = 60;  // least time between two warnings
    };
    MemoryPressureMonitor() = default;
    explicit MemoryPressureMonitor(Thresholds t) : t_(t) {}

    // Feeds one reading taken at `now` (seconds, any steady origin); true
    // when it should raise a warning.
    bool Sample(const PressureFigures& f, double now);

private:
    Thresholds t_;
    bool armed_ = true;
    std::optional<double> lastWarning_;
};

}  // namespace rl
