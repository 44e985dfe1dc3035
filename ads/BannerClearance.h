#pragma once
// BannerClearance: keeps its UI panel clear of the banner while one is on
// screen, and gives the room back when it goes.
//
// The band the banner takes is the ads manager's answer, whichever network
// serves it: GetBannerHeight() (a share of the screen's height) at the
// manager's banner position for that network, a band across the top or the
// bottom of the screen. The panel's edge on that side moves in until it
// leaves the band; an edge that is already clear of it (a safe area taller
// than the banner) stays. Everything anchored to the panel moves with it.
//
// It changes only the panel's vertical size and position (its anchors are
// left to a SafeAreaResizer on the same panel, so the two combine); the
// panel's own offsets at the start are kept and added to.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/ui/RectTransform.h"

namespace Vesperlin {

class BannerClearance : public rl::Component {
public:
    enum class Edge { None, Top, Bottom };
    // The screen pixels a shown banner takes and the edge it takes them at:
    // height 0 when no banner is on screen; Edge::None with a height for a
    // banner away from the edges (the centre), which no edge can clear.
    struct Band {
        Edge edge = Edge::None;
        float height = 0;
    };

    rl::Ref<rl::RectTransform> Panel;

    BannerClearance() { UseLateUpdate(); }
    void Awake() override;
    void Start() override { Refresh(); }
    // After every Update: a banner shown or taken down in this frame, and a
    // safe area fitted in it, are both in place before drawing.
    void LateUpdate() override { Refresh(); }

    void Refresh();
    // How far (canvas units) the panel's bottom and top edges are moved in now.
    float BottomClearance() const { return m_lift; }
    float TopClearance() const { return m_drop; }

    // The band of the banner on screen now, from the ads manager's answers.
    // The height is rounded up to whole pixels, as strips are drawn: the
    // band is never thinner than the strip.
    static Band CurrentBand();

private:
    void Apply(float lift, float drop);

    float m_baseY = 0, m_baseHeight = 0;  // the panel's own anchored y and size delta
    float m_lift = 0, m_drop = 0;
    bool m_warnedCentre = false;
};

}  // namespace Vesperlin
