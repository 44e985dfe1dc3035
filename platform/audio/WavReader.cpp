/*
 * Decodes WAV bytes into interleaved floats and writes floats back as 16-bit PCM. DecodeWav walks
 * the chunks, has ReadFormat validate the format chunk, and converts the first data chunk through
 * Sample, which relies on that validation. Lengths taken from the bytes are compared with what is
 * really there before a chunk's body is read. The output is filled only on success; failures
 * return false with a reason in the error string.
 */
#include "platform/audio/WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "platform/audio/AudioClip.h"

namespace rl {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Assembles the value byte by byte, lowest first, so it works on any host byte order and
// alignment. The casts come before the shifts because a byte promoted to int could overflow when
// shifted by 24.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

struct Format {
    uint16_t code = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    // Bytes in one frame, all channels together.
    int blockAlign = 0;
};

// Needs `size` readable bytes at p, which the caller has checked. It may leave f partly filled
// when it fails.
bool ReadFormat(const uint8_t* p, uint32_t size, Format& f, std::string& error) {
    if (size < 16) {
        error = fmt::format("the format chunk is {} bytes, shorter than 16", size);
        return false;
    }
    f.code = U16(p);
    f.channels = U16(p + 2);
    // Capped so that a huge value stays positive as an int and is then refused by the range check
    // below, with a sensible number in the message.
    f.rate = static_cast<int>(std::min<uint32_t>(U32(p + 4), 0x7fffffff));
    f.blockAlign = U16(p + 12);
    f.bits = U16(p + 14);
    if (f.code == kFormatExtensible) {
        if (size < 40) {
            error = "the extensible format chunk is shorter than 40 bytes";
            return false;
        }
        // The extensible form only announces that the real code is stored further on; replacing it
        // here lets the remaining checks treat both forms alike.
        f.code = U16(p + 24);  // first two bytes of the sub-format GUID
    }
    if (f.code != kFormatPcm && f.code != kFormatFloat) {
        error = fmt::format("sample format {} is not PCM or float", f.code);
        return false;
    }
    if (f.channels < 1 || f.channels > 2) {
        error = fmt::format("{} channels; only mono and stereo are played", f.channels);
        return false;
    }
    if (f.rate < 1 || f.rate > AudioClip::kMaxRate) {
        error = fmt::format("sample rate {} is outside 1..{}", f.rate, AudioClip::kMaxRate);
        return false;
    }
    bool bitsOk = f.code == kFormatPcm ? (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)
                                       : (f.bits == 32 || f.bits == 64);
    if (!bitsOk) {
        error = fmt::format("{}-bit {} samples are not supported", f.bits, f.code == kFormatPcm ? "PCM" : "float");
        return false;
    }
    // DecodeWav counts frames with blockAlign but steps through them by bits / 8, so the two must
    // agree or it would read past the chunk. For 16-bit stereo the only accepted value is 4. This
    // also rules out a division by zero.
    if (f.blockAlign != f.channels * (f.bits / 8)) {
        error = fmt::format("block size {} does not match {} channels of {} bits", f.blockAlign, f.channels, f.bits);
        return false;
    }
    return true;
}

// Converts one sample to a float in [-1, 1]. The format must have passed ReadFormat, since the
// default case below takes whatever is left as 32-bit PCM.
float Sample(const uint8_t* p, const Format& f) {
    if (f.code == kFormatFloat) {
        if (f.bits == 32) {
            float v;
            uint32_t u = U32(p);
            // Copying the bits reinterprets them as a float without breaking the aliasing rules.
            std::memcpy(&v, &u, 4);
            return std::isfinite(v) ? std::clamp(v, -1.f, 1.f) : 0.f;
        }
        uint64_t u = U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32);
        double v;
        std::memcpy(&v, &u, 8);
        return std::isfinite(v) ? static_cast<float>(std::clamp(v, -1.0, 1.0)) : 0.f;
    }
    switch (f.bits) {
        // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1 and 255 gives about
        // 0.992.
        case 8: return (static_cast<int>(p[0]) - 128) / 128.f;
        case 16: return static_cast<int16_t>(U16(p)) / 32768.f;
        case 24: {
            // The three bytes go into the top of the word so that the shift back down by 8 copies
            // the sign: FF FF FF becomes FFFFFF00, then -1.
            int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                             (static_cast<uint32_t>(p[2]) << 24)) >> 8;
            return static_cast<float>(v / 8388608.0);
        }
        default: return static_cast<float>(static_cast<int32_t>(U32(p)) / 2147483648.0);
    }
}

}  // namespace

bool DecodeWav(std::span<const uint8_t> bytes, WavData& out, std::string& error) {
    if (bytes.size() < 12 || !Tag(bytes.data(), "RIFF") || !Tag(bytes.data() + 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    Format format;
    bool haveFormat = false;
    size_t pos = 12;
    // Requires a whole 8-byte chunk header, which also keeps `available` from going below zero.
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        uint32_t size = U32(chunk + 4);
        size_t bodyAt = pos + 8;
        size_t available = bytes.size() - bodyAt;
        if (Tag(chunk, "fmt ")) {
            if (size > available) {
                error = "the format chunk runs past the end of the file";
                return false;
            }
            if (!ReadFormat(bytes.data() + bodyAt, size, format, error)) return false;
            haveFormat = true;
        } else if (Tag(chunk, "data")) {
            if (!haveFormat) {
                error = "the data chunk comes before the format chunk";
                return false;
            }
            if (size > available) {
                error = fmt::format("the data chunk claims {} bytes but only {} follow", size, available);
                return false;
            }
            // Rounds down, so leftover bytes that do not fill a frame are ignored: 10 bytes of
            // 16-bit stereo give 2 frames. An empty data chunk is accepted and gives no samples.
            size_t frames = size / static_cast<size_t>(format.blockAlign);
            size_t bytesPerSample = static_cast<size_t>(format.bits / 8);
            out.channels = format.channels;
            out.rate = format.rate;
            out.samples.resize(frames * static_cast<size_t>(format.channels));
            const uint8_t* p = bytes.data() + bodyAt;
            for (size_t i = 0; i < out.samples.size(); ++i, p += bytesPerSample) out.samples[i] = Sample(p, format);
            return true;
        }
        if (size > available) break;  // a trailing chunk cut short; nothing after it can be read
        // A 5-byte chunk moves on by 8 + 5 + 1 = 14 bytes. If the final pad byte is absent, pos
        // lands one past the end and the loop simply stops.
        pos = bodyAt + size + (size & 1);  // chunks are padded to even sizes
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

// The caller must pass a sensible channel count and rate; they go into the header unchecked.
std::vector<uint8_t> EncodeWav16(const std::vector<float>& interleaved, int channels, int rate) {
    auto put16 = [](std::vector<uint8_t>& v, uint16_t x) { v.push_back(x & 0xff); v.push_back(x >> 8); };
    auto put32 = [](std::vector<uint8_t>& v, uint32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back((x >> (8 * i)) & 0xff);
    };
    uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::vector<uint8_t> v;
    v.reserve(44 + dataBytes);
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    // Counts everything after the first 8 bytes: 4 for the WAVE tag, 24 for the format chunk and 8
    // for the data chunk's header, plus the samples.
    put32(v, 36 + dataBytes);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(v, 16);
    put16(v, kFormatPcm);
    put16(v, static_cast<uint16_t>(channels));
    put32(v, static_cast<uint32_t>(rate));
    put32(v, static_cast<uint32_t>(rate * channels * 2));
    put16(v, static_cast<uint16_t>(channels * 2));
    put16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    put32(v, dataBytes);
    for (float s : interleaved) {
        float c = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
        // Scaling by 32767 keeps +1 within 16 bits, where 32768 would not fit. DecodeWav divides
        // by 32768, so a full-scale 1 comes back as about 0.99997.
        put16(v, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.f))));
    }
    return v;
}

}  // namespace rl
