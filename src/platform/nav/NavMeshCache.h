#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/nav/BakeInput.h"
#include "platform/nav/BakeSettings.h"
#include "platform/nav/NavMesh.h"

namespace nav {

/// Baked meshes kept on disk, one file per bake, named by a hash of everything the bake reads (the
/// triangles, the settings and the mesh format), so a scene whose geometry or settings changed can
/// never be handed an old mesh: it simply misses and is baked. A file that is damaged or cut short is
/// treated as a miss and baked over. Writing is best effort: a folder that cannot be written only
/// costs the next load its bake.
class NavMeshCache {
public:
    explicit NavMeshCache(std::string folder) : folder(std::move(folder)) {}

    /// The key of a bake: stable across runs and builds for the same triangles and settings.
    static std::uint64_t Key(const BakeInput& input, const BakeSettings& settings);
    /// The file the bake with this key is kept in.
    std::string FileOf(std::uint64_t key) const;

    /// The mesh kept for `key`, or nothing when there is none or it cannot be read.
    std::optional<NavMesh> Find(std::uint64_t key, const BakeSettings& settings) const;
    /// Keeps `mesh` under `key` (written to a temporary file, then renamed into place).
    void Keep(std::uint64_t key, const NavMesh& mesh) const;

private:
    std::string folder;
};

}  // namespace nav
