// Art: SVG rasterising, colour slots, the cache and the placeholder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/render/SvgArt.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// Checks how SVG files become textures, sprites and view boxes, and how results are cached and
// errors reported. Each test writes small drawings into a folder that SetUp makes the resource
// root, and then names them by paths relative to it. The cache and the root are shared by the
// whole process, so the cache is emptied before and after each test and the earlier root is put
// back. No display or engine is set up; the checks read textures in memory.
class Art : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = Resources::Root();
        dir_ = fs::temp_directory_path() / ("rl-svg-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "art");
        Resources::SetRoot(dir_.string());
        SvgArt::ClearCache();
    }
    void TearDown() override {
        SvgArt::ClearCache();
        Resources::SetRoot(previous_);
        fs::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the drawing is complete before
    // it is read. The folder must already exist, and SetUp makes only art/.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

    fs::path dir_;
    std::string previous_;
};

// The left half belongs to the slot `dress` and takes its red from a fill attribute, which a
// stylesheet rule overrides. The right half has no slot class and carries its green in a style.
const char* kDress = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">
  <rect class="slot-dress" x="0" y="0" width="20" height="20" fill="#ff0000"/>
  <rect x="20" y="0" width="20" height="20" style="fill:#00ff00"/>
</svg>)";

TEST_F(Art, RasterisesAtTheAskedSizeWithRowsBottomUp) {
    Write("art/two.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
      <rect x="0" y="0" width="10" height="5" fill="#0000ff"/></svg>)");
    // The 10x10 drawing is scaled up to 64x64, so its blue half fills texture rows 32 to 63.
    auto t = SvgArt::Rasterize("art/two.svg", 64, 64);
    ASSERT_EQ(t->width(), 64);
    ASSERT_EQ(t->height(), 64);
    EXPECT_FALSE(SvgArt::IsPlaceholder(*t));
    // The SVG's top half is blue; texture row 0 is the bottom.
    EXPECT_EQ(t->GetPixel(32, 60), Color(0, 0, 1, 1));
    // Nothing is drawn in the lower half, so it stays fully transparent.
    EXPECT_EQ(t->GetPixel(32, 4).a, 0.f);
}

TEST_F(Art, ColourSlotsRecolourOnlyTheirElements) {
    Write("art/dress.svg", kDress);
    auto plain = SvgArt::Rasterize("art/dress.svg", 40, 20);
    // The same file at the same size, with only the slot colour different. Column 10 samples the
    // slot's half and column 30 the other.
    auto blue = SvgArt::Rasterize("art/dress.svg", 40, 20, {{"dress", Color(0, 0, 1)}});
    EXPECT_EQ(plain->GetPixel(10, 10), Color(1, 0, 0, 1));
    EXPECT_EQ(blue->GetPixel(10, 10), Color(0, 0, 1, 1));
    EXPECT_EQ(blue->GetPixel(30, 10), Color(0, 1, 0, 1));  // not in the slot
}

TEST_F(Art, SlotNamesThatCouldInjectStyleAreIgnored) {
    // The braces in the second name would end its rule and begin one for every rect. That slot is
    // left out, and the valid one beside it is kept.
    std::string css = SvgArt::SlotStylesheet({{"ok_name-1", Color(1, 1, 1)}, {"x{}rect", Color(0, 0, 0)}});
    EXPECT_NE(css.find(".slot-ok_name-1{"), std::string::npos);
    EXPECT_EQ(css.find("rect"), std::string::npos);
}

TEST_F(Art, CachedPerSizeAndColours) {
    Write("art/dress.svg", kDress);
    // The counter is compared with this starting value, so drawings rasterised by earlier tests do
    // not matter.
    int before = SvgArt::rasterizations();
    auto a = SvgArt::Rasterize("art/dress.svg", 40, 20);
    // The second request must return the very same texture, not an equal copy.
    EXPECT_EQ(SvgArt::Rasterize("art/dress.svg", 40, 20), a);
    EXPECT_EQ(SvgArt::rasterizations(), before + 1);
    auto b = SvgArt::Rasterize("art/dress.svg", 80, 40);
    auto c = SvgArt::Rasterize("art/dress.svg", 40, 20, {{"dress", Color(0, 1, 1)}});
    EXPECT_NE(b, a);
    EXPECT_NE(c, a);
    // Three rasterisations in all: 40x20, 80x40, and 40x20 with the new slot colour.
    EXPECT_EQ(SvgArt::rasterizations(), before + 3);
}

TEST_F(Art, MissingOrBrokenFilesGiveThePlaceholderAndOneErrorNamingThem) {
    Write("art/broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    struct Case {
        const char* path;
        const char* why;
    };
    for (Case c : {Case{"art/missing.svg", "not found"}, Case{"art/broken.svg", ""},
                   Case{"../outside.svg", "inside the assets folder"}}) {
        SCOPED_TRACE(c.path);
        // A fresh capture for each path, so the count below covers this path alone.
        LogCapture log;
        auto t = SvgArt::Rasterize(c.path, 32, 24);
        ASSERT_TRUE(t);
        EXPECT_TRUE(SvgArt::IsPlaceholder(*t));
        EXPECT_EQ(t->width(), 32);
        EXPECT_GT(t->GetPixel(10, 12).a, 0.99f);  // visible, not transparent
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.path));
        EXPECT_TRUE(log.Contains(c.why));
        // The error is remembered by path and not by size, so the count stays at 1.
        SvgArt::Rasterize(c.path, 64, 48);  // another size: no second error
        EXPECT_EQ(log.Count(c.path), 1);
    }
}

TEST_F(Art, SpriteFollowsTheDrawingsAspect) {
    Write("art/dress.svg", kDress);
    // 2 units high at 100 pixels a unit makes 200 rows. The drawing is 40 by 20, twice as wide as
    // high, so it gets 400 columns, or 4 units.
    auto s = SvgArt::MakeSprite("art/dress.svg", 2.f, 100.f);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture()->height(), 200);
    EXPECT_EQ(s->texture()->width(), 400);
    EXPECT_FLOAT_EQ(s->size().x, 4.f);
}

TEST_F(Art, ViewBoxIsTheDrawingsOwnFrameOrNothing) {
    struct Case {
        const char* file;
        const char* text;
        std::optional<Rect> box;
    };
    const Case cases[] = {
        {"art/cropped.svg",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="108" height="60" viewBox="196 340 108 60"/>)",
         Rect{196, 340, 108, 60}},
        // Fractions, commas and a negative origin are kept as written.
        {"art/odd.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-12.5,7.25 300.5,41"/>)",
         Rect{-12.5f, 7.25f, 300.5f, 41}},
        // Its size is not its view box.
        {"art/sized.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"/>)", std::nullopt},
        {"art/flat.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 0"/>)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.text);
        const auto box = SvgArt::ViewBox(c.file);
        // Whether there is a box is settled first, so the comparison below reads both values only
        // when both exist.
        ASSERT_EQ(box.has_value(), c.box.has_value());
        if (box) {
            EXPECT_EQ(*box, *c.box);
        }
    }
}

TEST_F(Art, ViewBoxOfAMissingOrBrokenFileIsNothingAndSaidOnce) {
    // The view box itself is readable here, but the file breaks off after it, and that is enough
    // to get nothing.
    Write("art/broken.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect)");
    for (const char* path : {"art/missing.svg", "art/broken.svg", "../outside.svg", ""}) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_FALSE(SvgArt::ViewBox(path));
        // Asked twice on purpose: the answer stays the same, but the log must hold only one
        // message for the path.
        EXPECT_FALSE(SvgArt::ViewBox(path));
        if (*path) {
            EXPECT_EQ(log.Count(path), 1);
        }
    }
}

}  // namespace
}  // namespace rl
