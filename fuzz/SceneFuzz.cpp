// Scene data as a level designer might write it, loaded into a world set up as the game sets one up,
// with the shipped content beside it (templates, records), and then run for a few frames.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/AppTypes.h"
#include "app/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "support/TempFolder.h"

namespace {
std::unique_ptr<testsupport::TempFolder> folder;
std::string dataDir;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Saved progress of the scene's managers goes to a folder of this process, emptied before every input.
    folder = std::make_unique<testsupport::TempFolder>("fuzz-scene");
    dataDir = folder->File("data");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::Result<nlohmann::json> parsed =
        engine::scene_loader::ParseJsonText(text, "scenes/Fuzz.json");
    if (!parsed) return 0;
    const nlohmann::json& scene = parsed.Value();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    {
        engine::World world;
        world.log.SetEcho(false);
        world.random.Seed(7);
        app::RegisterAllTypes(world);
        world.SetContentRoot(MFPS_SOURCE_DIR "/content");
        app::InstallPlatform(world, dataDir, 7);
        if (world.LoadSceneFromData(scene, "Fuzz", -1, "scenes/Fuzz.json")) world.RunFrames(5);
    }
    std::filesystem::remove_all(dataDir, ec);
    return 0;
}
