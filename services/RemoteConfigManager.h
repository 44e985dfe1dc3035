#pragma once
// RemoteConfigManager: remote configuration and the cross-promotion offer.
//
// Once the analytics service is ready it sets the defaults of the
// cross-promotion keys, fetches and activates the remote values, marks
// remote configuration ready (FirebaseManager::isRemoteReady_, which the
// ads manager waits for before it reads "AdSettings") and loads the offer:
// the image at the address given by "cross_promo_img_android" and the link
// of "cross_promo_url_android". The cross-promotion button shows the
// built-in offer until then. An address left at "DEFAULT", a failed fetch,
// a failed download or bytes that are not a picture leave the built-in
// offer in place, without a retry.
//
// Threads: the fetch ends on the service's thread; its continuation hands
// FetchComplete to the main thread, where the mark, the download, the
// sprite and OnRemoteConfigReady all happen.
//
// Registration: the first manager registers; later ones stay, unregistered.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/render/Sprite.h"
#include "platform/sdk/firebase/Task.h"

namespace rl {

// The remote-configuration keys of one platform's offer.
struct CrossPromoData {
    std::string m_link;   // key of the link
    std::string m_image;  // key of the image address
};

class RemoteConfigManager : public Component {
public:
    static Ref<RemoteConfigManager> Instance;
    static Event<> OnRemoteConfigReady;  // the remote offer has loaded
    static constexpr const char* kDefaultValue = "DEFAULT";

    // ---- fields ----
    CrossPromoData m_crossPromo_Android{"cross_promo_url_android", "cross_promo_img_android"};
    CrossPromoData m_crossPromo_iOS{"cross_promo_url_ios", "cross_promo_img_ios"};
    SpritePtr m_defaultCrossPromoImage_Android;
    std::string m_defaultCrossPromoLink_Android;
    SpritePtr m_defaultCrossPromoImage_iOS;
    std::string m_defaultCrossPromoLink_iOS;
    // How long the image may take to arrive, and how large it may be: an
    // offer is a small picture, and a slow or huge answer is a broken one.
    float m_imageTimeoutSeconds = 10;
    size_t m_imageMaxBytes = 2 * 1024 * 1024;

    // ---- the loaded offer ----
    std::string m_cross_promo_linkURL;
    bool m_crossPromoInfoLoaded = false;
    SpritePtr m_crossPromoSprite;
    const std::string& crossPromoImageUrl() const { return m_cross_promo_imgURL; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Listener of FirebaseManager::OnFirebaseInitialized.
    void IniciarRemoteConfig();
    // The fetch's continuation, on the main thread.
    void FetchComplete(const sdk::firebase::Task<bool>& task);

private:
    Routine CoCrossPromo();

    std::string m_cross_promo_imgURL;
};

}  // namespace rl
