#pragma once
#include <cstdint>
#include <unordered_map>

namespace engine {
class Asset;
class Log;
}  // namespace engine

namespace render {

/// GPU textures of the pictures the canvas shows, decoded and uploaded the first time each is drawn
/// and dropped when not drawn for `kKeepFrames` frames. Keyed by the asset's InstanceId, so a freed
/// asset's address reused by another never shows the old picture. Needs a current context.
class TextureCache {
public:
    static constexpr std::uint64_t kKeepFrames = 600;

    struct Texture {
        unsigned id = 0;
        int width = 0;
        int height = 0;
    };

    /// The texture of a picture asset (a ui::Sprite), or nullptr when the asset is not a picture or
    /// cannot be decoded; that is written to `log` once per asset and the caller draws a plain
    /// rectangle.
    const Texture* Get(const engine::Asset& asset, engine::Log& log);
    /// Ends a drawn frame: textures unused for too long are freed.
    void EndFrame();
    void Release();
    std::size_t Size() const { return entries.size(); }

private:
    struct Entry {
        Texture texture;
        bool failed = false;
        std::uint64_t lastFrame = 0;
    };
    std::unordered_map<std::uint64_t, Entry> entries;
    std::uint64_t frame = 0;
};

}  // namespace render
