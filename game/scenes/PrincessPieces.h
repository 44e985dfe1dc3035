#pragma once
// The princess's paintable pieces, shared by every scene that paints her:
// the face with a colour layer per feature, the hand with five nails, the
// paint cameras and their render textures, the brushes with their
// particles, and the stroke templates, all wired into one
// PrincessPaintController.
//
// World units: at the 1920 x 1080 design size one unit is 10.24 pixels, the
// same as a baked paint texture's, so baked paint lands texel for pixel on
// what the finger drew. The design view is centred on (0, 80), 187.5 x
// 105.5 units: the brushes' parking places (y 145 to 162, and 20) lie
// outside it, and a drag threshold of one unit is a finger's small move.
//
// Each paint area is 50 x 50 units, one render texture of 512 x 512 texels;
// the face and hand drawings share that frame (500 x 500 drawing units, ten
// per world unit), so their features and the paint line up.
#include <vector>

#include "platform/engine/Math.h"

namespace rl {

class GameObject;
class PrincessPaintController;

namespace princess {

// ---- layout ----
inline constexpr float kPixelsPerUnit = 10.24f;  // at the design size
inline constexpr float kDesignHeight = 1080;
inline constexpr Vec2 kViewCentre{0, 80};
inline constexpr float kViewHalfHeight = kDesignHeight / kPixelsPerUnit / 2;  // 52.734375
inline constexpr int kPaintTextureSize = 512;
inline constexpr float kPaintAreaSize = kPaintTextureSize / kPixelsPerUnit;  // 50 units
// On the design view's pixel grid, so the paint cameras' texels fall on it.
inline constexpr Vec2 kFaceCentre{-42.1875f, 80};
inline constexpr Vec2 kHandCentre{42.1875f, 80};

// ---- layers: who sees what ----
// Each face feature has a layer the main camera and the face paint camera
// both see (strokes, colour layer, accumulated mask) and one only the paint
// camera sees (the feature's paint renderer, the blush's skin cover). The
// paint camera looks at the layers of the feature whose render texture it
// fills, so a bake holds that feature's paint and nothing of the others'.
struct FeatureLayers {
    int shared, paintOnly;
    unsigned PaintCameraMask() const { return (1u << shared) | (1u << paintOnly); }
};
inline constexpr FeatureLayers kLipsLayers{8, 9};
inline constexpr FeatureLayers kNailLayers{10, 11};
inline constexpr FeatureLayers kEyesLayers{12, 13};
inline constexpr FeatureLayers kRimelLayers{14, 15};
inline constexpr FeatureLayers kFaceLayers{16, 17};
// Hints (the dashed cheeks) are for the player, not for photos: the screen
// camera sees their layer, the photo camera does not.
inline constexpr int kHintLayer = 21;

// Layers a camera showing the princess must see; a screen camera also sees
// the hints.
inline constexpr unsigned kPrincessLayers = (1u << 0) | (1u << kLipsLayers.shared) | (1u << kNailLayers.shared) |
                                            (1u << kEyesLayers.shared) | (1u << kRimelLayers.shared) |
                                            (1u << kFaceLayers.shared);
inline constexpr unsigned kMainCameraLayers = kPrincessLayers | (1u << kHintLayer);

// ---- mask groups: one feature's strokes reveal only its own colour ----
inline constexpr int kGroupEyes = 1, kGroupRimel = 2, kGroupLips = 3, kGroupCheeks = 4;
// Nail n uses group kGroupFirstNail + n, counted round the stencil's eight
// groups (5, 6, 7, 0, 1): each nail a group of its own, so a stroke on one
// nail never reveals another's polish, and none of the lips' or the
// blush's. Nine groups do not fit in eight: the little finger's nail shares
// the eye shadow's, which only a stroke dragged from the hand onto the
// lids could show, and only where face and hand are on screen together.
inline constexpr int kGroupFirstNail = 5;

// ---- palettes, in tray order ----
struct Palettes {
    std::vector<unsigned> skins, hair, irises, eyeShadows, mascaras, blushes, lipsticks, polishes;
};
const Palettes& Colours();

// Where the nails are, in world units from the hand's centre, with their
// turn in degrees and size, for a hand drawn over `handArea` units.
struct NailPlace {
    Vec2 centre;
    float degrees;
    Vec2 size;
};
std::vector<NailPlace> NailPlaces(float handArea = kPaintAreaSize);

// The princess's variants, in the order the selection menu and the trays
// count them.
inline constexpr int kHairStyles = 6, kDresses = 6, kBrows = 3, kEarrings = 5, kCrowns = 5, kBags = 5,
                     kNecklaces = 5, kShoes = 5;

// Where the paint areas lie and how finely they are drawn and painted.
struct RigLayout {
    Vec2 faceCentre = kFaceCentre;
    float faceArea = kPaintAreaSize;  // world units across the face's paint camera
    int faceTexels = kPaintTextureSize;
    Vec2 handCentre = kHandCentre;
    float handArea = kPaintAreaSize;
    int handTexels = kPaintTextureSize;
    // Pixels per unit of the closest view that shows each part, so its art
    // stays sharp there; 0: the design view at the current screen size.
    float faceArtPpu = 0, bodyArtPpu = 0, handArtPpu = 0;
    // The whole princess (body per skin, brows, hair, dress and the dress-up
    // slots) around the face, as the dressing room shows her; otherwise one
    // fixed face with its hair, as the paint demo shows it.
    bool wholePrincess = false;
};

struct Rig {
    PrincessPaintController* controller = nullptr;
    GameObject* face = nullptr;  // the face (with the whole princess: the body view)
    GameObject* hand = nullptr;  // the hand view
    GameObject* princess = nullptr;  // the rig's root
};

// Builds the face, the hand, the brushes and the paint cameras under
// `parent` (or at the scene root) and wires them into a new controller with
// no brush armed and nothing chosen: no colour layer shown and no face
// makeup picked. With the whole princess every slot starts with no child
// shown; the painting controller shows the chosen princess when it starts.
// Call it inside the scene build (a build batch).
Rig BuildPaintRig(GameObject* parent, const RigLayout& layout = {});

// The doll frame: the whole princess's drawings share one frame of drawing
// units (10 per world unit, 700 x 1100, y down) whose point (350, 250) is
// the face's centre. Each drawing's view box says where in the frame it lies.
inline constexpr float kDollUnitsPerWorldUnit = 10;
Vec2 FromDoll(Vec2 faceCentre, Vec2 dollPoint);

}  // namespace princess
}  // namespace rl
