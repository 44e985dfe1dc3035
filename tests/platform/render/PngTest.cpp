// PNG files: a saved texture reads back the same; bad data is refused with a
// reason, never half-read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/render/Png.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// Sends small textures through saving and decoding, and feeds the decoder damaged input. ReadAll
// opens the file in binary mode, so that no newline translation changes the bytes handed to
// DecodePng.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Png, SavedTexturesReadBackPixelForPixel) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("rl-png-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (TextureFormat f : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
        // Unequal, odd sides expose swapped axes and row padding: an RGB24 row is 7 * 3 = 21
        // bytes, not a multiple of 4.
        auto t = Texture::Create(7, 5, f);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) t->SetPixel(x, y, Color(x / 6.f, y / 4.f, 0.5f, (x + y) % 2 ? 1.f : 0.4f));
        std::string error;
        fs::path file = dir / "photo.png";
        ASSERT_TRUE(SaveTexturePng(*t, file.string(), error)) << error;
        auto back = DecodePng(ReadAll(file), error);
        ASSERT_TRUE(back) << error;
        ASSERT_EQ(back->width(), 7);
        ASSERT_EQ(back->height(), 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                // Compared with what the texture stored, not with the colour given to SetPixel, so
                // rounding on storing does not count as a difference.
                Color a = t->GetPixel(x, y), b = back->GetPixel(x, y);
                EXPECT_EQ(a, b) << x << "," << y;
            }
    }
    fs::remove_all(dir);
}

TEST(Png, BadDataIsRefusedWithAReason) {
    auto t = Texture::Create(4, 4);
    t->Fill(Color(1, 0, 0));
    std::string whole, error;
    ASSERT_TRUE(EncodePng(4, 4, t->data(), 4, whole, error));
    // The third case is just the 8-byte PNG signature; the fourth breaks off halfway through a
    // valid file.
    const std::string cases[] = {"", "definitely not a png", whole.substr(0, 8), whole.substr(0, whole.size() / 2)};
    for (const auto& bytes : cases) {
        // Emptied each time, so the reason found below comes from this decode.
        error.clear();
        EXPECT_FALSE(DecodePng(bytes, error)) << bytes.size() << " bytes";
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(LoadPngFile("/nonexistent/picture.png", error));
    EXPECT_NE(error.find("/nonexistent/picture.png"), std::string::npos);
    EXPECT_FALSE(EncodePng(0, 4, t->data(), 4, whole, error));
}

}  // namespace
}  // namespace rl
