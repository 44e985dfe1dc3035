#pragma once
// GameTextsContainer: the game's text table, loaded once and kept for the
// whole run; every label looks its texts up here.
//
// Registration: the first container registers and survives scene loads; a
// later one stays unregistered and does nothing (it goes with its scene).
// It lives on the game manager's object, so every scene that brings a game
// manager brings one.
#include "localization/LanguageCode.h"
#include "localization/Texts.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace rl {

class GameTextsContainer : public Component {
public:
    static Ref<GameTextsContainer> Instance;
    static constexpr const char* kTextsResource = "Texts";

    // ---- fields ----
    Texts texts_;
    // The language chosen when the container was made (stored or device).
    // Labels follow the game manager's language, not this one.
    LanguageCode language_ = LanguageCode::EN;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace rl
