// Labels: rich-text markup, rasterising, and the label cache.
#include <gtest/gtest.h>

#include "platform/render/TextRaster.h"

namespace rl {
namespace {

// A tag becomes a span only when it is complete and its colour parses; otherwise its characters
// are escaped and shown as typed. A closing tag needs an open span, so after a rejected opening
// tag the close is escaped too. Spans still open at the end of the text are closed, which keeps
// the markup balanced.
TEST(RichText, ColourTagsBecomeSpansAndEverythingElseIsEscaped) {
    struct Case {
        const char* text;
        bool rich;
        const char* markup;
    };
    // Six hex digits give a colour alone, eight add an alpha, and five are refused. Markup alpha
    // has 16 bits, so the 8-bit value is widened by 257: 0x80 is 128, and 128 * 257 = 32896.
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

// Names match whatever their case, but only as a whole: "reddish" does not pass for "red". A
// failed parse tests false instead of giving some default colour, which is how the markup code can
// tell a bad tag from a good one.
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
// Scans the whole texture. Pixels under half alpha are skipped, so faint glyph edges count neither
// as ink nor as a colour.
Ink InkOf(const Texture& t) {
    Ink ink;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            Color c = t.GetPixel(x, y);
            if (c.a < 0.5f) continue;
            ++ink.pixels;
            // The limits ask for a nearly pure colour: white fails on green and blue, and an even
            // mix of red and blue sets neither flag, though both still count as ink.
            if (c.r > 0.8f && c.g < 0.2f && c.b < 0.2f) ink.anyRed = true;
            if (c.b > 0.8f && c.r < 0.2f && c.g < 0.2f) ink.anyBlue = true;
        }
    return ink;
}

// Blue ink shows that the style's colour reaches the glyphs, and the pixel count that the accented
// and Cyrillic letters are drawn and not left blank.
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
    // Both colours must turn up: a tag that is ignored leaves no red, and one that spreads over
    // the whole label leaves no blue. Nothing in the style turns tags on, so they are read by
    // default.
    Ink ink = InkOf(*RasterizeText("AB <color=red>CD</color>", style));
    EXPECT_TRUE(ink.anyRed);
    EXPECT_TRUE(ink.anyBlue);
}

TEST(Labels, WrapWidthBreaksLinesAndEmptyTextIsTiny) {
    TextStyle style;
    style.size = 20;
    auto one = RasterizeText("uno dos tres cuatro cinco seis", style);
    // The same style goes on with only the wrap changed, so the difference in height comes from
    // line breaks alone. The empty label below is wrapped at 80 too.
    style.wrapWidth = 80;
    auto wrapped = RasterizeText("uno dos tres cuatro cinco seis", style);
    EXPECT_LE(wrapped->width(), 80);
    EXPECT_GT(wrapped->height(), one->height() * 2);
    // Empty text still gives a texture that can be dereferenced, at least a pixel wide and without
    // ink.
    auto empty = RasterizeText("", style);
    EXPECT_GE(empty->width(), 1);
    EXPECT_EQ(InkOf(*empty).pixels, 0);
}

// A log of thousands of lines in one label is taller than any surface or
// texture may be: it is cut at the largest size and keeps its first lines.
TEST(Labels, ALabelTallerThanATextureMayBeIsCutAndKeepsItsBeginning) {
    TextStyle style;
    style.size = 16;
    style.color = Color(0, 0, 1);
    std::string log;
    // The digit cycles from 0 to 9, so all lines have the same number of characters. At about 16
    // pixels a line, 3000 of them would come to some 48,000 pixels.
    for (int i = 0; i < 3000; ++i) log += "[00:00:0" + std::to_string(i % 10) + "] Requesting banner...\n";
    auto t = RasterizeText(log, style);
    ASSERT_TRUE(t);
    // Exact equality: an overlong label is neither refused nor shrunk to some smaller height.
    EXPECT_EQ(t->height(), kMaxLabelPixels);
    EXPECT_GT(t->width(), 100);
    EXPECT_GT(InkOf(*t).pixels, 1000);
    // Measuring has to apply the same cut as drawing, or a layout would reserve room for lines
    // that are not in the texture.
    EXPECT_EQ(MeasureText(log, style), (TextExtent{t->width(), t->height()})) << "measured as drawn";
}

TEST(Labels, BrokenUtf8IsShownNotDropped) {
    TextStyle style;
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. They must not make the whole label
    // come out blank.
    auto t = RasterizeText("abc\xff\xfe", style);
    EXPECT_GT(InkOf(*t).pixels, 20);
}

TEST(Labels, CacheRasterisesOnlyWhenTextOrStyleChanges) {
    LabelTexture label;
    TextStyle style;
    style.size = 24;
    auto first = label.Update("Hola", style);
    // The same text and style hand back the very same texture, and the counter stays at 1.
    EXPECT_EQ(label.Update("Hola", style), first);
    EXPECT_EQ(label.rasterizations(), 1);
    auto second = label.Update("Привет", style);
    // The first texture is still read below, so a change must make a new one and leave the texture
    // handed out earlier intact.
    EXPECT_NE(second, first);
    EXPECT_EQ(label.rasterizations(), 2);
    // Different pixels, not just a different object.
    bool differs = second->width() != first->width();
    // A different width settles it at once. Otherwise the first unequal pixel ends both loops,
    // since each tests the flag.
    for (int y = 0; !differs && y < first->height(); ++y)
        for (int x = 0; !differs && x < first->width(); ++x)
            differs = !(first->GetPixel(x, y) == second->GetPixel(x, y));
    EXPECT_TRUE(differs);
    // Only the size changes here, so the cache has to compare the style as well as the text.
    style.size = 48;
    auto bigger = label.Update("Привет", style);
    EXPECT_GT(bigger->height(), second->height());
    EXPECT_EQ(label.rasterizations(), 3);
}

// Measuring lays the label out as drawing does: a fitter that sizes a
// rectangle from the measure gets exactly the texture that is drawn in it.
TEST(Labels, MeasuredSizeIsTheDrawnSize) {
    struct Case {
        const char* what;
        const char* text;
        float size;
        // The defaults let a row name only what sets it apart from a plain, left-aligned label
        // without wrapping.
        int wrapWidth = 0;
        TextAlign align = TextAlign::Left;
        bool bold = false;
    };
    const Case cases[] = {
        {"plain", "Hola, princesa", 32},
        {"Cyrillic", "Принцесса", 40},
        {"bold", "Vestidos", 28, 0, TextAlign::Left, true},
        {"lines", "uno\ndos\ntres", 20},
        {"rich colour tags", "AB <color=red>CD</color> <color=#00ff0080>EF</color>", 30},
        {"characters markup would take", "<b>1 & 2</b> 'x' \"y\"", 24},
        {"wrapped, left", "uno dos tres cuatro cinco seis siete", 20, 90},
        {"wrapped, centred: as wide as the wrap", "uno dos tres cuatro cinco seis siete", 20, 90, TextAlign::Center},
        {"wrapped, right", "uno dos", 20, 300, TextAlign::Right},
        {"one long word wrapped at a narrow width", "Supercalifragilistico", 20, 30},
        {"wrap of one pixel", "ab", 20, 1},
        {"broken UTF-8, shown plainly", "abc\xff\xfe", 24},
        {"empty", "", 24},
        {"huge", "Ñ", 400},
        {"below a pixel: taken as one", "tiny", 0.25f},
        {"no size at all", "x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextStyle style;
        style.size = c.size;
        style.wrapWidth = c.wrapWidth;
        style.align = c.align;
        style.bold = c.bold;
        // Measured before anything is drawn and once more afterwards, so the measure can neither
        // lean on what drawing leaves behind nor be changed by it.
        TextExtent measured = MeasureText(c.text, style);
        auto drawn = RasterizeText(c.text, style);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(measured, (TextExtent{drawn->width(), drawn->height()}));
        EXPECT_EQ(MeasureText(c.text, style), measured) << "measuring again after drawing";
        // Width and height never fall below one pixel in these rows, even for empty text, a size
        // of 0.25 or a size of 0.
        EXPECT_GE(measured.width, 1);
        EXPECT_GE(measured.height, 1);
    }
}

TEST(Labels, MeasureCacheMeasuresOnlyWhenTextOrStyleChanges) {
    LabelExtent extent;
    TextStyle style;
    style.size = 24;
    TextExtent hola = extent.Update("Hola", style);
    EXPECT_EQ(extent.Update("Hola", style), hola);
    EXPECT_EQ(extent.measurements(), 1);
    EXPECT_GT(extent.Update("Hola, princesa", style).width, hola.width);
    EXPECT_EQ(extent.measurements(), 2);
    style.size = 48;
    EXPECT_GT(extent.Update("Hola, princesa", style).height, hola.height);
    EXPECT_EQ(extent.measurements(), 3);
    // Empty text is one pixel wide; its height is compared with itself, so any height passes.
    // Whichever of the two calls runs first measures and the other is answered from the cache, so
    // the count rises from 3 to 4, not to 5.
    EXPECT_EQ(extent.Update("", style), (TextExtent{1, extent.Update("", style).height}));
    EXPECT_EQ(extent.measurements(), 4);
}

}  // namespace
}  // namespace rl
