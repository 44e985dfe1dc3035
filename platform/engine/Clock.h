#pragma once
// The wall clock and the local date: the one source every part of the game
// reads (app-open ads expire on UTC time, the grown-ups' gate asks for the
// current year).
//
// By default it is the system clock in the machine's time zone. A run may
// fix it at start (--clock); from then on it moves with the engine's real
// time, which headless runs derive from their steps, so a replayed run sees
// the same dates. Tests fix and advance it directly:
//
//   std::string error;
//   rl::Clock::Set(*rl::ParseClockSetting("2024-12-31T23:30:00-01:00", error), error);
//   rl::Clock::Advance(std::chrono::hours(1));
//   rl::Clock::CurrentYear();   // 2025
//   rl::Clock::Reset();         // back to the system clock
//
// A fixed clock reads the engine's real time, so it is read on the main
// thread; the system clock may be read from any thread.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace rl {

// A date and time of day as a person reads it, with its distance from UTC.
struct LocalDate {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int utcOffsetMinutes = 0;
    bool operator==(const LocalDate&) const = default;
};

// A wall-clock reading as written: local fields and, when the text gave one,
// their offset from UTC. Without an offset the fields are the machine's local
// time, and the machine's zone stays the run's zone.
struct ClockSetting {
    LocalDate local;  // its utcOffsetMinutes is not read
    int nanosecond = 0;
    std::optional<int> utcOffsetMinutes;
    bool operator==(const ClockSetting&) const = default;
};

// Reads ISO-8601: YYYY-MM-DD (midnight local), YYYY-MM-DDThh:mm[:ss[.fff]]
// (local), or that time followed by Z or an offset +hh:mm, -hh:mm, +hh.
// Years run from 1970 to 2199, offsets up to 18 hours. On failure: nullopt,
// and `error` says what is wrong (the caller names the text).
std::optional<ClockSetting> ParseClockSetting(std::string_view text, std::string& error);

class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint UtcNow();
    static LocalDate LocalNow();
    static int CurrentYear() { return LocalNow().year; }

    // Fixes the clock at this reading from now on. False, with `error`, and
    // the clock unchanged when the reading is not a valid date and time.
    static bool Set(const ClockSetting& setting, std::string& error);
    // Fixes the clock at a UTC instant, shown at `utcOffsetMinutes` from UTC
    // (none: in the machine's zone).
    static bool Set(TimePoint utc, std::optional<int> utcOffsetMinutes, std::string& error);
    // Moves the clock, fixed or not (tests). False, with a warning, and no
    // move when that would leave the years the clock shows.
    static bool Advance(std::chrono::system_clock::duration by);
    static bool IsFixed();
    // The system clock in the machine's zone again, with no advance.
    static void Reset();

    // The local date of an instant at an offset, or in the machine's zone.
    static LocalDate LocalDateOf(TimePoint utc, std::optional<int> utcOffsetMinutes);
    // The instants the clock shows: from 1970 to the end of 2199 (UTC).
    static TimePoint Earliest();
    static TimePoint Latest();
};

}  // namespace rl
