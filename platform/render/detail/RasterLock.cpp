/*
 * One mutex, made on the first call, serves every caller.
 */
#include "platform/render/detail/RasterLock.h"

namespace rl::detail {

std::mutex& RasterLock() {
    static std::mutex m;
    return m;
}

}  // namespace rl::detail
