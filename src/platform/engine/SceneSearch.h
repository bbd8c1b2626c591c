#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/World.h"

namespace engine {

/// `World::FindObjectsOfType<T>` for a caller that asks every frame: the scene is searched again only
/// when its hierarchy changed (World::HierarchyVersion), so a frame in which nothing was created,
/// destroyed, activated or moved costs no walk over the scene.
template <class T>
class SceneSearch {
public:
    explicit SceneSearch(bool includeInactive = false) : includeInactive(includeInactive) {}

    /// What FindObjectsOfType<T> would return now, in its order.
    std::vector<T*> Find(const World& world) {
        Refresh(world);
        std::vector<T*> out;
        out.reserve(found.size());
        for (const Ref<T>& ref : found)
            if (T* t = ref.Get()) out.push_back(t);
        return out;
    }

    /// What FindObjectOfType<T> would return now.
    T* First(const World& world) {
        Refresh(world);
        for (const Ref<T>& ref : found)
            if (T* t = ref.Get()) return t;
        return nullptr;
    }

private:
    void Refresh(const World& world) {
        if (searched && searchedIn == world.HierarchyVersion()) return;
        found.clear();
        for (T* t : world.FindObjectsOfType<T>(includeInactive)) found.emplace_back(t);
        searchedIn = world.HierarchyVersion();
        searched = true;
    }

    std::vector<Ref<T>> found;
    std::uint64_t searchedIn = 0;
    bool searched = false;
    bool includeInactive = false;
};

}  // namespace engine
