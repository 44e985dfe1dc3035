#pragma once
// "PrincessGame" until the dressing room is built: its background, its
// music and clip list, and the back control (Canvas/Back) that fades and
// returns to "MainMenu", where the title is then skipped.
namespace rl {
class Scene;
}

void BuildPrincessGamePlaceholder(rl::Scene& scene);
// Heavy work the scene can do ahead, off the main thread: its sounds.
void PreparePrincessGamePlaceholder();
