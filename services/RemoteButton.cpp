/*
 * The button copies its image and link from the remote-configuration manager, either when enabled
 * or when the ready event arrives. It subscribes only if the offer had not loaded by then, and
 * PressButton opens whichever link was copied last.
 */
#include "services/RemoteButton.h"

#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "services/RemoteConfigManager.h"

namespace rl {

namespace {

void Show(const Ref<Image>& img, const SpritePtr& sprite) {
    if (Image* i = img.Get()) i->sprite = sprite;
}

}  // namespace

void RemoteButton::OnEnable() {
    RemoteConfigManager* manager = RemoteConfigManager::Instance.Get();
    if (manager && manager->m_crossPromoInfoLoaded) {
        Show(img, manager->m_crossPromoSprite);
        link = manager->m_cross_promo_linkURL;
        return;
    }
    RemoteConfigManager::OnRemoteConfigReady.Add(this, &RemoteButton::GetRemoteInfo);
    if (!manager) {
        // Keeps what it shows; a manager that loads its offer later still
        // reaches it through the event.
        Log::Warning("RemoteButton: no remote-configuration manager; the button keeps its own image and link");
        return;
    }
    Show(img, manager->m_defaultCrossPromoImage_Android);
    link = manager->m_defaultCrossPromoLink_Android;
}

// Also runs when OnEnable returned early without subscribing.
void RemoteButton::OnDisable() { RemoteConfigManager::OnRemoteConfigReady.Remove(this, &RemoteButton::GetRemoteInfo); }

void RemoteButton::GetRemoteInfo() {
    RemoteConfigManager* manager = RemoteConfigManager::Instance.Get();
    // The event is static and can be listened to without a manager; with none present, the current
    // image and link stay.
    if (!manager) return;
    Show(img, manager->m_crossPromoSprite);
    link = manager->m_cross_promo_linkURL;
}

void RemoteButton::PressButton() { Device::OpenURL(link); }

const MethodTable& RemoteButton::Methods() const {
    // Built on the first call and shared by all buttons; a handler looked up by name needs an
    // entry here.
    static const auto table = MethodTable::Of<RemoteButton>({
        {"PressButton", &RemoteButton::PressButton},
        {"GetRemoteInfo", &RemoteButton::GetRemoteInfo},
    });
    return table;
}

}  // namespace rl
