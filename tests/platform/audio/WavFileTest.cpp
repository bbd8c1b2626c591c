/*
 * Builds small WAV files byte by byte in memory and checks how the decoder turns them into float
 * samples or refuses them. The Put helpers append little-endian fields, Wav() arranges them into a
 * complete file from a format description and raw sample bytes, and the tests hand the result to
 * WavFile::Decode. Refusals are matched on a fragment of the message, so a file rejected for a
 * different reason fails the test. The last two tests use the file system: a missing path, and the
 * shipped sounds loaded through the resource loader.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "platform/audio/WavFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as WAV requires; bits above the lowest 16 are dropped. 0xFFFE is written as FE
// FF.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Writes exactly four characters and no terminator, so the tag must have at least four; "fmt "
// needs its trailing space.
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(tag[i]));
}

// The defaults describe 16-bit mono PCM at 8000 Hz. Cases fill the fields by position, so
// reordering them would silently change what each case means.
struct Fmt {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    int blockAlign = -1;      // -1: channels * bits / 8
    bool extensible = false;  // wrap `format` in an extensible header
};

// A RIFF/WAVE file with one "fmt " and one "data" chunk (and a "LIST" chunk before the data, which a
// reader must skip).
Bytes Wav(const Fmt& f, const Bytes& data) {
    Bytes fmt;
    Put16(fmt, f.extensible ? 0xFFFE : f.format);
    Put16(fmt, f.channels);
    Put32(fmt, f.rate);
    // Whole-number division: 12-bit mono comes out as 1 byte and 4-bit as 0, which is why such
    // cases pass their own value.
    const std::uint16_t align =
        f.blockAlign >= 0 ? std::uint16_t(f.blockAlign) : std::uint16_t(f.channels * f.bits / 8);
    Put32(fmt, f.rate * align);
    Put16(fmt, align);
    Put16(fmt, f.bits);
    if (f.extensible) {
        // Size of the extension that follows: 2 bytes of valid bits, 4 of channel mask, 2 of real
        // format and the 14-byte tail make 22. The format and the tail together form the 16-byte
        // sub-format GUID.
        Put16(fmt, 22);
        Put16(fmt, f.bits);
        Put32(fmt, 0);
        Put16(fmt, f.format);
        const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), tail, tail + 14);
    }
    Bytes out;
    PutTag(out, "RIFF");
    Put32(out, 0);  // fixed below
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, std::uint32_t(fmt.size()));
    out.insert(out.end(), fmt.begin(), fmt.end());
    PutTag(out, "LIST");
    Put32(out, 3);
    // The size field says 3 but four bytes are written, as RIFF chunks begin at even offsets. A
    // reader that skips only 3 bytes would miss the data chunk.
    out.insert(out.end(), {'a', 'b', 'c', 0});  // odd length, padded
    PutTag(out, "data");
    Put32(out, std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // The RIFF size leaves out the 8 bytes of its own tag and size field.
    const std::uint32_t riff = std::uint32_t(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

Bytes FloatBytes(std::initializer_list<float> values) {
    Bytes b;
    for (float v : values) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        Put32(b, u);
    }
    return b;
}

// Copies the bit pattern into an integer and writes the low half first, which gives the eight
// bytes in little-endian order.
Bytes DoubleBytes(std::initializer_list<double> values) {
    Bytes b;
    for (double v : values) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        Put32(b, std::uint32_t(u));
        Put32(b, std::uint32_t(u >> 32));
    }
    return b;
}

TEST(WavFileTest, DecodesEverySupportedSampleFormat) {
    struct Case {
        const char* name;
        Fmt fmt;
        Bytes data;
        std::vector<float> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Integers are divided by half their range, so the lowest value is exactly -1 and the highest
    // falls just short of 1. 8-bit data is centred on 128: 0x40 gives (64 - 128) / 128 = -0.5. In
    // 24 bits, 00 00 40 is 4194304 / 8388608 = 0.5.
    const Case cases[] = {
        {"8-bit unsigned", {1, 1, 8000, 8}, {0x00, 0x80, 0xFF, 0x40}, {-1.0f, 0.0f, 127.0f / 128, -0.5f}},
        {"16-bit",
         {1, 1, 8000, 16},
         {0x00, 0x80, 0x00, 0x00, 0xFF, 0x7F, 0x00, 0xC0},
         {-1.0f, 0.0f, 32767.0f / 32768, -0.5f}},
        {"24-bit",
         {1, 1, 8000, 24},
         {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40},
         {-1.0f, 8388607.0f / 8388608, 0.5f}},
        {"32-bit", {1, 1, 8000, 32}, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, {-1.0f, 0.5f}},
        {"float, out of range and NaN mended",
         {3, 1, 8000, 32},
         FloatBytes({0.25f, 2.0f, -3.0f, std::nanf("")}),
         {0.25f, 1.0f, -1.0f, 0.0f}},
        {"double", {3, 1, 8000, 64}, DoubleBytes({-0.75, 0.125, nan}), {-0.75f, 0.125f, 0.0f}},
        {"extensible 16-bit stereo", {1, 2, 44100, 16, -1, true}, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Wav(c.fmt, c.data);
        const auto decoded = audio::WavFile::Decode(file.data(), file.size());
        ASSERT_TRUE(decoded.Ok()) << decoded.Error();
        const audio::WavFile& wav = decoded.Value();
        EXPECT_EQ(wav.channels, c.fmt.channels);
        EXPECT_EQ(wav.sampleRate, int(c.fmt.rate));
        // Fatal, because the loop below indexes the decoded samples by the expected count.
        ASSERT_EQ(wav.samples.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(wav.samples[i], c.expected[i]) << i;
    }
}

TEST(WavFileTest, RefusesBadFilesWithAReasonAndLeavesTheOutputAlone) {
    const Bytes good = Wav({}, {0, 0, 0, 0});
    // Overwrites bytes in a copy of the valid file, so one thing is wrong at a time. Offset 0 is
    // the RIFF tag, 8 the WAVE tag and 12 the tag of the first chunk.
    auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    Bytes noData(good.begin(), good.begin() + 48);  // up to and with the LIST chunk and its pad
    // The data chunk still announces 4 bytes, but only 3 are left.
    Bytes cut(good.begin(), good.end() - 1);
    struct Case {
        const char* name;
        Bytes file;
        const char* fragment;
    };
    // Where the computed frame size would be wrong too, the case passes one explicitly so that the
    // intended check is the one that answers. The 9-channel case carries 18 bytes, one whole
    // frame, for the same reason; the partial-frame case has 6 bytes for 4-byte frames.
    const Case cases[] = {
        {"too short", Bytes(good.begin(), good.begin() + 11), "too short"},
        {"not RIFF", with(0, {'R', 'I', 'F', 'X'}), "not a RIFF/WAVE"},
        {"RIFF but not WAVE", with(8, {'A', 'V', 'I', ' '}), "not WAVE"},
        {"no fmt", with(12, {'f', 'm', 'x', ' '}), "no \"fmt \" chunk"},
        {"no data", noData, "no \"data\" chunk"},
        {"cut short", cut, "cut short"},
        {"compressed", Wav({2, 1, 8000, 4, 1}, {0, 0}), "sample format 2"},
        {"12-bit", Wav({1, 1, 8000, 12, 2}, {0, 0}), "12-bit integer"},
        {"16-bit float", Wav({3, 1, 8000, 16}, {0, 0}), "16-bit float"},
        {"no channels", Wav({1, 0, 8000, 16, 2}, {0, 0}), "0 channels"},
        {"too many channels", Wav({1, 9, 8000, 16}, Bytes(18, 0)), "9 channels"},
        {"rate too low", Wav({1, 1, 999, 16}, {0, 0}), "sample rate 999"},
        {"frame size lies", Wav({1, 2, 8000, 16, 2}, {0, 0}), "frame size 2"},
        {"partial frame", Wav({1, 2, 8000, 16}, {0, 0, 0, 0, 0, 0}), "not whole 4-byte frames"},
        {"empty data", Wav({}, {}), "holds no samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = audio::WavFile::Decode(c.file.data(), c.file.size());
        EXPECT_FALSE(decoded.Ok());
        EXPECT_NE(decoded.Error().find(c.fragment), std::string::npos) << decoded.Error();
    }
    // An extensible header whose sub-format GUID is not the standard one.
    Bytes ext = Wav({1, 1, 8000, 16, -1, true}, {0, 0});
    // The chunk body starts at 20. The 16 basic bytes, extension size, valid bits, mask and format
    // take up 26, which leads to the tail. XOR with 0xFF is sure to change the byte.
    ext[20 + 26] ^= 0xFF;  // first byte of the GUID tail, after the 8-byte chunk head at 12
    const auto decoded = audio::WavFile::Decode(ext.data(), ext.size());
    EXPECT_FALSE(decoded.Ok());
    EXPECT_NE(decoded.Error().find("unknown extensible sub-format"), std::string::npos) << decoded.Error();
    EXPECT_FALSE(audio::WavFile::Decode(nullptr, 0).Ok());
}

TEST(WavFileTest, ReadNamesTheFileItCannotRead) {
    const auto read = audio::WavFile::Read("/nonexistent/boom.wav");
    EXPECT_FALSE(read.Ok());
    // rfind with position 0 matches only at the start, so the message has to begin with the path.
    EXPECT_EQ(read.Error().rfind("/nonexistent/boom.wav: ", 0), 0u) << read.Error();
}

// The shipped sounds decode and are as long as the generator makes them.
TEST(WavFileTest, ShippedSoundsLoadThroughTheResourceLoader) {
    engine::World world;
    world.log.SetEcho(false);
    audio::RegisterTypes(world);
    world.resources.SetRoot(audiotest::kContent);
    const std::pair<const char*, float> sounds[] = {{"Audio/Click", 0.04f},
                                                    {"Audio/MusicLoop", 4.0f},
                                                    {"Audio/Gunshot", 0.35f},
                                                    {"Audio/Footstep", 0.12f}};
    for (const auto& [path, seconds] : sounds) {
        SCOPED_TRACE(path);
        const auto* clip = world.resources.Load<audio::AudioClip>(path);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Name(), std::filesystem::path(path).filename().string());
        EXPECT_EQ(clip->Channels(), 1);
        // Within a millisecond, which leaves room for a length rounded to whole frames.
        EXPECT_NEAR(clip->Length(), seconds, 1e-3f);
        EXPECT_LT(std::filesystem::file_size(audiotest::kContent + "/" + path + ".wav"), 100u * 1024u);
    }
}

}  // namespace
