// What textures hold: pixels only once somebody reads or writes them, a
// render texture's colour never on the CPU, its stencil a byte a texel, and
// the totals over all textures going back down when they are let go.
#include "tests/platform/render/RenderFixture.h"

namespace rl::test {
namespace {

class TextureMemory : public RenderFixture {};

TEST_F(TextureMemory, RenderTargetsKeepNoCpuPixelsAndAStencilByteATexel) {
    const Texture::Totals before = Texture::LiveTotals();
    {
        auto rt = RenderTexture::Create(256, 128);
        auto* go = GameObject::Create("Paint camera");
        auto* cam = go->AddComponent<Camera>();
        cam->orthographicSize = 4.5f;
        cam->targetTexture = rt;
        cam->backgroundColor = Color(0, 0, 1);
        EXPECT_FALSE(rt->colorTexture()->holdsPixels()) << "made";
        Frame();
        ASSERT_NE(rt->GlFramebuffer(), 0u);
        EXPECT_FALSE(rt->colorTexture()->holdsPixels()) << "built and drawn into";
        EXPECT_TRUE(rt->colorTexture()->holdsGl());
        EXPECT_EQ(rt->stencilBytesPerTexel(), 1);
        const Texture::Totals drawn = Texture::LiveTotals();
        EXPECT_EQ(drawn.glTextures, before.glTextures + 1);
        EXPECT_EQ(drawn.glBytes, before.glBytes + 256 * 128 * 4);
        EXPECT_EQ(drawn.cpuBytes, before.cpuBytes);

        // Reading it still gives what the camera drew.
        EXPECT_COLOR_NEAR(rt->colorTexture()->GetPixel(10, 10), Color(0, 0, 1));
        EXPECT_TRUE(rt->colorTexture()->holdsPixels());
        DestroyImmediate(go);
    }
    const Texture::Totals after = Texture::LiveTotals();
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.glBytes, before.glBytes);
    EXPECT_EQ(after.cpuBytes, before.cpuBytes);
}

TEST_F(TextureMemory, ANeverWrittenTextureIsClearEverywhereWithoutHoldingPixels) {
    MakeCamera("Main Camera", Color(0, 1, 0));
    // Opaque (RGB) and with alpha: drawn over green, read back, copied into.
    for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
        SCOPED_TRACE(format == TextureFormat::RGBA32 ? "RGBA" : "RGB");
        auto t = Texture::Create(300, 300, format);  // past the size that drops pixels after upload
        auto* sr = MakeSprite("Blank", Sprite::Create(t, {0.5f, 0.5f}, 10), {0, 0}, Color::White());
        Frame();
        EXPECT_FALSE(t->holdsPixels());
        EXPECT_TRUE(t->holdsGl());
        const Color drawn = format == TextureFormat::RGBA32 ? Color(0, 1, 0) : Color::Black();
        EXPECT_COLOR_NEAR(Pixel(80, 45), drawn);
        EXPECT_COLOR_NEAR(t->GetPixel(150, 150), format == TextureFormat::RGBA32 ? Color::Clear() : Color::Black());
        DestroyImmediate(&sr->gameObject());
    }
    // Written before its first upload: the pixels go up, then are let go.
    auto t = Texture::Create(300, 300);
    t->SetPixel(5, 5, Color(1, 0, 0));
    EXPECT_TRUE(t->holdsPixels());
    t->Apply();
    EXPECT_FALSE(t->holdsPixels());
    EXPECT_COLOR_NEAR(t->GetPixel(5, 5), Color(1, 0, 0));
    EXPECT_COLOR_NEAR(t->GetPixel(6, 5), Color::Clear());
}

}  // namespace
}  // namespace rl::test
