#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Result.h"

namespace engine {

class World;

/// Loads assets by resource path (a path under the content folder without extension, such as
/// "Data/Levels/LevelsInfo"), owns them and caches them for the world's life.
///
/// A path is tried with each registered extension in the order registered (".json" first). A
/// missing file, a file that fails to load and an asset of another type all give empty from `Load`,
/// which logs the reason of a failure once; `LoadAny` hands the reason to its caller instead.
class Resources {
public:
    /// Builds an asset from a file, or says why it cannot (naming the file).
    using Loader = std::function<Result<std::unique_ptr<Asset>>(const std::string& file)>;

    explicit Resources(World& world);
    ~Resources();

    /// Sets the content folder (absolute or relative to the working directory). Clears the cache.
    void SetRoot(std::string folder);
    const std::string& Root() const { return root; }

    /// The asset at `path` when it exists and is a T, else nullptr; why it cannot be loaded goes to
    /// the log (once per path).
    template <class T>
    T* Load(const std::string& path) {
        return dynamic_cast<T*>(LoadLogged(path));
    }
    /// The asset at `path` of whatever type (never null), or why it cannot be loaded; the caller
    /// reports the reason, nothing is logged. A failure is remembered: asking again gives it at once.
    Result<Asset*> LoadAny(const std::string& path);
    /// True when some file exists for `path` with a registered extension.
    bool Exists(const std::string& path) const;
    /// The file `path` would load from, or "" when there is none.
    std::string FileFor(const std::string& path) const;

    /// Registers a loader for files ending in `extension` (".png"). Later registrations of the same
    /// extension replace earlier ones.
    void RegisterLoader(const std::string& extension, Loader loader);
    /// Puts an asset made in code under `path` (tests, generated content). Replaces nothing: returns
    /// the cached asset when one is there already.
    Asset* Add(const std::string& path, std::unique_ptr<Asset> asset);

    /// Every resource path with a file under `folder` (relative to the root), sorted; for tools.
    std::vector<std::string> List(const std::string& folder) const;

private:
    Asset* LoadLogged(const std::string& path);

    World& world;
    std::string root;
    std::vector<std::pair<std::string, Loader>> loaders;
    std::map<std::string, std::unique_ptr<Asset>> cache;
    std::map<std::string, std::string> failures;
    std::set<std::string> loading;  // guards against assets that refer to themselves
};

}  // namespace engine
