#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Result.h"

namespace engine {
class Resources;
class TypeRegistry;
}  // namespace engine

namespace audio {

/// Most channels a clip may have.
inline constexpr int kMaxChannels = 8;
/// Sample rates a clip may have, in samples per second per channel.
inline constexpr int kMinSampleRate = 1000;
inline constexpr int kMaxSampleRate = 384000;
/// Most samples (all channels together) one clip may hold: about six minutes of 44.1 kHz stereo,
/// 128 MiB of floats. Longer sounds are refused before anything is allocated.
inline constexpr std::size_t kMaxClipSamples = std::size_t(1) << 25;

/// A sound: interleaved samples in [-1, 1], its channel count and sample rate. Loaded from a .wav file
/// under the content folder, from a JSON asset that describes a generated tone, or made in code.
/// Owned by the world's resource loader (or by whoever made it in code); never changed while a source
/// plays it.
class AudioClip : public engine::Asset {
public:
    /// A generated sine tone with short fades at both ends, so that it starts and stops without a click.
    struct Tone {
        float frequency = 440.0f;  // Hz, above 0 and at most half the sample rate
        float seconds = 0.1f;      // length, above 0 and at most 60
        float amplitude = 0.5f;    // peak, 0..1
        int sampleRate = 22050;    // kMinSampleRate..kMaxSampleRate
    };

    /// A clip made in code from interleaved samples; one line saying why instead when the channels,
    /// the rate or the sample count are out of limits or the count is not whole frames.
    static engine::Result<std::unique_ptr<AudioClip>> FromSamples(std::vector<float> samples, int channels,
                                                                  int sampleRate);
    /// A mono tone made in code; one line saying why instead when a value is out of limits.
    static engine::Result<std::unique_ptr<AudioClip>> MakeTone(const Tone& tone);

    /// Replaces the sound (see `FromSamples`). On failure the clip is left as it was. Samples outside
    /// [-1, 1] are clamped and non-finite ones become 0.
    engine::Result<void> SetSamples(std::vector<float> samples, int channels, int sampleRate);
    /// Replaces the sound by a generated tone (see `MakeTone`).
    engine::Result<void> SetTone(const Tone& tone);

    /// Interleaved samples: frame i, channel c is at i * Channels() + c.
    const std::vector<float>& Samples() const { return samples; }
    /// 1..kMaxChannels; 0 for a clip that holds no sound yet.
    int Channels() const { return channels; }
    /// Samples per second per channel; 0 for a clip that holds no sound yet.
    int Frequency() const { return sampleRate; }
    /// Number of frames (samples per channel).
    std::size_t SampleFrames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
    /// Length in seconds at pitch 1; 0 for an empty clip.
    float Length() const;

    /// Registers the ".wav" loader with `resources`.
    static void RegisterLoaders(engine::Resources& resources);
    /// Registers the asset type "AudioClip" so that scene data can name clips by resource path and a
    /// JSON asset can describe a tone: {"kind": "asset", "type": "AudioClip", "tone": {"frequency": 880,
    /// "seconds": 0.05, "amplitude": 0.4, "sampleRate": 22050}} (any of the four may be left out, and an
    /// asset without "tone" is the default tone). Unknown tone settings and values out of limits fail
    /// the load with a message naming the file and the setting.
    static void Register(engine::TypeRegistry& types);

private:
    std::vector<float> samples;
    int channels = 0;
    int sampleRate = 0;
};

}  // namespace audio
