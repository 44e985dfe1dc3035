#include "shell/ParentalController.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/anim/Animator.h"
#include "platform/device/Device.h"
#include "platform/engine/Clock.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rl {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void Trigger(const Ref<Animator>& animator, const char* name) {
    if (Animator* a = animator.Get()) a->SetTrigger(name);
}

void SetActive(const Ref<GameObject>& object, bool on) {
    if (GameObject* o = object.Get()) o->SetActive(on);
}

// A year from 100 to 18 years before the current one. The difference is
// taken in 32-bit arithmetic and compared unsigned, so a year after the
// current one (a negative difference) fails like a child's.
bool PlausibleAdultYear(int32_t year, int32_t current) {
    const uint32_t age = static_cast<uint32_t>(current) - static_cast<uint32_t>(year) - 18u;
    return age <= 82u;
}

}  // namespace

const MethodTable& ParentalController::Methods() const {
    static const auto table = MethodTable::Of<ParentalController>({
        {"Disable", &ParentalController::Disable},
    });
    return table;
}

void ParentalController::Start() {
    if (VerticalLayoutGroup* group = hlg.Get()) RectOf(group->gameObject())->SetAnchoredPosition({0, 0});
}

void ParentalController::OnEnable() { ShowCurrentPanel(); }

void ParentalController::OnDisable() { isAdult = false; }

void ParentalController::Restart() { ShowCurrentPanel(); }

void ParentalController::ShowCurrentPanel() {
    if (Text* t = solution.Get()) t->text.clear();
    if (VerticalLayoutGroup* group = hlg.Get()) RectOf(group->gameObject())->SetAnchoredPosition({0, 0});
    SetActive(numeros, !isAdult);
    SetActive(info, isAdult);
    StartCoroutine(Reenable());
}

// Switching the layout off and on over two frame ends makes the panel lay
// itself out again after its contents changed.
Routine ParentalController::Reenable() {
    co_await WaitForEndOfFrame();
    if (VerticalLayoutGroup* group = hlg.Get()) group->SetEnabled(false);
    co_await WaitForEndOfFrame();
    if (VerticalLayoutGroup* group = hlg.Get()) group->SetEnabled(true);
}

// ---- the keypad ----

void ParentalController::PutChar(int i) {
    // Once the gate is passed its keys are done: a late tap while the keypad
    // leaves must not turn the answer into a five-digit one and close the area.
    if (isAdult) return;
    Text* field = solution.Get();
    if (!field) return;
    field->text += std::to_string(i);
    CheckSolution();
}

// The last digit goes away and typing goes on.
void ParentalController::DeleteChar() {
    if (isAdult) return;
    Text* field = solution.Get();
    if (!field) return;
    std::string& s = field->text;
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] == '_' || Blank(s[i])) continue;
        s.erase(i, 1);
        return;
    }
}

void ParentalController::CheckSolution() {
    const Text* field = solution.Get();
    if (!field) return;
    std::string s;
    std::copy_if(field->text.begin(), field->text.end(), std::back_inserter(s), [](char c) { return !Blank(c); });
    if (s.find('_') != std::string::npos) return;

    // An answer too long for a 32-bit number is no year.
    int32_t year = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), year);
    const bool number = error == std::errc() && end == s.data() + s.size() && !s.empty();
    if (number && PlausibleAdultYear(year, Clock::CurrentYear())) {
        isAdult = true;
        Trigger(_animNumeros, "CloseTrigger");
        SetActive(info, true);
        StartCoroutine(Reenable());
        return;
    }
    if (s.size() >= 4) CloseNumeros();
}

// ---- closing ----

void ParentalController::CloseNumeros() {
    Trigger(_animNumeros, "CloseTrigger");
    Invoke("Disable", kCloseSeconds);
}

void ParentalController::CloseInfo() {
    Trigger(_animInfo, "CloseTrigger");
    Invoke("Disable", kCloseSeconds);
}

void ParentalController::Disable() { gameObject().SetActive(false); }

void ParentalController::Update() {
    if (!Input::GetBackDown()) return;
    if (isAdult) CloseInfo();
    else CloseNumeros();
}

// ---- the panel's links ----

void ParentalController::RateApp() { Device::OpenURL(std::string(kStoreDetailsPrefix) + std::string(Device::ApplicationId())); }
void ParentalController::MoreGames() { Device::OpenURL(URL_MORE_Android); }
void ParentalController::OpenTwitter() { Device::OpenURL(URL_TWITTER); }
void ParentalController::OpenInstagram() { Device::OpenURL(URL_INSTAGRAM); }
void ParentalController::OpenFacebook() { Device::OpenURL(URL_FACEBOOK); }
void ParentalController::OpenTiktok() { Device::OpenURL(URL_TIKTOK); }
void ParentalController::OpenLumaro() { Device::OpenURL(URL_LUMARO); }
void ParentalController::OpenPrivacy() { Device::OpenURL(kPrivacyPolicy); }

}  // namespace rl
