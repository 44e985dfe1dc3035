/*
 * Builds a small painting scene and lets touches on its tool row choose what the brush paints. The
 * builder sets up a camera, two background panels and the paint rig, then places six tiles and
 * records a touch circle for each in the picker. From then on the picker checks every new press
 * against those circles and passes the matching tool to the rig's paint controller. The picker
 * needs its controller and circles before it starts, because it arms the lipstick at that moment.
 */
#include "game/scenes/PaintDemoScene.h"

#include <string>
#include <vector>

#include "game/scenes/PrincessPieces.h"
#include "makeover/PrincessPaintController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SvgArt.h"

namespace {

using namespace rl;
using BS = PrincessPaintController::BrushStatus;

// `slot` names the part of the SVG at `art` that is filled with `colour`. `brush` decides which
// feature of the princess the tool works on.
struct Tool {
    const char* name;
    const char* art;
    const char* slot;
    unsigned colour;
    BS brush;
    int kind;  // colour in its tray; the polish kind for nails
};

// Arms the brush of the tool under a new touch, as the dressing room's trays
// do: a new colour of a face feature wipes that feature's paint first.
class PaintDemoPicker : public Component {
public:
    Ref<PrincessPaintController> paint;
    // Centre and radius are in world units, so a press has to be converted from screen pixels
    // before it is compared.
    struct Spot {
        Vec2 centre;
        float radius;
        Tool tool;
    };
    std::vector<Spot> spots;

    // The demo opens with the first lipstick chosen and armed.
    void Start() override {
        // Returning at the first match leaves exactly one brush armed, even if more lipsticks are
        // added to the row.
        for (const Spot& spot : spots)
            if (paint && spot.tool.brush == BS::LipsMakeUp) return Pick(spot.tool);
    }

    PaintDemoPicker() { UseUpdate(); }
    void Update() override {
        Camera* cam = Camera::main();
        if (!paint || !cam || !Input::GetPointerDown()) return;
        const Vec2 s = Input::pointerPosition();
        const Vec2 at = cam->ScreenToWorldPoint({s.x, s.y, 0}).xy();
        // The circles have radius 7 and centres 20 apart, so they cannot overlap and one press
        // picks at most one tool.
        for (const Spot& spot : spots)
            if (Distance(at, spot.centre) <= spot.radius) Pick(spot.tool);
    }

private:
    void Pick(const Tool& t) {
        PrincessPaintController& c = *paint;
        // Shows child `i` of a zone and hides its siblings, then wipes the masks. A missing zone
        // or an index past the last child changes nothing.
        auto choose = [](const Ref<GameObject>& zone, int i, void (PrincessPaintController::*wipe)(),
                         PrincessPaintController& pc) {
            if (!zone || i >= static_cast<int>(zone->children().size())) return;
            // The colour is already showing, so its paint is kept: touching the same lipstick
            // again does not clean the lips.
            if (zone->children()[i]->activeSelf()) return;
            for (auto& child : zone->children()) child->SetActive(false);
            zone->children()[i]->SetActive(true);
            (pc.*wipe)();
        };
        switch (t.brush) {
            case BS::EyeMakeUp: choose(c.makeUpEyesZone, t.kind, &PrincessPaintController::CleanEyeMasks, c); break;
            case BS::RimelMakeUp: choose(c.eyelashesZone, t.kind, &PrincessPaintController::CleanLashesMasks, c); break;
            case BS::LipsMakeUp: choose(c.lipsZone, t.kind, &PrincessPaintController::CleanLipsMasks, c); break;
            // The blush is remembered as a number in `makeUpId`, not as an active child, so the
            // check for a new colour compares numbers.
            case BS::FaceMakeUp:
                if (c.makeUpId != t.kind) {
                    c.makeUpId = t.kind;
                    c.CleanFaceMasks();
                }
                break;
            // Nail polish comes here: changing it wipes nothing, so nails already painted keep
            // their paint.
            default: break;
        }
        // The finger is down on the tool: the brush it was painting with would
        // stay where it is, since only the brush in use hides at the lift.
        if (c.brushTransform) c.brushTransform->SetActive(false);
        // Runs even when the colour did not change, so touching a tool always arms its brush. Only
        // polish passes its kind on (0 for pink, 1 for blue); the other tools chose their colour
        // in the switch above.
        c.SetUpBrush(t.brush, t.brush == BS::NailsMakeUp ? t.kind : 0);
    }
};

// Screen pixels per world unit: the view's height divided by the full height the camera shows. The
// lower limit of 1 keeps the resolution usable while the view has no height.
float ArtPpu() { return std::max(1.f, Renderer::ViewSize().y / (2 * princess::kViewHalfHeight)); }

SpriteRenderer* Art(GameObject* parent, const std::string& name, const char* path, Vec2 at, float height, int order,
                    const ColorSlots& slots = {}) {
    auto* go = GameObject::Create(name, parent);
    go->transform().SetPosition({at.x, at.y, 0});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = SvgArt::MakeSprite(path, height, ArtPpu(), slots);
    sr->sortingOrder = order;
    return sr;
}

}  // namespace

void BuildPaintDemoScene(rl::Scene&) {
    using namespace rl::princess;
    auto* camObject = GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    // The camera stands back at z -10, since the art made here lies at z 0.
    camObject->transform().SetPosition({kViewCentre.x, kViewCentre.y, -10});
    auto* cam = camObject->AddComponent<Camera>();
    cam->orthographicSize = kViewHalfHeight;
    cam->backgroundColor = Color::Rgb(0xeadcf8);
    cam->cullingMask = kMainCameraLayers;

    auto* backdrop = GameObject::Create("Backdrop");
    Art(backdrop, "Face panel", "art/princess/tile.svg", kFaceCentre, 60, -50, {{"tile", Color::Rgb(0xd6f5e8)}});
    Art(backdrop, "Hand panel", "art/princess/tile.svg", kHandCentre, 60, -50, {{"tile", Color::Rgb(0xd8ebfb)}});

    Rig rig = BuildPaintRig(nullptr);

    const Palettes& p = Colours();
    const Tool tools[] = {
        {"Eye shadow", "art/princess/brush.svg", "tip", p.eyeShadows[0], BS::EyeMakeUp, 0},
        {"Mascara", "art/princess/mascara.svg", "lashes", p.mascaras[0], BS::RimelMakeUp, 0},
        {"Blush", "art/princess/brush.svg", "tip", p.blushes[0], BS::FaceMakeUp, 0},
        {"Lipstick", "art/princess/lipstick.svg", "lips", p.lipsticks[0], BS::LipsMakeUp, 0},
        {"Polish pink", "art/princess/polish.svg", "polish", p.polishes[0], BS::NailsMakeUp, 0},
        {"Polish blue", "art/princess/polish.svg", "polish", p.polishes[1], BS::NailsMakeUp, 1},
    };
    auto* tray = GameObject::Create("Tools");
    auto* picker = tray->AddComponent<PaintDemoPicker>();
    picker->paint = rig.controller;
    // Nine units above the view's bottom edge, so touch circles of radius 7 end 2 units inside it.
    const float y = kViewCentre.y - kViewHalfHeight + 9;
    // The bound has to match the number of entries in `tools`. The x positions run from -50 to 50
    // in steps of 20; the lipstick, at index 3, stands at 10.
    for (int i = 0; i < 6; ++i) {
        const Vec2 at{-50.f + 20.f * i, y};
        auto* tile = Art(tray, tools[i].name, "art/princess/tile.svg", at, 14, 90, {{"tile", Color::Rgb(0xfff4f8)}});
        // The picture is a child of the tile but is placed by world position, so it takes the same
        // `at`. Order 91 draws it just above its tile at 90.
        Art(&tile->gameObject(), std::string(tools[i].name) + " picture", tools[i].art, at, 11, 91,
            {{tools[i].slot, Color::Rgb(tools[i].colour)}});
        // The radius is half the tile's height of 14. The tool is copied, so the spot stays valid
        // after the local array is gone.
        picker->spots.push_back({at, 7, tools[i]});
    }
}
