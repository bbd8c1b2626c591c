#pragma once
#include <string>
#include <vector>

namespace engine {

class GameObject;

/// A loaded scene: its name, its number in the build list, and its root objects in order. The world
/// owns the objects; the scene keeps their order.
class Scene {
public:
    Scene(std::string name, int buildIndex) : name(std::move(name)), buildIndex(buildIndex) {}
    const std::string& Name() const { return name; }
    /// Position in the build list, or -1 for a scene outside it (and the persistent scene).
    int BuildIndex() const { return buildIndex; }
    const std::vector<GameObject*>& Roots() const { return roots; }
    /// False while the scene is being built: nothing in it is active yet.
    bool IsLive() const { return live; }
    /// Appends a root object (scene building). The object must belong to this scene and have no parent.
    void AddRoot(GameObject* go) { roots.push_back(go); }

private:
    friend class World;
    std::string name;
    int buildIndex;
    bool live = false;
    std::vector<GameObject*> roots;
};

}  // namespace engine
