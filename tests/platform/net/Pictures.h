#pragma once
// Small pictures for the decoding and download tests, encoded here: PNG with
// the game's own writer, JPEG with libjpeg. Each is two bands, so a picture
// turned upside down shows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>

#include <string>
#include <vector>

#include "platform/render/Png.h"

namespace rl::test {

struct Rgb {
    uint8_t r, g, b;
};
inline constexpr Rgb kTop{220, 30, 60}, kBottom{20, 60, 210};

// Rows top to bottom, RGBA: the top half kTop, the rest kBottom.
inline std::vector<uint8_t> TwoBands(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = y < h / 2 ? kTop : kBottom;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    return px;
}

inline std::string PngOf(int w, int h) {
    std::string out, error;
    auto px = TwoBands(w, h);
    EncodePng(w, h, px.data(), 4, out, error);
    return out;
}

inline std::string JpegOf(int w, int h) {
    auto rgba = TwoBands(w, h);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 4;
    c.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &rgba[static_cast<size_t>(c.next_scanline) * w * 4];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<char*>(mem), size);
    free(mem);
    return out;
}

inline uint32_t Crc32(const std::string& bytes, size_t from, size_t count) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = from; i < from + count; ++i) {
        crc ^= static_cast<uint8_t>(bytes[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void PutBigEndian(std::string& s, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
}

// A small, valid-looking PNG whose header claims w x h (with a right CRC).
inline std::string PngClaiming(uint32_t w, uint32_t h) {
    std::string png = PngOf(8, 8);
    PutBigEndian(png, 16, w, 4);
    PutBigEndian(png, 20, h, 4);
    PutBigEndian(png, 29, Crc32(png, 12, 17), 4);
    return png;
}

// The same for JPEG: the frame header's size rewritten.
inline std::string JpegClaiming(uint16_t w, uint16_t h) {
    std::string jpg = JpegOf(8, 8);
    for (size_t i = 2; i + 9 < jpg.size(); ++i)
        if (static_cast<uint8_t>(jpg[i]) == 0xff && static_cast<uint8_t>(jpg[i + 1]) == 0xc0) {
            PutBigEndian(jpg, i + 5, h, 2);
            PutBigEndian(jpg, i + 7, w, 2);
            break;
        }
    return jpg;
}

}  // namespace rl::test
