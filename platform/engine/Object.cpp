/*
 * Numbers objects from 1 and tallies the living ones in process-wide atomics, so construction and
 * destruction on several threads keep both counts right.
 */
#include "platform/engine/Object.h"

#include <atomic>

namespace rl {

namespace {
std::atomic<uint64_t> g_nextId{1};
std::atomic<size_t> g_live{0};
}  // namespace

Object::Object() : id_(g_nextId++), life_(std::make_shared<const Object*>(this)) {
    g_live.fetch_add(1, std::memory_order_relaxed);
}
Object::~Object() { g_live.fetch_sub(1, std::memory_order_relaxed); }

size_t Object::LiveCount() { return g_live.load(std::memory_order_relaxed); }

}  // namespace rl
