/*
 * Hides the consent button until the ads manager allows the form to be modified, then shows it and
 * stops listening. Start checks the current state first, because the event may already have been
 * raised.
 */
#include "ads/ModifyConsentButton.h"

#include "ads/AdsManager.h"

namespace Vesperlin {

// The table is built on the first call and shared by all instances.
const rl::MethodTable& ModifyConsentButton::Methods() const {
    static const auto table = rl::MethodTable::Of<ModifyConsentButton>({
        {"OnConsentFormModificationEnabled", &ModifyConsentButton::OnConsentFormModificationEnabled},
        {"ButtonClick", &ModifyConsentButton::ButtonClick},
    });
    return table;
}

void ModifyConsentButton::Start() {
    AdsManager* ads = AdsManager::Instance();
    if (ads && ads->IsConsentFormModificationEnabled()) {
        OnConsentFormModificationEnabled();
        return;
    }
    if (rl::GameObject* button = _buttonObject.Get()) button->SetActive(false);
    AdsManager::OnConsentFormModificationEnabled.Add(this, &ModifyConsentButton::OnConsentFormModificationEnabled);
}

void ModifyConsentButton::OnConsentFormModificationEnabled() {
    if (rl::GameObject* button = _buttonObject.Get()) button->SetActive(true);
    // One notification is enough; after the direct call from Start there is no listener to remove.
    AdsManager::OnConsentFormModificationEnabled.Remove(this, &ModifyConsentButton::OnConsentFormModificationEnabled);
}

void ModifyConsentButton::OnDestroy() {
    // Needed when the object goes before the event comes.
    AdsManager::OnConsentFormModificationEnabled.Remove(this, &ModifyConsentButton::OnConsentFormModificationEnabled);
}

void ModifyConsentButton::ButtonClick() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowConsentForm();
}

}  // namespace Vesperlin
