// Reading WAV files: the sample formats the game's sounds come in, and the
// damaged files that must be refused with a reason instead of read wrongly.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

using namespace rl;

namespace {

using Bytes = std::vector<uint8_t>;

// WAV numbers are little-endian: 0x1234 is stored as 34 12. Bits above the low sixteen are
// dropped, which lets callers pass plain int products.
void Put16(Bytes& b, uint32_t v) { b.push_back(v & 0xff); b.push_back((v >> 8) & 0xff); }
void Put32(Bytes& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff); }
// Byte by byte: a range insert into an empty vector trips a false GCC overflow warning.
void PutTag(Bytes& b, const char* t) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i])); }

// Writes a format chunk without checking the values, so the same helper can build headers the
// reader must refuse. With extensible set, the real format code moves into the sub-format field
// and 0xFFFE takes its usual place.
Bytes FmtChunk(uint16_t code, uint16_t channels, uint32_t rate, uint16_t bits, bool extensible = false) {
    Bytes b;
    PutTag(b, "fmt ");
    // The extended form adds 24 bytes to the basic 16: a 2-byte length, then the 22 bytes it
    // announces (2 for valid bits, 4 for the speaker mask, 16 for the GUID).
    Put32(b, extensible ? 40 : 16);
    Put16(b, extensible ? 0xFFFE : code);
    Put16(b, channels);
    Put32(b, rate);
    // Unsigned arithmetic, so the 0x7fffffff rate wraps here without undefined behaviour; that
    // case is expected to fail on the rate itself.
    Put32(b, rate * channels * bits / 8);
    Put16(b, channels * bits / 8);
    Put16(b, bits);
    if (extensible) {
        Put16(b, 22);
        Put16(b, bits);
        Put32(b, channels == 2 ? 3 : 4);
        Put16(b, code);  // sub-format GUID starts with the format code
        // The rest of the GUID is left zero. The extensible case must still decode, so the reader
        // cannot insist on a full GUID match.
        for (int i = 0; i < 14; ++i) b.push_back(0);
    }
    return b;
}

// Wraps the chunks in a RIFF header. The size field counts "WAVE" and the chunks but not the eight
// bytes before it: a lone 24-byte format chunk gives 28.
Bytes Riff(std::initializer_list<Bytes> chunks) {
    Bytes body;
    PutTag(body, "WAVE");
    for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A non-zero claimed value replaces the true size in the header, to make a chunk that promises
// more than it holds. Zero means "use the payload's size", so a false claim of zero cannot be
// built.
Bytes DataChunk(const Bytes& payload, uint32_t claimed = 0) {
    Bytes b;
    PutTag(b, "data");
    Put32(b, claimed ? claimed : static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    // Chunks start on even offsets; the pad byte is not counted in the size field.
    if (payload.size() % 2) b.push_back(0);
    return b;
}

// A chunk the reader should skip, filled with a non-zero byte. Size 5 takes 8 + 5 + 1 = 14 bytes,
// so a reader that forgets the padding looks for the next tag one byte too early.
Bytes Chunk(const char* tag, size_t size) {
    Bytes b;
    PutTag(b, tag);
    Put32(b, static_cast<uint32_t>(size));
    b.resize(b.size() + size + (size & 1), 0x55);
    return b;
}

struct FormatCase {
    const char* what;
    Bytes file;
    int channels;
    std::vector<float> expected;
};

std::vector<FormatCase> FormatCases() {
    Bytes f32;
    for (float v : {0.5f, -0.25f}) {
        uint32_t u;
        // Copies the bit pattern; reading the float through an integer pointer would break the
        // aliasing rules.
        std::memcpy(&u, &v, 4);
        Put32(f32, u);
    }
    Bytes f64;
    for (double v : {0.75, 3.0}) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        // Low half first, which keeps the eight bytes little-endian.
        Put32(f64, static_cast<uint32_t>(u));
        Put32(f64, static_cast<uint32_t>(u >> 32));
    }
    // Integer samples are divided by half their range. 8-bit is centred on 128, so 255 gives
    // 127/128, 0 gives -1 and 192 gives 64/128 = 0.5. In 16 bits, bytes 00 40 are 0x4000 = 16384,
    // and 16384/32768 = 0.5; in 24 bits, 0x800000 is the lowest value, -1. The double 3.0 is
    // clipped to 1. In the last case five bytes hold one 4-byte stereo frame, and the fifth byte
    // is dropped.
    return {
        {"8-bit unsigned", Riff({FmtChunk(1, 1, 8000, 8), DataChunk({128, 255, 0})}), 1, {0.f, 127 / 128.f, -1.f}},
        {"16-bit stereo", Riff({FmtChunk(1, 2, 44100, 16), DataChunk({0x00, 0x40, 0x00, 0xC0})}), 2, {0.5f, -0.5f}},
        {"24-bit", Riff({FmtChunk(1, 1, 48000, 24), DataChunk({0, 0, 0x40, 0, 0, 0x80})}), 1, {0.5f, -1.f}},
        {"32-bit int", Riff({FmtChunk(1, 1, 48000, 32), DataChunk({0, 0, 0, 0x20})}), 1, {0.25f}},
        {"32-bit float", Riff({FmtChunk(3, 1, 48000, 32), DataChunk(f32)}), 1, {0.5f, -0.25f}},
        {"64-bit float clipped", Riff({FmtChunk(3, 1, 48000, 64), DataChunk(f64)}), 1, {0.75f, 1.f}},
        {"extensible 16-bit", Riff({FmtChunk(1, 1, 22050, 16, true), DataChunk({0x00, 0x20})}), 1, {0.25f}},
        {"chunks before fmt and padding",
         Riff({Chunk("LIST", 5), FmtChunk(1, 1, 8000, 8), Chunk("fact", 4), DataChunk({192})}), 1, {0.5f}},
        {"partial last frame dropped", Riff({FmtChunk(1, 2, 8000, 16), DataChunk({0, 0x40, 0, 0x40, 1})}), 2,
         {0.5f, 0.5f}},
    };
}

TEST(Wav, DecodesEverySupportedFormat) {
    for (auto& c : FormatCases()) {
        WavData wav;
        std::string error;
        ASSERT_TRUE(DecodeWav(c.file, wav, error)) << c.what << ": " << error;
        EXPECT_EQ(wav.channels, c.channels) << c.what;
        // Fatal on purpose: the loop below indexes both vectors by the expected size.
        ASSERT_EQ(wav.samples.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(wav.samples[i], c.expected[i], 1e-6) << c.what << " #" << i;
    }
}

TEST(Wav, RefusesDamagedFilesWithTheReason) {
    struct Bad {
        const char* what;
        Bytes file;
        const char* reason;
    };
    Bytes riffOnly{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // The chunk is 24 bytes long; cutting four leaves 12 of the 16 content bytes its header
    // announces.
    Bytes fmtCut = Riff({FmtChunk(1, 1, 8000, 16)});
    fmtCut.resize(fmtCut.size() - 4);
    // Each reason is a fragment of the expected message. Some files have more than one thing
    // amiss: "surround" also carries a single data byte where a frame needs twelve. The text
    // therefore also fixes that the format is judged before the data.
    const std::vector<Bad> cases = {
        {"empty", {}, "not a RIFF/WAVE"},
        {"other container", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF/WAVE"},
        {"no chunks", riffOnly, "no format chunk"},
        {"no data", Riff({FmtChunk(1, 1, 8000, 16)}), "no data chunk"},
        {"data first", Riff({DataChunk({0, 0}), FmtChunk(1, 1, 8000, 16)}), "before the format chunk"},
        {"data claims more than present", Riff({FmtChunk(1, 1, 8000, 16), DataChunk({0, 0}, 4000)}), "claims 4000 bytes"},
        {"format cut short", fmtCut, "format chunk runs past"},
        {"compressed", Riff({FmtChunk(2, 1, 8000, 4), DataChunk({0})}), "not PCM or float"},
        {"surround", Riff({FmtChunk(1, 6, 48000, 16), DataChunk({0})}), "6 channels"},
        {"no channels", Riff({FmtChunk(1, 0, 48000, 16), DataChunk({0})}), "0 channels"},
        {"rate zero", Riff({FmtChunk(1, 1, 0, 16), DataChunk({0, 0})}), "sample rate 0"},
        {"rate absurd", Riff({FmtChunk(1, 1, 0x7fffffff, 16), DataChunk({0, 0})}), "outside"},
        {"12-bit", Riff({FmtChunk(1, 1, 8000, 12), DataChunk({0, 0})}), "12-bit PCM"},
        {"16-bit float", Riff({FmtChunk(3, 1, 8000, 16), DataChunk({0, 0})}), "16-bit float"},
    };
    for (auto& c : cases) {
        WavData wav;
        std::string error;
        EXPECT_FALSE(DecodeWav(c.file, wav, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
    // A block size that disagrees with channels and bits.
    Bytes odd = FmtChunk(1, 2, 8000, 16);
    // Byte 20 is the low byte of the block size, after tag 4, size 4, code 2, channels 2, rate 4
    // and byte rate 4. Stereo 16-bit needs 4 there.
    odd[20] = 3;
    WavData wav;
    std::string error;
    EXPECT_FALSE(DecodeWav(Riff({odd, DataChunk({0, 0, 0, 0})}), wav, error));
    EXPECT_NE(error.find("block size 3"), std::string::npos) << error;
}

TEST(Wav, EncodedSixteenBitRoundTrips) {
    std::vector<float> in{0.f, 0.5f, -0.5f, 1.f, -1.f, 0.25f};
    auto bytes = EncodeWav16(in, 2, 32000);
    WavData wav;
    std::string error;
    ASSERT_TRUE(DecodeWav(bytes, wav, error)) << error;
    EXPECT_EQ(wav.rate, 32000);
    EXPECT_EQ(wav.channels, 2);
    ASSERT_EQ(wav.samples.size(), in.size());
    // The tolerance is two 16-bit steps of 1/32768. Full scale needs it, since the largest 16-bit
    // value is 32767 and 1.0 may not come back exactly.
    for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(wav.samples[i], in[i], 1.f / 16384);
}

TEST(AudioClip, LoadsFromTheAssetsFolderAndNamesTheFileWhenItCannot) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    auto dir = std::filesystem::temp_directory_path() / ("rl-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sounds");
    auto write = [&](const char* name, const Bytes& b) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything loads it.
        std::ofstream(dir / "sounds" / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    };
    // 8000 mono samples at 16000 per second give the 0.5 s checked below.
    write("tick.wav", EncodeWav16(std::vector<float>(8000, 0.1f), 1, 16000));
    write("broken.wav", Bytes{'R', 'I', 'F', 'F'});
    // The root is shared by the whole process, so it is remembered here and put back at the end.
    const std::string oldRoot = Resources::Root();
    Resources::SetRoot(dir.string());

    LogCapture log;
    auto tick = AudioClip::Load("sounds/tick.wav");
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->name(), "tick");
    EXPECT_FLOAT_EQ(tick->length(), 0.5f);
    EXPECT_FALSE(AudioClip::Load("sounds/broken.wav"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'sounds/broken.wav' is unusable: not a RIFF/WAVE"));
    EXPECT_FALSE(AudioClip::Load("sounds/missing.wav"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot read the sound file 'sounds/missing.wav'"));

    Resources::SetRoot(oldRoot);
    std::filesystem::remove_all(dir);
}

TEST(AudioClip, SynthesisedClipsAreCheckedAndCleaned) {
    LogCapture log;
    EXPECT_FALSE(AudioClip::FromSamples("bad", {0.f}, 0));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "AudioClip 'bad': sample rate 0"));
    // Three samples make one whole frame of three channels, so only the channel count can be the
    // reason.
    EXPECT_FALSE(AudioClip::FromInterleaved("wide", {0.f, 0.f, 0.f}, 3, 8000));
    // Three samples in stereo make one frame and a half. NaN becomes 0 and 2 is cut to 1, while -3
    // goes with the half frame.
    auto clip = AudioClip::FromInterleaved("odd", {NAN, 2.f, -3.f}, 2, 8000);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 1u) << "a half frame at the end is dropped";
    EXPECT_EQ(clip->data(), (std::vector<float>{0.f, 1.f}));
}

}  // namespace
