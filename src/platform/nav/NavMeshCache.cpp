/*
 * Stores baked navigation tiles on disk, one file per bake, named by a hash of the geometry and
 * settings that went into it. A caller computes Key, tries Find, and after a miss can bake and
 * hand the result to Keep under the same key. Files that are absent, damaged or do not match count
 * as a miss, and a failed write is silent, so the cache can cost time but reports no errors.
 */
#include "platform/nav/NavMeshCache.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace nav {

namespace {

// Bumped whenever the bake or the file layout changes, so files of an older build miss.
constexpr std::uint64_t kFormat = 1;
// Exactly eight characters with no terminator, so `sizeof` is the length both written and
// compared.
constexpr char kMagic[8] = {'M', 'F', 'P', 'S', 'N', 'A', 'V', '1'};

// FNV-1a over bytes: simple, stable and good enough to tell bakes apart.
struct Hash {
    std::uint64_t value = 1469598103934665603ull;
    // Works byte by byte, so hashing data in several calls gives the same value as one call over
    // the joined bytes.
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    // Hashes the bytes in memory, so use it only for types without padding. 0.0f and -0.0f give
    // different hashes.
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
};

}  // namespace

std::uint64_t NavMeshCache::Key(const BakeInput& input, const BakeSettings& s) {
    Hash h;
    h.Value(kFormat);
    // Each count goes in before its elements, so the split between vertices and indices is part of
    // the key.
    h.Value(input.vertices.size());
    for (const math::Vector3& v : input.vertices) {
        h.Value(v.x);
        h.Value(v.y);
        h.Value(v.z);
    }
    h.Value(input.indices.size());
    if (!input.indices.empty()) h.Bytes(input.indices.data(), input.indices.size() * sizeof(int));
    // A setting that affects the bake must be listed here or below; left out, a changed value
    // would still find the old mesh.
    for (float f : {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb, s.agentMaxSlope,
                    s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
        h.Value(f);
    for (int i : {s.regionMinSize, s.regionMergeSize, s.maxGridSide}) h.Value(i);
    return h.value;
}

std::string NavMeshCache::FileOf(std::uint64_t key) const {
    char name[32];
    // Sixteen zero-padded hex digits, the extension and the terminator take 25 of the 32 bytes;
    // key 255 becomes 00000000000000ff.navmesh.
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return (std::filesystem::path(folder) / name).string();
}

std::optional<NavMesh> NavMeshCache::Find(std::uint64_t key, const BakeSettings& settings) const {
    std::ifstream in(FileOf(key), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Layout: magic, key, checksum of the tile, the tile.
    const std::size_t at = sizeof kMagic + 2 * sizeof(std::uint64_t);
    // The header is 8 + 2 * 8 = 24 bytes. Refusing 24 or fewer also keeps the copies below inside
    // the buffer.
    if (bytes.size() <= at || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    std::uint64_t stored = 0, sum = 0;
    std::memcpy(&stored, bytes.data() + sizeof kMagic, sizeof stored);
    std::memcpy(&sum, bytes.data() + sizeof kMagic + sizeof stored, sizeof sum);
    const std::vector<unsigned char> tile(bytes.begin() + std::ptrdiff_t(at), bytes.end());
    Hash check;
    check.Bytes(tile.data(), tile.size());
    // The key catches a file stored under another bake's name, the checksum a cut or altered tile.
    if (stored != key || sum != check.value) return std::nullopt;
    return NavMesh::FromTile(tile, settings);
}

void NavMeshCache::Keep(std::uint64_t key, const NavMesh& mesh) const {
    const std::vector<unsigned char> tile = mesh.Tile();
    if (tile.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string file = FileOf(key);
    const std::string part = file + "." + std::to_string(::getpid()) + ".part";
    {
        // The enclosing block closes the stream before the file is renamed.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(kMagic, sizeof kMagic);
        Hash sum;
        sum.Bytes(tile.data(), tile.size());
        out.write(reinterpret_cast<const char*>(&key), sizeof key);
        out.write(reinterpret_cast<const char*>(&sum.value), sizeof sum.value);
        out.write(reinterpret_cast<const char*>(tile.data()), std::streamsize(tile.size()));
        // A failed write leaves the stream in error, so this one test covers all the writes above
        // as well as the flush.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(part, ec);
            return;
        }
    }
    // The final name appears only once the content is complete, so Find does not meet a
    // half-written file.
    std::filesystem::rename(part, file, ec);
    if (ec) std::filesystem::remove(part, ec);
}

}  // namespace nav
