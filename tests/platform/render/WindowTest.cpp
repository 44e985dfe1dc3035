// The desktop window: it opens, draws the letterboxed view, and turns a click
// into a pointer event in game-view pixels and Escape into Back. It moves the
// pointer, so it runs only when asked, on a throwaway X server:
//   ROSALUME_WINDOW_TEST=1 xvfb-run -a ctest -R Window
#include <cstdlib>
#include <thread>

#include "tests/platform/render/RenderFixture.h"

namespace rl::test {
namespace {

bool Wanted() {
    const char* want = std::getenv("ROSALUME_WINDOW_TEST");
    const char* display = std::getenv("DISPLAY");
    return want && std::string(want) == "1" && display && *display;
}

TEST(Window, OpensDrawsAndReportsClicksInViewPixels) {
    if (!Wanted()) GTEST_SKIP() << "set ROSALUME_WINDOW_TEST=1 and run under xvfb-run to include this test";
    std::string error;
    auto display = CreateWindowDisplay(640, 480, error);  // 4:3: bars above and below a 640x360 view
    ASSERT_TRUE(display) << error;
    EXPECT_TRUE(display->windowed());
    EXPECT_EQ(display->width(), 640);
    EXPECT_EQ(display->height(), 360);
    {
        Engine engine;
        Renderer::Install(engine, *display);
        auto* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
        cam->backgroundColor = Color(0, 1, 0);
        engine.Step(1.f / 60);
        display->Present();
        auto t = Texture::Create(display->width(), display->height());
        RenderTexture::SetActive(nullptr);
        t->ReadPixels({0, 0, 640, 360}, 0, 0);
        EXPECT_COLOR_NEAR(t->GetPixel(320, 180), Color(0, 1, 0));
        Renderer::Uninstall();
    }
    // A click 100 points right and 60 below the top of the view (the bar is 60 high).
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool missing";
    std::vector<DisplayEvent> events;
    for (int i = 0; i < 20; ++i) {
        display->PollEvents(events);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    events.clear();
    ASSERT_EQ(0, std::system("xdotool search --name '^Rosalume$' mousemove --window %1 100 120 click 1 >/dev/null 2>&1"));
    bool down = false;
    for (int i = 0; i < 100 && !down; ++i) {
        display->PollEvents(events);
        for (auto& e : events)
            if (e.kind == DisplayEvent::Kind::PointerDown) {
                down = true;
                EXPECT_NEAR(e.x, 100, 1.5);
                EXPECT_NEAR(e.y, 360 - 60, 1.5);
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(down);

    // Escape is the back key.
    events.clear();
    ASSERT_EQ(0, std::system("xdotool search --name '^Rosalume$' windowfocus --sync %1 key Escape >/dev/null 2>&1"));
    bool back = false;
    for (int i = 0; i < 100 && !back; ++i) {
        display->PollEvents(events);
        for (auto& e : events) back = back || e.kind == DisplayEvent::Kind::Back;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(back);
}

}  // namespace
}  // namespace rl::test
