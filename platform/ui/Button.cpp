#include "platform/ui/Button.h"

namespace rl {

Graphic* Button::target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Button::Awake() { ApplyTint(); }

void Button::Update() { ApplyTint(); }

void Button::OnDisable() {
    pressed_ = false;
    ApplyTint();
}

void Button::ApplyTint() {
    Graphic* g = target();
    if (!g) return;
    if (!interactable) g->stateTint = disabledColor;
    else if (pressed_) g->stateTint = pressedColor;
    else g->stateTint = normalColor;
}

void Button::Press() {
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.Raise();
}

// A button takes its whole gesture even when it is not interactable, so a
// greyed-out button does not pass taps on to what is behind it.
bool Button::Handles(PointerEventKind kind) const {
    return kind == PointerEventKind::PointerDown || kind == PointerEventKind::PointerUp ||
           kind == PointerEventKind::PointerClick;
}

void Button::OnPointerEvent(PointerEventKind kind, PointerEventData&) {
    switch (kind) {
        case PointerEventKind::PointerDown: pressed_ = interactable; break;
        case PointerEventKind::PointerUp: pressed_ = false; break;
        case PointerEventKind::PointerClick: {
            Ref<Button> self(this);  // a click may destroy the button at once
            Press();
            if (!self) return;
            break;
        }
        default: break;
    }
    ApplyTint();
}

}  // namespace rl
