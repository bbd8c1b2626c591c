#pragma once
// Shared pieces of the engine core tests: a journal of what happened in which order, a probe
// component that writes its lifecycle calls into it, and a fixture with a fresh world per test.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflect.h"
#include "support/ResultCheck.h"

namespace enginetest {

/// Lines such as "A.Awake" or "hook.Draw" in the order they happened. Kept as a world service so that
/// components built by the scene loader reach it without a global.
class Journal : public engine::Service {
public:
    std::vector<std::string> lines;

    void Add(std::string line) { lines.push_back(std::move(line)); }
    /// Every line so far; the journal starts empty again.
    std::vector<std::string> Take() {
        std::vector<std::string> out = std::move(lines);
        lines.clear();
        return out;
    }
    /// The lines that begin with `prefix`, in order.
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    int Count(const std::string& line) const { return int(std::count(lines.begin(), lines.end(), line)); }
    /// Position of the first line equal to `line`, or -1.
    int IndexOf(const std::string& line) const {
        auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : int(it - lines.begin());
    }
};

/// Writes each lifecycle call as "<tag>.<Call>" (the tag defaults to the object's name), then runs the
/// action set for that call in `on`, if any. Actions for Awake and OnEnable must be set before the
/// object becomes active (build it under an inactive parent, or inactive, first).
class Probe : public engine::Component {
public:
    std::string tag;
    std::map<std::string, std::function<void(Probe&)>> on;

    std::string Tag() const { return tag.empty() ? gameObject().Name() : tag; }
    Journal& Book() const { return *world().GetService<Journal>(); }
    /// "<tag>.<what>".
    void Note(const std::string& what) { Book().Add(Tag() + "." + what); }
    /// "<tag>.<what>@<frame>", for timelines.
    void NoteAt(const std::string& what) { Note(what + "@" + std::to_string(world().time.FrameCount())); }

protected:
    void Awake() override { Call("Awake"); }
    void OnEnable() override { Call("OnEnable"); }
    void Start() override { Call("Start"); }
    void Update() override { Call("Update"); }
    void LateUpdate() override { Call("LateUpdate"); }
    void OnGUI() override { Call("OnGUI"); }
    void OnDisable() override { Call("OnDisable"); }
    void OnDestroy() override { Call("OnDestroy"); }

private:
    void Call(const std::string& what) {
        Note(what);
        auto it = on.find(what);
        if (it != on.end() && it->second) {
            auto action = it->second;  // the action may change `on`
            action(*this);
        }
    }
};

/// A probe with a ready-made sequence for tests that only need something running.
class Ticker : public Probe {
public:
    /// Notes "<what>@<frame>" in every frame's resume step, from the next frame on, until dropped.
    engine::Co TickCo(std::string what) {
        for (;;) {
            co_await engine::NextFrame();
            NoteAt(what);
        }
    }
};

/// A probe with a declared execution order.
template <int N>
class OrderedProbe : public Probe {
public:
    int ExecutionOrder() const override { return N; }
};

/// A fresh world per test: log echo off and capture on, a journal service, the probe registered as
/// "Probe" with its field "tag".
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : journal(world.SetService(std::make_unique<Journal>())) {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        engine::RegisterComponent<Probe>(world.types, "Probe").Field("tag", &Probe::tag);
    }

    /// A new active object in the running scene.
    engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
        return world.CreateGameObject(name, parent);
    }
    /// A new active object carrying a probe (woken inside this call).
    template <class P = Probe>
    P* MakeProbe(const std::string& name, engine::GameObject* parent = nullptr) {
        return Make(name, parent)->AddComponent<P>();
    }
    /// A probe on a new object that is inactive, so actions can be set before it wakes.
    template <class P = Probe>
    P* MakeDormantProbe(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject* go = Make(name, parent);
        go->SetActive(false);
        return go->AddComponent<P>();
    }
    /// Loads a scene document from memory and fails the test when it does not load.
    void LoadScene(const nlohmann::json& data, const std::string& name = "Test") {
        ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(data, name)));
    }

    engine::World world;
    Journal& journal;
};

/// A scene object in scene-data form carrying one probe.
inline nlohmann::json ProbeObject(const std::string& name, bool active = true,
                                  nlohmann::json children = nlohmann::json::array()) {
    return {{"name", name},
            {"active", active},
            {"components", {{{"type", "Probe"}}}},
            {"children", std::move(children)}};
}

}  // namespace enginetest
