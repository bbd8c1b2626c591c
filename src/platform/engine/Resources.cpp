/*
 * Resolves a resource path to an asset that the cache owns. A request looks in the cache, then
 * among the remembered failures, and only after both at the files under the root, one registered
 * extension after another. Loaders may ask for further assets while they run, so a path in
 * progress is marked to stop it from requesting itself. The root and the loaders have to be set
 * before the first request, because a miss is remembered too.
 */
#include "platform/engine/Resources.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine/World.h"

namespace engine {

namespace fs = std::filesystem;

Resources::Resources(World& w) : world(w) {}
Resources::~Resources() = default;

// Frees the cached assets, those put in by Add included, so pointers handed out earlier must not
// be used after this call. The loaders stay registered.
void Resources::SetRoot(std::string folder) {
    root = std::move(folder);
    cache.clear();
    failures.clear();
}

namespace {
// Resource paths stay inside the content folder: no absolute paths, no "..", no empty segments.
bool IsSafePath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    // The `<=` lets a trailing slash be seen: for "Data/" the second round starts at 5, the
    // length, finds an empty segment and refuses the path.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string seg =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}
}  // namespace

std::string Resources::FileFor(const std::string& path) const {
    if (!IsSafePath(path) || root.empty()) return "";
    for (const auto& [ext, loader] : loaders) {
        const std::string file = root + "/" + path + ext;
        std::error_code ec;
        if (fs::is_regular_file(file, ec)) return file;
    }
    return "";
}

bool Resources::Exists(const std::string& path) const {
    return cache.count(path) || !FileFor(path).empty();
}

Asset* Resources::LoadLogged(const std::string& path) {
    // Read before LoadAny, which adds new failures to the same map; afterwards an old failure and
    // a new one look alike.
    const bool knownBad = failures.count(path) != 0;
    Result<Asset*> asset = LoadAny(path);
    if (asset) return asset.Value();
    // Logged when this call found the failure; one found before was reported then. A load that
    // refers to itself is not remembered as failed: the outer load reports it.
    if (!knownBad && failures.count(path)) world.log.Error("resource \"" + path + "\": " + asset.Error());
    return nullptr;
}

Result<Asset*> Resources::LoadAny(const std::string& path) {
    if (auto it = cache.find(path); it != cache.end()) return it->second.get();
    if (auto it = failures.find(path); it != failures.end()) return Result<Asset*>::Fail(it->second);
    auto fail = [&](const std::string& why) {
        failures[path] = why;
        return Result<Asset*>::Fail(why);
    };
    if (!IsSafePath(path))
        return fail("not a resource path (use a relative path such as Data/Levels/LevelsInfo)");
    if (loading.count(path)) return Result<Asset*>::Fail("refers to itself");  // not remembered
    for (const auto& [ext, loader] : loaders) {
        const std::string file = root + "/" + path + ext;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        // Marked only while the loader runs, since a loader may come back to LoadAny for other
        // assets, and through them to this path.
        loading.insert(path);
        Result<std::unique_ptr<Asset>> loaded = loader(file);
        loading.erase(path);
        // A loader that reports success with a null asset counts as failed too; its error is empty
        // then, so a general message takes its place.
        if (!loaded || !loaded.Value())
            return fail(loaded.Error().empty() ? file + ": cannot be loaded" : loaded.Error());
        std::unique_ptr<Asset> asset = std::move(loaded).Value();
        asset->path = path;
        asset->name = fs::path(path).filename().string();
        Asset* raw = asset.get();
        cache[path] = std::move(asset);
        return raw;
    }
    return fail("no such asset under " + (root.empty() ? std::string("(no content folder set)") : root));
}

void Resources::RegisterLoader(const std::string& extension, Loader loader) {
    for (auto& [ext, l] : loaders)
        if (ext == extension) {
            l = std::move(loader);
            return;
        }
    loaders.emplace_back(extension, std::move(loader));
}

// The path is not checked here, and a name the asset already has is kept. When the path is taken,
// the asset passed in is destroyed.
Asset* Resources::Add(const std::string& path, std::unique_ptr<Asset> asset) {
    if (auto it = cache.find(path); it != cache.end()) return it->second.get();
    asset->path = path;
    if (asset->name.empty()) asset->name = fs::path(path).filename().string();
    Asset* raw = asset.get();
    cache[path] = std::move(asset);
    failures.erase(path);
    return raw;
}

std::vector<std::string> Resources::List(const std::string& folder) const {
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path base = fs::path(root) / folder;
    for (auto it = fs::recursive_directory_iterator(base, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string ext = it->path().extension().string();
        bool known = false;
        for (const auto& [e, l] : loaders) known = known || e == ext;
        if (!known) continue;
        fs::path rel = fs::relative(it->path(), root, ec);
        rel.replace_extension();
        out.push_back(rel.generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
