/*
 * Moves a menu element among its siblings whenever the watched slot reports an initialized ad,
 * listening from Awake to OnDestroy.
 */
#include "ads/NativeAdDisplay.h"

#include "ads/AdsManager.h"

namespace Vesperlin {

void NativeAdRemoteMenuOrder::Awake() {
    if (NativeAdDisplay* slot = m_nativeAdDisplay.Get())
        slot->OnNativeAdInitialized.Add(this, &NativeAdRemoteMenuOrder::SetMenuOrder);
}

void NativeAdRemoteMenuOrder::OnDestroy() {
    if (NativeAdDisplay* slot = m_nativeAdDisplay.Get())
        slot->OnNativeAdInitialized.Remove(this, &NativeAdRemoteMenuOrder::SetMenuOrder);
}

void NativeAdRemoteMenuOrder::SetMenuOrder() {
    const AdsManager* ads = AdsManager::Instance();
    const int remote = ads ? ads->AdsInfo().NativeAdOrder : -1;
    // Zero is a valid remote place. Remote -1 with fallback 3 gives 3; two negatives leave the
    // element unmoved.
    const int target = remote >= 0 ? remote : m_menuOrder;
    if (target < 0) return;
    if (rl::GameObject* element = m_nativeAdMenuElementGO.Get()) element->transform().SetSiblingIndex(target);
}

}  // namespace Vesperlin
