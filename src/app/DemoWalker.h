#pragma once
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}

namespace app {

/// Demo scene piece: walks its object from waypoint to waypoint at `speed` metres per second, pausing
/// `pause` game seconds at each, and logs each arrival. Stands in for the mission content until the
/// real levels exist.
class DemoWalker : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> waypoints;
    float speed = 2.0f;  // metres per second
    float pause = 0.5f;  // game seconds at each waypoint
    int arrivals = 0;

    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;

private:
    engine::Co WalkCo();
};

}  // namespace app
