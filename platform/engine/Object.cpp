#include "platform/engine/Object.h"

#include <atomic>

namespace rl {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++), life_(std::make_shared<const Object*>(this)) {}
Object::~Object() = default;

}  // namespace rl
