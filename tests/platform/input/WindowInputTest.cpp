// The window's events all the way to the UI: SDL events made up by hand go
// through the window's translation into Input, and the event system hands
// them to the buttons and lists under them. No window is opened.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/WindowEvents.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

using namespace rl;

namespace {

constexpr float kStep = 1.f / 60;

// A 1280x960 window: the 1280x720 view has 120-unit bars above and below.
WindowGeometry Window() {
    WindowGeometry g;
    g.windowWidth = g.drawableWidth = 1280;
    g.windowHeight = g.drawableHeight = 960;
    g.box = Letterbox::Fit(1280, 960);
    return g;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float windowX, float windowY) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = windowX / 1280;
    e.tfinger.y = windowY / 960;
    return e;
}

// What SDL makes up from a touch for programs that know only a mouse.
SDL_Event TouchMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = SDL_TOUCH_MOUSEID;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = SDL_TOUCH_MOUSEID;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event Wheel(int x, int y, float steps) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = steps;
    e.wheel.y = static_cast<Sint32>(steps);
#if SDL_VERSION_ATLEAST(2, 26, 0)
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
#endif
    return e;
}

SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// An overlay canvas of the view's size with a play button at view pixels
// 40..160 from the top left, and a list on the right half.
class WindowInput : public ::testing::Test {
protected:
    WindowInput() {
        Input::Install(engine);
        GameObject* root = CreateUiObject("Canvas", nullptr);
        root->AddComponent<Canvas>();
        GameObject* play = CreateUiObject("Play", root);
        auto* rt = RectOf(*play);
        rt->SetAnchorsAndPivot({0, 1});
        rt->sizeDelta = {120, 120};
        rt->SetAnchoredPosition({40, -40});
        play->AddComponent<Image>();
        play->AddComponent<Button>()->onClick.Add(this, [this] { ++taps; });

        GameObject* view = CreateUiObject("List", root);
        RectOf(*view)->SetAnchorsAndPivot({1, 0});
        RectOf(*view)->sizeDelta = {600, 600};
        view->AddComponent<Image>();
        list = view->AddComponent<ScrollRect>();
        list->horizontal = false;
        list->movementType = ScrollMovement::Clamped;
        GameObject* content = CreateUiObject("Content", view);
        RectOf(*content)->SetAnchorsAndPivot({0, 0});
        RectOf(*content)->sizeDelta = {600, 3000};
        list->content = RectOf(*content);
        list->SetNormalizedPosition({0, 0.5f});
    }
    ~WindowInput() override { Input::Uninstall(); }

    // Translates the events, feeds them, and plays out what they did.
    void Play(const std::vector<SDL_Event>& in) {
        std::vector<DisplayEvent> out;
        for (const SDL_Event& e : in) events.Translate(e, Window(), out);
        Input::Feed(out);
        for (int i = 0; i < 10; ++i) {
            engine.Step(kStep);
            presses += Input::GetPointerDown() ? 1 : 0;
        }
    }
    float ListY() const { return list->content->anchoredPosition.y; }

    Engine engine;
    WindowEvents events;
    ScrollRect* list = nullptr;
    int taps = 0, presses = 0;
};

TEST_F(WindowInput, AFingerTapsAButtonOnce) {
    // The button's centre, view pixels (100, 100) from the top left, is
    // window point (100, 220) under the top bar.
    Play({TouchMouse(SDL_MOUSEMOTION, 100, 220), TouchMouse(SDL_MOUSEBUTTONDOWN, 100, 220),
          Finger(SDL_FINGERDOWN, 7, 100, 220), TouchMouse(SDL_MOUSEBUTTONUP, 104, 222),
          Finger(SDL_FINGERUP, 7, 104, 222)});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(presses, 1) << "one touch, one press";
}

TEST_F(WindowInput, ASecondFingerDoesNotTakeTheTapAway) {
    // While the first finger holds the button, another touches and lifts
    // far from it; were it the pointer, the tap would end over nothing.
    Play({Finger(SDL_FINGERDOWN, 1, 100, 220), Finger(SDL_FINGERDOWN, 2, 640, 600),
          Finger(SDL_FINGERUP, 2, 640, 600), Finger(SDL_FINGERUP, 1, 100, 220)});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(presses, 1);
}

TEST_F(WindowInput, TheWheelScrollsTheListUnderTheMouse) {
    const float start = ListY();
    Play({Motion(100, 220), Wheel(100, 220, 3)});  // over the button: no list there
    EXPECT_FLOAT_EQ(ListY(), start);
    EXPECT_EQ(taps, 0);
    Play({Motion(1000, 600), Wheel(1000, 600, 3)});
    EXPECT_FLOAT_EQ(ListY(), start - 3 * list->scrollSensitivity);
    EXPECT_EQ(presses, 0);
}

}  // namespace
