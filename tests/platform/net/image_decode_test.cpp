// Telling pictures apart by their bytes and decoding them within limits.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "platform/net/ImageDecode.h"
#include "tests/platform/net/Pictures.h"

using namespace rl::net;
using namespace rl::test;

namespace {

// Feeds generated and broken byte strings to DecodeImage and checks either the pixels or the
// refusal. A row of the table holds a function that builds its bytes, the limits to decode under,
// and the outcome expected, where width 0 marks a row that must fail with the given text in its
// error. The parameterized test splits on that width. A separate test covers the stop callback.
struct DecodeCase {
    const char* label;
    std::function<std::string()> bytes;
    ImageLimits limits;
    int width, height;  // 0: must fail
    const char* text;   // part of the error when it fails
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.label; }

class Decode : public ::testing::TestWithParam<DecodeCase> {};

// The slack of 6 per channel leaves room for JPEG's lossy coding. Alpha has no slack: a decoded
// pixel must be fully opaque.
bool Close(const uint8_t* p, Rgb c) {
    return std::abs(p[0] - c.r) <= 6 && std::abs(p[1] - c.g) <= 6 && std::abs(p[2] - c.b) <= 6 && p[3] == 255;
}

TEST_P(Decode, SizeOrientationOrAClearRefusal) {
    const DecodeCase& c = GetParam();
    DecodedImage image;
    std::string error;
    bool ok = DecodeImage(c.bytes(), c.limits, image, error);
    if (c.width == 0) {
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.text), std::string::npos) << error;
        EXPECT_TRUE(image.rgba.empty()) << "nothing half-decoded is left behind";
        return;
    }
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    // Fatal on a mismatch, because the checks below index into the buffer. A 24 x 16 picture needs
    // 24 * 16 * 4 = 1536 bytes.
    ASSERT_EQ(image.rgba.size(), size_t(c.width) * c.height * 4);
    EXPECT_TRUE(Close(&image.rgba[0], kTop)) << "the first row is the top of the picture";
    EXPECT_TRUE(Close(&image.rgba[image.rgba.size() - 4], kBottom));
}

ImageLimits Limits(int side, int64_t pixels) { return {side, pixels}; }

// Keeps the front half, so the signature survives and the failure is about damaged data, not an
// unknown format.
std::string Half(std::string s) { return s.substr(0, s.size() / 2); }

// The limit rows sit right at the boundary: 64 x 2 is exactly 128 pixels and passes, 65 x 2 breaks
// only the side limit, and 24 x 16 = 384 is one pixel over 383.
INSTANTIATE_TEST_SUITE_P(
    Pictures, Decode,
    ::testing::Values(
        DecodeCase{"png", [] { return PngOf(24, 16); }, {}, 24, 16, ""},
        DecodeCase{"jpeg", [] { return JpegOf(32, 32); }, {}, 32, 32, ""},
        DecodeCase{"png at the side limit", [] { return PngOf(64, 2); }, Limits(64, 128), 64, 2, ""},
        DecodeCase{"empty", [] { return std::string(); }, {}, 0, 0, "empty"},
        DecodeCase{"text", [] { return std::string("<html>not found</html>"); }, {}, 0, 0, "not a PNG or JPEG picture (22 bytes, starting 3c 68 74 6d)"},
        DecodeCase{"png signature then garbage", [] { return PngOf(4, 4).substr(0, 8) + std::string(64, '\x7f'); }, {}, 0, 0, "not a valid PNG"},
        DecodeCase{"png cut in half", [] { return Half(PngOf(64, 64)); }, {}, 0, 0, "not a valid PNG"},
        DecodeCase{"jpeg cut in half", [] { return Half(JpegOf(64, 64)); }, {}, 0, 0, "not a valid JPEG"},
        DecodeCase{"jpeg markers only", [] { return std::string("\xff\xd8\xff\xd9", 4); }, {}, 0, 0, "not a valid JPEG"},
        // Claims that would take gigabytes if believed before checking.
        DecodeCase{"png claiming 60000 x 60000", [] { return PngClaiming(60000, 60000); }, {}, 0, 0, "60000x60000"},
        DecodeCase{"jpeg claiming 60000 x 60000", [] { return JpegClaiming(60000, 60000); }, {}, 0, 0, "60000x60000"},
        DecodeCase{"png one past the side limit", [] { return PngOf(65, 2); }, Limits(64, 1 << 20), 0, 0, "at most 64x64"},
        DecodeCase{"png past the pixel limit", [] { return PngOf(24, 16); }, Limits(8192, 383), 0, 0, "383 pixels"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, and names must be unique,
        // so labels may not differ in punctuation alone.
        std::string s = info.param.label;
        for (char& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

// The JPEG is whole and no limits are set by the test, so the failure has to come from the
// callback, which answers true from its first call.
TEST(Decode, StopEndsAJpegDecode) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeImage(JpegOf(64, 64), {}, image, error, [] { return true; }));
    EXPECT_NE(error.find("stopped"), std::string::npos) << error;
}

}  // namespace
