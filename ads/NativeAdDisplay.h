#pragma once
// NativeAdDisplay: the places of a native-ad slot, where a native ad's
// headline, advertiser, body, store, price, rating, call to action, icon,
// ad-choices mark and images go, and the callbacks raised once a native ad
// has been set up in the slot. Nothing in this build fills the slot (no
// network loads native ads), so a slot stays empty and never raises.
//
// NativeAdRemoteMenuOrder: once the slot reports an ad, moves the menu
// element that carries it to the place the remote ad settings give
// (NativeAdOrder), or else to its own fallback place.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace rl {
class EventSystem;
}

namespace Vesperlin {

class NativeAdDisplay : public rl::Component {
public:
    struct NativeItemText {
        rl::Ref<rl::Text> m_display;
        rl::Ref<rl::GameObject> m_registrable;
    };
    struct NativeItemImage {
        rl::Ref<rl::Image> m_display;
        rl::Ref<rl::GameObject> m_registrable;
    };

    // ---- fields ----
    rl::Ref<rl::GameObject> m_nativeAdGO;
    NativeItemText m_headline, m_advertiser, m_body, m_store, m_price, m_stars, m_callToAction;
    NativeItemImage m_icon, m_adChoice;
    std::vector<NativeItemImage> m_images;
    rl::Ref<rl::GameObject> m_starImagesHolder;
    std::vector<rl::Ref<rl::Image>> m_starImages;
    bool _headlineActive = false, _advertiserActive = false, _bodyActive = false, _storeActive = false,
         _priceActive = false, _starsActive = false, _callToActionActive = false, _iconActive = false,
         _adChoiceActive = false, _starImagesActive = false;
    rl::Event<> OnNativeAdInitialized;
    rl::EventSystem* _eventSystem = nullptr;
    bool _isCollisionEnabled = true;
};

class NativeAdRemoteMenuOrder : public rl::Component {
public:
    // ---- fields ----
    rl::Ref<NativeAdDisplay> m_nativeAdDisplay;
    rl::Ref<rl::GameObject> m_nativeAdMenuElementGO;
    int m_menuOrder = -1;  // fallback place; negative: none

    void Awake() override;
    void OnDestroy() override;
    void SetMenuOrder();
};

}  // namespace Vesperlin
