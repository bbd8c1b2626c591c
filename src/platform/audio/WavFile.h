#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Result.h"

namespace audio {

/// Largest sound file read, in bytes; larger files are refused before they are read.
inline constexpr std::uintmax_t kMaxWavFileBytes = std::uintmax_t(256) << 20;

/// The sound of a RIFF/WAVE file, decoded to interleaved samples in [-1, 1].
struct WavFile {
    std::vector<float> samples;
    int channels = 0;
    int sampleRate = 0;

    /// Decodes RIFF/WAVE bytes holding integer PCM (8, 16, 24 or 32 bits) or IEEE float (32 or 64 bits),
    /// in the plain or the extensible format header. Fails with one line for anything else: not RIFF/WAVE, no
    /// "fmt " or "data" chunk, a compressed or unknown sample format, a header that contradicts itself, a
    /// chunk running past the end (a cut file), data that is not whole frames, no samples, or more than the
    /// clip limits of AudioClip.h. Never reads outside `bytes`.
    static engine::Result<WavFile> Decode(const std::uint8_t* bytes, std::size_t size);
    /// Reads and decodes `file`; the error line starts with the file name.
    static engine::Result<WavFile> Read(const std::string& file);
};

}  // namespace audio
