#pragma once
// What the event system hands to UI elements, and the interface through
// which an element says which pointer events it takes.
//
// The event system looks for handlers on the object under the pointer and,
// failing that, on its parents: pointer down, up and click go to the nearest
// object that handles that kind; a drag goes to the nearest object that
// handles any of the drag kinds; a wheel turn (Scroll) to the nearest object
// under the pointer that handles scrolling.
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace rl {

class Camera;

enum class PointerEventKind {
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag,
    InitializePotentialDrag,
    Scroll,
};
inline constexpr int kPointerEventKinds = 8;
const char* ToString(PointerEventKind kind);
// BeginDrag, Drag, EndDrag and InitializePotentialDrag.
bool IsDragKind(PointerEventKind kind);

struct PointerEventData {
    Vec2 position;          // screen pixels, origin bottom left
    Vec2 delta;             // movement since the last event
    Vec2 pressPosition;     // where the pointer went down
    Vec2 scrollDelta;       // Scroll only: wheel steps, y positive away from the user
    bool dragging = false;  // a drag has begun (and not ended)
    bool eligibleForClick = false;
    Ref<GameObject> pointerEnter;       // top-most hit when the pointer last went down or up
    Ref<GameObject> pointerPress;       // took the pointer down (or the click)
    Ref<GameObject> pointerDrag;        // takes the drag events
    Ref<GameObject> rawPointerPress;    // hit when the pointer went down
    // The camera of the canvas that was hit (empty for screen-space overlay
    // canvases): what handlers convert screen points with.
    Ref<Camera> pressEventCamera;
    // A handler may set this to stop the event from reaching the next
    // handler of the same object (the event system resets it per event).
    bool used = false;
};

// Implemented by components that take pointer events (buttons, scroll
// views, event triggers). Handles() must be cheap and stable during an event.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool Handles(PointerEventKind kind) const = 0;
    virtual void OnPointerEvent(PointerEventKind kind, PointerEventData& data) = 0;
};

}  // namespace rl
