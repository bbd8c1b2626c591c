/*
 * Maps alignments to names and back through one table indexed by the enumerator's number, and
 * decodes the scene-data form on top of it. The decoder tries a string first, then an integer, and
 * a refused value of either kind ends in the same message listing the accepted forms.
 */
#include "platform/ui/TextAnchor.h"

#include "platform/engine/Reflect.h"

namespace ui {

namespace {
// Must keep the order of the enumerators in TextAnchor, since a position in this table is cast to
// and from the enum.
constexpr const char* kNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                  "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
constexpr int kCount = int(sizeof(kNames) / sizeof(kNames[0]));
}  // namespace

const char* TextAnchorName(TextAnchor a) {
    const int i = int(a);
    return i >= 0 && i < kCount ? kNames[i] : "?";
}

bool ParseTextAnchor(const std::string& name, TextAnchor& out) {
    for (int i = 0; i < kCount; ++i)
        if (name == kNames[i]) {
            out = TextAnchor(i);
            return true;
        }
    return false;
}

}  // namespace ui

namespace engine {

bool FieldCodec<ui::TextAnchor, void>::Decode(const nlohmann::json& j, ui::TextAnchor& out,
                                              LoadContext& ctx) {
    const std::string expected =
        "an alignment: UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, "
        "MiddleRight, LowerLeft, LowerCenter, LowerRight (or 0 to 8)";
    if (j.is_string()) {
        if (ui::ParseTextAnchor(j.get<std::string>(), out)) return true;
        return ctx.Fail("expected " + expected + ", got " + DescribeJson(j));
    }
    // A float such as 4.0 is no integer to the JSON library, so it is refused just as 9 is.
    if (j.is_number_integer() || j.is_number_unsigned()) {
        const auto v = j.get<std::int64_t>();
        if (v >= 0 && v <= 8) {
            out = ui::TextAnchor(int(v));
            return true;
        }
    }
    return ctx.Fail("expected " + expected + ", got " + DescribeJson(j));
}

}  // namespace engine
