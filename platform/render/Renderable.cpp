#include "platform/render/Renderable.h"

namespace rl {
namespace {
std::vector<Renderable*>& Registry() {
    static std::vector<Renderable*> all;
    return all;
}
uint64_t nextCreation = 0;
}  // namespace

// Removal swaps the last entry into the hole; the draw order comes from the
// creation index, not from the position here.
Renderable::Renderable() : creation_(nextCreation++), slot_(Registry().size()) { Registry().push_back(this); }

Renderable::~Renderable() {
    auto& r = Registry();
    r[slot_] = r.back();
    r[slot_]->slot_ = slot_;
    r.pop_back();
}

const std::vector<Renderable*>& Renderable::all() { return Registry(); }

}  // namespace rl
