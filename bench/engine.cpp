// Engine core costs: updates, sequences and scene loading, each beside the bare operation under it.
#include <nlohmann/json.hpp>

#include "BenchSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflect.h"

namespace {

// The body stays empty, so a frame full of these measures what the engine spends reaching each
// component, not work done inside it.
class Idle : public engine::Component {
protected:
    void Update() override {}
};

// The bare equivalent of an update pass: a virtual call per object in a vector.
struct BareBase {
    // Needed because the objects are destroyed through unique_ptr<BareBase>.
    virtual ~BareBase() = default;
    virtual void Update() {}
};
struct BareIdle : BareBase {
    // The compiler barrier keeps the optimiser from treating the bare loop as empty and dropping
    // it.
    void Update() override { benchmark::ClobberMemory(); }
};

// The state loop gives the library's own timing; the counters come from a separate 200-frame mean.
// With 10,000 components and a mean frame of 500,000 ns, per_behaviour_ns is 50 and
// frame_budget_share is 0.03.
void BM_FrameWithIdleBehaviours(benchmark::State& state) {
    const int n = int(state.range(0));
    engine::World world;
    world.log.SetEcho(false);
    for (int i = 0; i < n; ++i) world.CreateGameObject("o")->AddComponent<Idle>();
    world.Step();  // starts them
    for (auto _ : state) world.Step();
    const double ours = bench::MeanNs(200, [&] { world.Step(); });
    std::vector<std::unique_ptr<BareBase>> bare;
    for (int i = 0; i < n; ++i) bare.push_back(std::make_unique<BareIdle>());
    const double bareNs = bench::MeanNs(200, [&] {
        for (auto& b : bare) b->Update();
    });
    bench::ReportRatio(state, ours, bareNs);
    state.counters["per_behaviour_ns"] = ours / n;
    state.counters["frame_budget_share"] = ours / bench::kFrameBudgetNs;
}
BENCHMARK(BM_FrameWithIdleBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

class Waiter : public engine::Component {
public:
    // A wait of 1e9 seconds, over 31 years, outlasts any run, so the sequence stays suspended and
    // a frame bears only the cost of keeping it.
    engine::Co WaitForeverCo() {
        while (true) co_await engine::WaitSeconds(1e9);
    }
    engine::Co TickCo() {
        while (true) co_await engine::NextFrame();
    }
};

void BM_FrameWithWaitingSequences(benchmark::State& state) {
    const int n = int(state.range(0));
    engine::World world;
    world.log.SetEcho(false);
    auto* owner = world.CreateGameObject("owner")->AddComponent<Waiter>();
    for (int i = 0; i < n; ++i) owner->StartCoroutine(owner->WaitForeverCo());
    // An untimed frame, so first-frame work for the new owner and its sequences stays out of the
    // figures.
    world.Step();
    for (auto _ : state) world.Step();
    const double ours = bench::MeanNs(200, [&] { world.Step(); });
    // The same world and owner without sequences: subtracting its frame leaves what the sequences
    // alone add. At 60,000 ns against 10,000 ns, 10,000 sequences cost 5 ns each.
    engine::World empty;
    empty.log.SetEcho(false);
    empty.CreateGameObject("owner")->AddComponent<Waiter>();
    const double emptyFrame = bench::MeanNs(200, [&] { empty.Step(); });
    bench::ReportRatio(state, ours, emptyFrame);
    state.counters["per_waiting_sequence_ns"] = (ours - emptyFrame) / n;
    state.counters["frame_budget_share"] = ours / bench::kFrameBudgetNs;
}
BENCHMARK(BM_FrameWithWaitingSequences)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One resume: sequences that wait one frame each, so every frame resumes all of them.
void BM_SequenceResume(benchmark::State& state) {
    const int n = 1000;
    engine::World world;
    world.log.SetEcho(false);
    auto* owner = world.CreateGameObject("owner")->AddComponent<Waiter>();
    for (int i = 0; i < n; ++i) owner->StartCoroutine(owner->TickCo());
    world.Step();
    for (auto _ : state) world.Step();
    const double ours = bench::MeanNs(200, [&] { world.Step(); });
    engine::World empty;
    empty.log.SetEcho(false);
    empty.CreateGameObject("owner")->AddComponent<Waiter>();
    const double emptyFrame = bench::MeanNs(200, [&] { empty.Step(); });
    // The empty frame is taken off first, so this is the cost per sequence, while the ratio below
    // compares whole frames.
    state.counters["per_resume_ns"] = (ours - emptyFrame) / n;
    bench::ReportRatio(state, ours, emptyFrame);
}
BENCHMARK(BM_SequenceResume)->Unit(benchmark::kMicrosecond);

class Marker : public engine::Component {
public:
    int value = 0;
    engine::Ref<engine::GameObject> buddy;
};

// Builds 100 roots with 9 children each, 1,000 objects in all. Only the 900 children carry a
// Marker, whose buddy is the path of their own root, such as "/G7".
nlohmann::json ThousandObjectScene() {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < 100; ++i) {
        nlohmann::json children = nlohmann::json::array();
        // The extra braces around the component make "components" an array holding one object.
        for (int k = 0; k < 9; ++k)
            children.push_back(
                {{"name", "C" + std::to_string(k)},
                 {"position", {k, 0, i}},
                 {"components", {{{"type", "Marker"}, {"value", k}, {"buddy", "/G" + std::to_string(i)}}}}});
        objects.push_back({{"name", "G" + std::to_string(i)}, {"children", children}});
    }
    return {{"kind", "scene"}, {"objects", objects}};
}

void BM_LoadSceneOf1000Objects(benchmark::State& state) {
    // Serialised once outside the timing, so both measurements parse the same text.
    const std::string text = ThousandObjectScene().dump();
    engine::World world;
    world.log.SetEcho(false);
    // The type and field names must match the keys ThousandObjectScene writes.
    engine::RegisterComponent<Marker>(world.types, "Marker")
        .Field("value", &Marker::value)
        .Field("buddy", &Marker::buddy);
    // Parsing is part of the load, so the ratio to the bare parse shows how much building the
    // scene and its first frame add.
    auto load = [&] {
        const nlohmann::json data = nlohmann::json::parse(text);
        if (!world.LoadSceneFromData(data, "Big")) state.SkipWithError("load failed");
        world.Step();
    };
    for (auto _ : state) load();
    const double ours = bench::MeanNs(10, load);
    const double bare = bench::MeanNs(10, [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
    bench::ReportRatio(state, ours, bare);
    // The divisor is the object count of ThousandObjectScene; change both together.
    state.counters["per_object_ns"] = ours / 1000.0;
}
BENCHMARK(BM_LoadSceneOf1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
