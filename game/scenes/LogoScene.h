#pragma once
// "Logo": the maker's logo, the scene the game opens on. A star holding a
// heart pops in with a bounce and the logo chime, the name LUMARO follows and
// sparkles twinkle around it; meanwhile "MainMenu" loads in the background
// and takes over once the chime has had its length and the load is ready.
//
// Object paths:
//   Canvas/Logo            the logo (Splash_Lumaro, its sound, its animation)
//   Canvas/Logo/Mark       the star and heart
//   Canvas/Logo/Name       the name
//   Canvas/Logo/Sparkle1..4
namespace rl {
class Scene;
}

inline constexpr const char* kLogoScene = "Logo";

void BuildLogoScene(rl::Scene& scene);
// Heavy work the scene can do ahead: its chime.
void PrepareLogoScene();
