/*
 * Gates the rating popup behind two stored settings. ShowRate reads both and switches the popup's
 * object on, and DoNotShow writes the mark that makes later calls of ShowRate end early.
 */
#include "shell/RateController.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/SingleInstance.h"
#include "shell/RateFunctions.h"

namespace rl {

Ref<RateController> RateController::Instance;

const MethodTable& RateController::Methods() const {
    static const auto table = MethodTable::Of<RateController>({
        {"ShowRate", &RateController::ShowRate},
    });
    return table;
}

void RateController::Awake() { RegisterInstance(Instance, this, Duplicates::RegisterLast); }

void RateController::OnDestroy() { UnregisterInstance(Instance, this); }

void RateController::ShowRate() {
    const int tried = Settings::GetInt(PP_RateTriedShow, 0);
    if (tried == 0) {
        Settings::SetInt(PP_RateTriedShow, 1);
        Settings::Save();
        return;
    }
    // Reached from the second occasion on. A stored 1 without the PP_NoShow mark goes on to the
    // popup; a stored 2, or a mark of 1, ends here.
    if (tried != 1 || Settings::GetInt(PP_NoShow, 0) != 0) return;
    RateFunctions* popup = rateFunctions.Get();
    if (!popup) {
        Log::Error("RateController on '{}': no rate popup set; nothing shown", gameObject().name());
        return;
    }
    popup->gameObject().SetActive(true);
}

// Static and based on settings alone, so the popup can call it with no controller registered.
void RateController::DoNotShow() {
    Settings::SetInt(PP_NoShow, 1);
    Settings::Save();
}

}  // namespace rl
