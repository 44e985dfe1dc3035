/*
 * Gives each render test a small off-screen display with an engine and the renderer attached. A
 * test builds its objects with the Make helpers, calls Frame to advance and draw, then reads
 * pixels back and compares them with a tolerance. The helpers return plain pointers to components
 * that the fixture itself does not keep track of.
 */
#pragma once
// A headless display, an engine and the renderer, with helpers to make
// plain-colour sprites and read pixels of the game view.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

namespace rl::test {

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 160, kHeight = 90;

    void SetUp() override {
        std::string error;
        display = CreateHeadlessDisplay(kWidth, kHeight, error);
        // A failure here leaves SetUp at once; GoogleTest then skips the test body but still runs
        // TearDown, with both pointers null.
        ASSERT_TRUE(display) << "cannot create a headless GL context (EGL on Mesa): " << error;
        engine = std::make_unique<Engine>();
        Renderer::Install(*engine, *display);
    }
    void TearDown() override {
        // Undone in reverse order: the renderer was installed on both the engine and the display,
        // so it goes while both still exist.
        Renderer::Uninstall();
        engine.reset();
        display.reset();
    }

    // A camera showing world x in [-8, 8] and y in [-4.5, 4.5]: 10 pixels a unit.
    Camera* MakeCamera(const std::string& name = "Main Camera", Color background = Color::Black()) {
        auto* go = GameObject::Create(name);
        go->SetTag("MainCamera");
        auto* cam = go->AddComponent<Camera>();
        cam->orthographicSize = 4.5f;
        cam->backgroundColor = background;
        return cam;
    }

    // A white square texture of n pixels as a sprite of `ppu` pixels a unit.
    static SpritePtr Square(int n = 10, float ppu = 10, Vec2 pivot = {0.5f, 0.5f}, Color c = Color::White()) {
        // The side in world units is n / ppu, so the defaults give 10 / 10 = 1 unit.
        auto t = Texture::Create(n, n);
        t->Fill(c);
        return Sprite::Create(t, pivot, ppu);
    }

    SpriteRenderer* MakeSprite(const std::string& name, SpritePtr sprite, Vec2 at, Color color, int order = 0) {
        auto* go = GameObject::Create(name);
        go->transform().SetPosition({at.x, at.y, 0});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = std::move(sprite);
        sr->color = color;
        sr->sortingOrder = order;
        return sr;
    }

    SpriteMask* MakeMask(const std::string& name, SpritePtr sprite, Vec2 at, int group, Vec2 scale = {1, 1}) {
        auto* go = GameObject::Create(name);
        go->transform().SetPosition({at.x, at.y, 0});
        go->transform().SetLocalScale({scale.x, scale.y, 1});
        auto* m = go->AddComponent<SpriteMask>();
        m->sprite = std::move(sprite);
        m->maskGroup = group;
        return m;
    }

    void Frame() { engine->Step(1.f / 60); }

    // The game view read back through a texture (pixels, origin bottom left).
    TexturePtr ReadView() {
        auto t = Texture::Create(kWidth, kHeight);
        // With no active render texture, ReadPixels takes the game view; one left active by a test
        // would be read instead.
        RenderTexture::SetActive(nullptr);
        t->ReadPixels({0, 0, kWidth, kHeight}, 0, 0);
        return t;
    }
    // Reads back the whole view on each call, so a test that samples several pixels does better to
    // keep one ReadView.
    Color Pixel(int x, int y) { return ReadView()->GetPixel(x, y); }

    // Declared before the engine, so member destruction also takes the engine first.
    std::unique_ptr<Display> display;
    std::unique_ptr<Engine> engine;
};

// The default tolerance accepts a difference of two 8-bit steps and rejects three. Alpha must
// match as well as the colours.
inline bool Near(Color a, Color b, float tol = 2.5f / 255) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

inline std::string Show(Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// The full names let it work from any namespace. On failure `actual` is evaluated a second time
// for the message, so it should have no side effects.
#define EXPECT_COLOR_NEAR(actual, expected) \
    EXPECT_TRUE(::rl::test::Near(actual, expected)) << "got " << ::rl::test::Show(actual) << " expected " << ::rl::test::Show(expected)

}  // namespace rl::test
