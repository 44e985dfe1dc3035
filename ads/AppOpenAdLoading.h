#pragma once
// AppOpenAdLoading: the loading cover of a launch. The first time in a run
// that it starts while the ads manager uses app-open ads, it covers the
// game for a moment; on every N-th launch (the manager's
// m_appOpenAdFrequency) it also gives an app-open ad that moment to load and
// shows it, and stays until the ad closes. It calls m_StopApp as it begins
// and m_InitApp once it is done (at once when there is no cover).
//
// A cover whose ad was asked for but never opened (the adapter declined, or
// the ad failed to show) would wait for a close that never comes: it lets go
// after kReleaseSeconds of game time instead. An ad on screen pauses the
// game, so that wait does not run out while the ad is up.
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace Vesperlin {

class AppOpenAdLoading : public rl::Component {
public:
    // The stored launch counter. Never to change: it carries a device's
    // launches across updates of the game.
    static constexpr const char* PP_TIMES_OPENED = "vsp.aoa#L4unchC0unt~q7Z";
    static constexpr float kReleaseSeconds = 4;

    using ActionList = std::vector<std::function<void()>>;

    // ---- fields ----
    rl::Ref<rl::GameObject> m_loadingObject;
    float m_maxTimeInSeconds = 2;
    ActionList m_StopApp;
    ActionList m_InitApp;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Show();
    void Hide();
    void StopApp();
    void InitApp();

    bool covering() const;

private:
    rl::Routine WaitAndHide(bool isFake, bool appOpenAdLoaded);
    rl::Routine ReleaseIfTheAdNeverOpens();
    void OnAppOpenAdLoaded();
    void OnAppOpenAdClosed();
    void AskForTheAd();

    rl::RoutineHandle m_waitForAppOpenAdCR;
    rl::RoutineHandle m_release;
    bool m_listeningLoaded = false;
};

}  // namespace Vesperlin
