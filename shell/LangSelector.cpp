#include "shell/LangSelector.h"

#include <algorithm>

#include "platform/engine/Settings.h"
#include "platform/ui/Text.h"
#include "shell/GameManager.h"
#include "shell/ParentalController.h"

namespace rl {

const MethodTable& LangSelector::Methods() const {
    static const auto table = MethodTable::Of<LangSelector>({{"LateRestart", &LangSelector::LateRestart}});
    return table;
}

void LangSelector::OnEnable() {
    // German, stored from an earlier version or by hand, has no position:
    // the pointer stays where it was until an arrow picks a language.
    if (const GameManager* gm = GameManager::Instance.Get())
        for (std::size_t i = 0; i < kOrder.size(); ++i)
            if (kOrder[i] == gm->language_) pointer = static_cast<int32_t>(i);
    ShowName();
    Invoke("LateRestart", kLateRestartSeconds);
}

void LangSelector::MoverDcha() {
    ++pointer;
    if (pointer >= static_cast<int32_t>(langName.size())) pointer = 0;
    PickLanguageAtPointer();
    ShowName();
    StoreLanguage();
    RestartPanel();
}

void LangSelector::MoverIzda() {
    --pointer;
    // An empty list has no last name: the pointer stays at the first place.
    if (pointer < 0) pointer = std::max<int32_t>(0, static_cast<int32_t>(langName.size()) - 1);
    PickLanguageAtPointer();
    StoreLanguage();
    ShowName();
    RestartPanel();
}

void LangSelector::LateRestart() { RestartPanel(); }

void LangSelector::PickLanguageAtPointer() {
    GameManager* gm = GameManager::Instance.Get();
    if (!gm || pointer < 0 || pointer >= static_cast<int32_t>(kOrder.size())) return;
    gm->language_ = kOrder[static_cast<std::size_t>(pointer)];
}

void LangSelector::ShowName() {
    Text* label = textPointer.Get();
    if (!label || pointer < 0 || pointer >= static_cast<int32_t>(langName.size())) return;
    label->text = langName[static_cast<std::size_t>(pointer)];
}

void LangSelector::StoreLanguage() {
    const GameManager* gm = GameManager::Instance.Get();
    if (!gm) return;
    Settings::SetInt(gm->PP_LANG, static_cast<int32_t>(gm->language_));
    Settings::Save();
}

void LangSelector::RestartPanel() {
    if (ParentalController* panel = parental.Get()) panel->Restart();
}

}  // namespace rl
