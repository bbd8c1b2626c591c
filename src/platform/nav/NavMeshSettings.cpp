#include "platform/nav/NavMeshSettings.h"

#include <string>

#include "platform/engine/Reflect.h"
#include "platform/nav/NavMesh.h"

namespace nav {

BakeSettings NavMeshSettings::Apply(const BakeSettings& base) const {
    BakeSettings s = base;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentMaxClimb = agentMaxClimb;
    s.agentMaxSlope = agentMaxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    return s;
}

engine::FieldProblem NavMeshSettings::Problem() const {
    // The bake's own check names the setting first; its names are the field names here. The other
    // settings keep their defaults, which pass, so whatever it names is one of these six.
    const std::string why = CheckBakeSettings(Apply(BakeSettings{}));
    if (why.empty()) return {};
    static const char* const kFields[] = {"agentRadius",   "agentHeight", "agentMaxClimb",
                                          "agentMaxSlope", "cellSize",    "cellHeight"};
    for (const char* field : kFields)
        if (why.rfind(field, 0) == 0) return {field, why};
    return {"", why};
}

void NavMeshSettings::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<NavMeshSettings>(types, "NavMeshSettings");
    if (info == nullptr) return;
    engine::AddCheckedField(*info, "agentRadius", &NavMeshSettings::agentRadius);
    engine::AddCheckedField(*info, "agentHeight", &NavMeshSettings::agentHeight);
    engine::AddCheckedField(*info, "agentMaxClimb", &NavMeshSettings::agentMaxClimb);
    engine::AddCheckedField(*info, "agentMaxSlope", &NavMeshSettings::agentMaxSlope);
    engine::AddCheckedField(*info, "cellSize", &NavMeshSettings::cellSize);
    engine::AddCheckedField(*info, "cellHeight", &NavMeshSettings::cellHeight);
}

}  // namespace nav
