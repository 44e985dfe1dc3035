#pragma once
// The renderer's show-case ("render-demo"): sorted sprites, masked colour
// layers in two mask groups, a turning sprite, a particle burst and labels
// in Russian and Spanish over SVG art.
namespace rl {
class Scene;
}

void BuildRenderDemoScene(rl::Scene& scene);
