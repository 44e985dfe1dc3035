#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace rl {
namespace {

bool HandlesKind(const PointerHandler& h, PointerEventKind kind) {
    if (kind == PointerEventKind::BeginDrag || kind == PointerEventKind::Drag || kind == PointerEventKind::EndDrag)
        return h.Handles(PointerEventKind::BeginDrag) || h.Handles(PointerEventKind::Drag) ||
               h.Handles(PointerEventKind::EndDrag);
    return h.Handles(kind);
}

// A component as a pointer handler, or null. A dynamic_cast walks the class
// graph comparing type names, for every component a tap passes. Its answer
// (no handler, or the handler part's place in the object) depends only on
// the component's own, most derived type, whose layout is fixed: it is
// found once per type and kept. Main thread.
PointerHandler* AsHandler(Component* c) {
    constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    static std::unordered_map<const std::type_info*, std::ptrdiff_t> known;
    const std::type_info* type = &typeid(*c);
    if (auto it = known.find(type); it != known.end())
        return it->second == kNone ? nullptr : reinterpret_cast<PointerHandler*>(reinterpret_cast<char*>(c) + it->second);
    auto* h = dynamic_cast<PointerHandler*>(c);
    known.emplace(type, h ? reinterpret_cast<char*>(h) - reinterpret_cast<char*>(c) : kNone);
    return h;
}

bool HasHandler(const GameObject& g, PointerEventKind kind) {
    for (auto& c : g.components()) {
        auto* h = AsHandler(c.get());
        if (h && !c->IsDestroying() && c->isActiveAndEnabled() && HandlesKind(*h, kind)) return true;
    }
    return false;
}

GameObject* ObjectOf(const RaycastHit& hit) { return hit.graphic ? &hit.graphic->gameObject() : nullptr; }

EventSystem::CoverTest g_coverTest = nullptr;  // main thread

}  // namespace

EventSystem& EventSystem::Current() {
    static EventSystem system;
    return system;
}

void EventSystem::Reset() {
    data_ = {};
    down_ = false;
}

void EventSystem::SetCoverTest(CoverTest test) { g_coverTest = test; }

std::vector<RaycastHit> EventSystem::RaycastAll(Vec2 screen) {
    std::vector<RaycastHit> all;
    if (g_coverTest && g_coverTest(screen)) return all;
    std::vector<Graphic*> hits;
    for (Canvas* c : Canvas::TopFirst()) {
        hits.clear();
        c->hitRects().All(c->ScreenToWorld(screen), hits);
        for (auto it = hits.rbegin(); it != hits.rend(); ++it) all.push_back({*it, c});
    }
    return all;
}

RaycastHit EventSystem::Raycast(Vec2 screen) {
    if (g_coverTest && g_coverTest(screen)) return {};
    // One list kept for the hit tests of every event; a hit test started
    // from inside another (a layout's callback asking) takes its own.
    static std::vector<Canvas*> kept;
    static int depth = 0;
    std::vector<Canvas*> own;
    std::vector<Canvas*>& order = depth == 0 ? kept : own;
    ++depth;
    Canvas::TopFirst(order);
    RaycastHit hit;
    for (Canvas* c : order)
        if (Graphic* g = c->hitRects().Top(c->ScreenToWorld(screen))) {
            hit = {g, c};
            break;
        }
    --depth;
    return hit;
}

GameObject* EventSystem::FindHandler(GameObject* from, PointerEventKind kind) {
    for (GameObject* g = from; g; g = g->parent())
        if (HasHandler(*g, kind)) return g;
    return nullptr;
}

bool EventSystem::Send(GameObject* target, PointerEventKind kind, PointerEventData& data) {
    if (!target) return false;
    // Handlers may add or destroy components: walk a snapshot of handles,
    // of the handlers alone (a list kept for the outermost send; one sent
    // from inside a handler takes its own).
    static std::vector<Ref<Component>> kept;
    static int depth = 0;
    std::vector<Ref<Component>> own;
    std::vector<Ref<Component>>& components = depth == 0 ? kept : own;
    components.clear();
    for (auto& c : target->components())
        if (AsHandler(c.get())) components.emplace_back(c.get());
    ++depth;
    bool taken = false;
    for (auto& ref : components) {
        Component* c = ref.Get();
        if (!c || c->IsDestroying() || !c->isActiveAndEnabled()) continue;
        auto* h = AsHandler(c);
        if (!h || !h->Handles(kind)) continue;
        data.used = false;
        h->OnPointerEvent(kind, data);
        taken = true;
    }
    --depth;
    components.clear();  // no handle kept past the send
    return taken;
}

void EventSystem::Process(const PointerSample& sample) {
    data_.delta = sample.position - data_.position;
    data_.position = sample.position;
    if (sample.pressed) {
        if (down_) Release();  // a lift we never saw
        Press(sample.position);
    }
    if (down_) Drag();
    if (sample.released && down_) Release();
    if (sample.scrollDelta != Vec2{}) Scroll(sample.position, sample.scrollDelta);
}

void EventSystem::Press(Vec2 position) {
    Canvas::UpdateAll();
    RaycastHit hit = Raycast(position);
    GameObject* hitObject = ObjectOf(hit);

    data_ = {};
    data_.position = data_.pressPosition = position;
    data_.eligibleForClick = true;
    data_.pointerEnter = hitObject;
    data_.rawPointerPress = hitObject;
    data_.pressEventCamera = hit.canvas ? hit.canvas->eventCamera() : nullptr;
    down_ = true;

    // Handlers may destroy objects at once: look at the hit again after each.
    Ref<GameObject> hitRef(hitObject);
    GameObject* press = FindHandler(hitObject, PointerEventKind::PointerDown);
    if (press) {
        data_.pointerPress = press;
        Send(press, PointerEventKind::PointerDown, data_);
    } else {
        data_.pointerPress = FindHandler(hitObject, PointerEventKind::PointerClick);
    }
    data_.pointerDrag = FindHandler(hitRef.Get(), PointerEventKind::Drag);
    if (GameObject* drag = data_.pointerDrag.Get())
        Send(drag, PointerEventKind::InitializePotentialDrag, data_);
}

void EventSystem::Drag() {
    GameObject* drag = data_.pointerDrag.Get();
    if (!drag || data_.delta == Vec2{}) return;
    if (!data_.dragging) {
        if (Distance(data_.position, data_.pressPosition) < dragThreshold) return;
        Send(drag, PointerEventKind::BeginDrag, data_);
        data_.dragging = true;
        data_.eligibleForClick = false;
        // The pressed element loses the gesture to the one that drags.
        if (GameObject* press = data_.pointerPress.Get(); press && press != data_.pointerDrag.Get()) {
            Send(press, PointerEventKind::PointerUp, data_);
            data_.pointerPress = nullptr;
            data_.rawPointerPress = nullptr;
        }
    }
    if (GameObject* d = data_.pointerDrag.Get()) Send(d, PointerEventKind::Drag, data_);
}

void EventSystem::Release() {
    Canvas::UpdateAll();
    data_.pointerEnter = ObjectOf(Raycast(data_.position));
    if (GameObject* press = data_.pointerPress.Get()) {
        Send(press, PointerEventKind::PointerUp, data_);
        // The up handler may have destroyed what is under the pointer.
        GameObject* clickHandler = FindHandler(data_.pointerEnter.Get(), PointerEventKind::PointerClick);
        if (data_.eligibleForClick && clickHandler == data_.pointerPress.Get())
            Send(clickHandler, PointerEventKind::PointerClick, data_);
    }
    EndGesture();
}

void EventSystem::Cancel() {
    if (!down_) return;
    if (GameObject* press = data_.pointerPress.Get()) Send(press, PointerEventKind::PointerUp, data_);
    EndGesture();
}

void EventSystem::EndGesture() {
    if (GameObject* drag = data_.pointerDrag.Get(); drag && data_.dragging)
        Send(drag, PointerEventKind::EndDrag, data_);
    data_.eligibleForClick = false;
    data_.dragging = false;
    data_.pointerPress = nullptr;
    data_.rawPointerPress = nullptr;
    data_.pointerDrag = nullptr;
    down_ = false;
}

void EventSystem::Scroll(Vec2 position, Vec2 steps) {
    Canvas::UpdateAll();
    GameObject* target = FindHandler(ObjectOf(Raycast(position)), PointerEventKind::Scroll);
    if (!target) return;
    data_.scrollDelta = steps;
    Send(target, PointerEventKind::Scroll, data_);
    data_.scrollDelta = {};
}

}  // namespace rl
