/*
 * Turns a card's distance from world x 0 into one scale, and derives its size, its readiness for
 * taps and the drawing order of its parts from that. Update computes the scale and then calls
 * SetUpLayers, which reads scaleByPos_ for the order and compares local scales along the parent's
 * children for the taps. LoadPrincess reads which variants are active and hands their indices to
 * the game manager.
 */
#include "shell/UIBodyInfo.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "shell/GameManager.h"

namespace rl {

namespace {

void SetOrder(GameObject& object, int order) {
    if (auto* sr = object.GetComponent<SpriteRenderer>()) sr->sortingOrder = order;
}

// Every variant of a group, shown or not, at one drawing order.
void OrderChildren(const Ref<GameObject>& group, int order) {
    // An unset group changes nothing, so eyePoint2, which Start does not check, may stay empty.
    if (GameObject* g = group.Get())
        for (auto& child : g->children()) SetOrder(*child, order);
}

}  // namespace

const MethodTable& UIBodyInfo::Methods() const {
    static const auto table = MethodTable::Of<UIBodyInfo>({
        {"LoadPrincess", &UIBodyInfo::LoadPrincess},
        {"SetUpLayers", &UIBodyInfo::SetUpLayers},
    });
    return table;
}

void UIBodyInfo::Start() {
    // The chain stops at the first unset field: a card that lacks both eyePoint1 and button
    // reports only eyePoint1.
    const char* missing = !bodyPoint       ? "bodyPoint"
                          : !eyePoint1     ? "eyePoint1"
                          : !eyeBrowspoint ? "eyeBrowspoint"
                          : !hairPoint     ? "hairPoint"
                          : !dressPoint    ? "dressPoint"
                          : !button        ? "button"
                                           : nullptr;
    if (missing) Log::Warning("UIBodyInfo on '{}': no {} set", gameObject().name(), missing);
    if (distanceMax <= 0)
        Log::Warning("UIBodyInfo on '{}': distanceMax {} is not above 0; the card is full size only at the centre",
                     gameObject().name(), distanceMax);
}

void UIBodyInfo::Update() {
    const float x = std::fabs(transform().position().x);
    // t is 0 at the centre and 1 from distanceMax outwards. With the default fields, x = 1.5 gives
    // t = 0.5 and a scale of 0.9 - 0.3 * 0.5 = 0.75. A distanceMax of 0 or less skips the
    // division.
    const float t = distanceMax > 0 ? Clamp01(x / distanceMax) : (x > 0 ? 1.f : 0.f);
    scaleByPos_ = scaleMaxCenter + (scaleMinCenter - scaleMaxCenter) * t;
    transform().SetLocalScale({scaleByPos_, scaleByPos_, scaleByPos_});
    // Has to come after the scale is set, since it reads both scaleByPos_ and this card's local
    // scale.
    SetUpLayers();
}

void UIBodyInfo::SetUpLayers() {
    GameObject* row = gameObject().parent();
    const size_t n = row ? row->children().size() : 1;
    bool centre = true;
    if (n < 2) {
        // Nothing to compare with: a lone card is the one to tap.
        if (!warnedAlone_) Log::Warning("UIBodyInfo on '{}': the only card of its row", gameObject().name());
        warnedAlone_ = true;
    } else {
        const size_t i = static_cast<size_t>(gameObject().transform().GetSiblingIndex());
        // Adding n before taking 1 away keeps the unsigned index from wrapping: card 0 of 5 looks
        // at (0 + 4) % 5 = 4. In a row of two, both neighbours are the same card.
        const float left = row->children()[(i + n - 1) % n]->transform().localScale().x;
        const float right = row->children()[(i + 1) % n]->transform().localScale().x;
        const float mine = transform().localScale().x;
        // Strictly larger on both sides, so two equally large neighbours both refuse taps.
        centre = mine > left && mine > right;
    }
    Image* target = button.Get();
    if (target) target->raycastTarget = centre;
    if (GameObject* outline = bodyoutline.Get()) outline->SetActive(target && target->raycastTarget);

    const float s = scaleByPos_;
    // At scale 0.75 the body gets order 75, its first child 15 + 1 = 16, eyes 78, brows 79, hair
    // 80 and dress 81. With the default scales that child stays at 19 or below, behind bodies,
    // which start at 60.
    const int front = static_cast<int>(s * 100);
    if (GameObject* bodies = bodyPoint.Get()) {
        for (auto& body : bodies->children()) {
            SetOrder(*body, front);
            if (!body->children().empty()) SetOrder(*body->children().front(), static_cast<int>(s * 20) + 1);
        }
    }
    OrderChildren(eyePoint1, front + 3);
    OrderChildren(eyePoint2, front + 3);
    OrderChildren(eyeBrowspoint, front + 4);
    OrderChildren(hairPoint, front + 5);
    OrderChildren(dressPoint, front + 6);
}

int UIBodyInfo::ActiveChildIndex(const GameObject* group) {
    int index = 0;
    if (!group) return index;
    const auto& children = group->children();
    // activeInHierarchy also depends on the parents: inside a switched-off group no child counts,
    // and the result is 0, the same as for the first variant.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->activeInHierarchy()) index = static_cast<int>(i);
    return index;
}

void UIBodyInfo::LoadPrincess() {
    GameManager* gm = GameManager::Instance.Get();
    // A second tap while the trip is under way would load the room twice.
    if (gm && gm->IsInvoking("DelayedLoad")) return;
    if (GameObject* sparkles = parti.Get()) sparkles->SetActive(true);
    const int skin = ActiveChildIndex(bodyPoint.Get());
    const int eye = ActiveChildIndex(eyePoint1.Get());
    const int hair = ActiveChildIndex(hairPoint.Get());
    const int brows = ActiveChildIndex(eyeBrowspoint.Get());
    const int dress = ActiveChildIndex(dressPoint.Get());
    if (!gm) {
        Log::Error("UIBodyInfo on '{}': no GameManager to take the princess to the dressing room", gameObject().name());
        return;
    }
    // The order here differs from the reading order above, and as these are all ints, the compiler
    // would not notice a swap.
    gm->LoadPrincesScene(hair, skin, eye, brows, dress);
}

}  // namespace rl
