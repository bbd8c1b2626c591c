#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace ui {

/// Where text sits in its rectangle: nine anchors, rows top to bottom, columns left to right.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// "UpperLeft", ... "LowerRight".
const char* TextAnchorName(TextAnchor a);
/// The anchor named `name` (exact spelling); false when there is none.
bool ParseTextAnchor(const std::string& name, TextAnchor& out);

}  // namespace ui

namespace engine {
struct LoadContext;
template <class F, class Enable>
struct FieldCodec;

/// Scene data writes an anchor by name ("MiddleCenter") or by its number 0..8 (the order above);
/// anything else fails the load naming the field.
template <>
struct FieldCodec<ui::TextAnchor, void> {
    static bool Decode(const nlohmann::json& j, ui::TextAnchor& out, LoadContext& ctx);
};
}  // namespace engine
