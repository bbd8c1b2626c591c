#include "platform/ui/ValueChangedEvent.h"

#include "platform/engine/Reflect.h"

namespace engine {

namespace {

/// A binding without "arg": the method receives the value when it takes a float, nothing when it
/// takes no argument. Resolved once every object of the document exists.
bool DecodeValueBinding(const nlohmann::json& j, ui::ValueChangedEvent& event, LoadContext& ctx) {
    const std::string path = j["target"].get<std::string>();
    const std::string methodName = j["method"].get<std::string>();
    std::string typeName;
    if (j.contains("type")) {
        if (!j["type"].is_string()) return ctx.Fail("\"type\" of a binding must be a type name");
        typeName = j["type"].get<std::string>();
    }
    if (ctx.inTemplate && !path.empty() && path[0] == '/')
        return ctx.Fail("a template may only refer inside itself: use a path relative to its root, not \"" +
                        path + "\"");
    // The handler takes its place in the list now, so that bindings run in the order written; the
    // fix-up fills it in once the target exists.
    auto slot = std::make_shared<ui::ValueChangedEvent::Handler>();
    event.AddListener([slot](float value) {
        if (*slot) (*slot)(value);
    });
    const LoadContext::Location where = ctx.Save();
    ctx.fixups.push_back([slot, path, methodName, typeName, where](LoadContext& c) {
        c.Restore(where);
        Component* comp = nullptr;
        const MethodInfo* method = nullptr;
        if (!c.ResolveBinding(path, typeName, methodName, comp, method)) return false;
        if (method->arg != BoundArg::Kind::Float && method->arg != BoundArg::Kind::None)
            return c.Fail(
                "method \"" + methodName +
                "\" takes a constant argument: give it as \"arg\" (only a float method receives the value)");
        Ref<Component> ref(comp);
        const bool passValue = method->arg == BoundArg::Kind::Float;
        *slot = [ref, method, passValue](float value) {
            Component* p = ref.Get();
            if (!p) return;
            BoundArg a;
            if (passValue) {
                a.kind = BoundArg::Kind::Float;
                a.floatValue = value;
            }
            method->invoke(*p, a);
        };
        return true;
    });
    return true;
}

}  // namespace

bool FieldCodec<ui::ValueChangedEvent, void>::Decode(const nlohmann::json& j, ui::ValueChangedEvent& out,
                                                     LoadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected a list of method bindings, got " + DescribeJson(j));
    out.RemoveAllListeners();
    const std::string fieldName = ctx.field;
    for (std::size_t i = 0; i < j.size(); ++i) {
        ctx.field = fieldName + "[" + std::to_string(i) + "]";
        const nlohmann::json& b = j[i];
        if (b.is_object() && !b.contains("arg") && b.contains("target") && b["target"].is_string() &&
            b.contains("method") && b["method"].is_string()) {
            for (const auto& [key, value] : b.items())
                if (key != "target" && key != "method" && key != "type")
                    return ctx.Fail("unknown key \"" + key + "\" in a method binding");
            if (!DecodeValueBinding(b, out, ctx)) return false;
            continue;
        }
        // A constant argument: the click-list binding, run whatever the value is. The list lives as
        // long as the handler that owns it; the binding's fix-up fills it in place.
        auto constant = std::make_shared<ActionList>();
        if (!detail::DecodeBinding(b, *constant, ctx)) return false;
        out.AddListener([constant](float) { constant->Invoke(); });
    }
    ctx.field = fieldName;
    return true;
}

}  // namespace engine
