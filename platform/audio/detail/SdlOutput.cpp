/*
 * Plays a mixer's output through an SDL device, which pulls samples on SDL's own audio thread.
 * Open comes before Run, which publishes the mixer and then unpauses the device; the atomic mixer
 * pointer is what the two threads share. Close ends the callbacks before it drops that pointer.
 */
#include "platform/audio/detail/SdlOutput.h"

#include <SDL.h>

#include <cstring>

#include "platform/audio/Mixer.h"

namespace rl::detail {

bool SdlOutput::Open(std::string& error) {
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms: a tap's sound starts within the frame
    want.callback = &SdlOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The last 0 permits no change of format, so the callback can count on stereo floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    rate_ = have.freq;
    return true;
}

void SdlOutput::Run(Mixer* mixer) {
    // Stored before unpausing, so the first callback already finds the mixer.
    mixer_.store(mixer, std::memory_order_release);
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SdlOutput::Close() {
    if (device_) {
        SDL_CloseAudioDevice(device_);  // joins the audio thread
        device_ = 0;
    }
    mixer_.store(nullptr, std::memory_order_release);
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

// Audio thread.
void SdlOutput::Callback(void* self, uint8_t* stream, int len) {
    Mixer* mixer = static_cast<SdlOutput*>(self)->mixer_.load(std::memory_order_acquire);
    // A stereo float frame is 8 bytes: 4096 bytes make 512 frames.
    int frames = len / static_cast<int>(2 * sizeof(float));
    if (!mixer || frames <= 0) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    mixer->Render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace rl::detail
