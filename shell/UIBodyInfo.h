#pragma once
// UIBodyInfo: one princess card of the selection menu.
//
// Every frame the card grows the nearer it is to the screen's centre, takes
// taps only while it is larger than both its neighbours (the first and the
// last card count as neighbours of each other), shows its highlight then,
// and orders its drawings by its size, so the central card is drawn over the
// others. Each feature is a group whose children are the card's variants of
// it, one shown; choosing the card passes the shown children's indices on to
// the game manager.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"

namespace rl {

class UIBodyInfo : public Component {
public:
    // ---- fields ----
    Ref<GameObject> bodyPoint;  // body (skin) variants, each with a child drawing of its own
    Ref<GameObject> eyePoint1;
    Ref<GameObject> eyePoint2;
    Ref<GameObject> eyeBrowspoint;
    Ref<GameObject> hairPoint;
    Ref<GameObject> dressPoint;
    float scaleMaxCenter = 0.9f;
    float scaleMinCenter = 0.6f;
    float distanceMax = 3;  // world units from the centre to the smallest scale
    Ref<Image> button;
    Ref<GameObject> bodyoutline;
    Ref<GameObject> parti;

    float scaleByPos() const { return scaleByPos_; }

    // ---- operations ----
    // The card's button: sparkles, then the dressing room with this princess.
    void LoadPrincess();
    void SetUpLayers();

    // The shown child of a group: the last active one, 0 when none is.
    static int ActiveChildIndex(const GameObject* group);

    UIBodyInfo() { UseUpdate(); }
    void Start() override;
    void Update() override;
    const MethodTable& Methods() const override;

private:
    float scaleByPos_ = 0;
    bool warnedAlone_ = false;
};

}  // namespace rl
