// Labels: rich-text markup, rasterising, and the label cache.
#include <gtest/gtest.h>

#include "platform/render/TextRaster.h"

namespace rl {
namespace {

TEST(RichText, ColourTagsBecomeSpansAndEverythingElseIsEscaped) {
    struct Case {
        const char* text;
        bool rich;
        const char* markup;
    };
    const Case cases[] = {
        {"plain", true, "plain"},
        {"<color=red>hola</color>", true, "<span foreground=\"#ff0000\">hola</span>"},
        {"<color=#00FF80>x</color>", true, "<span foreground=\"#00ff80\">x</span>"},
        {"<color=\"blue\">x</color>", true, "<span foreground=\"#0000ff\">x</span>"},
        {"<color=#11223380>x</color>", true, "<span foreground=\"#112233\" fgalpha=\"32896\">x</span>"},
        {"<color=red>a<color=lime>b</color>c</color>", true,
         "<span foreground=\"#ff0000\">a<span foreground=\"#00ff00\">b</span>c</span>"},
        {"<color=red>unclosed", true, "<span foreground=\"#ff0000\">unclosed</span>"},
        {"stray</color>", true, "stray&lt;/color&gt;"},
        {"<color=notacolour>x</color>", true, "&lt;color=notacolour&gt;x&lt;/color&gt;"},
        {"<color=#12345>x", true, "&lt;color=#12345&gt;x"},
        {"<b>bold?</b> & <span>", true, "&lt;b&gt;bold?&lt;/b&gt; &amp; &lt;span&gt;"},
        {"<color=red>off</color>", false, "&lt;color=red&gt;off&lt;/color&gt;"},
        {"<color=red", true, "&lt;color=red"},
    };
    for (const auto& c : cases) EXPECT_EQ(RichTextToMarkup(c.text, c.rich), c.markup) << c.text;
}

TEST(RichText, ColourNames) {
    EXPECT_EQ(ParseTextColor("Red"), Color::Rgb(0xff0000));
    EXPECT_EQ(ParseTextColor("#ffffff"), Color::White());
    EXPECT_FALSE(ParseTextColor("#gg0000"));
    EXPECT_FALSE(ParseTextColor(""));
    EXPECT_FALSE(ParseTextColor("reddish"));
}

// Pixels of a label texture with visible ink, and their reddest value.
struct Ink {
    int pixels = 0;
    bool anyRed = false, anyBlue = false;
};
Ink InkOf(const Texture& t) {
    Ink ink;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            Color c = t.GetPixel(x, y);
            if (c.a < 0.5f) continue;
            ++ink.pixels;
            if (c.r > 0.8f && c.g < 0.2f && c.b < 0.2f) ink.anyRed = true;
            if (c.b > 0.8f && c.r < 0.2f && c.g < 0.2f) ink.anyBlue = true;
        }
    return ink;
}

TEST(Labels, RussianAndSpanishTextRasterisesWithInk) {
    TextStyle style;
    style.size = 40;
    style.color = Color(0, 0, 1);
    for (const char* text : {"Принцесса", "¡Hola, princesa!", "Ñandú"}) {
        auto t = RasterizeText(text, style);
        ASSERT_TRUE(t);
        EXPECT_GT(t->width(), 40) << text;
        EXPECT_GE(t->height(), 30) << text;
        Ink ink = InkOf(*t);
        EXPECT_GT(ink.pixels, 100) << text;
        EXPECT_TRUE(ink.anyBlue) << text;
    }
}

TEST(Labels, RichColourTagColoursOnlyItsPart) {
    TextStyle style;
    style.size = 40;
    style.color = Color(0, 0, 1);
    Ink ink = InkOf(*RasterizeText("AB <color=red>CD</color>", style));
    EXPECT_TRUE(ink.anyRed);
    EXPECT_TRUE(ink.anyBlue);
}

TEST(Labels, WrapWidthBreaksLinesAndEmptyTextIsTiny) {
    TextStyle style;
    style.size = 20;
    auto one = RasterizeText("uno dos tres cuatro cinco seis", style);
    style.wrapWidth = 80;
    auto wrapped = RasterizeText("uno dos tres cuatro cinco seis", style);
    EXPECT_LE(wrapped->width(), 80);
    EXPECT_GT(wrapped->height(), one->height() * 2);
    auto empty = RasterizeText("", style);
    EXPECT_GE(empty->width(), 1);
    EXPECT_EQ(InkOf(*empty).pixels, 0);
}

TEST(Labels, BrokenUtf8IsShownNotDropped) {
    TextStyle style;
    auto t = RasterizeText("abc\xff\xfe", style);
    EXPECT_GT(InkOf(*t).pixels, 20);
}

TEST(Labels, CacheRasterisesOnlyWhenTextOrStyleChanges) {
    LabelTexture label;
    TextStyle style;
    style.size = 24;
    auto first = label.Update("Hola", style);
    EXPECT_EQ(label.Update("Hola", style), first);
    EXPECT_EQ(label.rasterizations(), 1);
    auto second = label.Update("Привет", style);
    EXPECT_NE(second, first);
    EXPECT_EQ(label.rasterizations(), 2);
    // Different pixels, not just a different object.
    bool differs = second->width() != first->width();
    for (int y = 0; !differs && y < first->height(); ++y)
        for (int x = 0; !differs && x < first->width(); ++x)
            differs = !(first->GetPixel(x, y) == second->GetPixel(x, y));
    EXPECT_TRUE(differs);
    style.size = 48;
    auto bigger = label.Update("Привет", style);
    EXPECT_GT(bigger->height(), second->height());
    EXPECT_EQ(label.rasterizations(), 3);
}

}  // namespace
}  // namespace rl
