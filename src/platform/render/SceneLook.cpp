/*
 * Ties the lighting values of a scene to its loaded data. Register gives each value of Look a
 * setter that decodes into a local, checks or converts it, and then stores it, so a rejected value
 * leaves the one already there untouched. Of reads the result back through the world's components
 * and falls back to the defaults of Look.
 */
#include "platform/render/SceneLook.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/math/NumberText.h"

namespace render {

namespace {

// A field of the look decoded with its codec, then judged by `problem` (empty when fine).
// `problem` may also put the value into its kept form.
template <class F>
void AddLookField(engine::TypeInfo& info, const std::string& name, F Look::*member,
                  std::function<std::string(F&)> problem = {}) {
    engine::FieldInfo field;
    field.name = name;
    // The setter keeps its own copies of `member` and `problem`, since it runs during loading,
    // long after this call has returned.
    field.set = [member, problem](engine::Object& object, const nlohmann::json& value,
                                  engine::LoadContext& ctx) {
        auto* self = dynamic_cast<SceneLook*>(&object);
        if (!self) return ctx.Fail("internal: wrong object for this field");
        F decoded{};
        if (!engine::FieldCodec<F>::Decode(value, decoded, ctx)) return false;
        // Runs before the store and takes the value by reference, so a check can also normalise
        // what is then kept.
        if (problem)
            if (const std::string why = problem(decoded); !why.empty()) return ctx.Fail(why);
        self->look.*member = decoded;
        return true;
    };
    info.fields.push_back(std::move(field));
}

// Colours are written like any colour of the scene data ("#RRGGBB" or [r, g, b]) and kept as RGB.
void AddColorField(engine::TypeInfo& info, const std::string& name, math::Vector3 Look::*member) {
    engine::FieldInfo field;
    field.name = name;
    field.set = [member](engine::Object& object, const nlohmann::json& value, engine::LoadContext& ctx) {
        auto* self = dynamic_cast<SceneLook*>(&object);
        if (!self) return ctx.Fail("internal: wrong object for this field");
        math::Vector4 c{};
        if (!engine::FieldCodec<math::Vector4>::Decode(value, c, ctx)) return false;
        // Drops the alpha that the four-part colour codec delivers.
        self->look.*member = math::Vector3(c);
        return true;
    };
    info.fields.push_back(std::move(field));
}

}  // namespace

Look SceneLook::Of(const engine::World& world) {
    const SceneLook* found = nullptr;
    world.ForEachObject(
        [&](engine::GameObject& go) {
            // The walk goes on after a match, so this test is what makes the first one found win.
            if (found) return;
            if (const auto* l = go.GetComponent<SceneLook>(); l && l->IsActiveAndEnabled()) found = l;
        },
        false);
    return found ? found->look : Look{};
}

void SceneLook::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* registered = engine::NewComponentType<SceneLook>(types, "SceneLook");
    if (!registered) return;
    engine::TypeInfo& info = *registered;
    AddLookField<math::Vector3>(info, "sunDirection", &Look::sunDirection, [](math::Vector3& v) {
        const float len = glm::length(v);
        // The length test comes first so that a zero vector is never divided by. The limit of 0.02
        // is about 1.1 degrees above the horizon: (0, 0.01, 1) fails, while (3, 4, 0) has length 5
        // and is kept as (0.6, 0.8, 0).
        if (!std::isfinite(len) || len < 1e-4f || v.y / len < 0.02f)
            return "sunDirection must point above the horizon (its y above 0), got " + math::VectorText(v);
        v /= len;
        return std::string();
    });
    for (auto [name, member] :
         {std::pair{"sunColor", &Look::sunColor}, std::pair{"skyAmbient", &Look::skyAmbient},
          std::pair{"groundAmbient", &Look::groundAmbient}, std::pair{"skyTop", &Look::skyTop},
          std::pair{"skyHorizon", &Look::skyHorizon}, std::pair{"fogColor", &Look::fogColor}})
        AddColorField(info, name, member);
    AddLookField<float>(info, "fogDensity", &Look::fogDensity, [](float& v) {
        // Written as a range that must hold, so NaN fails too.
        return v >= 0.0f && v < 1.0f ? std::string()
                                     : "fogDensity must lie in 0..1 per metre, got " + math::NumberText(v);
    });
    AddLookField<float>(info, "exposure", &Look::exposure, [](float& v) {
        return v > 0.0f && v <= 8.0f ? std::string()
                                     : "exposure must lie above 0 and at most 8, got " + math::NumberText(v);
    });
}

}  // namespace render
