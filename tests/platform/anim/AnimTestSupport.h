#pragma once
// Shared pieces of the animation tests: a world with the animation types registered and a frame
// step of 1/8 s (exact in binary, so times compare exactly), clips made in code, and a temporary
// content folder for scene data.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Engine.h"
#include "support/TempDir.h"

namespace animtest {

inline constexpr double kStep = 0.125;

/// A content folder under the system's temporary folder, removed with this object.
class TempContent : public testsupport::TempDir {
public:
    TempContent() : testsupport::TempDir("anim") { Write("build-list.json", R"({"scenes": []})"); }
    std::string Root() const { return path.string(); }
};

class AnimTest : public ::testing::Test {
protected:
    AnimTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        world.SetFixedStep(kStep);
        anim::RegisterTypes(world);
        world.SetContentRoot(content.Root());
    }

    /// A clip kept by the world's resources under "Anims/<name>".
    const anim::AnimationClip* Clip(const std::string& name, float length,
                                    anim::WrapMode mode = anim::WrapMode::Default) {
        return static_cast<const anim::AnimationClip*>(
            world.resources.Add("Anims/" + name, anim::AnimationClip::Make(name, length, mode)));
    }

    /// An Animation on a new object holding `clips`, nothing playing.
    anim::Animation* MakeAnimation(std::vector<const anim::AnimationClip*> clips,
                                   const std::string& name = "Model") {
        engine::GameObject* go = world.CreateGameObject(name);
        auto* a = go->AddComponent<anim::Animation>();
        a->clips = std::move(clips);
        return a;
    }

    /// Runs whole frames for `seconds` of real time.
    void Run(double seconds) { world.RunFrames(int(seconds / kStep + 0.5)); }

    /// Number of captured error lines that contain `fragment`.
    int Errors(const std::string& fragment) const {
        int n = 0;
        for (const auto& e : world.log.Entries())
            n += e.isError && e.text.find(fragment) != std::string::npos;
        return n;
    }

    TempContent content;
    engine::World world;
};

}  // namespace animtest
