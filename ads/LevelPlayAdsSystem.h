#pragma once
// The LevelPlay adapter's static events. The manager relays every one of
// them (AdsManagerRelay.cpp); the adapter's behaviour builds on this class.
#include "ads/AdEvents.h"
#include "platform/sdk/levelplay/ImpressionData.h"

namespace Vesperlin {

class LevelPlayAdsSystem : public NetworkEvents<LevelPlayAdsSystem> {
public:
    // The impression data of one impression, passed on untouched.
    using LevelPlay_ImpressionDataReadyEvent = void(const rl::sdk::levelplay::ImpressionData& impressionData);
    static inline EventOf<LevelPlay_ImpressionDataReadyEvent> OnImpressionDataReady;
};

}  // namespace Vesperlin
