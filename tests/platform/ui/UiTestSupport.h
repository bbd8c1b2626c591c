#pragma once
// Shared pieces of the widget tests: a fresh world with the widgets installed, a component with
// bindable methods that writes down what was called, and builders for canvases and widgets in code.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflect.h"
#include "platform/ui/Ui.h"

namespace uitest {

/// Bindable methods for click lists and value lists; each call is written to `calls`.
class Recorder : public engine::Component {
public:
    std::vector<std::string> calls;

    void Hit() { calls.push_back("Hit"); }
    void Note(int n) { calls.push_back("Note " + std::to_string(n)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    void Flag(bool b) { calls.push_back(std::string("Flag ") + (b ? "true" : "false")); }
    void Value(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", double(v));
        calls.push_back(std::string("Value ") + buf);
    }

    static void Register(engine::TypeRegistry& types) {
        engine::RegisterComponent<Recorder>(types, "Recorder")
            .Method("Hit", &Recorder::Hit)
            .Method("Note", &Recorder::Note)
            .Method("Say", &Recorder::Say)
            .Method("Flag", &Recorder::Flag)
            .Method("Value", &Recorder::Value);
    }
};

/// A world with the widgets installed, log captured, screen 1920 x 1080 (canvas scale 1).
class UiTest : public ::testing::Test {
protected:
    UiTest() : es(Boot(world)) {}

    static ui::EventSystem& Boot(engine::World& w) {
        w.log.SetEcho(false);
        w.log.SetCapture(true);
        ui::Install(w);
        Recorder::Register(w.types);
        return ui::EventSystem::Of(w);
    }

    engine::GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0,
                                   engine::GameObject* parent = nullptr) {
        engine::GameObject* go = world.CreateGameObject(name, parent);
        go->AddComponent<ui::Canvas>()->sortingOrder = sortingOrder;
        return go;
    }

    /// A widget object with a RectTransform: anchors and pivot at the centre unless given.
    ui::RectTransform* MakeRect(const std::string& name, engine::GameObject* parent, math::Vector2 position,
                                math::Vector2 size, math::Vector2 anchor = {0.5f, 0.5f},
                                math::Vector2 pivot = {0.5f, 0.5f}) {
        engine::GameObject* go = world.CreateGameObject(name, parent);
        auto* rt = go->AddComponent<ui::RectTransform>();
        rt->anchorMin = anchor;
        rt->anchorMax = anchor;
        rt->pivot = pivot;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return rt;
    }

    /// A widget with an image, so that it takes the pointer.
    engine::GameObject* MakePanel(const std::string& name, engine::GameObject* parent, math::Vector2 position,
                                  math::Vector2 size) {
        engine::GameObject* go = &MakeRect(name, parent, position, size)->gameObject();
        go->AddComponent<ui::Image>();
        return go;
    }

    ui::Button* MakeButton(const std::string& name, engine::GameObject* parent,
                           math::Vector2 position = {0, 0}, math::Vector2 size = {200, 100}) {
        return MakePanel(name, parent, position, size)->AddComponent<ui::Button>();
    }

    /// The centre of a screen of 1920 x 1080 in canvas terms: anchored (0, 0) at the centre anchor.
    static math::Vector2 Centre() { return {960.0f, 540.0f}; }

    engine::World world;
    ui::EventSystem& es;
};

/// Expects two rectangles to match within a thousandth of a pixel.
inline void ExpectRect(const ui::Rect& r, float x, float y, float w, float h, const std::string& what = "") {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.width, w, 1e-3f) << what;
    EXPECT_NEAR(r.height, h, 1e-3f) << what;
}

}  // namespace uitest
