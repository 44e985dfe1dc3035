// The wall clock: reading ISO-8601 settings, local dates at offsets and in
// the machine's zone, and a fixed clock moving with the engine's real time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"

using namespace rl;
using namespace std::chrono;

namespace {

// Cannot clash with a real offset, since those end at 18 hours, which is 1080 minutes.
constexpr int kNoOffset = 9999;  // a table's way of saying "no offset given"

struct ClockTest : ::testing::Test {
    // The clock is shared by the whole process, so a fixed time or an advance would otherwise
    // carry over into the next test.
    void TearDown() override { Clock::Reset(); }

    static ClockSetting Parsed(const char* text) {
        std::string error;
        auto s = ParseClockSetting(text, error);
        EXPECT_TRUE(s) << text << ": " << error;
        // A failed parse has already been reported above; the default value merely lets the caller
        // go on without reading an empty optional.
        return s.value_or(ClockSetting{});
    }
    static void Fix(const char* text) {
        std::string error;
        // A fatal failure returns from this helper only, so the test itself continues with
        // whatever the clock showed before.
        ASSERT_TRUE(Clock::Set(Parsed(text), error)) << text << ": " << error;
    }
};

// The machine's zone for the length of a test, given as a POSIX TZ rule so no
// zone database is needed.
class MachineZone {
public:
    // The old value is copied because the text getenv points to may change once setenv runs. tzset
    // makes the C library take up the new rule. This affects the whole process, not just the
    // current test.
    explicit MachineZone(const char* rule) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", rule, 1);
        tzset();
    }
    ~MachineZone() {
        // A TZ that was absent is removed again instead of being set to empty, as the two do not
        // mean the same to the C library.
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// Builds the expected instants by plain calendar arithmetic, without Clock or the machine's zone,
// so the checks do not rest on the code they test.
Clock::TimePoint Utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

TEST_F(ClockTest, ReadsTheIsoForms) {
    struct Case {
        const char* text;
        LocalDate local;
        int offset;  // minutes, or kNoOffset
        int nanosecond = 0;
    };
    // The sign of an offset covers its minutes too, so -05:30 is -(5 * 60 + 30) = -330. A fraction
    // is scaled to nine digits, which makes .25 into 250'000'000 ns. An offset of exactly 18 hours
    // is still accepted.
    const Case cases[] = {
        {"2025-03-01", {2025, 3, 1, 0, 0, 0}, kNoOffset},
        {"2025-03-01T09:30", {2025, 3, 1, 9, 30, 0}, kNoOffset},
        {"2025-03-01T09:30:00Z", {2025, 3, 1, 9, 30, 0}, 0},
        {"2025-03-01T09:30:00+02:00", {2025, 3, 1, 9, 30, 0}, 120},
        {"2025-03-01T09:30:00-05:30", {2025, 3, 1, 9, 30, 0}, -330},
        {"2025-03-01T09:30:00+05", {2025, 3, 1, 9, 30, 0}, 300},
        {"2025-03-01T09:30:00-00:00", {2025, 3, 1, 9, 30, 0}, 0},
        {"2025-03-01T09:30:00+18:00", {2025, 3, 1, 9, 30, 0}, 18 * 60},
        {"2025-03-01T09:30:00.25Z", {2025, 3, 1, 9, 30, 0}, 0, 250'000'000},
        {"2025-03-01T09:30:07.123456789+01:00", {2025, 3, 1, 9, 30, 7}, 60, 123'456'789},
        {"2024-02-29T23:59:59+14:00", {2024, 2, 29, 23, 59, 59}, 14 * 60},
        {"2000-02-29", {2000, 2, 29, 0, 0, 0}, kNoOffset},
        {"1970-01-01T00:00:00Z", {1970, 1, 1, 0, 0, 0}, 0},
        {"2199-12-31T23:59:59Z", {2199, 12, 31, 23, 59, 59}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ClockSetting s = Parsed(c.text);
        EXPECT_EQ(s.local, c.local);
        // A missing offset must stay distinct from an offset of 0, because without one the
        // machine's zone decides.
        EXPECT_EQ(s.utcOffsetMinutes, c.offset == kNoOffset ? std::nullopt : std::optional<int>(c.offset));
        EXPECT_EQ(s.nanosecond, c.nanosecond);
    }
}

TEST_F(ClockTest, RefusesBadFormsSayingWhy) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // The last two cases have valid local dates but leave the range once converted: 23:00 at
    // -05:00 on the last day of 2199 is 04:00 UTC in 2200, and 00:30 at +01:00 on 1 January 1970
    // is 23:30 UTC in 1969. The limit on offsets counts minutes as well, so -18:01 is already too
    // much. Neither 24:00 nor a 60th second is taken as a time of day.
    const Case cases[] = {
        {"", "got nothing"},
        {"nan", "YYYY-MM-DD"},
        {"inf", "YYYY-MM-DD"},
        {"2025-3-1", "YYYY-MM-DD"},
        {"20250-01-01", "YYYY-MM-DD"},
        {"+20250-01-01", "YYYY-MM-DD"},
        {"99999999999999999999-01-01", "YYYY-MM-DD"},
        {" 2025-03-01", "YYYY-MM-DD"},
        {"2025-13-01", "month 13"},
        {"2025-00-10", "month 00"},
        {"2025-02-30", "no day 30"},
        {"2025-02-29", "no day 29"},
        {"2100-02-29", "no day 29"},
        {"2025-04-31", "no day 31"},
        {"2025-01-00", "no day 00"},
        {"1969-12-31", "year 1969"},
        {"2200-01-01", "year 2200"},
        {"9999-12-31T23:59:59Z", "year 9999"},
        {"0000-01-01", "year 0"},
        {"2025-03-01 09:30", "expected T"},
        {"2025-03-01 ", "expected T"},
        {"2025-03-01x", "'x'"},
        {"2025-03-01T", "expected a time"},
        {"2025-03-01T9:30", "expected a time"},
        {"2025-03-01T09:3", "expected a time"},
        {"2025-03-01T09:30:1", "seconds"},
        {"2025-03-01T24:00", "24:00:00 is not a time of day"},
        {"2025-03-01T09:60", "not a time of day"},
        {"2025-03-01T09:30:60Z", "not a time of day"},
        {"2025-03-01T09:30:00.", "fraction"},
        {"2025-03-01T09:30:00.1234567891Z", "fraction"},
        {"2025-03-01T09:30:00Zjunk", "'junk' after Z"},
        {"2025-03-01T09:30:00z", "'z'"},
        {"2025-03-01T09:30:00 ", "' '"},
        {"2025-03-01T09:30:00+2", "offset"},
        {"2025-03-01T09:30:00+02:0", "offset"},
        {"2025-03-01T09:30:00+19:00", "more than 18 hours"},
        {"2025-03-01T09:30:00-18:01", "more than 18 hours"},
        {"2025-03-01T09:30:00+02:60", "minutes 60"},
        {"2025-03-01T09:30:00+02:00:00", "after the offset"},
        {"2025-03-01T09:30:00+02:00junk", "after the offset"},
        {"2199-12-31T23:00:00-05:00", "outside the years 1970 to 2199 in UTC"},
        {"1970-01-01T00:30:00+01:00", "outside the years"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseClockSetting(c.text, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST_F(ClockTest, OneInstantReadsAsTheDateOfEachOffset) {
    // Half an hour into the year, so that an offset of -30 lands exactly on midnight while -31
    // falls back to 23:59 of the year before.
    const Clock::TimePoint instant = Utc(2025, 1, 1, 0, 30);
    struct Case {
        int offset;
        LocalDate local;
    };
    const Case cases[] = {
        {0, {2025, 1, 1, 0, 30, 0, 0}},
        {-12 * 60, {2024, 12, 31, 12, 30, 0, -720}},
        {-31, {2024, 12, 31, 23, 59, 0, -31}},
        {-30, {2025, 1, 1, 0, 0, 0, -30}},
        {5 * 60 + 45, {2025, 1, 1, 6, 15, 0, 345}},
        {18 * 60, {2025, 1, 1, 18, 30, 0, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(Clock::LocalDateOf(instant, c.offset), c.local);
        std::string error;
        // The same date must come from the plain conversion above and from a clock fixed at that
        // instant. Nothing steps an engine here, so the readings can be compared exactly.
        ASSERT_TRUE(Clock::Set(instant, c.offset, error)) << error;
        EXPECT_EQ(Clock::LocalNow(), c.local);
        EXPECT_EQ(Clock::CurrentYear(), c.local.year);
        EXPECT_EQ(Clock::UtcNow(), instant);
    }
}

TEST_F(ClockTest, AFixedClockCrossesTheYearEndAndLeapDays) {
    Fix("2024-12-31T23:30:00-01:00");
    EXPECT_EQ(Clock::UtcNow(), Utc(2025, 1, 1, 0, 30)) << "already the new year in UTC";
    EXPECT_EQ(Clock::CurrentYear(), 2024) << "but not yet where the clock is read";
    // Goes from 23:30:00 to 23:59:59, one second short of the local new year, so the next advance
    // tests the very change of year.
    ASSERT_TRUE(Clock::Advance(minutes{29} + seconds{59}));
    EXPECT_EQ(Clock::LocalNow(), (LocalDate{2024, 12, 31, 23, 59, 59, -60}));
    ASSERT_TRUE(Clock::Advance(seconds{1}));
    EXPECT_EQ(Clock::LocalNow(), (LocalDate{2025, 1, 1, 0, 0, 0, -60}));
    EXPECT_EQ(Clock::CurrentYear(), 2025);

    struct Case {
        const char* start;
        LocalDate anHourLater;
    };
    // 2100 is divisible by 100 but not by 400 and has no leap day, while 2000 has one. The last
    // row ends an hour short of the end of the range, so its advance is still allowed.
    const Case leap[] = {
        {"2024-02-28T23:00:00Z", {2024, 2, 29, 0, 0, 0, 0}},
        {"2025-02-28T23:00:00Z", {2025, 3, 1, 0, 0, 0, 0}},
        {"2100-02-28T23:00:00Z", {2100, 3, 1, 0, 0, 0, 0}},
        {"2000-02-28T23:00:00Z", {2000, 2, 29, 0, 0, 0, 0}},
        {"2199-12-31T22:00:00Z", {2199, 12, 31, 23, 0, 0, 0}},
    };
    for (const auto& c : leap) {
        SCOPED_TRACE(c.start);
        Fix(c.start);
        ASSERT_TRUE(Clock::Advance(hours{1}));
        EXPECT_EQ(Clock::LocalNow(), c.anHourLater);
    }
}

TEST_F(ClockTest, WithoutAnOffsetTheMachinesZoneDecides) {
    // In a POSIX rule the sign is reversed: CET-1 means one hour ahead of UTC. The /3 puts the
    // change in October at 03:00, while the one in March uses the default of 02:00.
    MachineZone zone("CET-1CEST,M3.5.0,M10.5.0/3");  // Central Europe, summer time from the last Sunday of March
    Fix("2025-03-01");
    EXPECT_EQ(Clock::UtcNow(), Utc(2025, 2, 28, 23)) << "midnight local is an hour before in UTC";
    EXPECT_EQ(Clock::LocalNow(), (LocalDate{2025, 3, 1, 0, 0, 0, 60}));

    Fix("2024-12-31T23:59:59");
    EXPECT_EQ(Clock::CurrentYear(), 2024);
    ASSERT_TRUE(Clock::Advance(seconds{1}));
    EXPECT_EQ(Clock::LocalNow(), (LocalDate{2025, 1, 1, 0, 0, 0, 60}));

    // 02:30 on the day summer time starts does not exist there.
    Fix("2025-03-30T02:30:00");
    // The missing time is read with the offset in force before the change: 02:30 at +60 is 01:30
    // UTC, which the zone then shows as 03:30 at +120.
    EXPECT_EQ(Clock::LocalNow(), (LocalDate{2025, 3, 30, 3, 30, 0, 120}));
    Fix("2025-03-30T01:59:59");
    ASSERT_TRUE(Clock::Advance(seconds{1}));
    // The start is 00:59:59 UTC, and one second later summer time begins, so the local time jumps
    // from 01:59:59 to 03:00:00.
    EXPECT_EQ(Clock::LocalNow(), (LocalDate{2025, 3, 30, 3, 0, 0, 120})) << "the fixed clock follows the zone's change";

    Fix("2025-03-01T09:30:00Z");
    EXPECT_EQ(Clock::LocalNow().utcOffsetMinutes, 0) << "a given offset wins over the machine's zone";

    std::string error;
    // Parsing succeeds because the text alone has no offset. Only Set, which applies the machine's
    // zone, finds that 00:30 at +60 is 23:30 UTC on the last day of 1969.
    EXPECT_FALSE(Clock::Set(Parsed("1970-01-01T00:30"), error)) << "still 1969 in UTC";
    EXPECT_NE(error.find("1970-01-01T00:30:00 local"), std::string::npos) << error;
    EXPECT_EQ(Clock::UtcNow(), Utc(2025, 3, 1, 9, 30)) << "a refused setting leaves the clock";
}

TEST_F(ClockTest, AFixedClockMovesWithTheEnginesStepClockEvenWhileGameTimeStands) {
    Engine engine;
    // With real time taken from the steps, the results do not depend on how fast the test runs.
    // Half a second is exact in binary, so the sums below can be compared with EXPECT_EQ.
    engine.SetRealtimeFromSteps(true);
    engine.Step(0.5f);
    Fix("2025-03-01T09:30:00Z");  // fixed after a step: it moves from here
    engine.SetTimeScale(0);
    for (int i = 0; i < 4; ++i) engine.Step(0.5f);
    EXPECT_EQ(engine.time(), 0.5) << "no game time passed since the first step";
    EXPECT_EQ(engine.realtime(), 2.5) << "switched on before the first step, the step clock starts at zero";
    // Four steps of 0.5 s have passed since the clock was fixed; the step before that does not
    // count.
    EXPECT_EQ(Clock::UtcNow(), Utc(2025, 3, 1, 9, 30, 2));
    EXPECT_EQ(Clock::LocalNow().second, 2);

    ASSERT_TRUE(Clock::Advance(minutes{1}));
    engine.Step(0.5f);
    // Two seconds from the first four steps, a minute from the advance and half a second from the
    // last step.
    EXPECT_EQ(Clock::UtcNow(), Utc(2025, 3, 1, 9, 31, 2) + milliseconds{500}) << "an advance adds to the steps";

    Fix("2025-03-01T09:30:00Z");
    EXPECT_EQ(Clock::UtcNow(), Utc(2025, 3, 1, 9, 30)) << "fixing again starts afresh";

    Fix("2199-12-31T23:59:58Z");
    // Five seconds from 23:59:58 would reach the year 2200. Steps that run past the end stop
    // there, whereas an Advance past the end is refused.
    for (int i = 0; i < 10; ++i) engine.Step(0.5f);
    EXPECT_EQ(Clock::UtcNow(), Clock::Latest()) << "a long run stops at the last instant shown";
}

TEST_F(ClockTest, SwitchingTheEnginesRealTimeNeverGoesBack) {
    Engine engine;
    engine.Step(0.25f);  // after the first step the switch keeps the time reached
    double before = engine.realtime();
    engine.SetRealtimeFromSteps(true);
    double reached = engine.realtime();
    EXPECT_GE(reached, before);
    engine.SetRealtimeFromSteps(true);  // again: nothing changes
    engine.Step(0.25f);
    // Equality holds only if the repeated switch did not move the clock and the step added exactly
    // its own length.
    EXPECT_EQ(engine.realtime(), reached + 0.25);
    engine.SetRealtimeFromSteps(false);
    // Not an equality, since the steady clock may already have moved on between the switch and
    // this reading.
    EXPECT_GE(engine.realtime(), reached + 0.25) << "the steady clock goes on from the steps' time";
}

TEST_F(ClockTest, AdvanceAndSetStayInsideTheYearsShown) {
    Fix("2199-12-31T23:00:00Z");
    EXPECT_FALSE(Clock::Advance(hours{2}));
    EXPECT_EQ(Clock::UtcNow(), Utc(2199, 12, 31, 23)) << "a refused move leaves the clock";
    // The largest and smallest durations would overflow if they were added first and checked
    // afterwards, so the range has to be tested before the sum is made.
    EXPECT_FALSE(Clock::Advance(system_clock::duration::max()));
    EXPECT_FALSE(Clock::Advance(system_clock::duration::min()));
    EXPECT_TRUE(Clock::Advance(hours{-1}));
    EXPECT_EQ(Clock::UtcNow(), Utc(2199, 12, 31, 22));

    std::string error;
    EXPECT_FALSE(Clock::Set(Clock::Earliest() - seconds{1}, 0, error));
    EXPECT_NE(error.find("1970"), std::string::npos) << error;
    EXPECT_FALSE(Clock::Set(Utc(2025, 1, 1), 19 * 60, error));
    EXPECT_NE(error.find("18 hours"), std::string::npos) << error;
    // 23:00 at -300 minutes is 04:00 UTC on the first day of 2200. The 0 before the offset is the
    // nanosecond.
    EXPECT_FALSE(Clock::Set(ClockSetting{{2199, 12, 31, 23, 0, 0}, 0, -300}, error)) << "2200 in UTC";
    // Changing the fields after parsing gives a date the parser would have refused, which shows
    // that Set checks the setting itself.
    ClockSetting handMade = Parsed("2025-03-01T00:00:00Z");
    handMade.local.month = 2;
    handMade.local.day = 30;
    EXPECT_FALSE(Clock::Set(handMade, error));
    EXPECT_NE(error.find("no day 30"), std::string::npos) << error;
    // Still the time left by the one advance that was accepted, an hour back from 23:00.
    EXPECT_EQ(Clock::UtcNow(), Utc(2199, 12, 31, 22)) << "a refused setting leaves the clock";
}

TEST_F(ClockTest, ResetReturnsToTheSystemClock) {
    Fix("2025-03-01T09:30:00Z");
    ASSERT_TRUE(Clock::IsFixed());
    Clock::Reset();
    EXPECT_FALSE(Clock::IsFixed());
    // The system clock cannot be compared for equality, so the reading is held between one taken
    // before it and one taken after.
    auto before = system_clock::now();
    auto now = Clock::UtcNow();
    auto after = system_clock::now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    ASSERT_TRUE(Clock::Advance(hours{24 * 365}));
    // Advances by 365 days but asks for just over 364, which leaves a day of slack for the time
    // that passes between the two readings.
    EXPECT_GT(Clock::UtcNow(), system_clock::now() + hours{24 * 364}) << "an advance moves the system clock too";
    Clock::Reset();
    auto reset = Clock::UtcNow();
    // Had Reset kept the advance, this reading would lie a year ahead of the system clock.
    EXPECT_LE(reset, system_clock::now());
}

}  // namespace
