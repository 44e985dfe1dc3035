// The dressing room's drawings: every one the princess rig and the room
// name exists and draws (no placeholder, something visible); each doll
// drawing lies inside the 700 x 1100 doll frame with its size matching its
// view box (else it is stretched off its place); a colour slot recolours a
// drawing without adding to what it covers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/scenes/PrincessPieces.h"
#include "platform/engine/Resources.h"
#include "platform/render/SvgArt.h"

namespace rl::test {
namespace {

const std::string kDoll = "art/dressing/doll/";

// The doll drawings the rig names, from its own counts.
std::vector<std::string> DollDrawings() {
    std::vector<std::string> out{kDoll + "body.svg", kDoll + "head.svg"};
    auto each = [&](const char* stem, int count, const char* suffix = "") {
        for (int i = 0; i < count; ++i) out.push_back(kDoll + stem + "-" + std::to_string(i) + suffix + ".svg");
    };
    each("hair", princess::kHairStyles, "-back");
    each("hair", princess::kHairStyles, "-front");
    each("brows", princess::kBrows);
    each("dress", princess::kDresses);
    each("shoes", princess::kShoes);
    each("bag", princess::kBags);
    each("necklace", princess::kNecklaces);
    each("earrings", princess::kEarrings);
    each("crown", princess::kCrowns);
    return out;
}

// The other drawings the room shows: tray icons, buttons, backgrounds.
std::vector<std::string> RoomDrawings() {
    std::vector<std::string> out;
    for (int i = 0; i < princess::kEarrings; ++i) out.push_back(kDoll + "earring-" + std::to_string(i) + "-icon.svg");
    for (const char* ui : {"face", "dress", "crown", "necklace", "bag", "shoes", "hand", "eyes", "lips", "eyeshadow",
                           "mascara", "blush", "earrings", "hair", "lipstick-tube", "shadow-pot", "lashes-wand",
                           "blush-compact", "polish-bottle", "back", "camera", "tile", "tray", "lock", "polaroid",
                           "flash", "shutter", "next", "close"})
        out.push_back(std::string("art/dressing/ui/") + ui + ".svg");
    out.push_back("art/dressing/bg/room.svg");
    for (int i = 0; i < 4; ++i) out.push_back("art/dressing/bg/photo-" + std::to_string(i) + ".svg");
    return out;
}

class DollArt : public ::testing::Test {
protected:
    void SetUp() override {
        previous = Resources::Root();
        if (const char* assets = std::getenv("ROSALUME_ASSETS")) Resources::SetRoot(assets);
        SvgArt::ClearCache();
    }
    void TearDown() override {
        SvgArt::ClearCache();
        Resources::SetRoot(previous);
    }
    std::string previous;
};

TEST_F(DollArt, EveryNamedDrawingExistsAndDraws) {
    std::vector<std::string> all = DollDrawings();
    for (auto& s : RoomDrawings()) all.push_back(s);
    for (const std::string& path : all) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(Resources::ReadFile(path)) << "missing";
        const TexturePtr t = SvgArt::Rasterize(path, 48, 48);
        ASSERT_TRUE(t);
        EXPECT_FALSE(SvgArt::IsPlaceholder(*t));
        float most = 0;
        for (int y = 0; y < t->height(); ++y)
            for (int x = 0; x < t->width(); ++x) most = std::max(most, t->GetPixel(x, y).a);
        EXPECT_GT(most, 0.5f) << "draws nothing visible";
    }
}

TEST_F(DollArt, EveryDollDrawingLiesInTheFrameAtItsOwnSize) {
    for (const std::string& path : DollDrawings()) {
        SCOPED_TRACE(path);
        const auto box = SvgArt::ViewBox(path);
        ASSERT_TRUE(box) << "without a view box it is drawn over the whole frame";
        EXPECT_GE(box->x, 0);
        EXPECT_GE(box->y, 0);
        EXPECT_LE(box->x + box->w, 700);
        EXPECT_LE(box->y + box->h, 1100);
        const auto size = SvgArt::IntrinsicSize(path);
        ASSERT_TRUE(size);
        EXPECT_NEAR(size->x / size->y, box->w / box->h, 1e-3) << "stretched against its view box";
    }
}

// A slot's colour goes to the fill of its elements: an element drawn by
// its outline alone (fill none) with the fill slot's class would gain a
// filled shape in the chosen colour.
TEST_F(DollArt, ASlotColourCoversNothingTheDrawingDoesNot) {
    const auto& p = princess::Colours();
    struct Case {
        std::string path;
        const char* slot;
        unsigned colour;
    };
    std::vector<Case> cases = {
        {"art/princess/lips.svg", "lips", p.lipsticks[2]},
        {"art/princess/eyeshadow.svg", "shadow", p.eyeShadows[1]},
        {"art/princess/lashes.svg", "lashes", p.mascaras[1]},
        {"art/princess/cheeks.svg", "skin", p.skins[3]},
        {"art/princess/eye.svg", "iris", p.irises[1]},
        {"art/princess/hand.svg", "skin", p.skins[3]},
        {"art/princess/nail.svg", "polish", p.polishes[1]},
        {"art/princess/face.svg", "hair", p.hair[2]},
        {kDoll + "body.svg", "skin", p.skins[3]},
        {kDoll + "head.svg", "skin", p.skins[3]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TexturePtr plain = SvgArt::Rasterize(c.path, 128, 128);
        const TexturePtr coloured = SvgArt::Rasterize(c.path, 128, 128, {{c.slot, Color::Rgb(c.colour)}});
        int changed = 0, gained = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const Color a = plain->GetPixel(x, y), b = coloured->GetPixel(x, y);
                changed += a != b;
                gained += b.a > a.a + 0.1f;
            }
        EXPECT_GT(changed, 0) << "the slot recolours nothing";
        EXPECT_EQ(gained, 0) << "the slot's colour fills what the drawing leaves empty";
    }
}

}  // namespace
}  // namespace rl::test
