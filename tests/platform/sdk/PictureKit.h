#pragma once
// What the stand-ins' picture tests share: colours compared within a few
// levels, printed as 0..255 when they differ, and a camera over a plain game
// colour for their faces to lie on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"

namespace rl::testing {

// The game's pink behind the stand-ins' faces.
inline const Color kPictureGame = Color::Rgb(0xf7c8dc);

inline bool Near(Color a, Color b, float tolerance = 3.f / 255) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
inline std::string Show(Color c) {
    return "(" + std::to_string(c.r * 255) + ", " + std::to_string(c.g * 255) + ", " + std::to_string(c.b * 255) + ")";
}
#define EXPECT_COLOR(actual, expected) \
    EXPECT_TRUE(::rl::testing::Near(actual, expected)) << "got " << ::rl::testing::Show(actual) << ", expected " << ::rl::testing::Show(expected)

// A camera that clears the view to the game's colour.
inline Camera* AddPictureCamera() {
    auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    camera->orthographicSize = 5;
    camera->backgroundColor = kPictureGame;
    return camera;
}

}  // namespace rl::testing
