#pragma once
// One lock around every use of pango, fontconfig and librsvg. They share
// glib and fontconfig state that is not safe to drive from several threads
// at once, and background loads rasterise art off the main thread.
#include <mutex>

namespace rl::detail {

std::mutex& RasterLock();

}  // namespace rl::detail
