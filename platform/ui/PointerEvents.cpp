/*
 * Gives pointer event kinds printable names and groups the four that belong to a drag.
 */
#include "platform/ui/PointerEvents.h"

namespace rl {

const char* ToString(PointerEventKind kind) {
    switch (kind) {
        case PointerEventKind::PointerDown: return "PointerDown";
        case PointerEventKind::PointerUp: return "PointerUp";
        case PointerEventKind::PointerClick: return "PointerClick";
        case PointerEventKind::BeginDrag: return "BeginDrag";
        case PointerEventKind::Drag: return "Drag";
        case PointerEventKind::EndDrag: return "EndDrag";
        case PointerEventKind::InitializePotentialDrag: return "InitializePotentialDrag";
        case PointerEventKind::Scroll: return "Scroll";
    }
    // Reached only by a value that matches none of the enumerators, so callers get a string and
    // not null.
    return "?";
}

bool IsDragKind(PointerEventKind kind) {
    // InitializePotentialDrag counts although no drag has begun when only that kind is handled.
    return kind == PointerEventKind::BeginDrag || kind == PointerEventKind::Drag || kind == PointerEventKind::EndDrag ||
           kind == PointerEventKind::InitializePotentialDrag;
}

}  // namespace rl
