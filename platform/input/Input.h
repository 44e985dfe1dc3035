#pragma once
// Input: the primary pointer (the left mouse button or the first touch), the
// mouse wheel and the back key, as a per-frame snapshot taken in the
// engine's input stage.
//
// Events reach it through Feed (the display's window events, an input
// script's); the input stage applies them in order until a change of the
// pointer (down or up) or a second back press, and the rest waits for the
// next frame. So a down and an up fed together make a press in one frame and
// a lift in the next, as a real finger would, and the press happens where
// the pointer went down even when moves follow it in the queue. Wheel turns
// of one frame add up and move the pointer to where the wheel turned. Focus and pause
// events go to every component's OnApplicationFocus / OnApplicationPause.
// After the snapshot, the event system turns the pointer into UI events.
//
// Capture: something drawn over the whole game (a consent form, a
// full-screen ad) takes the player's input for as long as it shows:
//
//   Input::SetCapture(this, [this](const PointerSample& p, bool back) { ... });
//   ...
//   Input::ReleaseCapture(this);
//
// While captured, the capturing function is called once in every input
// stage with what the game would have seen (the pointer, the wheel, the back
// key), even while the application is paused, and the game sees a released
// pointer: no presses, lifts, wheel turns or back presses, the position
// where it last saw the pointer, and no UI events. A finger the game held
// when the capture began is let go without a tap; one still down when the
// capture ends stays the capture's, so the game's next press is a new one.
// One capture at a time: a second owner is refused while the first holds it.
//
// Covers: a stand-in's face that lies over part of the game (a banner strip)
// owns the presses that land on it:
//
//   int id = Input::AddCover([] { return stripRects; }, [](const PointerSample& p) { ... });
//   ...
//   Input::RemoveCover(id);
//
// A press at a point that a cover's rectangles hold (the cover added last
// wins where they overlap) makes a gesture of that cover's: its function is
// called in every input stage from the press to the lift, and the game sees
// a released pointer throughout, as under a capture. UI raycasts find
// nothing at a covered point. A capture comes first: it takes the pointer
// from a cover's gesture, and covers see nothing while it holds the input.
//
// Positions are screen pixels of the game view, origin bottom left, y up.
#include <functional>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Display.h"

namespace rl {

class Engine;
struct PointerSample;  // platform/ui/EventSystem.h

class Input {
public:
    // ---- queries (this frame's snapshot) ----
    static bool GetPointerDown();  // went down this frame
    static bool GetPointer();      // is down
    static bool GetPointerUp();    // was lifted this frame
    static Vec2 pointerPosition();
    static Vec2 scrollDelta();     // wheel steps this frame (see DisplayEvent)
    static bool GetBackDown();     // back key pressed this frame

    // Registers the input stage hook on this engine (replacing an earlier
    // installation) and starts from a released pointer at the view centre,
    // with nothing capturing it.
    static void Install(Engine& engine);
    static void Uninstall();
    static bool installed();

    // Queues an event for the next input stage. Quit and Resized are the
    // host's business and are ignored here. Main thread.
    static void Feed(const DisplayEvent& event);
    static void Feed(const std::vector<DisplayEvent>& events);
    static size_t pending();

    // Called at the start of every input stage, before the queue is applied:
    // where scripted input feeds what is due. Returns an id.
    static int AddSource(std::function<void()> source);
    static void RemoveSource(int id);

    // ---- capture (main thread) ----
    using CaptureFn = std::function<void(const PointerSample& pointer, bool backPressed)>;
    // Takes the input for `owner` (any address that names it) from the next
    // input stage on. The same owner may replace its function; another owner
    // is refused (false, and a warning) until the first releases it.
    static bool SetCapture(const void* owner, CaptureFn fn);
    // Gives the input back to the game; nothing when `owner` does not hold it.
    static void ReleaseCapture(const void* owner);
    static bool captured();
    static const void* captureOwner();

    // ---- covers (main thread) ----
    // `where` tells the screen rectangles the cover holds at the moment it is
    // asked (none: it holds nothing). Covers stay across installations, until
    // their owner removes them. Returns an id.
    using CoverArea = std::function<std::vector<Rect>()>;
    using CoverFn = std::function<void(const PointerSample& pointer)>;
    static int AddCover(CoverArea where, CoverFn fn);
    static void RemoveCover(int id);
    // Whether a cover holds this screen point now.
    static bool Covered(Vec2 screen);
};

}  // namespace rl
