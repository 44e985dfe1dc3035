// A photo as the game takes it: drawn by a camera into a render texture, read
// back into a texture on the main thread and handed to the gallery while
// its pixels still live on the GPU side.
#include <gtest/gtest.h>

#include "platform/device/Records.h"
#include "platform/render/Png.h"
#include "platform/sdk/gallery/Gallery.h"
#include "tests/platform/device/TempDir.h"
#include "tests/platform/render/RenderFixture.h"

using namespace rl;
using namespace rl::sdk;

namespace {

class GalleryPhotoTest : public test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Gallery::Reset();
        Records::Clear();
        Gallery::Start(gallery.path());
    }
    void TearDown() override {
        Gallery::Reset();
        RenderFixture::TearDown();
    }
    rl::testing::TempDir gallery;
};

TEST_F(GalleryPhotoTest, PictureReadBackFromTheGpuIsSavedAsDrawn) {
    // The camera sees 16 by 9 units at 2 pixels a unit: a red unit square
    // below the centre of a blue picture.
    auto rt = RenderTexture::Create(32, 18);
    Camera* cam = MakeCamera("Photo Camera", Color(0, 0, 1, 1));
    cam->targetTexture = rt;
    MakeSprite("Square", Square(10, 10), {0, -2.25f}, Color(1, 0, 0, 1));
    Frame();

    auto photo = Texture::Create(rt->width(), rt->height(), TextureFormat::RGB24);
    RenderTexture::SetActive(rt.get());
    photo->ReadPixels({0, 0, static_cast<float>(rt->width()), static_cast<float>(rt->height())}, 0, 0);
    photo->Apply();
    RenderTexture::SetActive(nullptr);
    Gallery::SaveImage(*photo, "Album", "Rosalume-12-18-2024 10:05:31-1");
    Gallery::WaitForSaves();

    std::string error;
    TexturePtr back = LoadPngFile(gallery / "Album/Rosalume-12-18-2024 10:05:31-1.png", error);
    ASSERT_TRUE(back) << error << " " << Records::Read("gallery").back().dump();
    EXPECT_EQ(back->width(), 32);
    EXPECT_EQ(back->height(), 18);
    Color bottomMiddle = back->GetPixel(16, 4), topMiddle = back->GetPixel(16, 15);
    EXPECT_NEAR(bottomMiddle.r, 1.f, 0.02f);
    EXPECT_NEAR(bottomMiddle.b, 0.f, 0.02f);
    EXPECT_NEAR(topMiddle.b, 1.f, 0.02f);
    EXPECT_NEAR(topMiddle.r, 0.f, 0.02f);
}

}  // namespace
