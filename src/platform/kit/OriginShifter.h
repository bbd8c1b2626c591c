#pragma once
#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}

namespace kit {

/// Moves the world back towards the origin when the player has gone far from it, so that positions
/// keep their precision, and records when it last did. Sits on the player object.
///
/// After the updates of each frame, when the player is more than `threshold` metres from the origin on
/// the ground plane, every root object of the running scene is moved by the same offset that brings
/// the player back over the origin, and `lastShiftTime` becomes the game time. A threshold of 0 or
/// less turns shifting off. Colliders follow their transforms; baked navigation meshes do not, so
/// levels that use them keep within the threshold.
class OriginShifter : public engine::Component {
public:
    /// Metres from the origin (ground plane) beyond which the world is shifted.
    float threshold = 1000.0f;
    /// Game time of the last shift; long ago until the first.
    float lastShiftTime = -100.0f;

    /// Shifts now: moves every root object of the running scene by minus the player's ground-plane
    /// position.
    void ShiftOrigin();

    int ExecutionOrder() const override { return -100; }

    /// Registers "OriginShifter" with ShiftOrigin as a bindable method.
    static void Register(engine::TypeRegistry& types);

protected:
    void LateUpdate() override;
};

}  // namespace kit
