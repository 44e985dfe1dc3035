/*
 * Runs the selection menu's entrance and its way back to the title. OnEnable puts the row at its
 * start and sets activateAutoScroll, and Update moves it one SmoothDamp step a frame while that
 * flag holds. Later steps are timed through Invoke by method name: Start schedules the rating
 * popup, BackToMain the switch to the title.
 */
#include "shell/MainMenuController.h"

#include <algorithm>

#include "ads/AdsManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SingleInstance.h"
#include "platform/engine/Time.h"
#include "shell/GameManager.h"
#include "shell/RateController.h"

namespace rl {

Ref<MainMenuController> MainMenuController::Instance;

// The factor k approximates exp(-u) with a cubic polynomial. With smoothTime 0.5 and deltaTime
// 0.02, omega is 4, u is 0.08 and k about 0.923: from x -3700 at rest towards 0, temp is -296, the
// new x about -3689 and the velocity about 1093.
Vec2 SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float deltaTime) {
    // Keeps the division below away from zero. A smoothTime of 0 gives omega 20000, so at ordinary
    // frame times k is almost 0 and one step practically reaches the target.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float u = omega * deltaTime;
    const float k = 1.f / (1.f + u + 0.48f * u * u + 0.235f * u * u * u);
    const Vec2 change = current - target;
    const Vec2 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * k;
    Vec2 next = target + (change + temp) * k;
    // Past the target, seen from where the step started: stop on it.
    const Vec2 ahead = target - current, beyond = next - target;
    if (ahead.x * beyond.x + ahead.y * beyond.y > 0) {
        next = target;
        velocity = {};
    }
    return next;
}

const MethodTable& MainMenuController::Methods() const {
    static const auto table = MethodTable::Of<MainMenuController>({
        {"BackToMain", &MainMenuController::BackToMain},
        {"DelayedBackToMain", &MainMenuController::DelayedBackToMain},
        {"ContentAppearAutoScroll", &MainMenuController::ContentAppearAutoScroll},
        {"LastValueChange", &MainMenuController::LastValueChange},
        {"Open_Rate_Popup", &MainMenuController::Open_Rate_Popup},
    });
    return table;
}

void MainMenuController::Awake() {
    RegisterInstance(Instance, this, Duplicates::RegisterLast);
    if (time <= 0) Log::Warning("MainMenuController: smoothing time {} is not above 0; the row jumps in", time);
}

void MainMenuController::OnDestroy() { UnregisterInstance(Instance, this); }

void MainMenuController::OnEnable() {
    RectTransform* row = content.Get();
    if (!row) {
        Log::Error("MainMenuController on '{}': no content set; the cards do not glide in", gameObject().name());
        activateAutoScroll = false;
        return;
    }
    row->SetAnchoredPosition(kGlideStart);
    activateAutoScroll = true;
    startTimeAutoScroll = Time::time();
    // Read after the row has moved: an older x such as 0 is greater than -3700, and Update would
    // take the jump for a drag.
    lastPos = row->anchoredPosition.x;
    Log::Info("MAIN MENU !!!!!!!!!");
}

void MainMenuController::Start() { Invoke("Open_Rate_Popup", kRateDelay); }

void MainMenuController::Update() {
    if (!activateAutoScroll) return;
    RectTransform* row = content.Get();
    if (!row) {
        activateAutoScroll = false;
        return;
    }
    // A row further left than last frame is being dragged: the glide gives
    // way, after this frame's step.
    const float x = row->anchoredPosition.x;
    // lastPos is the x seen at the start of the previous update, before its step. With lastPos
    // -3700, a row at -3710 ends the glide, while one at -3689 becomes the new mark.
    if (lastPos > x) activateAutoScroll = false;
    else lastPos = x;
    row->SetAnchoredPosition(SmoothDamp(row->anchoredPosition, {0, 0}, speed, time, Time::deltaTime()));
    // The spring slows as it nears 0, so the glide is cut short: a step landing on -12 goes on,
    // one landing on -9 is the last.
    if (row->anchoredPosition.x > kGlideEndX) activateAutoScroll = false;
}

void MainMenuController::BackToMain() {
    if (GameManager* gm = GameManager::Instance.Get()) {
        if (GameObject* fade = gm->fade.Get()) fade->SetActive(true);
        gm->fromFade = true;
    } else {
        Log::Warning("MainMenuController: no GameManager; back to the title without a fade");
    }
    // The half second passes with or without a fade, while the banner is removed at once.
    Invoke("DelayedBackToMain", 0.5f);
    if (Vesperlin::AdsManager* ads = Vesperlin::AdsManager::Instance()) ads->DestroyBanner();
}

void MainMenuController::DelayedBackToMain() {
    gameObject().SetActive(false);
    if (GameObject* title = splashScreen.Get()) title->SetActive(true);
    else Log::Error("MainMenuController: no title screen set; the menu closes onto nothing");
}

void MainMenuController::Open_Rate_Popup() {
    if (RateController* rate = RateController::Instance.Get()) rate->ShowRate();
    else Log::Info("MainMenuController: Open_Rate_Popup: no rate controller in the scene; nothing shown");
}

}  // namespace rl
