// The princess rig as the two scenes that paint her build it: the dressing
// room's whole princess (a face of 50 units at 1024 texels, a hand of 100
// units at 1024 texels) and the paint demo's fixed face and hand. What a
// child would notice: a slot without the look a tray item picks, the wrong
// princess at the start, hints in a photo, a nail stroke colouring the face
// or another nail, a glow away from the brush's tip, paint baked off the
// place it was drawn, makeup drawn off the lips or lids.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/scenes/PrincessPieces.h"
#include "makeover/MakeoverLinks.h"
#include "makeover/PrincessPaintController.h"
#include "makeover/ScrollRectMoveController.h"
#include "makeover/VestidorController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SvgArt.h"

namespace rl::test {
namespace {

using BS = PrincessPaintController::BrushStatus;
using princess::RigLayout;

bool Close(Color a, Color b, float tol) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}
std::string Show(Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The dressing room's layout (art densities chosen for the test's view).
RigLayout DressingRoom() {
    RigLayout l;
    l.wholePrincess = true;
    l.faceCentre = {0, 40};
    l.faceTexels = 1024;
    l.handCentre = {0, 11};
    l.handArea = 2 * princess::kPaintAreaSize;
    l.handTexels = 1024;
    l.faceArtPpu = 10.24f;
    l.bodyArtPpu = 5.12f;
    l.handArtPpu = 5.12f;
    return l;
}

// A headless view of 960 x 540 pixels, a main camera on the face (or on
// the design view for the demo's layout) and the rig.
class PrincessRig : public ::testing::Test {
protected:
    static constexpr int kW = 960, kH = 540;

    void SetUp() override {
        MakeoverLinks::Reset();
        VestidorController::cameraOpen = false;
        ScrollRectMoveController::OnScroll = false;
        previousRoot = Resources::Root();
        if (const char* assets = std::getenv("ROSALUME_ASSETS")) Resources::SetRoot(assets);
        std::string error;
        display = CreateHeadlessDisplay(kW, kH, error);
        ASSERT_TRUE(display) << "cannot create a headless GL context (EGL on Mesa): " << error;
        engine = std::make_unique<Engine>();
        Renderer::Install(*engine, *display);
        MakeoverLinks::pointer = [this] { return finger; };
    }
    void TearDown() override {
        Renderer::Uninstall();
        engine.reset();
        display.reset();
        MakeoverLinks::Reset();
        VestidorController::cameraOpen = false;
        ScrollRectMoveController::OnScroll = false;
        Resources::SetRoot(previousRoot);
    }

    // Builds the rig and lets it start.
    void Build(const RigLayout& l, std::optional<PrincessLook> look = std::nullopt) {
        layout = l;
        if (look) MakeoverLinks::princess = [look] { return look; };
        {
            BuildBatch batch;
            auto* go = GameObject::Create("Main Camera");
            go->SetTag("MainCamera");
            main = go->AddComponent<Camera>();
            main->cullingMask = princess::kMainCameraLayers;
            main->backgroundColor = Color::Rgb(0x202020);
            // The face filling the view's height, or the demo's design view.
            const Vec2 at = l.wholePrincess ? l.faceCentre : princess::kViewCentre;
            main->orthographicSize = l.wholePrincess ? l.faceArea * 0.6f : princess::kViewHalfHeight;
            go->transform().SetPosition({at.x, at.y, -10});
            rig = princess::BuildPaintRig(nullptr, l);
        }
        c = rig.controller;
        Frame();
    }
    void Frame() {
        engine->Step(1.f / 60);
        finger.down = finger.up = false;
    }
    Vec2 Screen(Vec2 w) const {
        const Vec3 s = main->WorldToScreenPoint({w.x, w.y, 0});
        return {s.x, s.y};
    }
    void Press(Vec2 w) {
        finger.screen = Screen(w);
        finger.down = finger.held = true;
        Frame();
    }
    void Move(Vec2 w) {
        finger.screen = Screen(w);
        Frame();
    }
    void Lift() {
        finger.held = false;
        finger.up = true;
        Frame();
    }
    TexturePtr View() {
        auto t = Texture::Create(kW, kH);
        RenderTexture::SetActive(nullptr);
        t->ReadPixels({0, 0, kW, kH}, 0, 0);
        return t;
    }
    Color At(const TexturePtr& view, Vec2 w) const {
        const Vec2 s = Screen(w);
        return view->GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    // A point of the face's 500-unit frame in the world.
    Vec2 Face(float x, float y) const {
        const float perUnit = 500 / layout.faceArea;
        return layout.faceCentre + Vec2{(x - 250) / perUnit, (250 - y) / perUnit};
    }
    // Indices of a slot's shown children.
    static std::vector<int> Shown(const Ref<GameObject>& slot) {
        std::vector<int> out;
        const auto& kids = slot->children();
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i]->activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
    // Nail n of the hand (its polish layers are its children).
    GameObject* Nail(int n) const {
        for (auto& ch : c->hand->children())
            if (ch->name() == "Nail " + std::to_string(n)) return ch.get();
        ADD_FAILURE() << "no nail " << n;
        return nullptr;
    }
    // A stroke piece of a template, at a world point, `radius` units round.
    static GameObject* Piece(const Prefab& p, GameObject* parent, Vec2 at, float radius) {
        GameObject* go = Instantiate(p, &parent->transform());
        go->transform().SetPosition({at.x, at.y, 0});
        go->transform().SetLocalScale({radius, radius, 1});
        return go;
    }

    // The centre of a face drawing's paint (its alpha's centroid) in the
    // world, from the drawing shown in the whole 500-unit frame: the same
    // file with its view box and size set to the frame.
    Vec2 FullFrameCentre(const std::string& path, const ColorSlots& slots) {
        const auto text = Resources::ReadFile(path);
        if (!text) {
            ADD_FAILURE() << path << " not found";
            return {};
        }
        const size_t open = text->find("<svg"), close = text->find('>', open);
        std::string tag = text->substr(open, close - open);
        tag = std::regex_replace(tag, std::regex(R"(viewBox="[^"]*")"), R"(viewBox="0 0 500 500")");
        tag = std::regex_replace(tag, std::regex(R"(\bwidth="[^"]*")"), R"(width="500")");
        tag = std::regex_replace(tag, std::regex(R"(\bheight="[^"]*")"), R"(height="500")");
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / ("rl-rig-" + std::to_string(::getpid()));
        const std::string rel = "full-frame/" + fs::path(path).filename().string();
        fs::create_directories(dir / "full-frame");
        std::ofstream(dir / rel) << text->substr(0, open) << tag << text->substr(close);
        const std::string root = Resources::Root();
        Resources::SetRoot(dir.string());
        const TexturePtr t = SvgArt::Rasterize(rel, 500, 500, slots);
        Resources::SetRoot(root);
        fs::remove_all(dir);
        EXPECT_FALSE(SvgArt::IsPlaceholder(*t));
        double sx = 0, sy = 0, sa = 0;
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 500; ++x) {
                const float a = t->GetPixel(x, y).a;
                sx += a * (x + 0.5);
                sy += a * (500 - (y + 0.5));  // rows bottom up; the drawing's y goes down
                sa += a;
            }
        if (!(sa > 0)) return {};
        return Face(static_cast<float>(sx / sa), static_cast<float>(sy / sa));
    }

    std::string previousRoot;
    std::unique_ptr<Display> display;
    std::unique_ptr<Engine> engine;
    Camera* main = nullptr;
    RigLayout layout;
    princess::Rig rig;
    PrincessPaintController* c = nullptr;
    PointerState finger;
};

// ---------------------------------------------------------------- the slots

TEST_F(PrincessRig, EverySlotHoldsATrayItsLooksAndShowsNoneUntilAPrincessIsChosen) {
    Build(DressingRoom());
    const auto& p = princess::Colours();
    struct Slot {
        const char* name;
        Ref<GameObject> zone;
        size_t looks;
    };
    const Slot slots[] = {
        {"bodyZone", c->bodyZone, p.skins.size()},
        {"eye1Zone", c->eye1Zone, p.irises.size()},
        {"eye2Zone", c->eye2Zone, p.irises.size()},
        {"eyebrowZone", c->eyebrowZone, princess::kBrows},
        {"hairZone", c->hairZone, princess::kHairStyles},
        {"dressZone", c->dressZone, princess::kDresses},
        {"earringZone", c->earringZone, princess::kEarrings},
        {"crownsZone", c->crownsZone, princess::kCrowns},
        {"bagZone", c->bagZone, princess::kBags},
        {"necklaceZone", c->necklaceZone, princess::kNecklaces},
        {"shoesZone", c->shoesZone, princess::kShoes},
        {"lipsZone", c->lipsZone, p.lipsticks.size()},
        {"makeUpEyesZone", c->makeUpEyesZone, p.eyeShadows.size()},
        {"eyelashesZone", c->eyelashesZone, p.mascaras.size()},
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.zone);
        EXPECT_EQ(s.zone->children().size(), s.looks);
        EXPECT_TRUE(Shown(s.zone).empty());
        EXPECT_TRUE(s.zone->activeInHierarchy()) << "a look shown in it must be seen";
    }
    EXPECT_EQ(c->makeUpId, -1);
    EXPECT_EQ(c->brushStatus, BS::None);
    EXPECT_EQ(c->faceMakeUpCover.size(), p.skins.size());
    EXPECT_EQ(c->handskins.size(), p.skins.size());
    EXPECT_EQ(c->trailMakeUps.size(), p.blushes.size());
    EXPECT_EQ(c->lipstickList->children().size(), p.lipsticks.size());
    EXPECT_FALSE(c->hand->activeSelf()) << "the dressing room opens on the body";
}

TEST_F(PrincessRig, StartShowsExactlyTheChosenPrincess) {
    Build(DressingRoom());
    const Vec2 chin = princess::FromDoll(layout.faceCentre, {350, 425});
    const Color nobody = At(View(), chin);
    TearDown();
    SetUp();
    const PrincessLook look{3, 2, 1, 4, 5};  // skin, eyes, brows, hair, dress
    Build(DressingRoom(), look);
    struct Slot {
        const char* name;
        Ref<GameObject> zone;
        std::vector<int> shown;
    };
    const Slot slots[] = {
        {"bodyZone", c->bodyZone, {3}},      {"eye1Zone", c->eye1Zone, {2}},       {"eye2Zone", c->eye2Zone, {2}},
        {"eyebrowZone", c->eyebrowZone, {1}}, {"hairZone", c->hairZone, {4}},       {"dressZone", c->dressZone, {5}},
        {"earringZone", c->earringZone, {}},  {"crownsZone", c->crownsZone, {}},    {"bagZone", c->bagZone, {}},
        {"necklaceZone", c->necklaceZone, {}}, {"shoesZone", c->shoesZone, {}},     {"lipsZone", c->lipsZone, {}},
        {"makeUpEyesZone", c->makeUpEyesZone, {}}, {"eyelashesZone", c->eyelashesZone, {}},
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(Shown(s.zone), s.shown);
    }
    // Only the chosen skin tone's body and head are drawn: a run never shows
    // the others.
    for (int i = 0; i < c->bodyZone->transform().childCount(); ++i) {
        GameObject& tone = c->bodyZone->transform().GetChild(i).gameObject();
        for (auto& part : tone.children()) {
            SCOPED_TRACE(tone.name() + "/" + part->name());
            auto* sr = part->GetComponent<SpriteRenderer>();
            ASSERT_TRUE(sr);
            EXPECT_EQ(sr->sprite != nullptr, i == 3);
        }
    }
    EXPECT_EQ(c->facemakeupCoverSR->sprite, c->faceMakeUpCover[3]);
    EXPECT_EQ(c->handskinSR->sprite, c->handskins[3]);
    ASSERT_TRUE(c->faceMakeUpCover[3] && c->handskins[3]);
    for (const auto* list : {&c->faceMakeUpCover, &c->handskins}) {
        ASSERT_EQ(list->size(), princess::Colours().skins.size());
        for (size_t i = 0; i < list->size(); ++i) {
            if (i == 3) continue;
            EXPECT_FALSE((*list)[i]) << "skin " << i << " drawn for nothing";
        }
    }
    EXPECT_FALSE(SvgArt::IsPlaceholder(*c->handskins[3]->texture()));
    EXPECT_EQ(c->makeUpId, -1) << "a fresh princess wears no face makeup";

    // On the screen: her chin is skin 3, where nothing stood before.
    Frame();
    const TexturePtr view = View();
    const Color skin = Color::Rgb(princess::Colours().skins[3]);
    EXPECT_TRUE(Close(At(view, chin), skin, 0.05f)) << Show(At(view, chin));
    EXPECT_TRUE(Close(nobody, main->backgroundColor, 0.02f)) << Show(nobody);
}

// ---------------------------------------------------------------- layers

TEST_F(PrincessRig, HintsAreOnTheScreenOnlyAndEverythingElseOfHerIsInThePhoto) {
    Build(DressingRoom(), PrincessLook{1, 0, 0, 0, 0});
    EXPECT_FALSE((princess::kPrincessLayers >> princess::kHintLayer) & 1u);
    EXPECT_TRUE((princess::kMainCameraLayers >> princess::kHintLayer) & 1u);
    ASSERT_FALSE(c->facesPost.empty());
    std::set<const GameObject*> hints;
    for (auto& h : c->facesPost) {
        ASSERT_TRUE(h);
        EXPECT_EQ(h->layer(), princess::kHintLayer) << h->name();
        EXPECT_FALSE(h->activeSelf()) << "shown only while the blush is armed";
        hints.insert(h.Get());
    }
    c->SetUpBrush(BS::FaceMakeUp, 0);
    for (auto& h : c->facesPost) EXPECT_TRUE(h->activeSelf());

    // Every drawing of hers is seen by the photo camera, or only by a paint
    // camera (paint renderers, the blush's skin cover), or is a hint.
    const std::set<int> paintOnly = {princess::kLipsLayers.paintOnly, princess::kNailLayers.paintOnly,
                                     princess::kEyesLayers.paintOnly, princess::kRimelLayers.paintOnly,
                                     princess::kFaceLayers.paintOnly};
    std::vector<GameObject*> stack{rig.princess};
    int drawings = 0;
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        for (auto& ch : go->children()) stack.push_back(ch.get());
        if (!go->GetComponent<SpriteRenderer>()) continue;
        ++drawings;
        const int layer = go->layer();
        if (hints.count(go)) continue;
        EXPECT_TRUE(((princess::kPrincessLayers >> layer) & 1u) || paintOnly.count(layer))
            << go->name() << " on layer " << layer;
    }
    EXPECT_GT(drawings, 100);
}

// ---------------------------------------------------------------- mask groups

// Groups of every mask and masked renderer under an object, by kind.
void CollectGroups(GameObject* root, std::set<int>& out) {
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        for (auto& ch : go->children()) stack.push_back(ch.get());
        if (auto* m = go->GetComponent<SpriteMask>()) out.insert(m->maskGroup);
        if (auto* r = go->GetComponent<SpriteRenderer>())
            if (r->maskInteraction != MaskInteraction::None) out.insert(r->maskGroup);
    }
}
int TemplateGroup(const Prefab& p) {
    GameObject* go = Instantiate(p);
    const int g = go->GetComponent<SpriteMask>()->maskGroup;
    DestroyImmediate(go);
    return g;
}

TEST_F(PrincessRig, EachNailMasksInAGroupOfItsOwnThatTheStencilHas) {
    for (const RigLayout& l : {RigLayout{}, DressingRoom()}) {
        SCOPED_TRACE(l.wholePrincess ? "dressing room" : "paint demo");
        Build(l);
        std::set<int> face;
        CollectGroups(c->body.Get(), face);
        for (auto* pair : {&c->maskEyePair, &c->maskRimelPair, &c->maskLipsPair})
            for (const Prefab& p : *pair) face.insert(TemplateGroup(p));
        for (auto* m : {c->renderMaskEyes.Get(), c->renderMaskRimel.Get(), c->renderMaskLips.Get()})
            face.insert(m->maskGroup);
        EXPECT_EQ(face, (std::set<int>{princess::kGroupEyes, princess::kGroupRimel, princess::kGroupLips,
                                       princess::kGroupCheeks}));

        std::set<int> nails;
        const int kinds = static_cast<int>(princess::Colours().polishes.size());
        for (int n = 0; n < PrincessPaintController::kNails; ++n) {
            SCOPED_TRACE("nail " + std::to_string(n));
            std::set<int> own;
            GameObject* nail = Nail(n);
            CollectGroups(nail, own);
            own.insert(c->renderMaskNails[n]->maskGroup);
            own.insert(TemplateGroup(c->maskNailsDot[n]));
            own.insert(TemplateGroup(c->maskNailsSquare[n]));
            ASSERT_EQ(own.size(), 1u) << "its polish layers, mask and stroke pieces share one group";
            ASSERT_EQ(static_cast<int>(nail->children().size()), kinds);
            const int g = *own.begin();
            EXPECT_GE(g, 0);
            EXPECT_LT(g, DrawList::kMaxMaskGroups) << "a group the stencil does not have is another's";
            EXPECT_TRUE(nails.insert(g).second) << "group " << g << " is another nail's";
            // A lips or blush group would let a nail stroke show lipstick or
            // the baked blush (an opaque picture of the whole face).
            EXPECT_FALSE(g == princess::kGroupLips || g == princess::kGroupCheeks) << "group " << g;
        }
        TearDown();
        SetUp();
    }
}

// With the demo's face and hand side by side: a nail's stroke piece over the
// lips (lipstick layer shown) or over another nail (its polish shown)
// reveals nothing there; the lips' own piece and the nail's own do.
TEST_F(PrincessRig, ANailStrokeRevealsNeitherTheFaceNorAnotherNail) {
    Build(RigLayout{});
    const auto& p = princess::Colours();
    const auto places = princess::NailPlaces();
    c->lipsZone->children()[0]->SetActive(true);
    for (int n = 0; n < PrincessPaintController::kNails; ++n) Nail(n)->children()[0]->SetActive(true);
    LogCapture log;
    Frame();
    const TexturePtr before = View();
    const Vec2 lips = Face(250, 372);
    auto nailAt = [&](int n) { return layout.handCentre + places[n].centre; };

    for (int n = 0; n < PrincessPaintController::kNails; ++n) {
        SCOPED_TRACE("nail " + std::to_string(n));
        Piece(c->maskNailsDot[n], c->maskNailsPoint.Get(), lips, 3);
        for (int m = 0; m < PrincessPaintController::kNails; ++m)
            if (m != n) Piece(c->maskNailsDot[n], c->maskNailsPoint.Get(), nailAt(m), 1.5f);
        Frame();
        const TexturePtr view = View();
        EXPECT_TRUE(Close(At(view, lips), At(before, lips), 0.01f)) << "lips " << Show(At(view, lips));
        for (int m = 0; m < PrincessPaintController::kNails; ++m) {
            if (m == n) continue;
            EXPECT_TRUE(Close(At(view, nailAt(m)), At(before, nailAt(m)), 0.01f))
                << "nail " << m << " " << Show(At(view, nailAt(m)));
        }
        for (auto& ch : c->maskNailsPoint->children()) Destroy(ch.get());
        Frame();
    }
    EXPECT_EQ(log.Count("outside 0..7"), 0);

    // The checks can fail: the right pieces do reveal their colours.
    Piece(c->maskLipsPair[0], c->maskLipsPoint.Get(), lips, 3);
    Piece(c->maskNailsDot[2], c->maskNailsPoint.Get(), nailAt(2), 1.5f);
    Frame();
    const TexturePtr view = View();
    EXPECT_TRUE(Close(At(view, lips), Color::Rgb(p.lipsticks[0]), 0.12f)) << Show(At(view, lips));
    EXPECT_TRUE(Close(At(view, nailAt(2)), Color::Rgb(p.polishes[0]), 0.12f)) << Show(At(view, nailAt(2)));
}

// ---------------------------------------------------------------- brushes

TEST_F(PrincessRig, EachBrushsGlowAndSparklesSitOnItsTip) {
    for (const RigLayout& l : {RigLayout{}, DressingRoom()}) {
        SCOPED_TRACE(l.wholePrincess ? "dressing room" : "paint demo");
        Build(l);
        struct Brush {
            const char* name;
            Ref<GameObject> brush;
            Vec2 offset;
            const Prefab* sparkles;
        };
        const Brush brushes[] = {
            {"eyes", c->brushEyes, c->offsetEyes, &c->particleEyes},
            {"rimel", c->brushRimel, c->offsetRimel, &c->particleRimel},
            {"face", c->brushFace, c->offsetFace, &c->particleFace},
            {"lips", c->brushLips, c->offsetLips, &c->particleLips},
            {"nails", c->brushNails, c->brushOffestNails, &c->particleNails},
        };
        for (const Brush& b : brushes) {
            SCOPED_TRACE(b.name);
            EXPECT_GT(b.offset.y, 0) << "the tip lies above the finger";
            b.brush->transform().SetPosition({13, -7, 0});
            const Vec2 tip = Vec2{13, -7} + b.offset;
            ASSERT_FALSE(b.brush->children().empty());
            const Vec3 glow = b.brush->children()[0]->transform().position();
            EXPECT_NEAR(glow.x, tip.x, 1e-4);
            EXPECT_NEAR(glow.y, tip.y, 1e-4);
            // The picture's tip (the middle of its bottom edge) is there too.
            // (to a texel: the picture is a whole number of them).
            auto* picture = b.brush->GetComponent<SpriteRenderer>();
            const Rect pic = picture->WorldBounds();
            const float texel = 1 / picture->sprite->pixelsPerUnit();
            EXPECT_NEAR(pic.x + pic.w / 2, tip.x, texel);
            EXPECT_NEAR(pic.y, tip.y, texel);
            GameObject* sparkle = Instantiate(*b.sparkles, &b.brush->transform());
            EXPECT_NEAR(sparkle->transform().position().x, tip.x, 1e-4);
            EXPECT_NEAR(sparkle->transform().position().y, tip.y, 1e-4);
            DestroyImmediate(sparkle);
        }
        // The nail brush touches a nail with its tip.
        auto* tipCollider = c->brushNails->GetComponent<CircleCollider2D>();
        ASSERT_NE(tipCollider, nullptr);
        EXPECT_EQ(tipCollider->offset, c->brushOffestNails);
        TearDown();
        SetUp();
    }
}

// ---------------------------------------------------------------- paint areas

TEST_F(PrincessRig, PaintTexturesAndCamerasFollowTheLayout) {
    for (const RigLayout& l : {RigLayout{}, DressingRoom()}) {
        SCOPED_TRACE(l.wholePrincess ? "dressing room" : "paint demo");
        Build(l);
        for (const auto* rt : {&c->rtEyes, &c->rtRimel, &c->rtFace, &c->rtLips}) {
            EXPECT_EQ((*rt)->width(), l.faceTexels);
            EXPECT_EQ((*rt)->height(), l.faceTexels);
        }
        EXPECT_EQ(c->rtNails->width(), l.handTexels);
        EXPECT_EQ(c->rtNails->height(), l.handTexels);
        EXPECT_EQ(c->texLips->width(), l.faceTexels);
        struct Cam {
            Camera* cam;
            Vec2 centre;
            float area;
            const RenderTexturePtr& target;
        };
        for (const Cam& k : {Cam{c->mainOrtho.Get(), l.faceCentre, l.faceArea, c->rtEyes},
                             Cam{c->mainOrthoNails.Get(), l.handCentre, l.handArea, c->rtNails}}) {
            ASSERT_NE(k.cam, nullptr);
            EXPECT_FLOAT_EQ(k.cam->orthographicSize, k.area / 2);
            EXPECT_TRUE(k.cam->onDemand);
            EXPECT_EQ(k.cam->targetTexture, k.target);
            const Rect r = k.cam->WorldRect();
            EXPECT_NEAR(r.x, k.centre.x - k.area / 2, 1e-3);
            EXPECT_NEAR(r.y, k.centre.y - k.area / 2, 1e-3);
            EXPECT_NEAR(r.w, k.area, 1e-3);
        }
        // Accumulated masks and paint renderers lie on their camera's centre,
        // where a baked sprite covers exactly its view.
        for (Component* x : std::initializer_list<Component*>{c->renderMaskEyes.Get(), c->renderMaskLips.Get(),
                                                              c->renderMaskRimel.Get(), c->renderLips.Get(),
                                                              c->renderFace.Get(), c->renderEyes.Get()})
            EXPECT_EQ(x->transform().position().xy(), l.faceCentre) << x->gameObject().name();
        for (int n = 0; n < PrincessPaintController::kNails; ++n) {
            EXPECT_EQ(c->renderMaskNails[n]->transform().position().xy(), l.handCentre);
            EXPECT_EQ(c->renderNails[n]->transform().position().xy(), l.handCentre);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PrincessRig, ALipstickStrokeInTheDressingRoomBakesWhereItWasDrawn) {
    Build(DressingRoom(), PrincessLook{1, 0, 0, 0, 0});
    const Color lipstick = Color::Rgb(princess::Colours().lipsticks[2]);
    // Choosing the third lipstick: its layer shown and the brush armed.
    c->lipsZone->children()[2]->SetActive(true);
    c->SetUpBrush(BS::LipsMakeUp, 2);
    c->particleLips = {};  // no sparkles over the lips to compare
    Frame();
    const TexturePtr before = View();
    const Vec2 tip = c->offsetLips;
    const Vec2 left = Face(220, 372), right = Face(280, 372), cheek = Face(330, 372);
    Press(left - tip);
    for (int i = 1; i <= 6; ++i) Move(left + (right - left) * (i / 6.f) - tip);
    const TexturePtr live = View();
    Lift();
    Frame();
    Frame();
    const TexturePtr baked = View();

    ASSERT_TRUE(c->renderLips->sprite);
    ASSERT_EQ(c->renderMaskLips->sprite, c->renderLips->sprite);
    EXPECT_TRUE(c->maskLipsPoint->children().empty()) << "the stroke's pieces went with the bake";
    // The baked sprite covers the paint camera's view exactly.
    const Rect view = c->mainOrtho->WorldRect();
    const Rect b = c->renderLips->WorldBounds();
    EXPECT_NEAR(b.x, view.x, 1e-3);
    EXPECT_NEAR(b.y, view.y, 1e-3);
    EXPECT_NEAR(b.w, view.w, 1e-3);
    EXPECT_NEAR(b.h, view.h, 1e-3);
    // Its texels hold the paint under the stroke and nothing off the lips.
    const TexturePtr& tex = c->texLips;
    auto texel = [&](Vec2 w) {
        const float ppu = tex->width() / view.w;
        return tex->GetPixel(static_cast<int>((w.x - view.x) * ppu), static_cast<int>((w.y - view.y) * ppu));
    };
    const Vec2 mid = Face(250, 372);
    EXPECT_GT(texel(mid).a, 0.5f);
    EXPECT_TRUE(Close(texel(mid), lipstick, 0.12f)) << Show(texel(mid));
    EXPECT_EQ(texel(cheek).a, 0.f);
    EXPECT_EQ(texel(Face(250, 300)).a, 0.f);
    // On the screen the lips look the same before and after the lift.
    EXPECT_TRUE(Close(At(live, mid), lipstick, 0.12f)) << Show(At(live, mid));
    EXPECT_TRUE(Close(At(baked, mid), At(live, mid), 0.02f)) << Show(At(baked, mid));
    EXPECT_TRUE(Close(At(baked, cheek), At(before, cheek), 0.01f));
}

// ---------------------------------------------------------------- face frame

// A drawing cropped to its view box lands where its 500-unit frame puts it:
// its world rectangle is its box mapped through the face frame, and its
// paint's centre is where the uncropped drawing's would be.
TEST_F(PrincessRig, CroppedFaceDrawingsLandWhereTheirFrameWouldPutThem) {
    for (const RigLayout& l : {RigLayout{}, DressingRoom()}) {
        SCOPED_TRACE(l.wholePrincess ? "dressing room" : "paint demo");
        Build(l);
        c->SetUpBrush(BS::FaceMakeUp, 0);  // shows the hint
        Frame();
        struct Drawing {
            const char* path;
            SpriteRenderer* layer;
            ColorSlots slots;  // as the rig colours it
        };
        auto first = [](const Ref<GameObject>& zone) {
            return zone->children()[0]->GetComponent<SpriteRenderer>();
        };
        const auto& p = princess::Colours();
        auto one = [](const char* slot, unsigned rgb) { return ColorSlots{{slot, Color::Rgb(rgb)}}; };
        const Drawing drawings[] = {
            {"art/princess/lips.svg", first(c->lipsZone), one("lips", p.lipsticks[0])},
            {"art/princess/eyeshadow.svg", first(c->makeUpEyesZone), one("shadow", p.eyeShadows[0])},
            {"art/princess/lashes.svg", first(c->eyelashesZone), one("lashes", p.mascaras[0])},
            {"art/princess/cheeks.svg", c->facemakeupCoverSR.Get(), one("skin", p.skins[0])},
            {"art/princess/cheeks-hint.svg", c->facesPost[0]->GetComponent<SpriteRenderer>(), {}},
        };
        for (const Drawing& d : drawings) {
            SCOPED_TRACE(d.path);
            ASSERT_NE(d.layer, nullptr);
            const auto box = SvgArt::ViewBox(d.path);
            ASSERT_TRUE(box);
            EXPECT_LT(box->w * box->h, 500.f * 500 / 2) << "cropped";
            const Vec2 lo = Face(box->x, box->y + box->h), hi = Face(box->x + box->w, box->y);
            // To a texel: the drawing is rasterised to whole texels.
            const Rect r = d.layer->WorldBounds();
            const float texel = 1 / d.layer->sprite->pixelsPerUnit();
            EXPECT_NEAR(r.x, lo.x, texel);
            EXPECT_NEAR(r.y, lo.y, texel);
            EXPECT_NEAR(r.x + r.w, hi.x, texel);
            EXPECT_NEAR(r.y + r.h, hi.y, texel);

            // The paint's centre, from the drawing's own texels, against the
            // same drawing shown in the full frame.
            const Texture& t = *d.layer->sprite->texture();
            double sx = 0, sy = 0, sa = 0;
            for (int y = 0; y < t.height(); ++y)
                for (int x = 0; x < t.width(); ++x) {
                    const float a = t.GetPixel(x, y).a;
                    sx += a * (r.x + (x + 0.5) * r.w / t.width());
                    sy += a * (r.y + (y + 0.5) * r.h / t.height());
                    sa += a;
                }
            ASSERT_GT(sa, 0);
            const Vec2 centre{static_cast<float>(sx / sa), static_cast<float>(sy / sa)};
            const Vec2 full = FullFrameCentre(d.path, d.slots);
            EXPECT_NEAR(centre.x, full.x, 0.25f);
            EXPECT_NEAR(centre.y, full.y, 0.25f);
        }
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace rl::test
