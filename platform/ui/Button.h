#pragma once
// Button: raises onClick when tapped (pointer down and up on it without a
// drag in between) while interactable. Tints its target graphic while
// pressed and while not interactable.
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace rl {

class Button : public Component, public PointerHandler {
public:
    // ---- fields ----
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // none: the Graphic on the same object
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Event<> onClick;

    bool pressed() const { return pressed_; }
    // Raises onClick as a tap would (when interactable and active).
    void Press();

    void Awake() override;
    Button() { UseUpdate(); }
    void Update() override;
    void OnDisable() override;
    bool Handles(PointerEventKind kind) const override;
    void OnPointerEvent(PointerEventKind kind, PointerEventData& data) override;

private:
    Graphic* target() const;
    void ApplyTint();
    bool pressed_ = false;
};

}  // namespace rl
