#pragma once
// "paint-demo": the princess's face and hand side by side with the lipstick
// armed, and a row of tools along the bottom (eye shadow, mascara, blush,
// lipstick, two nail polishes) that arm the brush when touched. For trying
// the painting by hand or by script.
namespace rl {
class Scene;
}

void BuildPaintDemoScene(rl::Scene& scene);
