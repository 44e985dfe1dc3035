#pragma once
// SingularAdImpressionTracker: reports the revenue of every ad impression to
// the attribution service, as the ads manager relays it from either
// network. It keeps nothing but its single-instance slot.
//
// Registration: a later tracker destroys itself (the component only) and
// reports nothing.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/sdk/admob/AdValue.h"
#include "platform/sdk/levelplay/ImpressionData.h"

namespace Vesperlin {

class SingularAdImpressionTracker : public rl::Component {
public:
    static SingularAdImpressionTracker* Instance() { return s_instance.Get(); }

    void Awake() override;
    void OnDestroy() override;

    void AdmobOnPaidEvent(const rl::sdk::admob::AdValue& adValue, const std::string& mediationAdapterClassName);
    void LevelPlayOnPaidEvent(const rl::sdk::levelplay::ImpressionData& impressionData);

    // The revenue of an AdMob impression as it is reported: micros to whole
    // units, in single precision.
    static double AdmobRevenue(int64_t micros);

private:
    bool m_listening = false;
    static inline rl::Ref<SingularAdImpressionTracker> s_instance;
};

}  // namespace Vesperlin
