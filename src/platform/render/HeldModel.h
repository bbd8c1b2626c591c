#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/math/Math.h"
#include "platform/render/Materials.h"

namespace engine {
class Template;
class TypeRegistry;
}  // namespace engine

namespace render {

/// The model a gun is drawn with in the player's hands: a template of boxes (the shop's turntable
/// model of the same weapon), barrel along its +X and up +Y. Its part named "Grip" goes in the hand;
/// without one the middle of the model does. Each part is a child with a "position" and a
/// BoxCollider "size", coloured by its ShapeColor ("color", "material") or else dark metal.
///
/// Scene data: {"type": "HeldModel", "model": "Data/WeaponArt/PistolModel", "length": 0.24}.
class HeldModel : public engine::Component {
public:
    const engine::Template* model = nullptr;
    /// Metres from the model's back to its muzzle in the hand; 0 or less keeps the model's own size
    /// (the shop's turntable size).
    float length = 0.0f;

    struct Box {
        std::string name;
        math::Vector3 center{0.0f};
        math::Vector3 size{0.0f};
        math::Vector4 color{0.16f, 0.17f, 0.19f, 1.0f};
        Material material = Material::Metal;
    };
    /// The boxes of a model template; parts without a box of positive size are left out.
    static std::vector<Box> BoxesOf(const engine::Template& model);

    static void Register(engine::TypeRegistry& types);
};

}  // namespace render
