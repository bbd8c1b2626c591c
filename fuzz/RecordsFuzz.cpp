// Records and catalogues (weapons, levels, the lists of both, ...) as the content folder holds them,
// read with the shipped content beside them for the records they name.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "app/AppTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::Result<nlohmann::json> record = engine::scene_loader::ParseJsonText(text, "Data/Fuzz.json");
    if (!record) return 0;
    static engine::World* world = [] {
        auto* w = new engine::World();
        w->log.SetEcho(false);
        app::RegisterAllTypes(*w);
        w->SetContentRoot(MFPS_SOURCE_DIR "/content");
        return w;
    }();
    const engine::Result<std::unique_ptr<engine::Asset>> asset =
        engine::scene_loader::LoadJsonAsset(*world, record.Value(), "Data/Fuzz.json");
    world->log.ClearEntries();
    return 0;
}
