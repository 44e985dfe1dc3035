#pragma once
// SystemControlKRV: the hang (ANR) tracker.
//
// The Android-side class of the same name watches the app once started and
// calls back, through the message bridge to this object's name, with
// ANRDetected(text) for each hang it finds and DebugFromJava(text) for its
// own notes; both arrive on the main thread. Each hang adds one to the count
// stored on the device, which the next start reads: HadANR() answers for
// the whole run with the count read at its start, and the ads manager's
// network choice follows the remote rule for devices that hung before.
//
// Registration: a later tracker destroys itself (and still starts the
// Android side, which is idempotent).
#include <optional>
#include <string>

#include "platform/android/JavaBridge.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace rl {
class Button;
}

namespace Vesperlin {

class SystemControlKRV : public rl::Component {
public:
    // The stored count of hangs. Never to change: it carries a device's
    // history across updates of the game.
    static constexpr const char* PP_ANR_AMOUNT = "q7Rk2VmX9pLc4TwZ";

    static SystemControlKRV* Instance() { return s_instance.Get(); }

    void Start() override;

    // Handlers of UI buttons (the ad log overlay's): each first makes its
    // button non-interactive.
    void InitSystemControlKRV(rl::Button* button);
    void CreateANR(rl::Button* button);

    bool HadANR() const { return m_anrCount > 0; }
    int anrCount() const { return m_anrCount; }

    // ---- called by the Android side, by name ----
    void ANRDetected(const std::string& info);
    void DebugFromJava(const std::string& text);

    void OnDestroy() override;
    const rl::MethodTable& Methods() const override;

private:
    std::optional<rl::android::JavaClass> m_SystemControlKRV;
    int m_anrCount = 0;

    static inline rl::Ref<SystemControlKRV> s_instance;
};

}  // namespace Vesperlin
