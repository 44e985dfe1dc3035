#pragma once
// "PrincessGame": the dressing room (see the top of PrincessGameScene.cpp).
//
// Object paths that scripts tap:
//   MainCanvas/mainButtons/Open N       the main menu's row: 0 face, 1 dress, 2 crowns,
//                                       3 necklaces, 4 bags, 5 shoes, 6 hands
//   MainCanvas/editFaceButtons/Open N   the face menu's row: 0 eyes, 1 lipstick, 2 eye shadow,
//                                       3 mascara, 4 blush, 5 earrings, 6 hair
//   MainCanvas/<tray>/View/Content/Item N   tray items (eyesButtons, lipsButtons, ...)
//   MainCanvas/backButtonSeleccion, backButtonMain, backButtonFace, Camera
//   PhotoCanvas/...                     the photo mode (see PhotoScreen.h)
namespace rl {
class Scene;
}

void BuildPrincessGameScene(rl::Scene& scene);
// Heavy work the scene can do ahead, off the main thread: its sounds.
void PreparePrincessGameScene();
