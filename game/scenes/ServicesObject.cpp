#include "game/scenes/ServicesObject.h"

#include "game/scenes/MenuParts.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "services/FirebaseManager.h"
#include "services/RemoteConfigManager.h"

using namespace rl;

namespace rosalume {

void AddServices() {
    if (FirebaseManager::Instance()) return;
    GameObject* object = GameObject::Create("Services");
    DontDestroyOnLoad(object);
    object->AddComponent<FirebaseManager>();
    auto* remote = object->AddComponent<RemoteConfigManager>();
    SpritePtr offer = menu::ArtSprite(kCrossPromoArt, {kCrossPromoSize, kCrossPromoSize});
    remote->m_defaultCrossPromoImage_Android = offer;
    remote->m_defaultCrossPromoLink_Android = kCrossPromoLinkAndroid;
    remote->m_defaultCrossPromoImage_iOS = offer;
    remote->m_defaultCrossPromoLink_iOS = kCrossPromoLinkIOS;
}

}  // namespace rosalume
