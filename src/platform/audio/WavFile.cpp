/*
 * Turns RIFF/WAVE bytes into interleaved float samples. Read loads a whole file and Decode takes
 * bytes already in memory; both go through DecodeInto, which walks the chunks to find the format
 * and the data, checks the header fields against each other, and only then converts sample by
 * sample. Inside, a failure is false plus a line of text, which the two public functions turn into
 * a failed Result. The output is filled in after the last check, so a refused file leaves it
 * untouched.
 */
#include "platform/audio/WavFile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"

namespace audio {

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 0x44 0xAC
// gives 0xAC44, which is 44100.
std::uint16_t Le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t Le32(const std::uint8_t* p) {
    // Each byte is widened to unsigned before its shift; as an int, a top byte of 0x80 or more
    // would run into the sign bit.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Returning false lets a check set the message and leave in one statement.
bool Fail(std::string& error, std::string what) {
    error = std::move(what);
    return false;
}

// Chunk names come from the file: show them without control bytes.
std::string ChunkName(const std::uint8_t* p) {
    std::string name;
    for (int i = 0; i < 4; ++i) name += (p[i] >= 0x20 && p[i] < 0x7f) ? char(p[i]) : '?';
    return name;
}

// The 14 bytes that follow the format code in the sub-format GUID of an extensible header.
constexpr std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// NaN and infinities become silence and the rest is clamped, so 1.5 turns into 1.0. The clamp
// works on the double, so a huge 64-bit sample is cut down before it is narrowed to float.
float Finite(double v) {
    if (!std::isfinite(v)) return 0.0f;
    return float(v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v));
}

}  // namespace

static bool DecodeInto(const std::uint8_t* bytes, std::size_t size, WavFile& out, std::string& error) {
    // Twelve bytes hold the RIFF tag, its size field and the WAVE tag, so both comparisons below
    // stay in bounds.
    if (!bytes || size < 12)
        return Fail(error, "too short for a RIFF/WAVE header (" + std::to_string(size) + " bytes)");
    if (std::memcmp(bytes, "RIFF", 4) != 0) return Fail(error, "not a RIFF/WAVE sound file");
    if (std::memcmp(bytes + 8, "WAVE", 4) != 0) return Fail(error, "a RIFF file, but not WAVE sound");

    // The RIFF size is ignored: writers get it wrong often enough, and every chunk is bounded by the
    // real end of the bytes anyway.
    const std::uint8_t* fmt = nullptr;
    std::uint32_t fmtSize = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataSize = 0;
    std::size_t pos = 12;
    // pos never passes size, so the unsigned subtraction cannot wrap. A tail of fewer than 8 bytes
    // cannot hold a chunk header and is ignored.
    while (size - pos >= 8) {
        const std::uint8_t* head = bytes + pos;
        const std::uint32_t len = Le32(head + 4);
        const std::size_t bodyAt = pos + 8;
        // Compared with the bytes left instead of adding len to an offset, so a huge declared
        // length cannot overflow the check.
        if (len > size - bodyAt)
            return Fail(error, "cut short: chunk \"" + ChunkName(head) + "\" declares " +
                                   std::to_string(len) + " bytes but only " + std::to_string(size - bodyAt) +
                                   " follow");
        // The first chunk of each kind counts; repeats and other chunks are stepped over. Both are
        // only noted here, so the data may come before the format.
        if (std::memcmp(head, "fmt ", 4) == 0 && !fmt) {
            fmt = bytes + bodyAt;
            fmtSize = len;
        } else if (std::memcmp(head, "data", 4) == 0 && !data) {
            data = bytes + bodyAt;
            dataSize = len;
        }
        // Chunks are padded to an even length; a missing pad byte at the very end is tolerated.
        const std::size_t next = bodyAt + len + (len & 1u);
        // A 5-byte body at offset 20 puts the next chunk at 26. Leaving once that reaches the end
        // keeps pos below size for the loop condition.
        if (next >= size) break;
        pos = next;
    }
    if (!fmt) return Fail(error, "no \"fmt \" chunk");
    if (!data) return Fail(error, "no \"data\" chunk");
    // The fields read below end at byte 16 of the chunk.
    if (fmtSize < 16)
        return Fail(error, "\"fmt \" chunk of " + std::to_string(fmtSize) + " bytes, at least 16 expected");

    std::uint16_t format = Le16(fmt);
    const int channels = Le16(fmt + 2);
    const std::uint32_t rate = Le32(fmt + 4);
    const int blockAlign = Le16(fmt + 12);
    const int bits = Le16(fmt + 14);
    // The extensible header keeps the real format code in the first two bytes of its sub-format
    // GUID, at offset 24; the fixed tail fills 26 to 39, hence the 40 bytes.
    if (format == kFormatExtensible) {
        if (fmtSize < 40)
            return Fail(error,
                        "extensible \"fmt \" chunk of " + std::to_string(fmtSize) + " bytes, 40 expected");
        if (std::memcmp(fmt + 26, kGuidTail, sizeof kGuidTail) != 0)
            return Fail(error, "unknown extensible sub-format");
        format = Le16(fmt + 24);
    }
    if (format != kFormatPcm && format != kFormatFloat)
        return Fail(error, "sample format " + std::to_string(format) +
                               " is not supported (integer PCM or IEEE float only)");
    const bool bitsOk = format == kFormatPcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                                             : (bits == 32 || bits == 64);
    if (!bitsOk)
        return Fail(error, std::to_string(bits) + "-bit " + (format == kFormatPcm ? "integer" : "float") +
                               " samples are not supported");
    if (channels < 1 || channels > kMaxChannels)
        return Fail(error, std::to_string(channels) + " channels, 1 to " + std::to_string(kMaxChannels) +
                               " supported");
    // Checked while still unsigned, so a rate too large for int is refused before the conversion
    // at the end.
    if (rate < std::uint32_t(kMinSampleRate) || rate > std::uint32_t(kMaxSampleRate))
        return Fail(error, "sample rate " + std::to_string(rate) + " Hz is outside " +
                               std::to_string(kMinSampleRate) + ".." + std::to_string(kMaxSampleRate));
    const int bytesPerSample = bits / 8;
    // 16-bit stereo needs 2 * 2 = 4 bytes. Passing this also proves blockAlign is not zero, which
    // the remainder below relies on.
    if (blockAlign != channels * bytesPerSample)
        return Fail(error, "frame size " + std::to_string(blockAlign) + " does not match " +
                               std::to_string(channels) + " channels of " + std::to_string(bits) + " bits");
    if (dataSize % std::uint32_t(blockAlign) != 0)
        return Fail(error, "\"data\" chunk of " + std::to_string(dataSize) + " bytes is not whole " +
                               std::to_string(blockAlign) + "-byte frames");
    // Counts single samples, not frames: 400 bytes of 16-bit stereo are 200 samples in 100 frames.
    const std::size_t count = dataSize / std::size_t(bytesPerSample);
    if (count == 0) return Fail(error, "holds no samples");
    // Must come before the vector is allocated, as it bounds the memory taken.
    if (count > kMaxClipSamples)
        return Fail(error, "too long: " + std::to_string(count) + " samples, at most " +
                               std::to_string(kMaxClipSamples));

    std::vector<float> samples(count);
    const std::uint8_t* p = data;
    for (std::size_t i = 0; i < count; ++i, p += bytesPerSample) {
        if (format == kFormatFloat) {
            if (bits == 32) {
                float f;
                std::uint32_t u = Le32(p);
                std::memcpy(&f, &u, 4);
                samples[i] = Finite(f);
            } else {
                double d;
                std::uint64_t u = std::uint64_t(Le32(p)) | (std::uint64_t(Le32(p + 4)) << 32);
                std::memcpy(&d, &u, 8);
                samples[i] = Finite(d);
            }
            continue;
        }
        switch (bits) {
            case 8:
                // 0 maps to -1, 128 to 0 and 255 to about 0.992.
                samples[i] = (float(p[0]) - 128.0f) / 128.0f;
                break;  // 8-bit PCM is unsigned
            case 16:
                samples[i] = float(std::int16_t(Le16(p))) / 32768.0f;
                break;
            case 24: {
                std::int32_t v = std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                              (std::uint32_t(p[2]) << 16));
                // Extends the sign by hand from bit 23: 0xFFFFFF is 16777215, less 16777216 gives
                // -1.
                if (v & 0x800000) v -= 0x1000000;
                samples[i] = float(v) / 8388608.0f;
                break;
            }
            default:
                // Only 32-bit samples get here, the other depths having been refused above. The
                // division is done in double so that rounding to float happens once.
                samples[i] = float(double(std::int32_t(Le32(p))) / 2147483648.0);
                break;
        }
    }
    out.samples = std::move(samples);
    out.channels = channels;
    out.sampleRate = int(rate);
    return true;
}

static bool ReadInto(const std::string& file, WavFile& out, std::string& error) {
    // With an error code, a missing file is reported as a failure instead of throwing.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return Fail(error, file + ": not readable (" + ec.message() + ")");
    if (size > kMaxWavFileBytes)
        return Fail(error, file + ": " + std::to_string(size) + " bytes, larger than the " +
                               std::to_string(kMaxWavFileBytes) + " accepted");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, file + ": not readable");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and is then refused by DecodeInto as too short.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return Fail(error, file + ": read failed");
    std::string why;
    if (!DecodeInto(bytes.data(), bytes.size(), out, why)) return Fail(error, file + ": " + why);
    return true;
}

engine::Result<WavFile> WavFile::Decode(const std::uint8_t* bytes, std::size_t size) {
    WavFile out;
    std::string error;
    if (!DecodeInto(bytes, size, out, error)) return engine::Result<WavFile>::Fail(error);
    return out;
}

engine::Result<WavFile> WavFile::Read(const std::string& file) {
    WavFile out;
    std::string error;
    if (!ReadInto(file, out, error)) return engine::Result<WavFile>::Fail(error);
    return out;
}

}  // namespace audio
