/*
 * Keeps one mutex-guarded clock state and derives UTC and local readings from it. Text becomes
 * fields in ParseClockSetting, fields become a checked UTC instant in InstantOf, and Set stores
 * that instant with the engine's real time as its anchor. ReadNow adds the engine time elapsed
 * since the anchor and the shift built up by Advance, or adds the shift to the system clock when
 * nothing is fixed. Readings are clamped to the range between Earliest and Latest.
 */
#include "platform/engine/Clock.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace rl {

namespace {

using namespace std::chrono;
using TimePoint = Clock::TimePoint;

constexpr int kFirstYear = 1970, kLastYear = 2199;
constexpr int kMaxOffsetMinutes = 18 * 60;

struct State {
    std::mutex mutex;
    bool fixed = false;
    TimePoint reading{};          // the fixed reading, as of `anchor`
    double anchor = 0;            // the engine's real time when it was fixed
    std::optional<int> offset;    // of a fixed reading; none: the machine's zone
    // The sum of the Advance steps, applied to a fixed clock and to the system clock alike. Set
    // and Reset return it to zero.
    system_clock::duration shift{};
};

// Built on first use, so the clock also works when another static's constructor reads it.
State& TheState() {
    static State s;
    return s;
}

// Real time of the running engine; a clock fixed before the engine exists
// starts moving with the engine's first step.
double EngineRealtime() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->realtime() : 0;
}

TimePoint ClampToShown(TimePoint t) { return std::clamp(t, Clock::Earliest(), Clock::Latest()); }

// ---------------------------------------------------------------- reading text

// Exactly `count` ASCII digits at `pos`.
bool ReadDigits(std::string_view text, size_t& pos, int count, int& out) {
    // On failure both pos and out keep their values, so callers can quote the text from where
    // reading stopped.
    if (pos + static_cast<size_t>(count) > text.size()) return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        char c = text[pos + static_cast<size_t>(i)];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += static_cast<size_t>(count);
    out = v;
    return true;
}

// The bounds test comes first, so the end of the text counts as a mismatch and callers need no
// length check.
bool Expect(std::string_view text, size_t pos, char c) { return pos < text.size() && text[pos] == c; }

std::string Rest(std::string_view text, size_t pos) { return std::string(text.substr(pos)); }

bool CheckDate(const LocalDate& d, std::string& error) {
    if (d.year < kFirstYear || d.year > kLastYear) {
        error = fmt::format("year {} is outside {} to {}", d.year, kFirstYear, kLastYear);
        return false;
    }
    if (d.month < 1 || d.month > 12) {
        error = fmt::format("month {:02} does not exist", d.month);
        return false;
    }
    // ok() knows month lengths and leap years: 2024-02-29 passes, 2023-02-29 does not. The month
    // is checked before this so that a wrong month is reported as such and not as a missing day.
    if (!year_month_day{year{d.year}, month{static_cast<unsigned>(d.month)}, day{static_cast<unsigned>(d.day)}}.ok()) {
        error = fmt::format("{:04}-{:02} has no day {:02}", d.year, d.month, d.day);
        return false;
    }
    if (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59) {
        error = fmt::format("{:02}:{:02}:{:02} is not a time of day (hours 00 to 23, minutes and seconds 00 to 59)",
                            d.hour, d.minute, d.second);
        return false;
    }
    return true;
}

bool CheckOffset(int minutes, std::string& error) {
    if (std::abs(minutes) > kMaxOffsetMinutes) {
        // Past 18 hours the hour part is never zero, so it always carries the sign: -1110 minutes
        // prints as -18:30.
        error = fmt::format("the offset {:+03}:{:02} is more than 18 hours from UTC", minutes / 60, std::abs(minutes) % 60);
        return false;
    }
    return true;
}

// "+hh:mm", "-hh:mm" or "+hh" at `pos`, to the end of the text.
bool ReadOffset(std::string_view text, size_t pos, int& minutes, std::string& error) {
    // The caller has already seen '+' or '-' at pos, so reading it is in range and anything but
    // '-' means plus.
    int sign = text[pos] == '-' ? -1 : 1;
    size_t p = pos + 1;
    int hh = 0, mm = 0;
    // Minutes may be left out, but whatever follows the hours must start with ':'. Thus "+05:30"
    // and "+05" pass and "+0530" does not. Short-circuit evaluation makes ++p step over the colon
    // after Expect has found it.
    if (!ReadDigits(text, p, 2, hh) || (p < text.size() && (!Expect(text, p, ':') || !ReadDigits(text, ++p, 2, mm)))) {
        error = fmt::format("expected an offset such as +02:00 after the time, got '{}'", Rest(text, pos));
        return false;
    }
    if (p != text.size()) {
        error = fmt::format("unexpected '{}' after the offset", Rest(text, p));
        return false;
    }
    if (mm > 59) {
        error = fmt::format("the offset's minutes {:02} are not 00 to 59", mm);
        return false;
    }
    // The sign covers hours and minutes together: "-01:30" gives -(60 + 30) = -90.
    minutes = sign * (hh * 60 + mm);
    return CheckOffset(minutes, error);
}

bool CheckShown(TimePoint utc, std::string& error) {
    if (utc >= Clock::Earliest() && utc <= Clock::Latest()) return true;
    error = fmt::format("the instant lies outside the years {} to {} in UTC", kFirstYear, kLastYear);
    return false;
}

// The UTC instant of a reading, checked field by field.
std::optional<TimePoint> InstantOf(const ClockSetting& setting, std::string& error) {
    const LocalDate& d = setting.local;
    // The fields are checked before any arithmetic, because mktime would quietly normalise values
    // such as month 13 into another date.
    if (!CheckDate(d, error)) return std::nullopt;
    if (setting.nanosecond < 0 || setting.nanosecond > 999'999'999) {
        error = fmt::format("{} is not a fraction of a second in nanoseconds", setting.nanosecond);
        return std::nullopt;
    }
    if (setting.utcOffsetMinutes && !CheckOffset(*setting.utcOffsetMinutes, error)) return std::nullopt;
    const std::string reading = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", d.year, d.month, d.day, d.hour,
                                            d.minute, d.second);
    TimePoint utc;
    if (setting.utcOffsetMinutes) {
        sys_days date = year{d.year} / month{static_cast<unsigned>(d.month)} / day{static_cast<unsigned>(d.day)};
        // Local time is UTC plus the offset, so the offset is subtracted: 2024-12-31T23:30 at -60
        // minutes is 2025-01-01T00:30 UTC.
        utc = date + hours{d.hour} + minutes{d.minute} + seconds{d.second} - minutes{*setting.utcOffsetMinutes};
    } else {
        // The machine's zone decides: a time that a change of summer time
        // skips is moved past the gap, one it repeats is taken once.
        std::tm tm{};
        // struct tm counts years from 1900 and months from 0.
        tm.tm_year = d.year - 1900;
        tm.tm_mon = d.month - 1;
        tm.tm_mday = d.day;
        tm.tm_hour = d.hour;
        tm.tm_min = d.minute;
        tm.tm_sec = d.second;
        // A negative value asks mktime to work out whether summer time is in force on that date.
        tm.tm_isdst = -1;
        std::time_t t = std::mktime(&tm);
        // -1 is also the valid time one second before 1970 in UTC. That lies before Earliest, so
        // treating it as failure refuses no reading that could be shown.
        if (t == static_cast<std::time_t>(-1)) {
            error = reading + " is not a time of the machine's zone";
            return std::nullopt;
        }
        utc = system_clock::from_time_t(t);
    }
    // Added after the zone conversion because struct tm has no field for fractions. The cast drops
    // digits finer than the system clock's tick.
    utc += duration_cast<system_clock::duration>(nanoseconds{setting.nanosecond});
    // CheckDate saw the local year, and the conversion can still cross the limit: 2199-12-31T23:30
    // at -01:00 is already 2200 in UTC.
    if (!CheckShown(utc, error)) {
        error = reading + (setting.utcOffsetMinutes ? "" : " local") + ": " + error;
        return std::nullopt;
    }
    return utc;
}

}  // namespace

std::optional<ClockSetting> ParseClockSetting(std::string_view text, std::string& error) {
    ClockSetting s;
    LocalDate& d = s.local;
    size_t p = 0;
    if (text.empty()) {
        error = "expected a date such as 2025-03-01 or 2025-03-01T09:30:00Z, got nothing";
        return std::nullopt;
    }
    // Each ++p steps over a '-' that Expect has just confirmed, so the order of these tests
    // matters. Time fields not given in the text keep their zero defaults, which makes a bare date
    // midnight.
    if (!ReadDigits(text, p, 4, d.year) || !Expect(text, p, '-') || !ReadDigits(text, ++p, 2, d.month) ||
        !Expect(text, p, '-') || !ReadDigits(text, ++p, 2, d.day)) {
        error = "expected a date YYYY-MM-DD (four-digit year), such as 2025-03-01";
        return std::nullopt;
    }
    if (p < text.size()) {
        if (text[p] != 'T') {
            error = fmt::format("expected T and a time after the date, got '{}'", Rest(text, p));
            return std::nullopt;
        }
        ++p;
        if (!ReadDigits(text, p, 2, d.hour) || !Expect(text, p, ':') || !ReadDigits(text, ++p, 2, d.minute)) {
            error = fmt::format("expected a time hh:mm[:ss] after T, got '{}'", Rest(text, p));
            return std::nullopt;
        }
        if (Expect(text, p, ':') && !ReadDigits(text, ++p, 2, d.second)) {
            error = fmt::format("expected two digits of seconds, got '{}'", Rest(text, p));
            return std::nullopt;
        }
        if (Expect(text, p, '.')) {
            size_t first = ++p;
            while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p;
            if (p == first || p - first > 9) {
                error = "expected 1 to 9 digits of a fraction of a second after '.'";
                return std::nullopt;
            }
            std::string digits(text.substr(first, p - first));
            // Padding on the right turns the digits into nanoseconds: "5" becomes "500000000",
            // half a second. At most nine digits are left, so the value fits an int and stoi
            // cannot overflow.
            digits.resize(9, '0');
            s.nanosecond = std::stoi(digits);
        }
        if (p < text.size()) {
            if (text[p] == 'Z') {
                if (p + 1 != text.size()) {
                    error = fmt::format("unexpected '{}' after Z", Rest(text, p + 1));
                    return std::nullopt;
                }
                // Zero is a known offset and differs from none, which would mean the machine's
                // zone.
                s.utcOffsetMinutes = 0;
            } else if (text[p] == '+' || text[p] == '-') {
                int minutes = 0;
                if (!ReadOffset(text, p, minutes, error)) return std::nullopt;
                s.utcOffsetMinutes = minutes;
            } else {
                error = fmt::format("unexpected '{}' after the time (an offset is Z or +hh:mm)", Rest(text, p));
                return std::nullopt;
            }
        }
    }
    // With an offset the instant is known now; without one it waits for the
    // zone of the machine that sets the clock.
    if (s.utcOffsetMinutes ? !InstantOf(s, error) : !CheckDate(d, error)) return std::nullopt;
    return s;
}

// ---------------------------------------------------------------- the clock

namespace {

// Time and offset are taken under one lock, so LocalNow cannot pair the time of one setting with
// the offset of another.
struct Reading {
    TimePoint utc;
    std::optional<int> offset;  // none: the machine's zone
};

Reading ReadNow() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (!s.fixed) return {ClampToShown(system_clock::now() + s.shift), std::nullopt};
    // Real time only moves forward within one engine; a later engine starts
    // again from zero, and the reading then waits for it rather than jumping back.
    double elapsed = std::max(0.0, EngineRealtime() - s.anchor);
    // The time left until Latest caps the elapsed seconds before they are converted, so a very
    // long run stops at the last instant instead of overflowing the duration.
    double room = duration<double>(Clock::Latest() - s.reading).count();
    auto moved = duration_cast<system_clock::duration>(duration<double>(std::min(elapsed, room)));
    // Fixed at 12:00:00 with anchor 10, an engine time of 25 and a shift of one hour read
    // 13:00:15.
    return {ClampToShown(s.reading + moved + s.shift), s.offset};
}

}  // namespace

TimePoint Clock::Earliest() { return sys_days{year{kFirstYear} / January / 1}; }
// The last whole second of 2199. An instant with a fraction after it is already outside the range.
TimePoint Clock::Latest() { return sys_days{year{kLastYear + 1} / January / 1} - seconds{1}; }

TimePoint Clock::UtcNow() { return ReadNow().utc; }

LocalDate Clock::LocalNow() {
    Reading now = ReadNow();
    return LocalDateOf(now.utc, now.offset);
}

LocalDate Clock::LocalDateOf(TimePoint utc, std::optional<int> utcOffsetMinutes) {
    LocalDate d;
    if (utcOffsetMinutes) {
        // floor rounds towards the past, unlike a cast, so times before 1970 work too.
        // 1970-01-01T00:30 UTC at -60 minutes is -1800 s; the day starts at -86400 s, which leaves
        // 84600 s, or 23:30 on 1969-12-31.
        auto local = floor<seconds>(utc) + minutes{*utcOffsetMinutes};
        auto dayStart = floor<days>(local);
        year_month_day ymd{dayStart};
        hh_mm_ss hms{local - dayStart};
        d.year = static_cast<int>(ymd.year());
        d.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
        d.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
        d.hour = static_cast<int>(hms.hours().count());
        d.minute = static_cast<int>(hms.minutes().count());
        d.second = static_cast<int>(hms.seconds().count());
        d.utcOffsetMinutes = *utcOffsetMinutes;
        return d;
    }
    std::time_t t = static_cast<std::time_t>(floor<seconds>(utc).time_since_epoch().count());
    std::tm tm{};
    // If the zone conversion fails, the date is shown in UTC. The call passes an offset, so it
    // takes the branch above and recurses no further.
    if (!localtime_r(&t, &tm)) return LocalDateOf(utc, 0);
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    // tm_gmtoff counts seconds east of UTC, with summer time included: 7200 becomes 120.
    d.utcOffsetMinutes = static_cast<int>(tm.tm_gmtoff / 60);
    return d;
}

bool Clock::Set(const ClockSetting& setting, std::string& error) {
    auto utc = InstantOf(setting, error);
    // A refused reading leaves utc empty, and the second Set is then not reached.
    return utc && Set(*utc, setting.utcOffsetMinutes, error);
}

bool Clock::Set(TimePoint utc, std::optional<int> utcOffsetMinutes, std::string& error) {
    // Both checks come before the state is touched, so a refused call leaves the running clock as
    // it was.
    if (!CheckShown(utc, error)) return false;
    if (utcOffsetMinutes && !CheckOffset(*utcOffsetMinutes, error)) return false;
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.fixed = true;
    s.reading = utc;
    // Elapsed time counts from here, so the first reading shows the instant that was set, however
    // long the engine has been running.
    s.anchor = EngineRealtime();
    s.offset = utcOffsetMinutes;
    // Earlier advances are dropped, otherwise they would push the new reading away from the
    // instant asked for.
    s.shift = {};
    return true;
}

bool Clock::Advance(system_clock::duration by) {
    // UtcNow locks the same mutex, which is not recursive, so it has to be called before the lock
    // below is taken.
    TimePoint now = UtcNow();
    // Compared with the room left, so that a huge step cannot overflow.
    bool fits = by >= system_clock::duration::zero() ? by <= Latest() - now : by >= Earliest() - now;
    if (!fits) {
        Log::Warning("Clock: not moved by {:.0f} s, which would leave the years {} to {}",
                     duration<double>(by).count(), kFirstYear, kLastYear);
        return false;
    }
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    // The stored reading and anchor stay as they are. Steps add up, and a negative step moves the
    // clock back.
    s.shift += by;
    return true;
}

// Advance does not count as fixing: a shifted system clock still gives false here.
bool Clock::IsFixed() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.fixed;
}

void Clock::Reset() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.fixed = false;
    s.reading = {};
    s.anchor = 0;
    s.offset.reset();
    s.shift = {};
}

}  // namespace rl
