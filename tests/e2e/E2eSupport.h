#pragma once
// A world set up as `mission-fps play --headless` sets up its own: the game's types, the shipped
// content, the platform over a temporary data folder and a fixed seed, and the main menu loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/AppTypes.h"
#include "app/GameTour.h"
#include "app/Platform.h"
#include "platform/engine/Engine.h"
#include "state/LevelLoader.h"
#include "state/Prefs.h"
#include "support/ResultCheck.h"
#include "support/TempDir.h"

namespace e2e {

namespace fs = std::filesystem;

inline constexpr std::uint64_t kSeed = 7;

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "data");
        transcript = std::tmpfile();
        ASSERT_TRUE(transcript);
    }
    void TearDown() override {
        world.reset();
        if (transcript) std::fclose(transcript);
    }

    /// A new world as the game starts one, on the same data folder; the first scene loaded.
    void StartGame(const std::string& content = MFPS_SOURCE_DIR "/content") {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::World& w = *world;
        w.log.SetEcho(false);
        w.log.SetCapture(true);
        w.random.Seed(kSeed);
        app::RegisterAllTypes(w);
        w.SetContentRoot(content);
        app::InstallPlatform(w, (dir / "data").string(), kSeed);
        ASSERT_TRUE(testsupport::Succeeded(w.LoadSceneNow(0)));
    }

    int Tour(app::TourOptions o) {
        o.out = transcript;
        if (o.seed == 1) o.seed = kSeed;
        return app::RunGameTour(*world, o);
    }

    /// Every line written to the transcript so far.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::fflush(transcript);
        std::rewind(transcript);
        char buf[4096];
        while (std::fgets(buf, sizeof buf, transcript)) {
            std::string s(buf);
            if (!s.empty() && s.back() == '\n') s.pop_back();
            lines.push_back(s);
        }
        std::fseek(transcript, 0, SEEK_END);
        return lines;
    }
    std::string Text() const {
        std::string all;
        for (const std::string& l : Lines()) all += l + "\n";
        return all;
    }
    std::string Errors() const {
        std::string all;
        for (const auto& e : world->log.Entries())
            if (e.isError) all += e.text + "\n";
        return all;
    }

    state::Prefs& Prefs() { return *state::Prefs::Instance(); }

    testsupport::TempDir tmp{"e2e"};
    const fs::path dir = tmp.path;
    std::FILE* transcript = nullptr;
    std::unique_ptr<engine::World> world;
};

}  // namespace e2e
