#pragma once
// RemoteButton: the cross-promotion button. It shows the built-in offer of
// the remote-configuration manager until the remote offer has loaded, then
// the remote image and link, and opens its link when pressed. A button that
// is shown after the offer has loaded starts with it.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"

namespace rl {

class RemoteButton : public Component {
public:
    // ---- fields ----
    Ref<Image> img;
    std::string link;

    void OnEnable() override;
    void OnDisable() override;

    // The button's handler.
    void PressButton();
    // Listener of RemoteConfigManager::OnRemoteConfigReady.
    void GetRemoteInfo();

    const MethodTable& Methods() const override;
};

}  // namespace rl
