#pragma once
// The steps both kinds of display take to open: default size, one display at
// a time (it owns the GL context), and errors named by the kind.
#include <memory>
#include <string>

#include "platform/render/Display.h"
#include "platform/render/detail/Gl.h"

namespace rl::detail {

template <class D>
std::unique_ptr<Display> OpenDisplay(int w, int h, const char* kind, std::string& error) {
    if (w <= 0 || h <= 0) {
        w = 1280;
        h = 720;
    }
    if (gl::HasContext()) {
        error = "a display is already open; close it first";
        return nullptr;
    }
    auto d = std::make_unique<D>();
    if (!d->Open(w, h, error)) {
        error = std::string(kind) + ": " + error;
        return nullptr;
    }
    return d;
}

}  // namespace rl::detail
