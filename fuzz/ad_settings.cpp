// The remote ad settings reader takes any bytes: it gives a record or says
// why not, never leaves the record half-filled when it refuses, and never
// crashes or runs out of stack.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/AdsManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Record = Vesperlin::AdsManager::RemoteConfigStructure;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Record out;
    out.TimeNoAds = -12345;  // a value no reading would give back unchanged by accident
    std::string problem;
    if (Record::Read(text, out, problem)) return 0;
    if (problem.empty() || out.TimeNoAds != -12345) __builtin_trap();
    return 0;
}
