#pragma once
// PNG files: screenshots, photos, and reading pictures back in tests.
#include <cstdint>
#include <string>

#include "platform/render/Texture.h"

namespace rl {

// Encodes rows ordered top to bottom, 4 bytes (RGBA) or 3 bytes (RGB) a pixel.
bool EncodePng(int width, int height, const uint8_t* rows, int channels, std::string& out, std::string& error);
// Writes a texture as PNG through a temporary file and a rename, so the file
// is either whole or not there. False with the reason in `error`.
bool SaveTexturePng(const Texture& texture, const std::string& path, std::string& error);
// Reads a PNG into an RGBA texture; null with the reason in `error`.
TexturePtr LoadPngFile(const std::string& path, std::string& error);
// The same from bytes in memory (a downloaded picture).
TexturePtr DecodePng(const std::string& bytes, std::string& error);

}  // namespace rl
