#pragma once
// A small UI world for tests: an engine, an overlay canvas of 1280x720
// pixels (no renderer is installed, so that is the view size), and a pointer
// that feeds the event system one frame at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace rl::testing {

inline constexpr float kStep = 1.f / 60;

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        EventSystem::Current().Reset();
        canvas = CreateUiObject("Canvas", nullptr)->AddComponent<Canvas>();
        canvas->UpdateLayout();
    }
    ~UiTest() override { EventSystem::Current().Reset(); }

    // A rectangle anchored at the parent's bottom left: x, y, w, h in parent
    // units, pivot at its own bottom left.
    GameObject* Box(const std::string& name, GameObject* parent, Rect r) {
        GameObject* g = CreateUiObject(name, parent ? parent : &canvas->gameObject());
        auto* rt = RectOf(*g);
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->sizeDelta = {r.w, r.h};
        rt->SetAnchoredPosition({r.x, r.y});
        return g;
    }
    Image* ImageBox(const std::string& name, GameObject* parent, Rect r) {
        return Box(name, parent, r)->AddComponent<Image>();
    }
    Button* ButtonBox(const std::string& name, GameObject* parent, Rect r, std::vector<std::string>* clicks) {
        GameObject* g = &ImageBox(name, parent, r)->gameObject();
        auto* b = g->AddComponent<Button>();
        if (clicks) b->onClick.Add(b, [clicks, name] { clicks->push_back(name); });
        return b;
    }

    // ---- the pointer, one engine frame per call ----
    void Frame(PointerSample s) {
        engine.Step(kStep);  // LateUpdate of scroll views and canvases
        EventSystem::Current().Process(s);
    }
    void Down(Vec2 p) { Frame({p, true, true, false}); last = p; }
    void MoveTo(Vec2 p) { Frame({p, false, true, false}); last = p; }
    void Up() { Frame({last, false, false, true}); }
    void Tap(Vec2 p) { Down(p); Up(); }
    // Turns the mouse wheel over p (steps as the event system takes them).
    void Wheel(Vec2 p, Vec2 steps) { Frame({p, false, false, false, steps}); last = p; }
    // Moves in equal steps over `frames` frames (the pointer stays down).
    void DragTo(Vec2 to, int frames) {
        Vec2 from = last;
        for (int i = 1; i <= frames; ++i) MoveTo(from + (to - from) * (static_cast<float>(i) / frames));
    }
    void Idle(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.Step(kStep);
            EventSystem::Current().Process({last, false, false, false});
        }
    }

    Engine engine;
    Canvas* canvas = nullptr;
    Vec2 last{};
};

}  // namespace rl::testing
