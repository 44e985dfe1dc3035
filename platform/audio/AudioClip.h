#pragma once
// Sound data: immutable samples shared by every source that plays them.
//
// Clips come from WAV files under the assets folder or are synthesised in
// code (generated ticks and shimmers). Samples are floats in [-1, 1], one or
// two channels interleaved, at the clip's own rate; the mixer resamples.
// Making a clip touches no shared state, so a background scene load may make
// its clips on a worker thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    static constexpr int kMaxRate = 384000;

    // A mono clip from samples made in code. Null (and one error naming the
    // clip) when the rate is outside 1..kMaxRate.
    static AudioClipPtr FromSamples(std::string name, std::vector<float> mono, int rate);
    // Interleaved samples of one or two channels.
    static AudioClipPtr FromInterleaved(std::string name, std::vector<float> samples, int channels, int rate);
    // A clip from the bytes of a WAV file. Null with `error` set when the
    // bytes are not a WAV file this reader understands.
    static AudioClipPtr FromWav(std::string name, std::span<const uint8_t> bytes, std::string* error = nullptr);
    // A WAV file under the assets folder ("sounds/click.wav"). Null, with one
    // error in the log naming the file and the problem, when it cannot be read.
    static AudioClipPtr Load(std::string_view assetPath);

    const std::string& name() const { return name_; }
    int frequency() const { return rate_; }
    int channels() const { return channels_; }
    // Length in sample frames (one frame holds every channel's sample).
    size_t samples() const { return channels_ ? data_.size() / static_cast<size_t>(channels_) : 0; }
    // Length in seconds.
    float length() const { return rate_ ? static_cast<float>(static_cast<double>(samples()) / rate_) : 0.f; }
    const std::vector<float>& data() const { return data_; }

    AudioClip(std::string name, std::vector<float> data, int channels, int rate);

private:
    std::string name_;
    std::vector<float> data_;
    int channels_;
    int rate_;
};

}  // namespace rl
