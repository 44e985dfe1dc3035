/*
 * Queues display events with Input::Feed, steps an engine frame by frame and compares what the
 * game can read from Input in each frame. Input is reached through static functions and so is
 * shared by all tests, which is why the fixture installs it on its own engine and uninstalls it at
 * the end. The queue may spread over several frames, so a press and its lift are never lost in
 * one. Pointer input goes to a capture first, then to a cover, then to the game; the derived
 * fixtures add one of these layers each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

using namespace rl;

namespace {

using K = DisplayEvent::Kind;

// All that the game reads in one frame. The defaulted comparison covers every field, so one
// EXPECT_EQ also catches a flag that should have stayed off.
struct Snapshot {
    bool down, held, up, back;
    Vec2 position;
    bool operator==(const Snapshot&) const = default;
};
// GoogleTest finds this by the type's namespace and uses it to print both sides of a failed
// comparison.
std::ostream& operator<<(std::ostream& o, const Snapshot& s) {
    return o << "{down " << s.down << " held " << s.held << " up " << s.up << " back " << s.back << " at "
             << s.position.x << "," << s.position.y << "}";
}

class InputTest : public ::testing::Test {
protected:
    InputTest() { Input::Install(engine); }
    // Runs before the members are destroyed, so the engine still exists while Input is
    // uninstalled.
    ~InputTest() override { Input::Uninstall(); }
    // Queued events are taken up during the engine's step, so the getters have to be read after
    // it; they then describe that one frame.
    Snapshot Step() {
        engine.Step(1.f / 60);
        return {Input::GetPointerDown(), Input::GetPointer(), Input::GetPointerUp(), Input::GetBackDown(),
                Input::pointerPosition()};
    }
    static DisplayEvent E(K kind, float x = 0, float y = 0) { return {kind, x, y}; }
    Engine engine;
};

TEST_F(InputTest, PressHoldAndLiftAreOneFrameEach) {
    Input::Feed(E(K::PointerDown, 10, 20));
    EXPECT_EQ(Step(), (Snapshot{true, true, false, false, {10, 20}}));
    Input::Feed(E(K::PointerMove, 15, 25));
    EXPECT_EQ(Step(), (Snapshot{false, true, false, false, {15, 25}}));
    Input::Feed(E(K::PointerUp, 16, 26));
    EXPECT_EQ(Step(), (Snapshot{false, false, true, false, {16, 26}}));
    // A frame without events drops the up flag and keeps the last position.
    EXPECT_EQ(Step(), (Snapshot{false, false, false, false, {16, 26}}));
}

TEST_F(InputTest, EventsFedTogetherArePlayedOutOverFrames) {
    // A tap and a double back press arriving in one frame, as a script feeds
    // them: the down and the up land in separate frames, one back per frame.
    Input::Feed({E(K::PointerMove, 5, 5), E(K::PointerDown, 5, 5), E(K::PointerUp, 5, 5), E(K::Back), E(K::Back)});
    // The move and the press fit in one frame, while the lift has to wait for the next, or the
    // game would never see the pointer held.
    EXPECT_EQ(Step(), (Snapshot{true, true, false, false, {5, 5}}));
    EXPECT_EQ(Step(), (Snapshot{false, false, true, false, {5, 5}}));
    // The first back does not join the lift before it, and the second waits one frame more, so
    // five events take four frames.
    EXPECT_EQ(Step(), (Snapshot{false, false, false, true, {5, 5}}));
    EXPECT_EQ(Step(), (Snapshot{false, false, false, true, {5, 5}}));
    EXPECT_EQ(Step(), (Snapshot{false, false, false, false, {5, 5}}));
    EXPECT_EQ(Input::pending(), 0u);
}

TEST_F(InputTest, UnmatchedDownsAndUpsDoNotConfuseTheState) {
    // The stray lift costs no frame: the first step already shows the press at 2, 2. The second
    // press has to wait a frame, and then changes the position without setting down again.
    Input::Feed({E(K::PointerUp, 1, 1), E(K::PointerDown, 2, 2), E(K::PointerDown, 3, 3)});
    EXPECT_EQ(Step(), (Snapshot{true, true, false, false, {2, 2}})) << "a lift without a press is ignored";
    EXPECT_EQ(Step(), (Snapshot{false, true, false, false, {3, 3}})) << "a second press is only a move";
}

TEST_F(InputTest, WheelTurnsOfAFrameAddUpWhereTheWheelTurned) {
    // Turns are summed per axis, 0 - 1 = -1 and 1 + 0.5 = 1.5, and both fit in one frame. A turn
    // also moves the pointer, so the position is that of the later event.
    DisplayEvent a{K::Scroll, 10, 20}, b{K::Scroll, 12, 22};
    a.wheelY = 1;
    b.wheelX = -1;
    b.wheelY = 0.5f;
    Input::Feed({a, b});
    EXPECT_EQ(Step(), (Snapshot{false, false, false, false, {12, 22}}));
    EXPECT_EQ(Input::scrollDelta(), (Vec2{-1, 1.5f}));
    Step();
    EXPECT_EQ(Input::scrollDelta(), (Vec2{0, 0})) << "a turn lasts one frame";
}

// Writes down the calls in the order they come. log must be set before the first step, since the
// callbacks use it unchecked.
struct FocusProbe : Component {
    std::vector<std::string>* log = nullptr;
    void OnApplicationFocus(bool f) override { log->push_back(f ? "focus" : "unfocus"); }
    void OnApplicationPause(bool p) override { log->push_back(p ? "pause" : "resume"); }
};

TEST_F(InputTest, FocusAndPauseReachComponentsInOrder) {
    std::vector<std::string> log;
    auto* probe = GameObject::Create("probe")->AddComponent<FocusProbe>();
    probe->log = &log;
    // All six events are handled in one step: focus and pause changes do not wait for separate
    // frames. Quit and Resized leave no entry in the log.
    Input::Feed({E(K::FocusLost), E(K::Pause), E(K::Resume), E(K::FocusGained), E(K::Quit), E(K::Resized, 9, 9)});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"unfocus", "pause", "resume", "focus"}));
    // 640, 360 is where the pointer stands before any pointer event.
    EXPECT_EQ(Input::pointerPosition(), (Vec2{640, 360})) << "Resized carries no pointer position";
}

// While the game is paused its touches, wheel and back key go elsewhere; a
// finger held when the pause came is let go without a release (no tap).
TEST_F(InputTest, APausedGameGetsNoTouchesAndAHeldFingerIsLetGo) {
    Input::Feed(E(K::PointerDown, 10, 20));
    EXPECT_TRUE(Step().held);
    // The pause ends the hold without setting up. The press at 30, 30 is dropped entirely, so the
    // position stays at 10, 20.
    Input::Feed({E(K::Pause), E(K::PointerUp, 10, 20), E(K::PointerDown, 30, 30), E(K::Back)});
    EXPECT_EQ(Step(), (Snapshot{false, false, false, false, {10, 20}}));
    EXPECT_EQ(Step(), (Snapshot{false, false, false, false, {10, 20}}));
    EXPECT_EQ(Input::pending(), 0u) << "what came while paused is gone, not kept for later";
    // The resume takes effect in order within the queue, so a press right behind it counts in the
    // same frame.
    Input::Feed({E(K::Resume), E(K::PointerDown, 40, 40)});
    EXPECT_EQ(Step(), (Snapshot{true, true, false, false, {40, 40}}));
}

// What a capture saw, one entry per input stage.
struct Captured {
    bool pressed, held, released, back;
    Vec2 position;
    bool operator==(const Captured&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Captured& c) {
    return o << "{pressed " << c.pressed << " held " << c.held << " released " << c.released << " back " << c.back
             << " at " << c.position.x << "," << c.position.y << "}";
}

class InputCaptureTest : public InputTest {
protected:
    // The capture's function holds this and writes to seen, so it has to go before the fixture
    // does. Releasing again after a test has done so itself does no harm.
    ~InputCaptureTest() override { Input::ReleaseCapture(this); }
    void Capture() {
        // The fixture's address serves as the owner, the key that later allows replacing or
        // releasing the capture. ASSERT_TRUE leaves just this helper on failure, not the test that
        // called it.
        ASSERT_TRUE(Input::SetCapture(this, [this](const PointerSample& p, bool back) {
            seen.push_back({p.pressed, p.held, p.released, back, p.position});
        }));
    }
    // The state of a game that has had no pointer input at all, with the pointer at its starting
    // place.
    const Snapshot kReleased{false, false, false, false, {640, 360}};
    std::vector<Captured> seen;
};

// The capture sees the tap, the wheel and the back key; the game sees a
// pointer that never moved from where it last saw it.
TEST_F(InputCaptureTest, ACaptureTakesTheInputTheGameWouldHaveSeen) {
    Capture();
    DisplayEvent wheel{K::Scroll, 30, 40};
    wheel.wheelY = 1;
    // Three frames come of these: the press, the lift, then the wheel turn together with the back
    // key. That is why the third entry has back set at 30, 40, where the wheel turned.
    Input::Feed({E(K::PointerDown, 10, 20), E(K::PointerUp, 12, 22), wheel, E(K::Back)});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Step(), kReleased) << "frame " << i;
        EXPECT_EQ(Input::scrollDelta(), (Vec2{0, 0}));
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Captured{true, true, false, false, {10, 20}}));
    EXPECT_EQ(seen[1], (Captured{false, false, true, false, {12, 22}}));
    EXPECT_EQ(seen[2], (Captured{false, false, false, true, {30, 40}}));

    Input::ReleaseCapture(this);
    EXPECT_FALSE(Input::captured());
    Input::Feed(E(K::PointerDown, 50, 60));
    EXPECT_EQ(Step(), (Snapshot{true, true, false, false, {50, 60}})) << "released, the game has its pointer back";
    EXPECT_EQ(seen.size(), 3u);
}

// Fingers that cross the start or the end of a capture make no tap: a lift
// is the game's only when the game saw the press.
TEST_F(InputCaptureTest, FingersAcrossTheCaptureMakeNoTap) {
    Input::Feed(E(K::PointerDown, 10, 10));
    EXPECT_TRUE(Step().held);
    // The finger is down at this point. The game loses it without a lift, and the capture gets the
    // lift although it saw no press.
    Capture();
    Input::Feed(E(K::PointerUp, 10, 10));
    EXPECT_EQ(Step(), (Snapshot{false, false, false, false, {10, 10}})) << "let go when the capture began";
    EXPECT_EQ(seen.back(), (Captured{false, false, true, false, {10, 10}}));

    Input::Feed(E(K::PointerDown, 20, 20));
    Step();
    EXPECT_EQ(seen.back(), (Captured{true, true, false, false, {20, 20}}));
    Input::ReleaseCapture(this);
    // After the release the game follows the pointer's position again, but held stays off until a
    // press of its own.
    Input::Feed(E(K::PointerMove, 25, 25));
    EXPECT_EQ(Step(), (Snapshot{false, false, false, false, {25, 25}})) << "a press the game never saw is not held";
    Input::Feed(E(K::PointerUp, 25, 25));
    EXPECT_EQ(Step(), (Snapshot{false, false, false, false, {25, 25}})) << "nor is its lift the game's";
    // A complete tap afterwards works as usual, so no mark of the ignored finger is left behind.
    Input::Feed({E(K::PointerDown, 30, 30), E(K::PointerUp, 30, 30)});
    EXPECT_EQ(Step(), (Snapshot{true, true, false, false, {30, 30}}));
    EXPECT_EQ(Step(), (Snapshot{false, false, true, false, {30, 30}}));
}

// A full-screen ad pauses the game and still needs its close button.
TEST_F(InputCaptureTest, ACaptureSeesTouchesWhileTheGameIsPaused) {
    Capture();
    Input::Feed({E(K::Pause), E(K::PointerDown, 10, 20), E(K::PointerUp, 10, 20), E(K::Resume)});
    // The resume waits behind the lift: after two steps the application is still paused, and the
    // third step ends it. The capture function is not called in that pause frame beyond the two
    // samples counted below.
    Step();
    Step();
    EXPECT_TRUE(engine.applicationPaused());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].pressed);
    EXPECT_TRUE(seen[1].released);
    Step();
    EXPECT_FALSE(engine.applicationPaused());
}

TEST_F(InputCaptureTest, OneOwnerAtATime) {
    int other = 0, calls = 0;
    Capture();
    {
        // Collects the log for this block, so that each refusal can be matched with its warning.
        LogCapture log;
        EXPECT_FALSE(Input::SetCapture(&other, [&](const PointerSample&, bool) { ++calls; }));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "already captured"));
        EXPECT_FALSE(Input::SetCapture(nullptr, [&](const PointerSample&, bool) { ++calls; }));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "needs an owner"));
    }
    Input::ReleaseCapture(&other);
    EXPECT_EQ(Input::captureOwner(), this) << "only the owner releases it";
    // The refused functions were not kept: this step reaches the first capture and leaves calls at
    // 0.
    Step();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(calls, 0);

    // The owner may replace its function, and may let go from inside it.
    ASSERT_TRUE(Input::SetCapture(this, [this, &calls](const PointerSample&, bool) {
        ++calls;
        Input::ReleaseCapture(this);
    }));
    // The first step calls the new function, which lets go from inside the call; the second finds
    // no capture, so calls stays at 1.
    Step();
    Step();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Input::captured());
    // With the capture free, another owner may take it. Install then drops it without being asked
    // by that owner.
    EXPECT_TRUE(Input::SetCapture(&other, [](const PointerSample&, bool) {}));
    Input::Install(engine);
    EXPECT_FALSE(Input::captured()) << "a new installation starts without a capture";
}

// A cover over the bottom left corner: a gesture that begins on it is its
// own, from the press to the lift, wherever the pointer goes meanwhile.
class InputCoverTest : public InputCaptureTest {
protected:
    InputCoverTest() {
        // The first function is asked for the area as it is at the moment, so changing area moves
        // the cover without adding it again. The second receives the samples of gestures that
        // belong to the cover; they carry no back key, so that field is filled with false.
        cover = Input::AddCover([this] { return area; },
                                [this](const PointerSample& p) { covered.push_back({p.pressed, p.held, p.released, false, p.position}); });
    }
    ~InputCoverTest() override { Input::RemoveCover(cover); }
    int cover = 0;
    std::vector<Rect> area{{0, 0, 100, 50}};
    std::vector<Captured> covered;
};

TEST_F(InputCoverTest, APressOnACoverIsItsOwnToTheLift) {
    EXPECT_TRUE(Input::Covered({10, 10}));
    EXPECT_FALSE(Input::Covered({10, 60}));
    // Two frames result: the press alone, then the move, the back key and the lift together. The
    // back key still goes to the game in the frame whose lift goes to the cover.
    Input::Feed({E(K::PointerDown, 10, 10), E(K::PointerMove, 300, 300), E(K::Back), E(K::PointerUp, 300, 300)});
    EXPECT_EQ(Step(), kReleased) << "the game sees no press";
    EXPECT_EQ(Step(), (Snapshot{false, false, false, true, {640, 360}})) << "nor the lift; the back key stays its own";
    EXPECT_EQ(covered, (std::vector<Captured>{{true, true, false, false, {10, 10}},
                                              {false, false, true, false, {300, 300}}}));
    // The owner is chosen at the press and does not change: this gesture starts at x 200, beyond
    // the cover's 100, and ends inside it.
    Input::Feed({E(K::PointerDown, 200, 200), E(K::PointerMove, 10, 10), E(K::PointerUp, 10, 10)});
    EXPECT_EQ(Step(), (Snapshot{true, true, false, false, {200, 200}})) << "a press beside the cover is the game's";
    EXPECT_EQ(Step(), (Snapshot{false, false, true, false, {10, 10}})) << "to its lift, even over the cover";
    EXPECT_EQ(covered.size(), 2u);
}

TEST_F(InputCoverTest, ACoverThatGoesMidGestureLeavesTheGameOutOfItAndACaptureComesFirst) {
    Input::Feed({E(K::PointerDown, 10, 10), E(K::PointerUp, 10, 10)});
    Step();
    area.clear();  // the strip has gone
    EXPECT_EQ(Step(), kReleased) << "a lift of a press the game never saw is not its own";
    // The cover still received the lift after its area had become empty: one entry for the press
    // and one for the lift.
    EXPECT_EQ(covered.size(), 2u);

    area = {{0, 0, 100, 50}};
    Capture();
    Input::Feed({E(K::PointerDown, 10, 10), E(K::PointerUp, 10, 10)});
    // Two steps for the press and the lift; both go to seen, and covered keeps its count.
    Step();
    Step();
    EXPECT_EQ(covered.size(), 2u) << "a capture takes the pointer from the covers";
    EXPECT_EQ(seen.size(), 2u);
    Input::ReleaseCapture(this);
    Input::RemoveCover(cover);
    EXPECT_FALSE(Input::Covered({10, 10}));
    Input::Feed(E(K::PointerDown, 10, 10));
    EXPECT_TRUE(Step().down) << "without the cover the game has the press";
}

TEST(InputInstall, ReinstallingOnANewEngineStartsClean) {
    {
        // The engine is destroyed at the end of this block with the pointer still held. The next
        // Install has to cope with that and must not carry the hold over.
        Engine first;
        Input::Install(first);
        Input::Feed(DisplayEvent{K::PointerDown, 1, 1});
        first.Step(0.1f);
        EXPECT_TRUE(Input::GetPointer());
    }  // the engine goes without an Uninstall
    Engine second;
    Input::Install(second);
    EXPECT_FALSE(Input::GetPointer());
    Input::Feed(DisplayEvent{K::Back});
    second.Step(0.1f);
    EXPECT_TRUE(Input::GetBackDown());
    Input::Uninstall();
    // A frame after Uninstall must not leave the back press readable.
    second.Step(0.1f);
    EXPECT_FALSE(Input::GetBackDown());
}

}  // namespace
