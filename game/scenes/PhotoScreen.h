#pragma once
// The dressing room's photo mode: the screen the dressing room shows and
// hides (its photoCanvas), and the world pieces the picture is made of.
//
// On the screen, pictures only: a big shutter at the bottom centre, the
// next-background arrow on the right, the close button at the top left, the
// last picture as a tilted polaroid at the bottom left (an undeveloped, pale
// one until the first picture), and a full-screen white flash that fades and hides itself after a third of a
// second. In the world: four backgrounds behind the princess, covering the
// photo view, one shown, seen only while the photo screen is; and the photo
// camera, which rests between pictures and draws into a 1280 x 720 texture
// for the frame of each picture.
//
// The controls and the polaroid stand on PhotoCanvas/SafeArea, which keeps
// them inside the safe area and out of a shown banner's band.
//
// Object paths that scripts tap (the screen is hidden at start):
//   PhotoCanvas/SafeArea/Shutter          takes a picture
//   PhotoCanvas/SafeArea/NextBackground   shows the next background
//   PhotoCanvas/SafeArea/Close            the caller's close (the dressing room's OpenCLosePhoto)
//   PhotoCanvas/SafeArea/Polaroid/Picture the last picture
//   PhotoCanvas/Flash
#include <cstdint>
#include <functional>

namespace rl {
class Camera;
class GameObject;
class PhotoCanvasController;
}  // namespace rl

namespace rosalume::photo {

inline constexpr int kPictureWidth = 1280, kPictureHeight = 720;
inline constexpr int kBackgroundCount = 4;

struct Setup {
    rl::GameObject* worldParent = nullptr;  // the backgrounds and the photo camera go under it (null: scene root)
    rl::Camera* camFinal = nullptr;         // the photo view's camera; the picture copies its framing
    uint32_t photoCullingMask = 0;          // what the picture shows: the princess's layers and the backgrounds'
    int backgroundLayer = 0;
    int backgroundSortingOrder = -100;      // behind the princess
    int canvasSortingOrder = 10;            // above the dressing room's own screen
    std::function<void()> onClose;          // the close button's tap
};

struct Parts {
    rl::GameObject* canvas = nullptr;  // the photoCanvas, hidden
    rl::PhotoCanvasController* controller = nullptr;
    rl::GameObject* bgList = nullptr;
    rl::Camera* camFoto = nullptr;
};

// Builds both sides inside the scene build (a build batch); art is
// rasterised for the current view size.
Parts BuildPhotoScreen(const Setup& setup);

}  // namespace rosalume::photo
