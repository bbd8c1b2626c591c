/*
 * Turns the JSON of a model template into a flat list of coloured boxes, and registers the
 * component that points at such a template. BoxesOf walks the template's direct children and leans
 * on two small readers that report failure by their return value, so one malformed part does not
 * stop the others from loading. Nothing is cached: each call walks the JSON again.
 */
#include "platform/render/HeldModel.h"

#include <cmath>
#include <cstdlib>

#include "platform/engine/Reflect.h"
#include "platform/engine/Template.h"
#include "platform/render/Palette.h"

namespace render {

namespace {

bool ReadVector(const nlohmann::json& j, float* out, int n) {
    if (!j.is_array() || int(j.size()) < n) return false;
    for (int i = 0; i < n; ++i) {
        if (!j[std::size_t(i)].is_number()) return false;
        out[i] = j[std::size_t(i)].get<float>();
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

// "#RRGGBB" or [r, g, b] in 0..1, as scene data writes colours.
bool ReadColor(const nlohmann::json& j, math::Vector4& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s.size() != 7 || s[0] != '#') return false;
        char* end = nullptr;
        // strtoul stops at the first character that is not a hex digit, so end must sit on the
        // terminator: "#12G456" is refused.
        const unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
        if (*end != '\0') return false;
        // "#FF8000" gives 255, 128 and 0, so about (1.0, 0.5, 0.0).
        out = {float((v >> 16) & 255u) / 255.0f, float((v >> 8) & 255u) / 255.0f, float(v & 255u) / 255.0f,
               1.0f};
        return true;
    }
    // A local array keeps out unchanged when a later channel turns out to be bad.
    float rgb[3];
    if (!ReadVector(j, rgb, 3)) return false;
    out = {rgb[0], rgb[1], rgb[2], 1.0f};
    return true;
}

}  // namespace

std::vector<HeldModel::Box> HeldModel::BoxesOf(const engine::Template& model) {
    std::vector<Box> out;
    const nlohmann::json& root = model.Data();
    if (!root.is_object() || !root.contains("children") || !root["children"].is_array()) return out;
    for (const nlohmann::json& child : root["children"]) {
        if (!child.is_object()) continue;
        Box box;
        // Stands unless a ShapeColor with a readable colour replaces it.
        box.color = palette::kWeapon;
        if (child.contains("name") && child["name"].is_string()) box.name = child["name"].get<std::string>();
        // Passes x as the start of three floats, so y and z must follow it in memory.
        if (child.contains("position")) ReadVector(child["position"], &box.center.x, 3);
        if (!child.contains("components") || !child["components"].is_array()) continue;
        for (const nlohmann::json& c : child["components"]) {
            if (!c.is_object() || !c.contains("type")) continue;
            if (c["type"] == "BoxCollider" && c.contains("size")) ReadVector(c["size"], &box.size.x, 3);
            if (c["type"] == "ShapeColor") {
                if (c.contains("color")) ReadColor(c["color"], box.color);
                if (c.contains("material") && c["material"].is_string())
                    if (const auto m = MaterialByName(c["material"].get<std::string>())) box.material = *m;
            }
        }
        // The size starts at zero, so a child without a BoxCollider size is dropped here too.
        if (box.size.x > 0.0f && box.size.y > 0.0f && box.size.z > 0.0f) out.push_back(std::move(box));
    }
    return out;
}

void HeldModel::Register(engine::TypeRegistry& types) {
    // A repeated call leaves the first registration in place.
    if (types.Find("HeldModel")) return;
    engine::RegisterComponent<HeldModel>(types, "HeldModel")
        .Field("model", &HeldModel::model)
        .Field("length", &HeldModel::length);
}

}  // namespace render
