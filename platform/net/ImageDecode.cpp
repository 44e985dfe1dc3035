/*
 * Picks a decoder by the leading bytes and fills a DecodedImage with four bytes per pixel. Both
 * decoders work in the same order: read the header, check the claimed size, allocate, then decode
 * the pixels. PNG errors come back as return values, while JPEG errors and stop requests leave
 * libjpeg through a long jump that lands in DecodeJpeg. DecodeImage empties the output on failure,
 * so a caller sees a whole picture or none.
 */
#include "platform/net/ImageDecode.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include <fmt/format.h>

namespace rl::net {
namespace {

constexpr int kMaxJpegScans = 1000;  // progressive files with endless scans cost time, not memory

std::string CheckSize(int64_t w, int64_t h, const ImageLimits& limits, const char* kind) {
    // The sides are tested before the product. With the default limits 8192x2048 is exactly
    // 16777216 pixels and passes, while 8192x8192 has allowed sides but four times too many
    // pixels.
    if (w < 1 || h < 1 || w > limits.maxSide || h > limits.maxSide || w * h > limits.maxPixels)
        return fmt::format("the {} picture is {}x{}; at most {}x{} and {} pixels are accepted", kind, w, h, limits.maxSide,
                           limits.maxSide, limits.maxPixels);
    return {};
}

bool DecodePng(std::string_view bytes, const ImageLimits& limits, DecodedImage& out, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Reads only the header. libpng releases its own state when this fails; after a success, an
    // early return has to call png_image_free.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("not a valid PNG picture: ") + image.message;
        return false;
    }
    if (auto why = CheckSize(image.width, image.height, limits, "PNG"); !why.empty()) {
        png_image_free(&image);
        error = why;
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which computes the bytes from it: 100x50 in RGBA needs
    // 20000. libpng converts other pixel layouts to this one.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        error = std::string("not a valid PNG picture: ") + image.message;
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return true;
}

// libjpeg reports errors by calling back and never returning; the callbacks
// jump back into DecodeJpeg. Nothing with a destructor lives in the frames
// jumped over.
struct JpegErrors {
    // Must stay the first member: libjpeg hands back a pointer to it, which Abort casts to the
    // whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct JpegProgress {
    jpeg_progress_mgr base;
    const std::function<bool()>* stop;
};

[[noreturn]] void Abort(j_common_ptr c, const char* message) {
    auto* e = reinterpret_cast<JpegErrors*>(c->err);
    // Copied into the struct because OnJpegError's buffer is gone after the jump.
    std::snprintf(e->message, sizeof e->message, "%s", message);
    std::longjmp(e->jump, 1);
}

[[noreturn]] void OnJpegError(j_common_ptr c) {
    char message[JMSG_LENGTH_MAX];
    (*c->err->format_message)(c, message);
    Abort(c, message);
}

// A file cut short decodes as grey below the cut, with only a warning; that
// is a broken file here.
void OnJpegMessage(j_common_ptr c, int level) {
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) OnJpegError(c);
}

void OnJpegProgress(j_common_ptr c) {
    auto* p = reinterpret_cast<JpegProgress*>(c->progress);
    if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > kMaxJpegScans)
        Abort(c, "too many scans");
    // Both tests are needed: the pointer may be null, and calling an empty std::function would
    // throw.
    if (p->stop && *p->stop && (*p->stop)()) Abort(c, "decoding stopped");
}

bool DecodeJpeg(std::string_view bytes, const ImageLimits& limits, DecodedImage& out, std::string& error,
                const std::function<bool()>& stop) {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    JpegProgress progress;
    // The error handlers and the jump target are in place before the first libjpeg call that can
    // report an error.
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.emit_message = OnJpegMessage;
    errors.message[0] = 0;
    progress.base.progress_monitor = OnJpegProgress;
    progress.stop = &stop;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        out.rgba.clear();
        error = std::string("not a valid JPEG picture: ") + errors.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Set after jpeg_create_decompress, which clears the struct and would wipe this pointer.
    cinfo.progress = &progress.base;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (auto why = CheckSize(cinfo.image_width, cinfo.image_height, limits, "JPEG"); !why.empty()) {
        jpeg_destroy_decompress(&cinfo);
        error = why;
        return false;
    }
    // Has to come between reading the header, which picks a default, and starting the decode. JPEG
    // has no alpha, so libjpeg-turbo fills it as opaque.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t w = cinfo.output_width, h = cinfo.output_height;
    out.rgba.resize(w * h * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines advances output_scanline, so each row lands behind the last: at
        // width 100, row 3 starts at byte 1200.
        JSAMPROW row = out.rgba.data() + static_cast<size_t>(cinfo.output_scanline) * w * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Reads on to the end of the file and can still jump to the error path, so the width and
    // height are set only afterwards.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return true;
}

}  // namespace

ImageKind SniffImage(std::string_view b) {
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() >= sizeof kPng && std::memcmp(b.data(), kPng, sizeof kPng) == 0) return ImageKind::Png;
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xff && static_cast<unsigned char>(b[1]) == 0xd8 &&
        static_cast<unsigned char>(b[2]) == 0xff)
        return ImageKind::Jpeg;
    return ImageKind::Unknown;
}

bool DecodeImage(std::string_view bytes, const ImageLimits& limits, DecodedImage& out, std::string& error,
                 const std::function<bool()>& stop) {
    out = {};
    bool ok = false;
    switch (SniffImage(bytes)) {
        case ImageKind::Png: ok = DecodePng(bytes, limits, out, error); break;
        case ImageKind::Jpeg: ok = DecodeJpeg(bytes, limits, out, error, stop); break;
        case ImageKind::Unknown:
            if (bytes.empty()) {
                error = "no picture: the answer is empty";
                break;
            }
            error = fmt::format("not a PNG or JPEG picture ({} bytes, starting", bytes.size());
            // Shows what came instead of a picture: '<html>' gives '6 bytes, starting 3c 68 74
            // 6d'. Fewer than four bytes are printed as they are.
            for (unsigned char c : bytes.substr(0, 4)) error += fmt::format(" {:02x}", c);
            error += ")";
            break;
    }
    if (!ok) out = {};
    return ok;
}

}  // namespace rl::net
