#pragma once
// TestButtonGoToScene: a control that jumps straight to a scene.
#include <string>

#include "platform/engine/Component.h"

namespace rl {

class TestButtonGoToScene : public Component {
public:
    // ---- fields ----
    std::string m_sceneToGo = "MainMenu";

    // Loads m_sceneToGo as the only scene.
    void GoToScene();

    const MethodTable& Methods() const override;
};

}  // namespace rl
