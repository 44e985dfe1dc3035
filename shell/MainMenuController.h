#pragma once
// MainMenuController: the princess selection menu of "MainMenu".
//
// Each time the menu becomes active the row of cards jumps far to the left
// and glides in towards its rest place with a critically damped spring; the
// glide gives way as soon as the player drags the row left, or once the row
// is within 10 units of rest, and the scroll view takes over. The spring's
// velocity is kept from one glide-in to the next. The menu also arms the
// rating popup's timer once per load of the scene and leads back to the title.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/ui/RectTransform.h"

namespace rl {

// One step of the critically damped ease-in/ease-out smoothing (Game
// Programming Gems 4), without a speed limit: moves `current` towards
// `target` over `smoothTime` seconds, carrying `velocity` between steps. A
// step that would pass the target lands on it with the velocity zero.
Vec2 SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float deltaTime);

class MainMenuController : public Component {
public:
    static Ref<MainMenuController> Instance;  // the last one created
    static constexpr Vec2 kGlideStart{-3700, 0};
    static constexpr float kGlideEndX = -10;  // the glide gives way past this x
    static constexpr float kRateDelay = 1;

    // ---- fields ----
    Ref<GameObject> splashScreen;
    Ref<RectTransform> content;
    bool activateAutoScroll = false;
    float startTimeAutoScroll = 0;
    float lastPos = 0;
    Vec2 speed{};  // the spring's velocity, never reset
    float time = 0.5f;

    // ---- operations ----
    // The back button: fade, and half a second later the title again.
    void BackToMain();
    void DelayedBackToMain();
    // Bindable from the scene; they do nothing.
    void ContentAppearAutoScroll() {}
    void LastValueChange() {}
    // The rating popup's timer: the rate controller decides whether it opens.
    void Open_Rate_Popup();

    MainMenuController() { UseUpdate(); }
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    const MethodTable& Methods() const override;
};

}  // namespace rl
