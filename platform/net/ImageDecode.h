#pragma once
// Pictures from bytes: PNG or JPEG, told apart by their first bytes (never by
// what a server claims), decoded into straight-alpha RGBA. The size is
// checked before any pixel memory is taken, so a small file that claims a
// huge picture costs nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rl::net {

enum class ImageKind { Unknown, Png, Jpeg };
ImageKind SniffImage(std::string_view bytes);

struct ImageLimits {
    int maxSide = 8192;
    int64_t maxPixels = 16 * 1024 * 1024;  // 64 MiB of RGBA
};

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
};

// False with the reason in `error` for anything that is not a whole, valid
// PNG or JPEG within the limits. `stop` (optional) is asked now and then
// during a long decode; when it says so the decode ends with an error.
bool DecodeImage(std::string_view bytes, const ImageLimits& limits, DecodedImage& out, std::string& error,
                 const std::function<bool()>& stop = {});

}  // namespace rl::net
