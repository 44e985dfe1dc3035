#pragma once
// "MainMenu": the persistent game manager (with its fade overlay and the
// audio manager), the launch cover, the title screen and the princess
// selection menu.
//
// The first title of a run is under the launch cover (LaunchCover/Cover,
// a canvas of its own over the menus and under the grown-ups' gate) while
// the ads framework's app-open check runs; the title waits for it. The
// screens' edge controls stand on their SafeArea panels, inside the safe
// area; the backgrounds reach the screen's edges.
//
// Object paths that scripts tap:
//   Canvas/Title/SafeArea/Play       leaves the title
//   Canvas/Title/SafeArea/Sound      the sound switch; faces Sound/SoundOn, Sound/SoundOff
//   Canvas/Title/SafeArea/Parental   opens ParentalGate (a canvas of its own, over the menus)
//   Canvas/Title/SafeArea/Consent    reopens the consent form (shown only once that is allowed)
//   ParentalGate/...                the grown-ups' gate and panel: see ParentalArea.h
//   Canvas/SelectionMenu/SafeArea/Back   back to the title
//   Canvas/SelectionMenu/Princesses/Content/Princess N/Button
//                                   princess N (the centre card only) goes to the dressing room
//   GameManager/Fade                the fade overlay (survives loads)
namespace rl {
class Scene;
}

void BuildMainMenuScene(rl::Scene& scene);
// The game manager's object (fade overlay, audio manager), and the services'
// object if it is not there yet. Every scene the game can start in places it
// first; a later copy removes itself at once.
void AddGameManager();
// Heavy work the scene can do ahead, off the main thread: its sounds.
void PrepareMainMenuScene();
