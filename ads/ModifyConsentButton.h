#pragma once
// ModifyConsentButton: shows its button only while the player (a grown-up)
// may reopen the consent form, and reopens it when pressed.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace Vesperlin {

class ModifyConsentButton : public rl::Component {
public:
    // ---- fields ----
    rl::Ref<rl::GameObject> _buttonObject;

    void Start() override;
    void OnDestroy() override;

    void OnConsentFormModificationEnabled();
    // The button's handler.
    void ButtonClick();

    const rl::MethodTable& Methods() const override;
};

}  // namespace Vesperlin
