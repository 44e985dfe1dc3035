#pragma once
// Pieces the dressing room is built from: the round tiles every tray item
// and menu button sits on, scrolling trays along the bottom of the screen,
// the camera that glides between the whole princess, her face and her head,
// and the bursts that greet a new item.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"
#include "platform/render/SvgArt.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"

namespace rl {
class Animator;
class Camera;
class VestidorController;
}  // namespace rl

namespace rosalume::dressing {

// ---- the view ----
// Where the camera looks and how much it shows (half the view's height), in
// world units: the whole princess above the trays, her face, her head.
struct Framing {
    rl::Vec2 centre;
    float halfHeight;
};
inline constexpr rl::Vec2 kFaceCentre{0, 40};
inline constexpr rl::Vec2 kHandCentre{0, 11};
inline constexpr Framing kBodyView{{0, -6}, 76};
inline constexpr Framing kFaceView{{0, 33}, 34};
inline constexpr Framing kCrownView{{0, 45}, 40};
// Pixels per world unit of a framing at the current screen size.
float PixelsPerUnit(const Framing& f);

// Layers beside the princess's own: the room behind her (the screen only)
// and the photo backgrounds (the screen and the photo camera).
inline constexpr int kRoomLayer = 22;
inline constexpr int kPhotoBackgroundLayer = 20;

// The main camera, framing the whole princess, with its focus animator:
// "cameraFace" zooms on the face, "cameraCrown" on the head.
rl::Animator* AddDressingCamera(unsigned cullingMask, rl::Color background);

// ---- trays and tiles (design pixels at 1920 x 1080) ----
inline constexpr float kTile = 190, kTileGap = 26, kTrayHeight = 236, kTrayWidth = 1640;

// What a tile shows: drawings laid over each other (doll drawings keep
// their places relative to each other), fitted into the tile.
struct Picture {
    struct Layer {
        std::string path;
        rl::ColorSlots slots;
    };
    std::vector<Layer> layers;
    bool dollFrame = false;  // the layers share the doll frame's coordinates
};
Picture Plain(std::string path, rl::ColorSlots slots = {});

// Where a doll drawing with view box `box` lies in a picture of the doll
// frame centred on the frame point `mid`, `scale` picture units per drawing
// unit: its centre from the picture's centre (y up) and its size. Every
// picture of the princess places her drawings this way, so a tile, a card
// and the dressing room show one princess.
struct Placement {
    rl::Vec2 centre, size;
};
Placement PlaceInDollFrame(const rl::Rect& box, rl::Vec2 mid, float scale);
Picture Doll(std::vector<std::string> paths, rl::ColorSlots slots = {});

// A tray group: a strip along the bottom, hidden or shown as a whole.
rl::GameObject* AddGroup(const std::string& name, rl::GameObject* canvas);

// A row of menu buttons on the group's strip.
rl::Button* AddMenuButton(rl::GameObject* group, int index, int count, const Picture& icon,
                          std::function<void()> onTap);

// A scrolling tray on the group's strip; items are added in tray order.
struct Tray {
    rl::GameObject* group = nullptr;
    rl::ScrollRect* scroll = nullptr;
    rl::GameObject* content = nullptr;
};
Tray AddTray(rl::GameObject* group);
// A tray item: its tile and picture, a lock badge when locked, and the
// components that apply it by a tap or an upward drag.
rl::GameObject* AddTrayItem(Tray& tray, const Picture& picture, bool locked, rl::VestidorController* room);

// ---- art ----
// Hands the art of every drawing in the scene, hidden ones too, to GL on the
// scene's first frame, so that opening the photo mode or the hands view
// later draws at once instead of stalling a frame to upload big pictures.
void AddArtUpload(rl::GameObject* holder);
// The same for what shows and for the hidden screens given (as they will
// show: their own hidden parts stay out).
void AddArtUploadOfScreens(rl::GameObject* holder, std::vector<rl::GameObject*> screens);

// ---- change bursts ----
// A template of the sparkle burst that greets a new item at `at` (world).
rl::Prefab ChangeBurst(const std::string& name, rl::Vec2 at, rl::Color colour, float size);

}  // namespace rosalume::dressing
