/*
 * Checks how sound clips come about: from raw samples, from a tone description, and from JSON or
 * .wav files found by the resource loader. The makers return a result holding either a clip or an
 * error text, so the tests check Ok() before moving the clip out, and search the text for a
 * telling fragment when input is refused. The asset tests write their files into a temporary
 * folder, make it the loader's root and then load by path without an extension.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "AudioTestSupport.h"
#include "support/TempDir.h"

namespace {

using audio::AudioClip;

TEST(AudioClipTest, FromSamplesChecksTheShapeAndMendsTheValues) {
    auto slow = AudioClip::FromSamples({0.5f, -2.0f, NAN, INFINITY, 0.0f, 1.0f}, 2, 3);
    EXPECT_FALSE(slow.Ok()) << "3 Hz is below the lowest rate";
    EXPECT_NE(slow.Error().find("sample rate 3"), std::string::npos) << slow.Error();

    // Six samples in 2 channels are 3 frames, and 3 / 1000 Hz is 0.003 s. Bad values do not refuse
    // the clip: -2 is clamped to -1, while NaN and infinity become 0.
    auto made = AudioClip::FromSamples({0.5f, -2.0f, NAN, INFINITY, 0.0f, 1.0f}, 2, 1000);
    ASSERT_TRUE(made.Ok()) << made.Error();
    const std::unique_ptr<AudioClip> clip = std::move(made).Value();
    EXPECT_EQ(clip->SampleFrames(), 3u);
    EXPECT_FLOAT_EQ(clip->Length(), 0.003f);
    EXPECT_EQ(clip->Samples(), (std::vector<float>{0.5f, -1.0f, 0.0f, 0.0f, 0.0f, 1.0f}));

    const struct {
        std::vector<float> samples;
        int channels, rate;
        const char* fragment;
    } bad[] = {
        {{0, 0, 0}, 2, 1000, "not whole frames"},
        {{}, 1, 1000, "no samples"},
        {{0}, 0, 1000, "0 channels"},
        {{0}, 9, 1000, "9 channels"},
        {{0}, 1, 384001, "sample rate 384001"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.fragment);
        const auto refused = AudioClip::FromSamples(b.samples, b.channels, b.rate);
        EXPECT_FALSE(refused.Ok());
        EXPECT_NE(refused.Error().find(b.fragment), std::string::npos) << refused.Error();
    }
    // A failed replace keeps the old sound.
    EXPECT_FALSE(clip->SetSamples({0}, 0, 1000).Ok());
    EXPECT_EQ(clip->SampleFrames(), 3u);
    EXPECT_EQ(AudioClip().Length(), 0.0f);
}

TEST(AudioClipTest, ToneHasItsLengthAndPeakAndFadesAtBothEnds) {
    AudioClip::Tone tone{440.0f, 0.25f, 0.5f, 22050};
    auto made = AudioClip::MakeTone(tone);
    ASSERT_TRUE(made.Ok()) << made.Error();
    const std::unique_ptr<AudioClip> clip = std::move(made).Value();
    const auto& s = clip->Samples();
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), 22050);
    // 0.25 s at 22050 Hz is 5512.5 frames, so the length can be half a frame off, about 0.00002 s.
    EXPECT_NEAR(clip->Length(), 0.25f, 1e-4f);
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(s.front(), 0.0f);
    EXPECT_FLOAT_EQ(s.back(), 0.0f);
    // The 5 ms fade spans about 110 samples at 22050 Hz, so sample 10 may reach at most 10/110 of
    // the 0.5 amplitude, about 0.045.
    EXPECT_LT(std::fabs(s[10]), 0.5f * 10.0f / 110.0f + 1e-4f) << "10 samples into a 5 ms fade";

    // The fields are frequency, seconds, amplitude and sample rate. 12000 Hz fails because half of
    // 22050 is 11025.
    const struct {
        AudioClip::Tone tone;
        const char* fragment;
    } bad[] = {
        {{0.0f, 0.1f, 0.5f, 22050}, "frequency 0"},
        {{12000.0f, 0.1f, 0.5f, 22050}, "half the sample rate"},
        {{NAN, 0.1f, 0.5f, 22050}, "frequency nan"},
        {{440.0f, 0.0f, 0.5f, 22050}, "length 0"},
        {{440.0f, 61.0f, 0.5f, 22050}, "at most 60"},
        {{440.0f, 0.1f, 1.5f, 22050}, "amplitude 1.5"},
        {{440.0f, 0.1f, 0.5f, 100}, "sample rate 100"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.fragment);
        const auto refused = AudioClip::MakeTone(b.tone);
        EXPECT_FALSE(refused.Ok());
        EXPECT_NE(refused.Error().find(b.fragment), std::string::npos) << refused.Error();
    }
}

// Clip assets in a temporary content folder: JSON tones and .wav files, good and bad.
class ClipAssetTest : public audiotest::AudioTest {
protected:
    void SetUp() override {
        // The folder must exist before Write runs, as an ofstream does not create directories.
        std::filesystem::create_directories(dir / "Audio");
        world.resources.SetRoot(dir.string());
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a load reads it.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    testsupport::TempDir tmp{"audio"};
    // Must stay below tmp: members are initialised in declaration order and this one copies its
    // path.
    const std::filesystem::path dir = tmp.path;
};

TEST_F(ClipAssetTest, JsonToneAssetsLoadAndBadOnesNameTheFileAndSetting) {
    Write(
        "Audio/Beep.json",
        R"({"kind": "asset", "type": "AudioClip", "tone": {"frequency": 880, "seconds": 0.05, "sampleRate": 8000}})");
    Write("Audio/Plain.json", R"({"kind": "asset", "type": "AudioClip"})");
    Write("Audio/Typo.json", R"({"kind": "asset", "type": "AudioClip", "tone": {"frequncy": 880}})");
    Write("Audio/High.json",
          R"({"kind": "asset", "type": "AudioClip", "tone": {"frequency": 9000, "sampleRate": 8000}})");
    Write("Audio/Text.json", R"({"kind": "asset", "type": "AudioClip", "tone": {"seconds": "long"}})");
    Write("Audio/Junk.wav", "RIFF but nothing else");

    const auto* beep = world.resources.Load<audio::AudioClip>("Audio/Beep");
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep->Frequency(), 8000);
    // 0.05 s at 8000 Hz is exactly 400 frames, which allows the tight tolerance.
    EXPECT_NEAR(beep->Length(), 0.05f, 1e-6f);
    const auto* plain = world.resources.Load<audio::AudioClip>("Audio/Plain");
    ASSERT_TRUE(plain);
    EXPECT_NEAR(plain->Length(), AudioClip::Tone{}.seconds, 1e-4f) << "no tone given: the default tone";

    const std::pair<const char*, const char*> bad[] = {
        {"Audio/Typo", "unknown tone setting \"frequncy\""},
        {"Audio/High", "at most half the sample rate"},
        {"Audio/Text", "\"seconds\" must be a number"},
        {"Audio/Junk", "Junk.wav: "},
    };
    for (const auto& [path, fragment] : bad) {
        SCOPED_TRACE(path);
        const engine::Result<engine::Asset*> loaded = world.resources.LoadAny(path);
        EXPECT_FALSE(loaded);
        const std::string& error = loaded.Error();
        EXPECT_NE(error.find(fragment), std::string::npos) << error;
        // A .wav has no tone field to name. The path is made a std::string because comparing two
        // char pointers would compare addresses.
        if (std::string(path) != "Audio/Junk") {
            EXPECT_NE(error.find("field tone"), std::string::npos) << error;
        }
    }
}

}  // namespace
