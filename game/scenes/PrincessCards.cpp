#include "game/scenes/PrincessCards.h"

#include <algorithm>
#include <functional>
#include <string>

#include "game/scenes/DressingRoomParts.h"
#include "game/scenes/MenuParts.h"
#include "game/scenes/PrincessPieces.h"
#include "makeover/PropagateDrag.h"
#include "platform/engine/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SvgArt.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "shell/UIBodyInfo.h"

namespace rosalume::cards {

using namespace rl;

namespace {

constexpr const char* kDoll = "art/dressing/doll/";
constexpr const char* kTitle = "art/title/";

// The doll frame (drawing units, y down) shown on a card: the whole frame,
// centred, at this many design pixels per drawing unit.
constexpr Vec2 kFrameMid{350, 550};
constexpr float kDollScale = 0.6f;
// The eye drawing is not one of the frame's: the face places it on these
// points of the frame, this high.
constexpr Vec2 kEyePoints[2] = {{285, 270}, {415, 270}};
constexpr float kEyeHeight = 80;
// The lip base per skin tone, light to dark, as the dressing room paints it.
constexpr unsigned kLipBases[] = {0xe6a3a0, 0xd99088, 0xbf7468, 0x94534c, 0x73403b};
constexpr unsigned kTiles[] = {0xffe3ef, 0xefe3ff, 0xdff7ec, 0xdef0ff, 0xffeadb, 0xfff4cc, 0xffdfe6, 0xdcf6f6};

// Screen pixels per design pixel, so drawings are rasterised at the size a
// full-size card shows them.
float ScreenScale() {
    const Vec2 view = Renderer::ViewSize();
    if (view.x <= 0 || view.y <= 0) return 1;
    return std::max(0.25f, view.y / menu::kDesignHeight);
}

// One drawing of the princess: where it lies in the doll frame, and its colours.
struct Drawing {
    std::string path;
    Rect box;
    ColorSlots slots;
};

Drawing Doll(const std::string& file, ColorSlots slots = {}) {
    const std::string path = kDoll + file;
    auto box = SvgArt::ViewBox(path);
    if (!box) Log::Error("card drawing {} has no view box; it is drawn over the whole frame", path);
    return {path, box.value_or(Rect{0, 0, 700, 1100}), std::move(slots)};
}

Drawing Eye(int side, unsigned iris) {
    const Vec2 p = kEyePoints[side];
    const float w = kEyeHeight * 100 / 80;  // the drawing's 100 x 80 box
    return {"art/princess/eye.svg", Rect{p.x - w / 2, p.y - kEyeHeight / 2, w, kEyeHeight}, {{"iris", Color::Rgb(iris)}}};
}

ColorSlots SkinColours(size_t i) {
    const auto& skins = princess::Colours().skins;
    return {{"skin", Color::Rgb(skins[i])}, {"lipbase", Color::Rgb(kLipBases[std::min(i, std::size(kLipBases) - 1)])}};
}

SpritePtr SpriteOf(const Drawing& d) {
    const auto at = dressing::PlaceInDollFrame(d.box, kFrameMid, kDollScale);
    return SvgArt::MakeSprite(d.path, at.size.y, ScreenScale(), d.slots);
}

Vec2 CentreOf(const Drawing& d) { return d.path.empty() ? Vec2{} : dressing::PlaceInDollFrame(d.box, kFrameMid, kDollScale).centre; }

// The drawing placed in the card's doll frame; under another drawing
// (`over`), it keeps its place in the frame.
SpriteRenderer* Draw(GameObject* parent, const std::string& name, const Drawing& d, const Drawing* over = nullptr) {
    auto* object = GameObject::Create(name, parent);
    const Vec2 at = CentreOf(d) - (over ? CentreOf(*over) : Vec2{});
    object->transform().SetLocalPosition({at.x, at.y, 0});
    auto* sr = object->AddComponent<SpriteRenderer>();
    if (!d.path.empty()) sr->sprite = SpriteOf(d);
    return sr;
}

// Keeps a drawing a fixed step in front of (or behind) its parent's, which
// the card reorders every frame by its size: the head over the body, the
// hair behind and in front of the whole princess.
class OrderFromParent : public Component {
public:
    int step = 0;

    OrderFromParent() { UseLateUpdate(); }
    void LateUpdate() override {
        GameObject* parent = gameObject().parent();
        auto* mine = GetComponent<SpriteRenderer>();
        auto* theirs = parent ? parent->GetComponent<SpriteRenderer>() : nullptr;
        if (mine && theirs) mine->sortingOrder = theirs->sortingOrder + step;
    }
};

void Follow(SpriteRenderer* sr, int step) { sr->gameObject().AddComponent<OrderFromParent>()->step = step; }

GameObject* Group(GameObject* doll, const char* name) {
    auto* g = GameObject::Create(name, doll);
    g->transform().SetLocalPosition({0, 0, 0});
    return g;
}

// Calls `variant` for every drawing a card holds, group by group.
struct Variants {
    std::function<void(size_t, const Drawing& body, const Drawing& head)> skin;
    std::function<void(int side, size_t, const Drawing&)> eye;
    std::function<void(int, const Drawing&)> brows;
    std::function<void(int, const Drawing& back, const Drawing& front)> hair;
    std::function<void(int, const Drawing&)> dress;
};
void ForEachVariant(const Variants& v) {
    const auto& p = princess::Colours();
    for (size_t i = 0; i < p.skins.size(); ++i) v.skin(i, Doll("body.svg", SkinColours(i)), Doll("head.svg", SkinColours(i)));
    for (int side = 0; side < 2; ++side)
        for (size_t i = 0; i < p.irises.size(); ++i) v.eye(side, i, Eye(side, p.irises[i]));
    for (int i = 0; i < princess::kBrows; ++i) v.brows(i, Doll("brows-" + std::to_string(i) + ".svg"));
    for (int i = 0; i < princess::kHairStyles; ++i) {
        const std::string stem = "hair-" + std::to_string(i);
        v.hair(i, Doll(stem + "-back.svg"), Doll(stem + "-front.svg"));
    }
    for (int i = 0; i < princess::kDresses; ++i) v.dress(i, Doll("dress-" + std::to_string(i) + ".svg"));
}

Drawing FloorShadow() {
    // Under her feet, at the bottom of the frame.
    return {std::string(kTitle) + "floor_shadow.svg", Rect{170, 1050, 360, 72}, {}};
}

GameObject* AddSparkles(GameObject* card) {
    auto* object = GameObject::Create("Sparkles", card);
    object->transform().SetLocalPosition({0, 0, 0});
    auto* ps = object->AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 0.05f;
    ps->rate = 0;
    ps->burst = 48;
    ps->lifetime = 0.8f;
    ps->lifetimeSpread = 0.25f;
    ps->speed = 4.5f;  // world units: a card is about 6.5 high
    ps->speedSpread = 1.8f;
    ps->startSize = 0.45f;
    ps->endSize = 0;
    ps->startColor = Color::Rgb(0xffe27a);
    ps->endColor = Color(1, 0.75f, 0.9f, 0);
    ps->space = SimulationSpace::World;
    ps->sortingOrder = 120;  // over every card
    object->SetActive(false);
    return object;
}

}  // namespace

const std::vector<Look>& Looks() {
    // Light to dark skin, straight, wavy, curly and coily hair and braids,
    // each princess unlike the others.
    static const std::vector<Look> looks{
        {2, 3, 1, 2, 4}, {0, 0, 0, 0, 0}, {3, 2, 1, 3, 1}, {1, 1, 2, 1, 2},
        {4, 4, 0, 4, 3}, {0, 5, 2, 5, 5}, {4, 2, 1, 3, 0}, {1, 4, 0, 2, 1},
    };
    return looks;
}

UIBodyInfo* AddPrincessCard(GameObject* content, int index, const Look& look, ScrollRect* scroll) {
    GameObject* card = CreateUiObject("Princess " + std::to_string(index), content);
    RectTransform* rect = RectOf(*card);
    rect->SetAnchorsAndPivot({0, 0.5f});
    rect->pivot = {0.5f, 0.5f};
    rect->SetSizeDelta({kCardWidth, kCardHeight});
    auto* info = card->AddComponent<UIBodyInfo>();

    // Behind the princess: her highlight and her tile (the canvas is drawn
    // under every card's drawings).
    GameObject* outline = CreateUiObject("Outline", card);
    RectOf(*outline)->SetSizeDelta({kCardWidth + 60, kCardHeight + 60});
    auto* glow = outline->AddComponent<Image>();
    glow->sprite = SvgArt::MakeSprite(std::string(kTitle) + "card_glow.svg", (kCardHeight + 60) / 100, 100 * ScreenScale());
    glow->raycastTarget = false;
    outline->SetActive(false);
    info->bodyoutline = outline;

    GameObject* tile = CreateUiObject("Button", card);
    RectOf(*tile)->SetSizeDelta({kCardWidth, kCardHeight});
    auto* image = tile->AddComponent<Image>();
    image->sprite = SvgArt::MakeSprite(std::string(kTitle) + "card.svg", kCardHeight / 100, 100 * ScreenScale(),
                                       {{"card", Color::Rgb(kTiles[index % std::size(kTiles)])}});
    image->raycastTarget = false;  // the card decides each frame
    auto* button = tile->AddComponent<Button>();
    Ref<UIBodyInfo> handle(info);
    button->onClick.Add(button, [handle] {
        if (UIBodyInfo* i = handle.Get()) i->LoadPrincess();
    });
    tile->AddComponent<EventTrigger>();
    tile->AddComponent<PropagateDrag>()->scrollView = scroll;
    info->button = image;

    GameObject* doll = GameObject::Create("Doll", card);
    doll->transform().SetLocalPosition({0, 0, 0});
    GameObject* bodies = Group(doll, "Body");
    GameObject* eyes[2] = {Group(doll, "Eye1"), Group(doll, "Eye2")};
    GameObject* brows = Group(doll, "Brows");
    GameObject* hair = Group(doll, "Hair");
    GameObject* dresses = Group(doll, "Dress");
    auto shown = [](SpriteRenderer* sr, bool on) { sr->gameObject().SetActive(on); };
    ForEachVariant({
        [&](size_t i, const Drawing& body, const Drawing& head) {
            auto* sr = Draw(bodies, "Skin " + std::to_string(i), body);
            Draw(&sr->gameObject(), "shadow", FloorShadow(), &body);  // the first child: behind every card
            Follow(Draw(&sr->gameObject(), "head", head, &body), 1);
            shown(sr, static_cast<int>(i) == look.skin);
        },
        [&](int side, size_t i, const Drawing& eye) {
            shown(Draw(eyes[side], "Eye " + std::to_string(i), eye), static_cast<int>(i) == look.eye);
        },
        [&](int i, const Drawing& d) { shown(Draw(brows, "brows " + std::to_string(i), d), i == look.brows); },
        [&](int i, const Drawing& back, const Drawing& front) {
            // The style itself draws nothing: its back lies behind the body,
            // its front over the dress, as in the dressing room.
            const Drawing none{};
            auto* style = Draw(hair, "Hair " + std::to_string(i), none);
            Follow(Draw(&style->gameObject(), "back", back), -6);
            Follow(Draw(&style->gameObject(), "front", front), 2);
            shown(style, i == look.hair);
        },
        [&](int i, const Drawing& d) { shown(Draw(dresses, "dress " + std::to_string(i), d), i == look.dress); },
    });
    info->bodyPoint = bodies;
    info->eyePoint1 = eyes[0];
    info->eyePoint2 = eyes[1];
    info->eyeBrowspoint = brows;
    info->hairPoint = hair;
    info->dressPoint = dresses;

    info->parti = AddSparkles(card);
    return info;
}

void PrepareCardArt() {
    auto sprite = [](const Drawing& d) { SpriteOf(d); };
    sprite(FloorShadow());
    ForEachVariant({
        [&](size_t, const Drawing& body, const Drawing& head) { sprite(body), sprite(head); },
        [&](int, size_t, const Drawing& eye) { sprite(eye); },
        [&](int, const Drawing& d) { sprite(d); },
        [&](int, const Drawing& back, const Drawing& front) { sprite(back), sprite(front); },
        [&](int, const Drawing& d) { sprite(d); },
    });
}

}  // namespace rosalume::cards
