#pragma once
// LangSelector: the language picker of the grown-ups' panel, a name between
// a left and a right arrow.
//
// The arrows step through the picker's languages, wrapping at both ends;
// German has texts but is not offered. Each step makes the game manager's
// language the one picked (labels and images follow it by themselves),
// stores and flushes it, and has the panel laid out again for the new
// texts' lengths.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "localization/LanguageCode.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace rl {

class ParentalController;
class Text;

class LangSelector : public Component {
public:
    // Picker position to language.
    static constexpr std::array<LanguageCode, 6> kOrder = {LanguageCode::EN, LanguageCode::ES, LanguageCode::FR,
                                                          LanguageCode::PT, LanguageCode::IT, LanguageCode::RU};
    static constexpr float kLateRestartSeconds = 0.1f;

    // ---- fields ----
    Ref<ParentalController> parental;  // set by the scene
    std::vector<std::string> langName;  // display names, in picker order
    Ref<Text> textPointer;              // shows langName[pointer]

    // Right arrow: the next language (after the last, the first: English).
    void MoverDcha();
    // Left arrow: the previous language (before the first, the last).
    void MoverIzda();
    // The panel again, once it has its new texts (a timed step).
    void LateRestart();

    int32_t position() const { return pointer; }

    void OnEnable() override;
    const MethodTable& Methods() const override;

private:
    // The game manager's language becomes the one at the pointer; a position
    // past the picker's languages leaves it.
    void PickLanguageAtPointer();
    void ShowName();
    void StoreLanguage();
    void RestartPanel();

    int32_t pointer = 0;
};

}  // namespace rl
