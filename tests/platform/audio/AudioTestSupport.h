#pragma once
// A fresh world per test with the audio types registered and the silent back end installed, and small
// helpers to make clips and sources.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/SilentBackend.h"
#include "platform/engine/Engine.h"

namespace audiotest {

inline const std::string kContent = MFPS_SOURCE_DIR "/content";

class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        audio::RegisterTypes(world);
        system = &audio::AudioSystem::Install(world);
        silent = system->Silent();
    }

    /// A mono tone of `seconds` at 1000 samples a second (whole frames for any step of 1/1000 s),
    /// owned by the world's resource loader under `path`.
    const audio::AudioClip* Clip(const std::string& path, float seconds) {
        audio::AudioClip::Tone tone;
        tone.frequency = 100.0f;
        tone.seconds = seconds;
        tone.sampleRate = 1000;
        auto made = audio::AudioClip::MakeTone(tone);
        EXPECT_TRUE(made.Ok()) << made.Error();
        return static_cast<const audio::AudioClip*>(
            world.resources.Add(path, std::move(made).ValueOr(nullptr)));
    }

    /// A source on a new active object, playOnAwake off unless asked, with `clip` set.
    audio::AudioSource* Source(const std::string& name, const audio::AudioClip* clip = nullptr) {
        auto* s = world.CreateGameObject(name)->AddComponent<audio::AudioSource>();
        s->playOnAwake = false;
        s->clip = clip;
        return s;
    }

    /// The latest parameters the back end holds for `id`; fails the test when it is not live.
    audio::VoiceParams Live(audio::VoiceId id) {
        const audio::VoiceParams* p = silent->LiveParams(id);
        EXPECT_TRUE(p) << "voice " << id << " is not live";
        return p ? *p : audio::VoiceParams{};
    }

    engine::World world;
    audio::AudioSystem* system = nullptr;
    audio::SilentBackend* silent = nullptr;
};

}  // namespace audiotest
