/*
 * Converts between textures and PNG data through libpng. Saving flips the texture's rows to
 * top-down order, encodes them into a string in memory and only then writes the file, so a failed
 * encoding leaves the disk untouched. Both readers begin with libpng's simplified API, on a file
 * or on bytes, and share FinishRead for the size check, the conversion to RGBA and the texture.
 * Failures come back as false or null with a message in `error`.
 */
#include "platform/render/Png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/engine/Files.h"

namespace rl {
namespace {
struct PngErrorState {
    std::string message;
};

// libpng requires that an error handler does not return, so this jumps back to the setjmp in
// EncodePng. The message is kept in the state first, because the jump carries only a number.
void OnPngError(png_structp png, png_const_charp msg) {
    auto* st = static_cast<PngErrorState*>(png_get_error_ptr(png));
    if (st) st->message = msg;
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}
void NoFlush(png_structp) {}
}  // namespace

bool EncodePng(int width, int height, const uint8_t* rows, int channels, std::string& out, std::string& error) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) {
        error = "bad picture size or channel count";
        return false;
    }
    PngErrorState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Built before setjmp, since a longjmp must not skip the destructor of an object created after
    // it.
    std::vector<png_bytep> pointers(static_cast<size_t>(height));
    out.clear();
    // Reached a second time, with a non-zero value, when OnPngError jumps; `out` may then hold
    // part of a picture.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        error = "PNG encoding failed: " + state.message;
        return false;
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    // Rows are packed without padding: at width 2 and 3 channels, row 1 starts at byte 6.
    for (int y = 0; y < height; ++y)
        pointers[y] = const_cast<png_bytep>(rows + static_cast<size_t>(y) * width * channels);
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool SaveTexturePng(const Texture& texture, const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no file name given";
        return false;
    }
    int w = texture.width(), h = texture.height(), ch = texture.bytesPerPixel();
    const uint8_t* src = texture.data();
    std::vector<uint8_t> topDown(static_cast<size_t>(w) * h * ch);
    size_t row = static_cast<size_t>(w) * ch;
    // Texture rows run bottom to top: with h = 3, output row 0 comes from source row 2.
    for (int y = 0; y < h; ++y) std::memcpy(&topDown[y * row], src + static_cast<size_t>(h - 1 - y) * row, row);
    std::string bytes;
    if (!EncodePng(w, h, topDown.data(), ch, bytes, error)) return false;
    std::string failure = WriteFileAtomically(path, bytes, 0644);
    if (!failure.empty()) {
        error = failure;
        return false;
    }
    return true;
}

namespace {
// Finishes a read begun by one of libpng's simplified readers.
TexturePtr FinishRead(png_image& image, const std::string& what, std::string& error) {
    // The limit also bounds memory: 16384 x 16384 x 4 bytes is 1 GiB, which still fits 32-bit size
    // arithmetic.
    constexpr png_uint_32 kMaxSide = 16384;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        error = what + ": picture size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " not accepted";
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = what + ": " + image.message;
        png_image_free(&image);
        return nullptr;
    }
    return Texture::FromTopDownRgba(static_cast<int>(image.width), static_cast<int>(image.height), rgba.data(),
                                    static_cast<size_t>(image.width) * 4);
}
}  // namespace

TexturePtr LoadPngFile(const std::string& path, std::string& error) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    png_image image;
    // libpng requires a zeroed structure with its version set before a read begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Only the header is read here; FinishRead takes the pixels from the same stream, so f must
    // stay open until it returns.
    if (!png_image_begin_read_from_stdio(&image, f.get())) {
        error = path + ": " + image.message;
        return nullptr;
    }
    return FinishRead(image, path, error);
}

TexturePtr DecodePng(const std::string& bytes, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("not a PNG picture: ") + (bytes.empty() ? "no data" : image.message);
        return nullptr;
    }
    return FinishRead(image, "PNG picture", error);
}

}  // namespace rl
