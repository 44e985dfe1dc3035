#pragma once
// The SDL audio device behind the windowed back end. Only this file pair
// includes SDL; it asks for 48 kHz stereo floats and lets SDL convert.
#include <atomic>
#include <cstdint>
#include <string>

namespace rl {

class Mixer;

namespace detail {

class SdlOutput {
public:
    SdlOutput() = default;
    ~SdlOutput() { Close(); }
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    // Opens the default output device, paused, at kRate (SDL converts to the
    // hardware's own). False with `error` set when SDL has no usable device.
    // Any thread; nothing else may use this output until it returns.
    bool Open(std::string& error);
    static constexpr int kRate = 48000;
    int rate() const { return rate_; }
    // Starts pulling samples from `mixer`, which must outlive Close().
    void Run(Mixer* mixer);
    void Close();

private:
    static void Callback(void* self, uint8_t* stream, int len);

    uint32_t device_ = 0;
    bool subsystem_ = false;
    int rate_ = 0;
    std::atomic<Mixer*> mixer_{nullptr};
};

}  // namespace detail
}  // namespace rl
