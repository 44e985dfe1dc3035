/*
 * Turns Firebase's initialised event into a loaded cross-promotion offer through a chain of steps.
 * IniciarRemoteConfig starts the fetch, FetchComplete sorts out its outcome and starts
 * CoCrossPromo, and that coroutine downloads the image and publishes the result. A step that fails
 * ends the chain, so OnRemoteConfigReady is raised here only after the sprite, the link and the
 * loaded flag are set.
 */
#include "services/RemoteConfigManager.h"

#include <map>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDoor.h"
#include "platform/engine/SingleInstance.h"
#include "platform/net/ImageDownload.h"
#include "platform/sdk/firebase/Firebase.h"
#include "services/FirebaseManager.h"

namespace rl {

using sdk::firebase::FirebaseRemoteConfig;
using sdk::firebase::Task;

Ref<RemoteConfigManager> RemoteConfigManager::Instance;
Event<> RemoteConfigManager::OnRemoteConfigReady;

void RemoteConfigManager::Awake() { RegisterInstance(Instance, this, Duplicates::KeepFirst); }

void RemoteConfigManager::OnEnable() {
    FirebaseManager::OnFirebaseInitialized.Add(this, &RemoteConfigManager::IniciarRemoteConfig);
}

void RemoteConfigManager::OnDisable() {
    FirebaseManager::OnFirebaseInitialized.Remove(this, &RemoteConfigManager::IniciarRemoteConfig);
}

void RemoteConfigManager::OnDestroy() { UnregisterInstance(Instance, this); }

void RemoteConfigManager::IniciarRemoteConfig() {
    Log::Info("initRemote");
    std::map<std::string, std::string> defaults;
    // Both platforms' keys get a default, though CoCrossPromo reads just the Android pair.
    for (const CrossPromoData* keys : {&m_crossPromo_Android, &m_crossPromo_iOS}) {
        defaults[keys->m_image] = kDefaultValue;
        defaults[keys->m_link] = kDefaultValue;
    }
    FirebaseRemoteConfig::SetDefaultsAsync(defaults);  // not awaited

    // Held weakly, so a pending fetch does not keep the door alive; if the door is gone when the
    // fetch ends, the result is dropped.
    std::weak_ptr<MainThreadDoor> door = MainThreadDoor::Current();
    Ref<RemoteConfigManager> self(this);
    FirebaseRemoteConfig::FetchAndActivateAsync().ContinueWith([door, self](const Task<bool>& task) {
        if (auto d = door.lock())
            d->Post([self, task] {
                // Resolved on the main thread, because the manager may have been destroyed while
                // the fetch was running.
                if (RemoteConfigManager* m = self.Get()) m->FetchComplete(task);
            });
    });
}

void RemoteConfigManager::FetchComplete(const Task<bool>& task) {
    // The task's bool is not read: a fetch that completes with false still marks remote
    // configuration ready and goes on to the offer.
    if (!task.IsCompleted() || task.IsFaulted() || task.IsCanceled()) {
        // Remote configuration stays not ready for this run; the ads manager
        // stops waiting by its own time-out.
        if (task.IsFaulted()) Log::Warning("Remote config: the fetch failed: {}", task.Exception());
        else Log::Warning("Remote config: the fetch was {}", task.IsCanceled() ? "cancelled" : "not completed");
        return;
    }
    if (FirebaseManager* analytics = FirebaseManager::Instance()) analytics->isRemoteReady_ = true;
    else Log::Warning("Remote config: fetched, but there is no analytics manager to mark it ready");
    StartCoroutine(CoCrossPromo());
}

Routine RemoteConfigManager::CoCrossPromo() {
    m_cross_promo_imgURL = FirebaseRemoteConfig::GetValue(m_crossPromo_Android.m_image).StringValue();
    // The default doubles as the mark for "no offer", so nothing is downloaded for it.
    if (m_cross_promo_imgURL == kDefaultValue) co_return;

    net::ImageOptions options;
    options.request.timeoutSeconds = m_imageTimeoutSeconds;
    options.request.connectTimeoutSeconds = m_imageTimeoutSeconds;
    options.request.maxBodyBytes = m_imageMaxBytes;
    Operation<TexturePtr> download = net::DownloadImage(m_cross_promo_imgURL, options);
    co_await Await(download);
    // A connection or protocol error, and bytes that are not a picture, keep
    // the built-in offer; the download has said why in the log.
    if (!download.succeeded()) co_return;

    const TexturePtr& texture = download.value();
    // The rectangle spans the whole texture: a 512 by 256 image gives Rect{0, 0, 512, 256}.
    m_crossPromoSprite = Sprite::Create(texture, Rect{0, 0, static_cast<float>(texture->width()),
                                                      static_cast<float>(texture->height())},
                                        Vec2{0, 0});
    // Link and flag are set before the event is raised, so listeners can read the complete offer
    // at once.
    m_cross_promo_linkURL = FirebaseRemoteConfig::GetValue(m_crossPromo_Android.m_link).StringValue();
    m_crossPromoInfoLoaded = true;
    Log::Info("Remote config: cross-promotion offer loaded from {}", m_cross_promo_imgURL);
    OnRemoteConfigReady.Raise();
}

}  // namespace rl
