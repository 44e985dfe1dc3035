#pragma once
// Reading WAV (RIFF/WAVE) files into float samples.
//
// Understands integer PCM of 8, 16, 24 and 32 bits, 32- and 64-bit float, in
// plain and extensible format chunks, one or two channels. Every size in the
// file is checked against the bytes actually present before it is used.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rl {

struct WavData {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;  // interleaved, in [-1, 1]
};

// True on success; otherwise false with `error` naming the problem.
bool DecodeWav(std::span<const uint8_t> bytes, WavData& out, std::string& error);

// Writes 16-bit PCM WAV bytes (tests and tools that make sound files).
std::vector<uint8_t> EncodeWav16(const std::vector<float>& interleaved, int channels, int rate);

}  // namespace rl
