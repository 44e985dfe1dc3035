/*
 * Starts the Android-side hang tracker through static Java calls and handles what it sends back.
 * Start reads the stored count before it starts the Java side, and ANRDetected builds on that
 * count, stores the result and then reports it to analytics if a FirebaseManager exists.
 */
#include "ads/SystemControlKRV.h"

#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/SingleInstance.h"
#include "platform/ui/Button.h"
#include "services/FirebaseManager.h"

namespace Vesperlin {

namespace {
constexpr const char* kAndroidClass = "SystemControlKRV";
}

const rl::MethodTable& SystemControlKRV::Methods() const {
    // These strings must match the names the Android side calls, or its messages find no handler.
    static const auto table = rl::MethodTable::Of<SystemControlKRV>({
        {"ANRDetected", &SystemControlKRV::ANRDetected},
        {"DebugFromJava", &SystemControlKRV::DebugFromJava},
    });
    return table;
}

void SystemControlKRV::Start() {
    if (s_instance && s_instance.Get() != this) rl::Destroy(this);
    else s_instance = this;
    m_anrCount = rl::Settings::GetInt(PP_ANR_AMOUNT, 0);
    m_SystemControlKRV.emplace(kAndroidClass);
    m_SystemControlKRV->CallStatic("create");
    m_SystemControlKRV->CallStatic("start");
}

void SystemControlKRV::OnDestroy() { rl::UnregisterInstance(s_instance, this); }

void SystemControlKRV::InitSystemControlKRV(rl::Button* button) {
    if (button) button->interactable = false;
    // The Java wrapper is empty until Start has run; a press before then only disables the button.
    if (m_SystemControlKRV) m_SystemControlKRV->CallStatic("start");
}

void SystemControlKRV::CreateANR(rl::Button* button) {
    if (button) button->interactable = false;
    if (m_SystemControlKRV) m_SystemControlKRV->CallStatic("forceANR");
}

void SystemControlKRV::ANRDetected(const std::string& info) {
    rl::Log::Warning("[ANR tracker]: {}", info);
    // The count read at start stays as it was: HadANR() keeps its answer for
    // the run, and a second hang of the run stores the same number again.
    const int count = m_anrCount + 1;
    // A run that starts with 2 stores 3 at its first hang and 3 again at its second. Saving at
    // once keeps the count even if the hung process is killed soon afterwards.
    rl::Settings::SetInt(PP_ANR_AMOUNT, count);
    rl::Settings::Save();
    if (rl::FirebaseManager* analytics = rl::FirebaseManager::Instance())
        analytics->LogEvent("ANR", "count", std::to_string(count));
}

void SystemControlKRV::DebugFromJava(const std::string& text) { rl::Log::Warning("[FROM JAVA]: {}", text); }

}  // namespace Vesperlin
