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
// Positions are screen pixels of the game view, origin bottom left, y up.
#include <functional>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Display.h"

namespace rl {

class Engine;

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
    // installation) and starts from a released pointer at the view centre.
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
};

}  // namespace rl
