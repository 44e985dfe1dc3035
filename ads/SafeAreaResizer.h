#pragma once
// SafeAreaResizer: keeps its UI panel inside the screen's safe area (clear
// of notches and system bars), fitting it again whenever the safe area
// changes. The panel's anchors take the safe area's share of the screen;
// its offsets stay, so a panel with none covers exactly the safe area.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/ui/RectTransform.h"

namespace Vesperlin {

class SafeAreaResizer : public rl::Component {
public:
    rl::Ref<rl::RectTransform> Panel;
    rl::Rect LastSafeArea{0, 0, 0, 0};

    SafeAreaResizer() { UseUpdate(); }
    void Awake() override;
    void Update() override { Refresh(); }

    void Refresh();
    void ApplySafeArea(rl::Rect r);
};

}  // namespace Vesperlin
