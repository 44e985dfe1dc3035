// What the window's SDL events mean to the game, from made-up events: no
// window is opened.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/WindowEvents.h"

namespace rl {
namespace {

using K = DisplayEvent::Kind;

// There is no default case, so a compiler can warn when a kind is added without a name here. The
// "?" is reached only by a value outside the listed kinds.
const char* Name(K k) {
    switch (k) {
        case K::PointerDown: return "down";
        case K::PointerUp: return "up";
        case K::PointerMove: return "move";
        case K::Scroll: return "scroll";
        case K::Back: return "back";
        case K::FocusLost: return "focus lost";
        case K::FocusGained: return "focus gained";
        case K::Pause: return "pause";
        case K::Resume: return "resume";
        case K::Quit: return "quit";
        case K::Resized: return "resized";
    }
    return "?";
}

// "down 100,620", "scroll 10,20 0,1.5", "pause": easy to compare and to read.
std::string Show(const DisplayEvent& e) {
    // std::to_string writes six decimals. Cutting the trailing zeros stops at the point, so
    // "620.000000" becomes "620." and then "620", while "1.500000" becomes "1.5". The expected
    // strings are therefore strict: one float step above 100 would print as "100.000008".
    auto num = [](float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    };
    std::string s = Name(e.kind);
    // Only pointer and scroll events show a position. For the other kinds the name alone is
    // compared, so coordinates set on them would go unnoticed.
    if (e.kind == K::PointerDown || e.kind == K::PointerUp || e.kind == K::PointerMove || e.kind == K::Scroll)
        s += " " + num(e.x) + "," + num(e.y);
    if (e.kind == K::Scroll) s += " " + num(e.wheelX) + "," + num(e.wheelY);
    return s;
}

using Shown = std::vector<std::string>;

// ---- made-up SDL events ----

constexpr Uint32 kMouse = 0;  // the real mouse's instance id
// Fingers come from kScreen unless a test says otherwise; kPad plays a touch device that is not
// the screen.
constexpr SDL_TouchID kScreen = 1, kPad = 2;

// Positions are in window units with y growing downwards, as SDL reports them, while the expected
// events count y upwards from the bottom of the view.
SDL_Event Button(Uint32 type, int x, int y, Uint32 which = kMouse, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event Down(int x, int y, Uint32 which = kMouse) { return Button(SDL_MOUSEBUTTONDOWN, x, y, which); }
SDL_Event Up(int x, int y, Uint32 which = kMouse) { return Button(SDL_MOUSEBUTTONUP, x, y, which); }
SDL_Event Motion(int x, int y, Uint32 which = kMouse) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// SDL gives finger positions as fractions of the window, not in units. A test that means the point
// 100,220 in a 1280x960 window writes 100 / 1280.f and 220 / 960.f.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float fx, float fy, SDL_TouchID device = kScreen) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = fx;
    e.tfinger.y = fy;
    return e;
}
SDL_Event Wheel(int x, int y, float dx, float dy, bool flipped = false, Uint32 which = kMouse) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    e.wheel.preciseX = dx;
    e.wheel.preciseY = dy;
    // The whole-number fields lose the fraction: a turn of -0.5 becomes 0. A smooth wheel's small
    // turns are thus visible only in the precise fields.
    e.wheel.x = static_cast<Sint32>(dx);
    e.wheel.y = static_cast<Sint32>(dy);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    // Wheel events carry the mouse position only from SDL 2.26 on. With an older SDL the position
    // has to come from an earlier motion event, and the casts merely silence the unused
    // parameters.
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
#else
    (void)x;
    (void)y;
#endif
    return e;
}
SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
// A held key arrives as further key-down events with the repeat flag set.
SDL_Event Key(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// A window of w x h units, `scale` drawable pixels a unit, the 16:9 view
// letterboxed inside it.
WindowGeometry Geometry(int w, int h, int scale = 1) {
    WindowGeometry g;
    g.windowWidth = w;
    g.windowHeight = h;
    g.drawableWidth = w * scale;
    g.drawableHeight = h * scale;
    // The box is fitted in drawable pixels while mouse events come in window units, so both sizes
    // have to be filled in for positions to be scaled between them.
    g.box = Letterbox::Fit(g.drawableWidth, g.drawableHeight);
    return g;
}

// A 1280x960 window: a 1280x720 view with 120-unit bars above and below.
const WindowGeometry kTall = Geometry(1280, 960);

// The caller owns the translator, so what it remembers, such as who holds the pointer, carries
// over from one call to the next. An event may add nothing to the output, so the result can be
// shorter than the input.
Shown Translate(WindowEvents& events, const std::vector<SDL_Event>& in, const WindowGeometry& g = kTall) {
    std::vector<DisplayEvent> out;
    for (const SDL_Event& e : in) events.Translate(e, g, out);
    Shown shown;
    for (auto& e : out) shown.push_back(Show(e));
    return shown;
}

// Starts from a fresh translator, for sequences that must not depend on earlier ones.
Shown Translate(const std::vector<SDL_Event>& in, const WindowGeometry& g = kTall) {
    WindowEvents events;
    return Translate(events, in, g);
}

// Where a press lands decides the whole gesture. One that starts on a bar is dropped along with
// its lift, even if the finger lifts inside the view. One that starts inside is followed
// everywhere, with positions clamped to the view's edge.
TEST(WindowEvents, MouseAndFingerMapThroughTheLetterboxIntoViewPixels) {
    struct Case {
        const char* name;
        WindowGeometry window;
        std::vector<SDL_Event> in;
        Shown out;
    };
    // In the first row 220 less the 120-unit bar is 100 below the view's top, and 720 - 100 = 620
    // from the bottom. At 1600x720 the side bars are 160 wide, so x = 160 maps to 0 and 1440 to
    // 1280; the edges themselves count as inside. At two pixels a unit, 50,30 becomes 100,60, and
    // 720 - 60 = 660.
    const Case cases[] = {
        {"bars above and below", kTall, {Down(100, 220)}, {"down 100,620"}},
        {"a finger there", kTall, {Finger(SDL_FINGERDOWN, 7, 100 / 1280.f, 220 / 960.f)}, {"down 100,620"}},
        {"bars left and right", Geometry(1600, 720), {Down(160, 0)}, {"down 0,720"}},
        {"a finger there", Geometry(1600, 720), {Finger(SDL_FINGERDOWN, 7, 1440 / 1600.f, 1.f)}, {"down 1280,0"}},
        {"two pixels a unit", Geometry(640, 360, 2), {Down(50, 30)}, {"down 100,660"}},
        {"a finger there", Geometry(640, 360, 2), {Finger(SDL_FINGERDOWN, 7, 50 / 640.f, 30 / 360.f)}, {"down 100,660"}},
        {"a press on a bar is none", kTall, {Down(100, 50), Up(100, 50)}, {}},
        {"a touch on a bar is none", kTall,
         {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.05f), Finger(SDL_FINGERUP, 7, 0.5f, 0.5f)}, {}},
        {"other buttons are not the finger", kTall,
         {Button(SDL_MOUSEBUTTONDOWN, 100, 220, kMouse, SDL_BUTTON_RIGHT), Button(SDL_MOUSEBUTTONUP, 100, 220, kMouse, SDL_BUTTON_RIGHT)},
         {}},
        {"moves and lifts outside the view stay at its edge", kTall,
         {Down(100, 220), Motion(-40, 20), Up(1400, 990)}, {"down 100,620", "move 0,720", "up 1280,0"}},
        {"so do a finger's", kTall,
         {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), Finger(SDL_FINGERMOTION, 7, 0.f, 0.f), Finger(SDL_FINGERUP, 7, 1.f, 1.f)},
         {"down 640,360", "move 0,720", "up 1280,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several rows press and never lift, so each needs its own translator: a pointer still
        // held from one row would swallow the press in the next.
        EXPECT_EQ(Translate(c.in, c.window), c.out);
    }
}

TEST(WindowEvents, OneTouchIsOnePointer) {
    // What SDL sends for a tap with a finger: the mouse events it makes up
    // for programs that know only a mouse come first, then the finger's own.
    const Uint32 touch = SDL_TOUCH_MOUSEID;
    // The made-up mouse events are known by their SDL_TOUCH_MOUSEID and dropped, the wheel
    // included. Were they let through, the mouse would take the pointer before the finger's own
    // press arrived. For the move, 230 - 120 = 110 below the top gives 720 - 110 = 610.
    Shown shown = Translate({
        Motion(100, 220, touch), Down(100, 220, touch), Finger(SDL_FINGERDOWN, 7, 100 / 1280.f, 220 / 960.f),
        Motion(110, 230, touch), Finger(SDL_FINGERMOTION, 7, 110 / 1280.f, 230 / 960.f),
        Up(110, 230, touch), Finger(SDL_FINGERUP, 7, 110 / 1280.f, 230 / 960.f),
        Wheel(110, 230, 0, 1, false, touch),
    });
    EXPECT_EQ(shown, (Shown{"down 100,620", "move 110,610", "up 110,610"}));
}

TEST(WindowEvents, WhoeverPressesFirstHoldsThePointerUntilItLifts) {
    // One translator serves all three rounds, so each round also shows that the one before it
    // released the pointer. In the first, the wheel at 900,480 lies inside the view and is dropped
    // only because a finger is down. Finger 1 moves to 0.3 * 1280 = 384.
    WindowEvents events;
    // A second finger, the mouse and its wheel while the first finger is down.
    EXPECT_EQ(Translate(events, {Finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f), Finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f),
                                 Finger(SDL_FINGERMOTION, 2, 0.8f, 0.5f), Motion(900, 480), Down(900, 480),
                                 Wheel(900, 480, 0, 2), Up(900, 480), Finger(SDL_FINGERUP, 2, 0.8f, 0.5f),
                                 Finger(SDL_FINGERMOTION, 1, 0.3f, 0.5f), Finger(SDL_FINGERUP, 1, 0.3f, 0.5f)}),
              (Shown{"down 320,360", "move 384,360", "up 384,360"}));
    // Now the other finger may take it; then the mouse, and fingers wait.
    EXPECT_EQ(Translate(events, {Finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f), Finger(SDL_FINGERUP, 2, 0.75f, 0.5f)}),
              (Shown{"down 960,360", "up 960,360"}));
    // The lift of a finger that never held the pointer must not release it: the mouse goes on to
    // report its move and its own lift.
    EXPECT_EQ(Translate(events, {Down(100, 480), Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f),
                                 Finger(SDL_FINGERUP, 3, 0.5f, 0.5f), Motion(200, 480), Up(200, 480)}),
              (Shown{"down 100,360", "move 200,360", "up 200,360"}));
}

TEST(WindowEvents, TouchesThatAreNotOnTheScreenAreLeftToTheMouse) {
    WindowEvents events;
    // The translator asks this function about a touch's device. Here only kScreen counts as a
    // screen, whatever devices the machine running the test has.
    events.isTouchScreen = [](SDL_TouchID id) { return id == kScreen; };
    EXPECT_EQ(Translate(events, {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, kPad), Finger(SDL_FINGERUP, 1, 0.5f, 0.5f, kPad),
                                 // and the touches SDL makes up from the mouse when asked to
                                 Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
                                 Finger(SDL_FINGERUP, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)}),
              Shown{});
    // The same translator takes a touch on the screen at once, so the ignored ones left no pointer
    // held.
    EXPECT_EQ(Translate(events, {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, kScreen)}), (Shown{"down 640,360"}));
}

TEST(WindowEvents, TheWheelTurnsWhereTheMouseIs) {
    struct Case {
        const char* name;
        int x, y;
        float dx, dy;
        bool flipped;
        Shown out;
    };
    // A flipped wheel has both axes negated, so 1,-2 is reported as -1,2. A turn of zero gives no
    // event, and neither does one over a bar: y = 50 lies within the top 120 units.
    const Case cases[] = {
        {"away from the user", 100, 220, 0, 1, false, {"scroll 100,620 0,1"}},
        {"a smooth wheel's fractions, sideways too", 100, 220, -0.5f, 0.25f, false, {"scroll 100,620 -0.5,0.25"}},
        {"a flipped wheel turned back", 100, 220, 1, -2, true, {"scroll 100,620 -1,2"}},
        {"over a bar", 100, 50, 0, 1, false, {}},
        {"no turn at all", 100, 220, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowEvents events;
        // The mouse got there first, as it does (older SDLs say no more).
        Translate(events, {Motion(c.x, c.y)});
        // Only this call's events are compared. Whatever the motion before it produced is
        // discarded, so the row checks the wheel alone.
        EXPECT_EQ(Translate(events, {Wheel(c.x, c.y, c.dx, c.dy, c.flipped)}), c.out);
    }
}

TEST(WindowEvents, AMinimisedOrHiddenWindowPausesOnceUntilItIsBack) {
    struct Case {
        const char* name;
        std::vector<Uint8> window;
        Shown out;
    };
    // Pause and resume mark changes of state, not single window events. Minimised followed by
    // hidden gives one pause, and the first sign of return gives the one resume. Maximised and
    // restored count as a return only after a pause; in view they mean nothing. Focus is reported
    // separately and does not affect this.
    const Case cases[] = {
        {"shown when it opens", {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_EXPOSED}, {}},
        {"minimised, then restored: each reported twice over",
         {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN},
         {"pause", "resume"}},
        {"hidden, shown, minimised, back maximised",
         {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED},
         {"pause", "resume", "pause", "resume"}},
        {"maximised and restored while in view", {SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_RESTORED}, {}},
        {"focus comes and goes apart from pause",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED},
         {"focus lost", "pause", "resume", "focus gained"}},
        {"a change of size is the window's own", {SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESIZED}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SDL_Event> in;
        for (Uint8 w : c.window) in.push_back(Window(w));
        // Each row begins with a translator that takes the window to be in view, which is why an
        // opening "shown" gives no resume.
        EXPECT_EQ(Translate(in), c.out);
    }
}

TEST(WindowEvents, EscapeAndTheBackKeyAreBackAndClosingIsQuit) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Five events give three results: the repeat of a held Escape is dropped, so holding it goes
    // back one step only, and the space bar means nothing here.
    EXPECT_EQ(Translate({Key(SDLK_ESCAPE), Key(SDLK_ESCAPE, true), Key(SDLK_AC_BACK), Key(SDLK_SPACE), quit}),
              (Shown{"back", "back", "quit"}));
}

// The same through a real window on a throwaway X server (it moves the
// pointer, so only when asked):
//   ROSALUME_WINDOW_TEST=1 xvfb-run -a ctest -R WindowEvents
TEST(WindowEvents, ARealWindowReportsItsWheelAndItsHiding) {
    const char* want = std::getenv("ROSALUME_WINDOW_TEST");
    const char* x = std::getenv("DISPLAY");
    // Skips unless the variable is exactly "1" and DISPLAY names something, so an ordinary test
    // run neither opens a window nor moves the user's pointer.
    if (!want || std::string(want) != "1" || !x || !*x)
        GTEST_SKIP() << "set ROSALUME_WINDOW_TEST=1 and run under xvfb-run to include this test";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool missing";
    std::string error;
    auto display = CreateWindowDisplay(640, 480, error);  // a 640x360 view, 60-unit bars
    ASSERT_TRUE(display) << error;
    // Polls until an event of interest arrives (or a second has gone by).
    auto await = [&](const std::function<bool(const DisplayEvent&)>& wanted) -> Shown {
        Shown seen;
        // A hundred polls with 10 ms between them make up the second. If nothing wanted arrives
        // the list comes back empty, so a missing event fails the comparison instead of hanging
        // the test.
        for (int i = 0; i < 100; ++i) {
            std::vector<DisplayEvent> events;
            display->PollEvents(events);
            bool found = false;
            for (auto& e : events)
                if (wanted(e)) {
                    // The rest of the batch is still looked at before returning, so a pause
                    // reported twice in one poll shows up as two entries and fails.
                    seen.push_back(Show(e));
                    found = true;
                }
            if (found) return seen;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return seen;
    };
    // The kind is captured by value because the returned predicate outlives this call's parameter.
    auto kind = [](K k) { return [k](const DisplayEvent& e) { return e.kind == k; }; };
    // Matches both kinds, so a resume where a pause is due appears in the result instead of being
    // passed over.
    auto pauses = [](const DisplayEvent& e) { return e.kind == K::Pause || e.kind == K::Resume; };
    // Nothing satisfies this predicate, so the call drains events for the full second and leaves
    // none from the opening to be taken for later ones.
    await([](const DisplayEvent&) { return false; });  // let it settle: shown, exposed

    // Button 4 is the wheel turned up in X. The pointer is at 100,120 in the window: 120 less the
    // 60-unit bar is 60 below the view's top, and 360 - 60 = 300. The exit status is asserted so
    // that a failed xdotool command is not taken for a missing event.
    ASSERT_EQ(0, std::system("xdotool search --name '^Rosalume$' mousemove --window %1 100 120 click 4 >/dev/null 2>&1"));
    EXPECT_EQ(await(kind(K::Scroll)), (Shown{"scroll 100,300 0,1"})) << "wheel up: one step away from the user";

    // Unmapping hides the window without minimising it, and --sync waits until that has happened
    // before polling starts.
    ASSERT_EQ(0, std::system("xdotool search --name '^Rosalume$' windowunmap --sync %1 >/dev/null 2>&1"));
    EXPECT_EQ(await(pauses), (Shown{"pause"}));
    ASSERT_EQ(0, std::system("xdotool search --name '^Rosalume$' windowmap --sync %1 >/dev/null 2>&1"));
    EXPECT_EQ(await(pauses), (Shown{"resume"}));
}

}  // namespace
}  // namespace rl
