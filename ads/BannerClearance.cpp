#include "ads/BannerClearance.h"

#include <algorithm>
#include <cmath>

#include "ads/AdsManager.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Canvas.h"

namespace Vesperlin {

namespace {

using Edge = BannerClearance::Edge;

// A banner's share of the screen times the screen's height can land a hair
// above a whole pixel through float rounding alone; that hair is not a pixel.
constexpr float kPixelSlack = 0.01f;

Edge EdgeOf(rl::sdk::admob::AdPosition p) {
    using P = rl::sdk::admob::AdPosition;
    switch (p) {
        case P::Top:
        case P::TopLeft:
        case P::TopRight: return Edge::Top;
        case P::Bottom:
        case P::BottomLeft:
        case P::BottomRight: return Edge::Bottom;
        case P::Center: break;
    }
    return Edge::None;
}

Edge EdgeOf(rl::sdk::levelplay::BannerPosition p) {
    return p == rl::sdk::levelplay::BannerPosition::Top ? Edge::Top : Edge::Bottom;
}

// The edge the manager places banners at for the network in use.
Edge BannerEdge(const AdsManager& ads) {
    const std::optional<AdNetwork> network = ads.GetSelectedAdNetwork();
    if (!network) return Edge::None;
    return *network == AdNetwork::LEVELPLAY ? EdgeOf(ads.LevelPlayBannerPosition()) : EdgeOf(ads.AdmobBannerPosition());
}

}  // namespace

BannerClearance::Band BannerClearance::CurrentBand() {
    const AdsManager* ads = AdsManager::Instance();
    if (!ads || !ads->IsBannerShowing()) return {};
    const float screen = static_cast<float>(rl::Device::ScreenHeight());
    const float height = std::ceil(std::max(0.f, ads->GetBannerHeight()) * screen - kPixelSlack);
    if (screen <= 0 || height <= 0) return {};
    // A banner away from the edges keeps its height: it is on screen, but
    // no edge can be moved out of it.
    return {BannerEdge(*ads), std::min(height, screen)};
}

void BannerClearance::Awake() {
    Panel = rl::RectOf(gameObject());
    if (!Panel) {
        rl::Log::Error("BannerClearance: no RectTransform on {}; nothing is kept clear of the banner", gameObject().name());
        SetEnabled(false);
        return;
    }
    m_baseY = Panel->anchoredPosition.y;
    m_baseHeight = Panel->sizeDelta.y;
}

void BannerClearance::Refresh() {
    rl::RectTransform* panel = Panel.Get();
    if (!panel) return;
    float lift = 0, drop = 0;
    const Band band = CurrentBand();
    if (band.edge == Edge::None && band.height > 0 && !m_warnedCentre) {
        // Said once: no edge of a panel can step out of a banner in the
        // middle of the screen.
        m_warnedCentre = true;
        rl::Log::Warning("BannerClearance: the banner is not at an edge of the screen; {} is not moved",
                         gameObject().name());
    }
    rl::RectTransform* parent = panel->parentRect();
    rl::Canvas* canvas = panel->canvas();
    const float scale = canvas ? canvas->ScaleFactor() : 0;
    std::optional<rl::Rect> area;
    if (parent && band.edge != Edge::None) area = parent->ScreenRect();
    if (area && scale > 0) {
        // The panel's edges on the screen without any clearance: its anchors
        // in the parent, plus its own offsets.
        const float p = panel->pivot.y;
        const float bottom = area->y + panel->anchorMin.y * area->h + (m_baseY - p * m_baseHeight) * scale;
        const float top = area->y + panel->anchorMax.y * area->h + (m_baseY + (1 - p) * m_baseHeight) * scale;
        const float screen = static_cast<float>(rl::Device::ScreenHeight());
        if (band.edge == Edge::Bottom) lift = std::max(0.f, band.height - bottom) / scale;
        else drop = std::max(0.f, top - (screen - band.height)) / scale;
    }
    Apply(lift, drop);
}

void BannerClearance::Apply(float lift, float drop) {
    if (lift == m_lift && drop == m_drop) return;
    m_lift = lift;
    m_drop = drop;
    rl::RectTransform* panel = Panel.Get();
    const float p = panel->pivot.y;
    // The bottom edge up by `lift`, the top edge down by `drop`.
    panel->sizeDelta = rl::Vec2{panel->sizeDelta.x, m_baseHeight - lift - drop};
    panel->anchoredPosition = rl::Vec2{panel->anchoredPosition.x, m_baseY + lift * (1 - p) - drop * p};
}

}  // namespace Vesperlin
