/*
 * Living masks list themselves, each keeping its index so that removal needs no search.
 */
#include "platform/render/SpriteMask.h"

namespace rl {
namespace {
std::vector<SpriteMask*>& Registry() {
    static std::vector<SpriteMask*> all;
    return all;
}
}  // namespace

SpriteMask::SpriteMask() : slot_(Registry().size()) { Registry().push_back(this); }

SpriteMask::~SpriteMask() {
    auto& r = Registry();
    // The last entry fills the gap, so the order can change.
    r[slot_] = r.back();
    r[slot_]->slot_ = slot_;
    r.pop_back();
}

const std::vector<SpriteMask*>& SpriteMask::all() { return Registry(); }

}  // namespace rl
