// Compares two folders of screenshots (or two pictures) pixel by pixel:
// for each picture, how many pixels differ and the largest difference of
// one channel (0..255). Exit status 0 when every picture matches within
// --tolerance, 1 when one does not, 2 on a missing or unreadable file.
//   png_diff BEFORE_DIR AFTER_DIR [--tolerance N]
//   png_diff BEFORE.png AFTER.png [--tolerance N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/Png.h"

namespace fs = std::filesystem;

namespace {

// When sizeDiffers is set, the two numbers stay 0 without any pixel having been compared, so test
// the flag before trusting them.
struct Difference {
    long pixels = 0;
    int largest = 0;
    bool sizeDiffers = false;
};

// Walks both pictures as one run of pixels, four bytes each, which works only because equal sizes
// were established first.
Difference Compare(const rl::Texture& a, const rl::Texture& b) {
    Difference d;
    if (a.width() != b.width() || a.height() != b.height()) {
        d.sizeDiffers = true;
        return d;
    }
    const uint8_t *p = a.data(), *q = b.data();
    for (size_t i = 0, n = static_cast<size_t>(a.width()) * a.height(); i < n; ++i) {
        int most = 0;
        // The bytes widen to int before the subtraction, so 10 against 250 gives -240 and then 240
        // instead of wrapping round. The fourth channel counts like the others.
        for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(p[i * 4 + c] - q[i * 4 + c]));
        // A pixel counts once however many channels differ, and the tolerance plays no part in
        // this count.
        if (most) ++d.pixels;
        d.largest = std::max(d.largest, most);
    }
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    int tolerance = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A --tolerance with nothing after it falls through to the paths and normally ends in the
        // usage message.
        if (a == "--tolerance" && i + 1 < argc) tolerance = std::atoi(argv[++i]);
        else paths.push_back(a);
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "usage: png_diff BEFORE AFTER [--tolerance N] (two folders or two PNG files)\n");
        return 2;
    }
    std::vector<std::pair<fs::path, fs::path>> pairs;
    // The first folder decides the pairs; a picture without a partner in the second fails later,
    // on loading.
    if (fs::is_directory(paths[0])) {
        for (const auto& e : fs::directory_iterator(paths[0]))
            if (e.path().extension() == ".png") pairs.push_back({e.path(), fs::path(paths[1]) / e.path().filename()});
        // Directory order is unspecified, so sorting keeps the report's rows in a stable order.
        std::sort(pairs.begin(), pairs.end());
    } else {
        pairs.push_back({paths[0], paths[1]});
    }
    if (pairs.empty()) {
        std::fprintf(stderr, "png_diff: no PNG files in %s\n", paths[0].c_str());
        return 2;
    }
    int status = 0, largest = 0;
    long differing = 0;
    std::printf("%-28s %12s %8s\n", "picture", "pixels_diff", "largest");
    for (const auto& [before, after] : pairs) {
        std::string error;
        auto a = rl::LoadPngFile(before.string(), error);
        // Skipped when the first load failed, so error still holds that failure's message.
        auto b = a ? rl::LoadPngFile(after.string(), error) : nullptr;
        if (!a || !b) {
            std::printf("%-28s unreadable: %s\n", before.filename().c_str(), error.c_str());
            status = 2;
            continue;
        }
        const Difference d = Compare(*a, *b);
        if (d.sizeDiffers) {
            std::printf("%-28s sizes differ: %dx%d and %dx%d\n", before.filename().c_str(), a->width(), a->height(),
                        b->width(), b->height());
            // max keeps an earlier 2 from being lowered to 1.
            status = std::max(status, 1);
            continue;
        }
        std::printf("%-28s %12ld %8d\n", before.filename().c_str(), d.pixels, d.largest);
        differing += d.pixels;
        largest = std::max(largest, d.largest);
        // With tolerance 2, a largest difference of 2 passes and 3 sets status 1.
        if (d.largest > tolerance) status = std::max(status, 1);
    }
    // The sums leave out unreadable and differently sized pictures, but the picture count includes
    // them.
    std::printf("%-28s %12ld %8d  (%zu pictures, tolerance %d)\n", "all", differing, largest, pairs.size(), tolerance);
    return status;
}
