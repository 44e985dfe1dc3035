// The analytics and remote-configuration stand-in: the readiness check and
// the fetch end after their unscaled delays on the service's thread, as the
// services file says; events are checked by the service's name rules and
// recorded; remote values lie over the defaults only once a fetch completes;
// nothing old is delivered after a reset or once the engine has gone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/ServiceThread.h"
#include "platform/sdk/firebase/Firebase.h"
#include "tests/platform/device/TempDir.h"

using namespace rl;
using namespace rl::sdk;
using namespace rl::sdk::firebase;
using json = nlohmann::json;
using rl::testing::ReadFile;
using rl::testing::TempDir;

namespace {

constexpr float kStep = 0.125f;  // exact in binary: frame counts below are exact

// What a continuation saw, written on the service thread.
struct Seen {
    // The fields are atomic because the continuation writes them on the service thread while the
    // test reads them on its own. A count, unlike a flag, also shows a continuation that ran
    // twice.
    std::atomic<int> runs{0};
    std::atomic<bool> onServiceThread{false};
    std::atomic<bool> onMainThread{false};
    std::atomic<TaskStatus> status{TaskStatus::Running};
};

// Gives each test a new engine and cleared static state, with helpers that turn waiting for delays
// and threads into counted frames.
class FirebaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        Services::Reset();
        FirebaseStandIn::Reset();
        Records::Clear();
        engine = std::make_unique<Engine>();
        // Makes the unscaled clock follow the stepped time instead of the wall clock. Without it
        // the delays would depend on how fast the test runs.
        engine->SetRealtimeFromSteps(true);
    }
    void TearDown() override {
        // The engine goes first, so its pending work ends before the state that work uses is
        // reset.
        engine.reset();
        FirebaseStandIn::Reset();
        Services::Reset();
        // A test's TempDir is a local of its body and has been removed by now, so the records must
        // stop pointing at it.
        Records::SetFolder({});
        Records::Clear();
    }

    // Looked up anew at each call, because a test may replace the engine and the service thread
    // belongs to the current one.
    static std::shared_ptr<ServiceThread> Thread() { return ServiceThread::ForCurrentEngine("firebase"); }
    // Steps frames, then lets the service thread finish what became due.
    void Frames(int n, float dt = kStep) {
        // With n at 0 no time passes but the wait below still happens. Tests use that for work
        // that needs no frame.
        for (int i = 0; i < n; ++i) engine->Step(dt);
        // A step only hands over what became due. Without this wait a test could read a task
        // before the service thread has ended it.
        Thread()->WaitIdle();
    }
    template <class T>
    void Watch(const Task<T>& task, Seen& seen) {
        // The continuation holds its own reference to the thread object, so that it can still ask
        // OnThread whenever it runs.
        auto thread = Thread();
        // Taken here, on the caller's thread. Inside the continuation the same call would give the
        // id of whichever thread runs it.
        const auto mainThread = std::this_thread::get_id();
        task.ContinueWith([&seen, thread, mainThread](const Task<T>& t) {
            seen.onServiceThread = thread->OnThread();
            seen.onMainThread = std::this_thread::get_id() == mainThread;
            seen.status = t.Status();
            // Raised last, so once the count is seen the other fields have been written.
            ++seen.runs;
        });
    }
    // A check that has ended Available, as the stand-in is configured.
    void BecomeAvailable() {
        auto check = FirebaseApp::CheckAndFixDependenciesAsync();
        // Leaves the check's delay to the configuration, so this helper works both with the
        // default 0.5 s and with a delay of 0.
        FramesUntilEnd(check);
        ASSERT_TRUE(check.IsCompletedSuccessfully());
        ASSERT_EQ(check.Result(), DependencyStatus::Available);
    }
    // Steps until the task ends; the frames it took.
    template <class T>
    int FramesUntilEnd(const Task<T>& task, int cap = 200) {
        int frames = 0;
        // The cap keeps a task that does not end from hanging the run. At 200 frames of 0.125 s it
        // gives up after 25 s, and the caller must check the task itself.
        while (!task.IsCompleted() && frames < cap) {
            Frames(1);
            ++frames;
        }
        return frames;
    }

    std::unique_ptr<Engine> engine;
};

// ---------------------------------------------------------------- readiness

TEST_F(FirebaseTest, CheckEndsAfterItsUnscaledDelayOnTheServiceThread) {
    // The delay divided by the step gives the ending frame: 0.5 s takes 4 frames, so 3 fall short,
    // and 2 s takes 16, so 15 do. A delay of 0 still needs one frame.
    struct Case {
        double readyAfter;
        int framesBefore;  // frames of kStep that end just short of the delay
    } cases[] = {{0.5, 3}, {0, 0}, {2, 15}};
    // On scaled time a frame would count as 0.03125 s and the 0.5 s delay would take 16 frames
    // instead of 4.
    engine->SetTimeScale(0.25f);  // game time runs slower; the delay does not
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ready_after_s " << c.readyAfter);
        FirebaseStandIn::Configure({{"ready_after_s", c.readyAfter}});
        Task<DependencyStatus> check = FirebaseApp::CheckAndFixDependenciesAsync();
        Seen seen;
        Watch(check, seen);
        // No frame has been stepped yet, so even the row with a delay of 0 must still be running
        // after the service thread has caught up.
        Thread()->WaitIdle();
        EXPECT_EQ(check.Status(), TaskStatus::Running) << "never inside the call";
        Frames(c.framesBefore);
        EXPECT_EQ(check.Status(), TaskStatus::Running);
        EXPECT_EQ(seen.runs, 0);
        Frames(1);
        EXPECT_EQ(check.Status(), TaskStatus::RanToCompletion);
        EXPECT_EQ(check.Result(), DependencyStatus::Available);
        EXPECT_EQ(seen.runs, 1);
        EXPECT_EQ(seen.status, TaskStatus::RanToCompletion);
        EXPECT_TRUE(seen.onServiceThread);
        // Compares real thread ids, so the result does not rest only on what the service thread
        // object says about itself.
        EXPECT_FALSE(seen.onMainThread);
    }
}

TEST_F(FirebaseTest, FailedCheckEndsCompletedWithItsStatusAndLeavesTheServiceUnusable) {
    const DependencyStatus failures[] = {DependencyStatus::UnavailableMissing, DependencyStatus::UnavailableDisabled,
                                         DependencyStatus::UnavailableUpdaterequired, DependencyStatus::UnavailableOther};
    for (DependencyStatus status : failures) {
        SCOPED_TRACE(ToString(status));
        FirebaseStandIn::Reset();
        // ToString gives the same spelling that the settings accept, so the list above serves both
        // as input and as expected result. The delay of 0.25 s is 2 frames.
        FirebaseStandIn::Configure({{"dependency_status", ToString(status)}, {"ready_after_s", 0.25}});
        Task<DependencyStatus> check = FirebaseApp::CheckAndFixDependenciesAsync();
        Seen seen;
        Watch(check, seen);
        Frames(1);
        EXPECT_FALSE(check.IsCompleted());
        Frames(1);
        EXPECT_TRUE(check.IsCompleted());
        EXPECT_TRUE(check.IsCompletedSuccessfully()) << "the check itself ran; its result says what is missing";
        EXPECT_EQ(check.Result(), status);
        EXPECT_EQ(seen.runs, 1);
        EXPECT_TRUE(seen.onServiceThread);

        // The refusal comes within one frame, so a fetch that may not run does not wait out its
        // delay of 0.5 s.
        Task<bool> fetch = FirebaseRemoteConfig::FetchAndActivateAsync();
        Frames(1);
        EXPECT_TRUE(fetch.IsFaulted()) << "a fetch needs an Available check";
    }
}

TEST_F(FirebaseTest, ResetWhileACheckIsOnItsWayCancelsIt) {
    Task<DependencyStatus> check = FirebaseApp::CheckAndFixDependenciesAsync();
    Seen seen;
    Watch(check, seen);
    // Half of the default 0.5 s, so the reset finds the check in the middle of its countdown.
    Frames(2);
    FirebaseStandIn::Reset();
    // Goes past the frame in which the old check would have ended, to catch a result that arrives
    // late.
    Frames(4);
    EXPECT_TRUE(check.IsCanceled()) << "the old check must not deliver its result";
    // A reset still ends the task, so its continuation runs once and sees Canceled. When the
    // engine itself goes, the continuation does not run.
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.status, TaskStatus::Canceled);
    Task<bool> early = FirebaseRemoteConfig::FetchAndActivateAsync();
    Frames(1);
    EXPECT_TRUE(early.IsFaulted()) << "the cancelled check made nothing available";

    // A fetch on its way is cancelled the same way and activates nothing.
    BecomeAvailable();
    // Gives the fetch a value to deliver, so that an activation by mistake would show up in
    // GetValue.
    FirebaseStandIn::Configure({{"remote", {{"k", "remote"}}}});
    Task<bool> fetch = FirebaseRemoteConfig::FetchAndActivateAsync();
    Frames(2);
    FirebaseStandIn::Reset();
    Frames(4);
    EXPECT_TRUE(fetch.IsCanceled());
    // Empty, since the fetch was cancelled before it could activate anything and no default was
    // set for the key.
    EXPECT_EQ(FirebaseRemoteConfig::GetValue("k").StringValue(), "");

    // A check started after the reset ends as usual.
    Task<DependencyStatus> again = FirebaseApp::CheckAndFixDependenciesAsync();
    // The default delay of 0.5 s is exactly 4 frames, with no time carried over from the checks
    // before the reset.
    Frames(4);
    EXPECT_TRUE(again.IsCompletedSuccessfully());
}

TEST_F(FirebaseTest, EngineGoneWhileACheckIsPendingNeverRunsTheContinuation) {
    // At the door (no frame yet), counting down on the main queue, and one
    // frame short of its end.
    for (int framesBeforeTheEnd : {0, 1, 3}) {
        SCOPED_TRACE(::testing::Message() << framesBeforeTheEnd << " frames");
        // Shared with the continuation, because its task does not end and may hold the
        // continuation longer than this pass of the loop lasts.
        auto seen = std::make_shared<Seen>();
        Task<DependencyStatus> check = FirebaseApp::CheckAndFixDependenciesAsync();
        check.ContinueWith([seen](const Task<DependencyStatus>&) { ++seen->runs; });
        Frames(framesBeforeTheEnd);
        // Nothing cancels the check here. It is simply left unfinished, so code that waits for it
        // must not count on a last call.
        engine.reset();

        engine = std::make_unique<Engine>();
        // Twice the check's delay, so a countdown that moved over to the new engine would have
        // ended.
        Frames(8);
        EXPECT_EQ(seen->runs, 0);
        EXPECT_FALSE(check.IsCompleted()) << "the old engine's check never ends";
        Task<DependencyStatus> fresh = FirebaseApp::CheckAndFixDependenciesAsync();
        Frames(4);
        EXPECT_TRUE(fresh.IsCompletedSuccessfully()) << "the next engine's service works";
        EXPECT_EQ(seen->runs, 0);
    }
}

// ---------------------------------------------------------------- analytics

TEST_F(FirebaseTest, EventsAreRecordedInMemoryAndAsJsonLines) {
    TempDir data;
    // Set before the first event, since the file is compared with the full list and has to hold
    // all three.
    Records::SetFolder(data.path());
    LogCapture log;
    FirebaseAnalytics::LogEvent("level_start", {{"level", "3"}, {"look", "Princess Rosa"}});
    FirebaseAnalytics::LogEvent("share", "method", "gallery");
    // An event without parameters is recorded with an empty object, so readers find "params" in
    // every record.
    FirebaseAnalytics::LogEvent("app_open", {});

    const std::vector<json> expected = {
        {{"event", "level_start"}, {"params", {{"level", "3"}, {"look", "Princess Rosa"}}}},
        {{"event", "share"}, {"params", {{"method", "gallery"}}}},
        {{"event", "app_open"}, {"params", json::object()}},
    };
    EXPECT_EQ(Records::Read("analytics"), expected);

    // The file holds one JSON document per line in the order of sending, so it must match the
    // records in memory entry for entry.
    std::istringstream lines(ReadFile(data / "analytics.jsonl"));
    std::vector<json> onDisk;
    for (std::string line; std::getline(lines, line);) onDisk.push_back(json::parse(line));
    EXPECT_EQ(onDisk, expected);

    // The events come before any check, which brings one warning for the three of them but does
    // not stop them from being recorded.
    EXPECT_EQ(log.Count("sent before the dependencies were found available"), 1) << "warned once, not per event";
}

TEST_F(FirebaseTest, EventsAgainstTheNameRulesAreDroppedWithAnError) {
    std::vector<Parameter> tooMany;
    // Builds p0 to p25, which is 26 names and one more than allowed. Each name is valid, so only
    // their number can be the fault.
    for (int i = 0; i < 26; ++i) tooMany.push_back({"p" + std::to_string(i), "v"});
    // Breaks one rule per row. The problem is a piece of the expected error text, and a rule about
    // parameters must also name the parameter where the row asks for it.
    struct Case {
        std::string name;
        std::vector<Parameter> parameters;
        const char* problem;
    } cases[] = {
        {"", {}, "the name is empty"},
        {std::string(41, 'a'), {}, "longer than 40"},
        {"1st_look", {}, "does not start with a letter"},
        {"_look", {}, "does not start with a letter"},
        {"look-saved", {}, "other than letters, digits and '_'"},
        {"look saved", {}, "other than letters, digits and '_'"},
        {"look_\xc3\xa9", {}, "other than letters, digits and '_'"},
        {"firebase_look", {}, "reserved \"firebase_\""},
        {"google_look", {}, "reserved \"google_\""},
        {"ga_look", {}, "reserved \"ga_\""},
        {"look_saved", tooMany, "26 parameters, at most 25"},
        {"look_saved", {{"", "v"}}, "parameter \"\": the name is empty"},
        {"look_saved", {{"ok", "v"}, {"9lives", "v"}}, "parameter \"9lives\""},
        {"look_saved", {{"ga_param", "v"}}, "reserved \"ga_\""},
        {"look_saved", {{std::string(41, 'p'), "v"}}, "longer than 40"},
    };
    TempDir data;
    Records::SetFolder(data.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One capture per row, so an error from an earlier event cannot satisfy the checks of this
        // one.
        LogCapture log;
        FirebaseAnalytics::LogEvent(c.name, c.parameters);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Firebase: event \"" + c.name + "\" dropped"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.problem)) << (log.Lines().empty() ? "" : log.Lines().back().text);
        // The records are not cleared between rows, so a count of 0 also covers the rows before.
        // One bad parameter drops the whole event and not just itself.
        EXPECT_EQ(Records::Count("analytics"), 0u);
    }
    // The file is created by the first event recorded, so dropped events must not leave even an
    // empty one.
    EXPECT_FALSE(std::filesystem::exists(data / "analytics.jsonl"));
}

TEST_F(FirebaseTest, EventsAtTheLimitsAreAccepted) {
    std::vector<Parameter> most;
    // Builds p0 to p24, exactly the 25 that are allowed.
    for (int i = 0; i < 25; ++i) most.push_back({"p" + std::to_string(i), std::to_string(i)});
    const std::string longest(40, 'e');
    LogCapture log;
    FirebaseAnalytics::LogEvent(longest, {});
    FirebaseAnalytics::LogEvent("e", most);
    // An empty value is fine although an empty name is not. "firebaseish" passes because the
    // reserved prefix includes the underscore.
    FirebaseAnalytics::LogEvent("Look_2", {{std::string(40, 'p'), ""}, {"firebaseish", "x"}});
    EXPECT_FALSE(log.Contains(LogLevel::Error, "dropped"));
    auto events = Records::Read("analytics");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["event"], longest);
    EXPECT_EQ(events[1]["params"].size(), 25u);
    EXPECT_EQ(events[2]["params"][std::string(40, 'p')], "");
}

TEST_F(FirebaseTest, EventsFromSeveralThreadsAtOnceAreAllRecorded) {
    TempDir data;
    Records::SetFolder(data.path());
    // Finishes the check before the senders start, so the events are sent in the ordinary state,
    // without the early-event warning.
    BecomeAvailable();
    // Four senders with 50 events each and one from the service thread make 201 records.
    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                FirebaseAnalytics::LogEvent("tap", {{"thread", std::to_string(t)}, {"n", std::to_string(i)}});
        });
    // The service thread sends too, as the game's continuations do.
    Thread()->Run([] { FirebaseAnalytics::LogEvent("from_service", {}); });
    // The senders and then the service thread must be done before reading, or the counts could
    // miss events still being written.
    for (auto& s : senders) s.join();
    Thread()->WaitIdle();

    auto events = Records::Read("analytics");
    ASSERT_EQ(events.size(), static_cast<size_t>(kThreads * kEach + 1));
    std::istringstream lines(ReadFile(data / "analytics.jsonl"));
    // Holds the next number expected from each sender. Events of different senders may interleave
    // in the file, but those of one sender may not swap.
    std::vector<int> next(kThreads, 0);
    int onDisk = 0;
    // The line count goes up in the loop header, so the service's event is counted even though the
    // body skips it.
    for (std::string line; std::getline(lines, line); ++onDisk) {
        // Parsing throws on a broken line, so two events written into each other would fail the
        // test here.
        json e = json::parse(line);  // whole lines, never two mixed
        if (e["event"] == "from_service") continue;
        int t = std::stoi(e["params"]["thread"].get<std::string>());
        EXPECT_EQ(e["params"]["n"], std::to_string(next[t]++)) << "each thread's events in its order";
    }
    EXPECT_EQ(onDisk, kThreads * kEach + 1);
}

// ---------------------------------------------------------------- remote configuration

TEST_F(FirebaseTest, ValuesBeforeAnyFetchAreTheDefaults) {
    ConfigValue none = FirebaseRemoteConfig::GetValue("cross_promo_img_android");
    EXPECT_EQ(none.StringValue(), "");
    // StaticValue marks a key with neither a remote value nor a default. Its text is empty, so the
    // source tells it apart from a value that was set to empty.
    EXPECT_EQ(none.source, ValueSource::StaticValue);

    VoidTask set = FirebaseRemoteConfig::SetDefaultsAsync({{"cross_promo_img_android", "DEFAULT"}, {"n", "1"}});
    Seen seen;
    Watch(set, seen);
    // Setting defaults has no delay, so the task ends without a frame once the service thread has
    // run.
    Frames(0);
    EXPECT_TRUE(set.IsCompletedSuccessfully());
    EXPECT_TRUE(seen.onServiceThread);
    ConfigValue d = FirebaseRemoteConfig::GetValue("cross_promo_img_android");
    EXPECT_EQ(d.StringValue(), "DEFAULT");
    EXPECT_EQ(d.source, ValueSource::DefaultValue);

    // Read back without waiting for the task, so the new defaults must be in place when the call
    // returns.
    FirebaseRemoteConfig::SetDefaultsAsync({{"other", "x"}});
    EXPECT_EQ(FirebaseRemoteConfig::GetValue("n").source, ValueSource::StaticValue) << "new defaults replace the old";
    EXPECT_EQ(FirebaseRemoteConfig::GetValue("other").StringValue(), "x");
}

TEST_F(FirebaseTest, FetchBeforeAnAvailableCheckFaults) {
    // A remote value is ready, so a fetch that slipped through would change "k" and be noticed.
    FirebaseStandIn::Configure({{"remote", {{"k", "remote"}}}});
    FirebaseRemoteConfig::SetDefaultsAsync({{"k", "default"}});
    // Never checked, then a check still on its way.
    Task<bool> unchecked = FirebaseRemoteConfig::FetchAndActivateAsync();
    Seen seen;
    Watch(unchecked, seen);
    Frames(0);
    Task<DependencyStatus> check = FirebaseApp::CheckAndFixDependenciesAsync();
    // A check under way is not enough. The fetch is refused at once and is not held back until the
    // check ends.
    Task<bool> during = FirebaseRemoteConfig::FetchAndActivateAsync();
    Frames(0);
    // Goes over pointers so that both fetches, one before any check and one during it, face the
    // same expectations.
    for (const Task<bool>* fetch : {&unchecked, &during}) {
        EXPECT_TRUE(fetch->IsFaulted());
        EXPECT_NE(fetch->Exception(), "");
        // Result gives false for a faulted task here, so the status must be read to tell a failure
        // from a fetch that changed nothing.
        EXPECT_FALSE(fetch->Result());
    }
    EXPECT_TRUE(seen.onServiceThread);
    EXPECT_EQ(seen.status, TaskStatus::Faulted);
    EXPECT_EQ(FirebaseRemoteConfig::GetValue("k").StringValue(), "default");
    // No frame was stepped in this test, so the refused fetches must not have ended the check
    // early either.
    EXPECT_FALSE(check.IsCompleted());
}

TEST_F(FirebaseTest, FetchEndsAsConfiguredAndOnlyACompletedOneActivates) {
    // Only a completed fetch may put the remote value in place. The other two must leave the
    // default as it was.
    struct Case {
        const char* fetch;
        TaskStatus status;
        bool activates;
    } cases[] = {{"completed", TaskStatus::RanToCompletion, true},
                 {"faulted", TaskStatus::Faulted, false},
                 {"cancelled", TaskStatus::Canceled, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fetch);
        FirebaseStandIn::Reset();
        // Comes after the reset, which takes the readiness away, and before the fetch settings, so
        // the check runs on the default delay.
        BecomeAvailable();
        FirebaseStandIn::Configure({{"fetch", c.fetch},
                                    {"fetch_after_s", 1.0},
                                    {"fetch_error", "the quota is used up"},
                                    {"remote", {{"k", "remote"}}}});
        FirebaseRemoteConfig::SetDefaultsAsync({{"k", "default"}});
        Task<bool> fetch = FirebaseRemoteConfig::FetchAndActivateAsync();
        Seen seen;
        Watch(fetch, seen);
        Frames(7);
        EXPECT_FALSE(fetch.IsCompleted()) << "0.875 s of 1 s";
        // A value still on its way is not visible early. The default holds until the fetch has
        // ended.
        EXPECT_EQ(FirebaseRemoteConfig::GetValue("k").StringValue(), "default");
        Frames(1);
        EXPECT_EQ(fetch.Status(), c.status);
        EXPECT_EQ(seen.status, c.status);
        EXPECT_TRUE(seen.onServiceThread);
        EXPECT_EQ(fetch.Result(), c.activates) << "completed: the values changed";
        // Only a faulted fetch carries the configured error text. A cancelled one ends with an
        // empty text although the setting is there.
        EXPECT_EQ(fetch.Exception(), c.status == TaskStatus::Faulted ? "the quota is used up" : "");
        ConfigValue k = FirebaseRemoteConfig::GetValue("k");
        EXPECT_EQ(k.StringValue(), c.activates ? "remote" : "default");
        EXPECT_EQ(k.source, c.activates ? ValueSource::RemoteValue : ValueSource::DefaultValue);
    }
}

TEST_F(FirebaseTest, RemoteValuesLieOverTheDefaults) {
    std::string error;
    // Both delays are 0, so the check and the fetch each end with the first frame. The value kinds
    // are mixed on purpose, because reading them back as text is what is tested.
    ASSERT_TRUE(Services::LoadText(R"({"firebase": {
        "ready_after_s": 0, "fetch_after_s": 0,
        "remote": {
            "AdSettings": {"TimeNoAds": 50, "ActionWithANR": 2},
            "cross_promo_img_android": "http://127.0.0.1:8000/offer.png",
            "interval": 30, "ratio": 0.5, "on": true, "list": [1, "a"],
            "_note": "not a value"
        }}})", "test.json", error))
        << error;
    BecomeAvailable();
    // One key has both a default and a remote value and the other only a default, which shows that
    // the lookup falls back key by key.
    FirebaseRemoteConfig::SetDefaultsAsync({{"cross_promo_img_android", "DEFAULT"},
                                            {"cross_promo_url_android", "DEFAULT"}});
    Task<bool> fetch = FirebaseRemoteConfig::FetchAndActivateAsync();
    Frames(1);
    ASSERT_TRUE(fetch.IsCompletedSuccessfully());
    EXPECT_TRUE(fetch.Result());

    // Values that are not strings read as compact JSON text, so 30 gives "30" and the list comes
    // without a space. The key with the leading underscore is a note and reads as absent.
    struct Case {
        const char* key;
        const char* text;
        ValueSource source;
    } cases[] = {
        {"cross_promo_img_android", "http://127.0.0.1:8000/offer.png", ValueSource::RemoteValue},
        {"cross_promo_url_android", "DEFAULT", ValueSource::DefaultValue},
        {"interval", "30", ValueSource::RemoteValue},
        {"ratio", "0.5", ValueSource::RemoteValue},
        {"on", "true", ValueSource::RemoteValue},
        {"list", "[1,\"a\"]", ValueSource::RemoteValue},
        {"absent", "", ValueSource::StaticValue},
        {"_note", "", ValueSource::StaticValue},
    };
    for (const Case& c : cases) {
        ConfigValue v = FirebaseRemoteConfig::GetValue(c.key);
        EXPECT_EQ(v.StringValue(), c.text) << c.key;
        EXPECT_EQ(v.source, c.source) << c.key;
    }
    ConfigValue ads = FirebaseRemoteConfig::GetValue("AdSettings");
    EXPECT_EQ(ads.source, ValueSource::RemoteValue);
    // Compared after parsing, so the order of the keys and the spacing in the text do not matter.
    EXPECT_EQ(json::parse(ads.StringValue()), (json{{"TimeNoAds", 50}, {"ActionWithANR", 2}}))
        << "an object is read as its JSON text";
}

TEST_F(FirebaseTest, FetchResultSaysWhetherTheValuesChanged) {
    BecomeAvailable();
    // Each call runs a whole fetch with the settings of that moment and returns its flag, so the
    // calls below build on what the earlier ones activated.
    auto fetchNow = [this] {
        Task<bool> fetch = FirebaseRemoteConfig::FetchAndActivateAsync();
        FramesUntilEnd(fetch);
        EXPECT_TRUE(fetch.IsCompletedSuccessfully());
        return fetch.Result();
    };
    EXPECT_FALSE(fetchNow()) << "nothing remote, nothing changed";
    FirebaseStandIn::Configure({{"remote", {{"a", "1"}, {"b", "2"}}}});
    EXPECT_TRUE(fetchNow());
    // A repeat compares the fetched values with the active ones. The fetch succeeds, but its
    // result is false.
    EXPECT_FALSE(fetchNow()) << "the same values again";
    FirebaseStandIn::Configure({{"remote", {{"a", "1"}, {"b", "3"}}}});
    EXPECT_TRUE(fetchNow()) << "one value changed";
    FirebaseStandIn::Configure({{"remote", {{"a", "1"}}}});
    // The fetched set replaces the active one instead of being merged into it, so "b" goes away
    // and, with no default, reads as StaticValue.
    EXPECT_TRUE(fetchNow()) << "a value went away";
    EXPECT_EQ(FirebaseRemoteConfig::GetValue("b").source, ValueSource::StaticValue);
}

// ---------------------------------------------------------------- the services file

// A bad value is a warning; the stand-in then behaves exactly as by default:
// the check ends Available after 0.5 s, the fetch completes after 0.5 s.
TEST_F(FirebaseTest, BadValuesWarnAndKeepTheDefaults) {
    // The warning text names the key and, in some rows, the accepted range or words and the value
    // found. Names are case-sensitive, so "available" and "Completed" are refused.
    struct Case {
        json section;
        const char* warning;
    } cases[] = {
        {{{"dependency_status", "Unavailable"}}, "'firebase.dependency_status' must be one of Available, UnavailableDisabled"},
        {{{"dependency_status", "available"}}, "got \"available\""},
        {{{"dependency_status", 0}}, "'firebase.dependency_status' must be one of"},
        {{{"ready_after_s", -1}}, "'firebase.ready_after_s' must be a number of seconds from 0 to 3600, got -1"},
        {{{"ready_after_s", 3601}}, "'firebase.ready_after_s' must be a number of seconds from 0 to 3600"},
        {{{"fetch_after_s", -0.5}}, "'firebase.fetch_after_s' must be a number of seconds from 0 to 3600"},
        {{{"fetch", "maybe"}}, "'firebase.fetch' must be completed, faulted or cancelled, got \"maybe\""},
        {{{"fetch", "Completed"}}, "'firebase.fetch' must be completed, faulted or cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section.dump());
        // Also takes away the readiness of the row before, so the fetch below depends on this
        // row's own check.
        FirebaseStandIn::Reset();
        LogCapture log;
        FirebaseStandIn::Configure(c.section);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << (log.Lines().empty() ? "" : log.Lines().back().text);

        Task<DependencyStatus> check = FirebaseApp::CheckAndFixDependenciesAsync();
        // Three of the 4 frames that 0.5 s takes. Together with the next frame this pins the
        // default delay exactly, for the check here and for the fetch after it.
        Frames(3);
        EXPECT_FALSE(check.IsCompleted());
        Frames(1);
        EXPECT_TRUE(check.IsCompletedSuccessfully());
        EXPECT_EQ(check.Result(), DependencyStatus::Available);
        Task<bool> fetch = FirebaseRemoteConfig::FetchAndActivateAsync();
        Frames(3);
        EXPECT_FALSE(fetch.IsCompleted());
        Frames(1);
        EXPECT_TRUE(fetch.IsCompletedSuccessfully());
    }

    // The good values beside a bad one still apply.
    FirebaseStandIn::Reset();
    // Only the status is bad and falls back to Available. The zero delays and the faulted fetch
    // apply, so each task ends within a single frame.
    FirebaseStandIn::Configure({{"dependency_status", "Nope"}, {"fetch", "faulted"}, {"ready_after_s", 0}, {"fetch_after_s", 0}});
    Task<DependencyStatus> check = FirebaseApp::CheckAndFixDependenciesAsync();
    Frames(1);
    EXPECT_EQ(check.Result(), DependencyStatus::Available);
    Task<bool> fetch = FirebaseRemoteConfig::FetchAndActivateAsync();
    Frames(1);
    EXPECT_TRUE(fetch.IsFaulted());
}

TEST_F(FirebaseTest, ServicesFileSectionConfiguresTheStandIn) {
    std::string error;
    ASSERT_TRUE(Services::LoadText(R"({"firebase": {"dependency_status": "UnavailablePermission", "ready_after_s": 1}})",
                                   "test.json", error))
        << error;
    Task<DependencyStatus> check = FirebaseApp::CheckAndFixDependenciesAsync();
    // Seven frames are 0.875 s of the 1 s set in the file. The default of 0.5 s would have ended
    // in the fourth.
    Frames(7);
    EXPECT_FALSE(check.IsCompleted());
    Frames(1);
    EXPECT_EQ(check.Result(), DependencyStatus::UnavailablePermission);

    // A number out of range only brings a warning, but text in place of the number makes the load
    // return false and name the key.
    EXPECT_FALSE(Services::LoadText(R"({"firebase": {"ready_after_s": "soon"}})", "bad.json", error))
        << "a value of the wrong kind refuses the file";
    EXPECT_NE(error.find("'firebase.ready_after_s' must be a number"), std::string::npos) << error;
}

}  // namespace
