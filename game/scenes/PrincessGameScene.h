#pragma once
// "PrincessGame": the dressing room (see the top of PrincessGameScene.cpp).
//
// Every control stands on MainCanvas/SafeArea, the panel that keeps them
// inside the safe area and out of a shown banner's band.
//
// Object paths that scripts tap:
//   MainCanvas/SafeArea/mainButtons/Open N       the main menu's row: 0 face, 1 dress, 2 crowns,
//                                                3 necklaces, 4 bags, 5 shoes, 6 hands
//   MainCanvas/SafeArea/editFaceButtons/Open N   the face menu's row: 0 eyes, 1 lipstick,
//                                                2 eye shadow, 3 mascara, 4 blush, 5 earrings, 6 hair
//   MainCanvas/SafeArea/<tray>/View/Content/Item N   tray items (eyesButtons, lipsButtons, ...)
//   MainCanvas/SafeArea/backButtonSeleccion, backButtonMain, backButtonFace, Camera
//   PhotoCanvas/...                              the photo mode (see PhotoScreen.h)
namespace rl {
class Scene;
}

void BuildPrincessGameScene(rl::Scene& scene);
// Heavy work the scene can do ahead, off the main thread: its sounds.
void PreparePrincessGameScene();
