// The ads manager's consent step: the consent information is updated, a
// required form is shown, and ads start only when the consent service
// allows requests (or when the service reports its publisher
// misconfiguration, code 3). The form can be reopened later.
#include <string>

#include "ads/AdsManager.h"
#include "platform/engine/Object.h"

namespace Vesperlin {

using rl::sdk::consent::ConsentForm;
using rl::sdk::consent::ConsentFormPtr;
using rl::sdk::consent::ConsentInformation;
using rl::sdk::consent::ConsentRequestParameters;
using rl::sdk::consent::FormError;
using rl::sdk::consent::PrivacyOptionsRequirementStatus;

namespace {

constexpr int kPublisherMisconfiguration = 3;

void Say(const std::string& text) { AdsManager::Log(text, AdLogContext::GENERAL, true); }

// The consent service's answers reach the manager only while it exists.
template <class... A>
auto While(AdsManager* manager, void (AdsManager::*step)(A...)) {
    rl::Ref<AdsManager> self(manager);
    return [self, step](A... args) {
        if (AdsManager* m = self.Get()) (m->*step)(std::move(args)...);
    };
}

}  // namespace

void AdsManager::UpdateConsentInfo() {
    ConsentRequestParameters request;
    request.TagForUnderAgeOfConsent = m_tagForChildDirectedTreatment;
    ConsentInformation::Update(request, While(this, &AdsManager::OnConsentInfoUpdated));
}

void AdsManager::OnConsentInfoUpdated(std::optional<FormError> error) {
    if (error) {
        if (error->ErrorCode == kPublisherMisconfiguration) {
            Say("Error " + std::to_string(error->ErrorCode) + ": Publishers misconfig. Initialize Ad System");
            StartInitializationRoutine();
            return;
        }
        // The run goes on without ads and the consent step does not
        // complete; the failure is at least on record.
        Say("Consent info update failed: " + std::to_string(error->ErrorCode) + ". Error msg:" + error->Message);
        return;
    }
    Say("Consent info updated");
    const PrivacyOptionsRequirementStatus status = ConsentInformation::GetPrivacyOptionsRequirementStatus();
    Say(std::string("PrivacyOptionsRequirementStatus: ") + rl::sdk::consent::ToString(status));
    if (status == PrivacyOptionsRequirementStatus::Required) m_userUnderGDPR = true;
    ConsentForm::LoadAndShowConsentFormIfRequired(While(this, &AdsManager::OnConsentGathered));
}

void AdsManager::OnConsentGathered(std::optional<FormError> error) {
    CompleteConsentProcess();
    if (error) {
        Say("Consent gathering failed: " + std::to_string(error->ErrorCode) + ". Error msg:" + error->Message);
        return;
    }
    if (m_userUnderGDPR) EnableConsentModification();
    if (ConsentInformation::CanRequestAds()) {
        Say("Can request Ads");
        StartInitializationRoutine();
    } else {
        Say("Cannot request Ads");
    }
}

void AdsManager::CompleteConsentProcess() {
    if (m_isConsentProcessCompleted) return;
    m_isConsentProcessCompleted = true;
    OnConsentProcessCompleted.Raise();
}

void AdsManager::EnableConsentModification() {
    m_consentForm = nullptr;
    m_isConsentFormModificationEnabled = true;
    OnConsentFormModificationEnabled.Raise();
}

// ---- reopening the form ----

void AdsManager::ShowConsentForm() { LoadConsentForm(); }

void AdsManager::LoadConsentForm() {
    Say("Loading Consent Form");
    ConsentForm::Load(While(this, &AdsManager::OnConsentFormLoaded));
}

void AdsManager::OnConsentFormLoaded(ConsentFormPtr form, std::optional<FormError> error) {
    if (error || !form) {
        m_consentForm = nullptr;
        const FormError e = error.value_or(FormError{0, "no form"});
        Say("Error loading consent form. Error code: " + std::to_string(e.ErrorCode) + ". Error msg:" + e.Message);
        LoadConsentForm();
        return;
    }
    Say("Consent form loaded. Showing form...");
    m_consentForm = form;
    form->Show(While(this, &AdsManager::OnShowForm));
}

void AdsManager::OnShowForm(std::optional<FormError> error) {
    if (!error) return;
    m_consentForm = nullptr;
    Say("Error showing consent form. Error code: " + std::to_string(error->ErrorCode) + ". Error msg:" + error->Message);
    LoadConsentForm();
}

}  // namespace Vesperlin
