/*
 * Fills clips with interleaved samples taken from the caller, from a generated sine tone or from a
 * .wav file. Each route ends in `SetSamples`, which checks the shape before it touches a member,
 * so a refused sound leaves the clip unchanged. A tone passes its own range checks first and is
 * then rendered into a fresh buffer. Scene data reaches the same path through the "tone" setter,
 * which decodes the JSON into a `Tone` and rebuilds the samples in place.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/WavFile.h"
#include "platform/engine/Reflect.h"
#include "platform/math/NumberText.h"

namespace audio {

namespace {

using Outcome = engine::Result<void>;

// The order of the checks matters: the channel count is known to be at least 1 before the
// remainder below divides by it.
Outcome CheckShape(std::size_t count, int channels, int sampleRate) {
    if (channels < 1 || channels > kMaxChannels)
        return Outcome::Fail(std::to_string(channels) + " channels, 1 to " + std::to_string(kMaxChannels) +
                             " supported");
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
        return Outcome::Fail("sample rate " + std::to_string(sampleRate) + " Hz is outside " +
                             std::to_string(kMinSampleRate) + ".." + std::to_string(kMaxSampleRate));
    if (count == 0) return Outcome::Fail("holds no samples");
    if (count > kMaxClipSamples)
        return Outcome::Fail("too long: " + std::to_string(count) + " samples, at most " +
                             std::to_string(kMaxClipSamples));
    // Five samples in two channels leave a remainder of 1, so the last frame would lack its right
    // channel and the clip is refused.
    if (count % std::size_t(channels) != 0)
        return Outcome::Fail(std::to_string(count) + " samples are not whole frames of " +
                             std::to_string(channels) + " channels");
    return {};
}

// Fades at both ends of a generated tone: 5 ms, or a quarter of the tone when it is shorter than 20 ms.
constexpr double kToneFadeSeconds = 0.005;

}  // namespace

engine::Result<std::unique_ptr<AudioClip>> AudioClip::FromSamples(std::vector<float> samples, int channels,
                                                                  int sampleRate) {
    auto clip = std::make_unique<AudioClip>();
    const Outcome set = clip->SetSamples(std::move(samples), channels, sampleRate);
    if (!set) return engine::Result<std::unique_ptr<AudioClip>>::Fail(set.Error());
    return clip;
}

engine::Result<std::unique_ptr<AudioClip>> AudioClip::MakeTone(const Tone& tone) {
    auto clip = std::make_unique<AudioClip>();
    const Outcome set = clip->SetTone(tone);
    if (!set) return engine::Result<std::unique_ptr<AudioClip>>::Fail(set.Error());
    return clip;
}

engine::Result<void> AudioClip::SetSamples(std::vector<float> in, int channelCount, int rate) {
    const Outcome shape = CheckShape(in.size(), channelCount, rate);
    if (!shape) return shape;
    // Finiteness is tested first because `std::clamp` lets NaN through. So 1.7 becomes 1, while
    // NaN and both infinities become 0.
    for (float& s : in) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    samples = std::move(in);
    channels = channelCount;
    sampleRate = rate;
    return {};
}

engine::Result<void> AudioClip::SetTone(const Tone& tone) {
    // Written so that NaN fails every check.
    if (!(tone.sampleRate >= kMinSampleRate && tone.sampleRate <= kMaxSampleRate))
        return Outcome::Fail("tone sample rate " + std::to_string(tone.sampleRate) + " Hz is outside " +
                             std::to_string(kMinSampleRate) + ".." + std::to_string(kMaxSampleRate));
    // Half the sample rate is the highest frequency that samples can represent; at 22050 Hz the
    // limit is 11025 Hz.
    if (!(tone.frequency > 0.0f && tone.frequency <= 0.5f * float(tone.sampleRate)))
        return Outcome::Fail("tone frequency " + math::NumberText(tone.frequency) +
                             " Hz must be above 0 and at most half the " + "sample rate (" +
                             math::NumberText(0.5f * float(tone.sampleRate)) + " Hz)");
    // The longest tone at the highest rate has 60 * 384000 = 23,040,000 samples, below
    // `kMaxClipSamples`, so a tone that passes these checks is not refused later for its size.
    if (!(tone.seconds > 0.0f && tone.seconds <= 60.0f))
        return Outcome::Fail("tone length " + math::NumberText(tone.seconds) +
                             " s must be above 0 and at most 60");
    if (!(tone.amplitude >= 0.0f && tone.amplitude <= 1.0f))
        return Outcome::Fail("tone amplitude " + math::NumberText(tone.amplitude) + " is outside 0..1");

    // Rounds to whole frames: 0.1 s at 22050 Hz gives 2205. At least one frame is kept, because
    // `SetSamples` refuses an empty sound.
    const std::size_t frames =
        std::max<std::size_t>(1, std::size_t(std::lround(double(tone.seconds) * tone.sampleRate)));
    // The fade is measured in frames and may be fractional. At 22050 Hz a 0.1 s tone fades over
    // 110.25 frames, and a 0.01 s tone over a quarter of its length, 55.125 frames.
    const double fade = std::min(kToneFadeSeconds, double(tone.seconds) / 4.0) * tone.sampleRate;
    // Phase advance per frame in radians, kept in double so that the phase stays accurate towards
    // the end of a long tone.
    const double step = 2.0 * 3.14159265358979323846 * double(tone.frequency) / tone.sampleRate;
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        double gain = tone.amplitude;
        const double fromStart = double(i), fromEnd = double(frames - 1 - i);
        // The smaller of the two ramps wins, capped at 1 for the middle of the tone. The first and
        // last frames get a gain of 0, so the wave starts and ends at rest.
        if (fade > 0.0) gain *= std::min({1.0, fromStart / fade, fromEnd / fade});
        out[i] = float(gain * std::sin(step * double(i)));
    }
    return SetSamples(std::move(out), 1, tone.sampleRate);
}

float AudioClip::Length() const {
    // A clip that holds no sound yet has rate 0, which must not become a divisor.
    if (sampleRate <= 0) return 0.0f;
    return float(double(SampleFrames()) / sampleRate);
}

void AudioClip::RegisterLoaders(engine::Resources& resources) {
    resources.RegisterLoader(
        ".wav", [](const std::string& file) -> engine::Result<std::unique_ptr<engine::Asset>> {
            using Loaded = engine::Result<std::unique_ptr<engine::Asset>>;
            engine::Result<WavFile> read = WavFile::Read(file);
            if (!read) return Loaded::Fail(read.Error());  // it names the file
            WavFile& wav = read.Value();
            auto clip = FromSamples(std::move(wav.samples), wav.channels, wav.sampleRate);
            // Errors from `FromSamples` speak only of channels, rate and count, so the file name
            // is added here.
            if (!clip) return Loaded::Fail(file + ": " + clip.Error());
            return std::unique_ptr<engine::Asset>(std::move(clip).Value());
        });
}

namespace {

// {"frequency": 880, "seconds": 0.05, "amplitude": 0.4, "sampleRate": 22050}, every key optional.
bool DecodeTone(const nlohmann::json& j, AudioClip::Tone& tone, engine::LoadContext& ctx) {
    if (!j.is_object())
        return ctx.Fail("expected an object such as {\"frequency\": 880, \"seconds\": 0.05}, got " +
                        engine::DescribeJson(j));
    for (const auto& [key, value] : j.items()) {
        // Picks the float member that the key sets. A null pointer leads on to the integer key
        // "sampleRate" or to the refusal of an unknown key. Keys that are left out keep the value
        // `tone` came in with.
        float* number = key == "frequency"   ? &tone.frequency
                        : key == "seconds"   ? &tone.seconds
                        : key == "amplitude" ? &tone.amplitude
                                             : nullptr;
        if (number) {
            if (!value.is_number())
                return ctx.Fail("\"" + key + "\" must be a number, got " + engine::DescribeJson(value));
            *number = value.get<float>();
        } else if (key == "sampleRate") {
            if (!value.is_number_integer())
                return ctx.Fail("\"sampleRate\" must be a whole number, got " + engine::DescribeJson(value));
            const auto rate = value.get<std::int64_t>();
            // Narrows to int without wrapping into the valid range: 5,000,000,000 becomes 384001
            // and any negative value becomes -1, both of which `SetTone` then refuses.
            tone.sampleRate =
                rate < 0 ? -1 : int(std::min<std::int64_t>(rate, std::int64_t(kMaxSampleRate) + 1));
        } else {
            return ctx.Fail("unknown tone setting \"" + key +
                            "\" (frequency, seconds, amplitude, sampleRate)");
        }
    }
    return true;
}

}  // namespace

void AudioClip::Register(engine::TypeRegistry& types) {
    // Written out rather than through RegisterAsset: "tone" is not a member but a recipe that fills the
    // samples, so its setter builds the sound in place.
    auto info = std::make_unique<engine::TypeInfo>();
    info->name = "AudioClip";
    info->type = std::type_index(typeid(AudioClip));
    info->kind = engine::TypeInfo::Kind::Asset;
    // The default tone lies within every limit that `SetTone` checks, so the result holds a clip
    // and `Value()` may be taken without a test.
    info->create = []() -> std::unique_ptr<engine::Asset> {
        // A clip asset that names no tone gets the default one, so it is never silent by accident.
        return MakeTone(Tone{}).Value();
    };
    info->isInstance = [](const engine::Object& o) { return dynamic_cast<const AudioClip*>(&o) != nullptr; };
    engine::FieldInfo tone;
    tone.name = "tone";
    tone.typeLabel = "tone";
    tone.set = [](engine::Object& obj, const nlohmann::json& j, engine::LoadContext& ctx) {
        auto* clip = dynamic_cast<AudioClip*>(&obj);
        if (!clip) return ctx.Fail("internal: wrong object for this field");
        // Starts from the defaults rather than from the clip's present sound, so an omitted key
        // gives the documented default.
        Tone t;
        // `DecodeTone` has already reported the reason through `ctx`, so only the failure is
        // passed on.
        if (!DecodeTone(j, t, ctx)) return false;
        const Outcome set = clip->SetTone(t);
        if (!set) return ctx.Fail(set.Error());
        return true;
    };
    info->fields.push_back(std::move(tone));
    types.Add(std::move(info));
}

}  // namespace audio
