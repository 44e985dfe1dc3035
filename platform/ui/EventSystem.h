#pragma once
// The event system: turns the primary pointer into UI events.
//
// - Pointer down, up and click go to the top-most hit-testable graphic under
//   the pointer, or its nearest parent that handles the kind. Canvases are
//   searched from the top-most drawn; within one, later-drawn elements first.
// - The press picks the drag target as well: the hit element or its nearest
//   parent handling any drag kind, which gets InitializePotentialDrag at once.
// - A drag begins once the pointer has moved dragThreshold pixels from where
//   it went down: BeginDrag, then Drag on every frame it moves, EndDrag on
//   release. When the drag target is not the pressed element, the pressed one
//   gets its PointerUp as the drag begins.
// - Click: on release, to the pressed element, when the release is over an
//   element whose click handler is that same element and no drag began.
// - Scroll: a turn of the mouse wheel goes to the element under the pointer
//   or its nearest parent that handles scrolling, whether or not the pointer
//   is down; scrollDelta carries it, in wheel steps, for that event only.
//
// The input module (platform/input) calls Process once per frame in the
// input stage; tests call it with samples of their own.
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/ui/PointerEvents.h"

namespace rl {

class Canvas;
class Graphic;

struct PointerSample {
    Vec2 position;          // screen pixels, origin bottom left
    bool pressed = false;   // went down this frame
    bool held = false;      // down now
    bool released = false;  // lifted this frame
    Vec2 scrollDelta{};     // wheel steps this frame, y positive away from the user
};

struct RaycastHit {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
};

class EventSystem {
public:
    static EventSystem& Current();

    float dragThreshold = 10;  // screen pixels

    void Process(const PointerSample& sample);
    // Forgets the gesture in progress (a new engine, a new scene set).
    void Reset();
    // Ends the gesture in progress without a click, as when the game goes to
    // the background mid-touch: the pressed element is let go and a drag ends.
    void Cancel();
    const PointerEventData& pointer() const { return data_; }

    // Hit-testable graphics under a screen point, top-most first; none at a
    // point that something drawn over the UI holds (the cover test says so).
    static std::vector<RaycastHit> RaycastAll(Vec2 screen);
    static RaycastHit Raycast(Vec2 screen);
    static bool IsPointerOverUi(Vec2 screen) { return Raycast(screen).graphic != nullptr; }
    // Which screen points lie under a face drawn over the game's UI (the
    // input module's covers: a stand-in's banner strip); null: none do.
    using CoverTest = bool (*)(Vec2 screen);
    static void SetCoverTest(CoverTest test);

    // The object itself or its nearest parent with an enabled handler of
    // that kind (any drag kind for BeginDrag/Drag/EndDrag).
    static GameObject* FindHandler(GameObject* from, PointerEventKind kind);
    // Sends one event to every enabled handler of the kind on the object;
    // true when at least one took it.
    static bool Send(GameObject* target, PointerEventKind kind, PointerEventData& data);

private:
    void Press(Vec2 position);
    void Drag();
    void Release();
    void EndGesture();  // a drag in progress ends; nothing stays pressed
    void Scroll(Vec2 position, Vec2 steps);

    PointerEventData data_;
    bool down_ = false;
};

}  // namespace rl
