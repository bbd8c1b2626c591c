#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace ui {

/// A list of handlers that receive a widget's new value (a slider's), run in the order added.
///
/// Scene data binds methods with the same records a click list uses. A binding without "arg" calls a
/// method that takes a float with the new value, or a method without arguments; a binding with
/// "arg" calls its method with that constant, ignoring the value:
///
///     "onValueChanged": [{"target": "/Settings", "method": "AimSensiSlider_OnValueChanged"}]
class ValueChangedEvent {
public:
    using Handler = std::function<void(float)>;

    void AddListener(Handler h) { handlers.push_back(std::make_shared<Handler>(std::move(h))); }
    /// Drops every handler, those bound by scene data included.
    void RemoveAllListeners() { handlers.clear(); }
    /// Runs every handler with `value`; handlers added while running wait for the next call.
    void Invoke(float value) const {
        const auto snapshot = handlers;
        for (const auto& h : snapshot)
            if (*h) (*h)(value);
    }
    std::size_t Count() const { return handlers.size(); }

private:
    std::vector<std::shared_ptr<Handler>> handlers;
};

}  // namespace ui

namespace engine {
struct LoadContext;
template <class F, class Enable>
struct FieldCodec;

template <>
struct FieldCodec<ui::ValueChangedEvent, void> {
    static bool Decode(const nlohmann::json& j, ui::ValueChangedEvent& out, LoadContext& ctx);
};
}  // namespace engine
