// Frame cost of the desktop front end: a demo-like scene drawn at 1280 x 720 into an offscreen
// window (no X server), beside the game's own update in the same frame and the 60 Hz frame budget.
#include <epoxy/gl.h>

#include <SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/engine/Engine.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/HudCues.h"
#include "platform/kit/NpcBrain.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/CanvasRenderer.h"
#include "platform/render/Effects.h"
#include "platform/render/Frontend.h"
#include "platform/render/ShapeColor.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Ui.h"

namespace {

// Walks its NPC round a circle and switches its animation now and then: the game's share of a frame.
class Patrol : public engine::Component {
public:
    // World position of the circle's middle; its y becomes the soldier's height, since the walk
    // adds to x and z only.
    math::Vector3 centre{0.0f};
    float radius = 4.0f;
    // Angle on the circle in radians. It only grows and is not wrapped; DemoScene starts each
    // soldier at a different one.
    float phase = 0.0f;

protected:
    void Update() override {
        // 0.4 rad/s: at the default radius of 4 that is a walk of 1.6 m/s and a full round in
        // about 15.7 s. Scaling by the frame time keeps this pace at any step length.
        phase += world().time.DeltaTime() * 0.4f;
        transform().SetPosition(centre +
                                math::Vector3{std::cos(phase) * radius, 0.0f, std::sin(phase) * radius});
        // The look direction is the derivative of the position above, so the soldier faces along
        // its path: at phase 0 it stands at centre + (radius, 0, 0) and looks along +z.
        transform().SetRotation(math::LookRotation({-std::sin(phase), 0.0f, std::cos(phase)}));
        if (auto* a = GetComponent<anim::Animation>()) {
            // Each animation lasts half a radian, about 1.25 s: phase 0.3 gives step 0 (Walk), 0.7
            // gives 1 (Run), 1.2 gives 2 (Shoot), and 1.6 is Walk again. The phase starts at zero
            // or above and grows, so the remainder is not negative.
            const int step = int(phase * 2.0f) % 3;
            // Asked for every frame, not just when the step changes. The names must match clips
            // that DemoScene has added.
            a->CrossFade(step == 0 ? "Walk" : step == 1 ? "Run" : "Shoot", 0.2f);
        }
    }
};

// Shoots the wall ahead now and then, as a firefight would.
class Shooter : public engine::Component {
protected:
    void Update() override {
        // One shot every eighth frame, so its cost is spread through a measured run rather than
        // paid in each frame. Counting frames, not seconds, gives the same number of shots however
        // fast the machine is.
        if (world().time.FrameCount() % 8 != 0) return;
        render::Effects& fx = render::Effects::Of(world());
        const float x = float(world().random.Range(-6.0f, 6.0f));
        // The normal points along -z, back to the side the camera stands on.
        fx.AddHitMark({x, 1.5f, 14.5f}, {0, 0, -1});
        fx.AddMuzzleFlash({x * 0.5f, 1.4f, 6.0f});
        // Finds the Rifle of DemoScene and marks it as fired now. The search runs on shot frames
        // only, and a world with no gun still gets the mark and the flash.
        if (auto* gun = world().FindObjectOfType<kit::GunComponent>())
            gun->shootStartTime = world().time.Now();
    }
};

// Draws two immediate-mode labels: one text stays the same and the other changes with every step,
// so the draw cost covers both a repeated text and a fresh one.
class Hud : public engine::Component {
protected:
    void OnGUI() override {
        ui::GuiStyle style;
        style.fontSize = 18;
        ui::Gui::Label({10, 10, 300, 24}, "Wave 2 - enemies left 6", style);
        // The remainder keeps the number to three digits, so the label's length stays nearly
        // constant over a long run.
        ui::Gui::Label({10, 36, 300, 24}, "Frame " + std::to_string(world().time.FrameCount() % 1000), style);
    }
};

struct DemoScene {
    engine::World world;
    // Owns the clips whose raw pointers the soldiers' Animation components are given. Holding them
    // through unique_ptr keeps each address fixed while the vector grows.
    std::vector<std::unique_ptr<anim::AnimationClip>> clips;

    // c is the middle of the box and size its full edge lengths, so a box stands on the ground
    // when c.y is half its height.
    engine::GameObject* Box(const std::string& name, math::Vector3 c, math::Vector3 size,
                            math::Vector4 color) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(c);
        go->AddComponent<physics::BoxCollider>()->size = size;
        go->AddComponent<render::ShapeColor>()->color = color;
        return go;
    }

    engine::GameObject* Widget(engine::GameObject* parent, const std::string& name, math::Vector2 pos,
                               math::Vector2 size) {
        engine::GameObject* go = world.CreateGameObject(name, parent);
        auto* rt = go->AddComponent<ui::RectTransform>();
        // Both anchors and the pivot sit at the parent's (0, 0) corner, so pos is counted from
        // that corner and the widget does not stretch with its parent.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return go;
    }

    // The level of a mission: floor, walls, crates on a grid, pillars, a ramp; eight soldiers of
    // three factions patrolling; the player's view and gun; the touch HUD with ammo and score.
    explicit DemoScene(bool withContent) {
        world.log.SetEcho(false);
        ui::Install(world);
        // Without content the world has just the UI installed; BM_DemoFrame1280x720 draws such a
        // world to get the cost of a bare draw.
        if (!withContent) return;
        // One metre thick and centred at -0.5, which puts the top at y = 0, the height the
        // soldiers walk at.
        Box("Floor", {0, -0.5f, 0}, {60, 1, 60}, {0.45f, 0.5f, 0.4f, 1});
        for (int side = 0; side < 4; ++side) {
            // Sides 0 and 1 are the walls at z = -30 and 30, sides 2 and 3 those at x = -30 and
            // 30.
            const float s = side % 2 ? 1.0f : -1.0f;
            if (side < 2)
                Box("Wall", {0, 2, 30 * s}, {60, 4, 1}, {0.6f, 0.58f, 0.55f, 1});
            else
                Box("Wall", {30 * s, 2, 0}, {1, 4, 60}, {0.6f, 0.58f, 0.55f, 1});
        }
        for (int i = 0; i < 36; ++i) {
            engine::GameObject* crate = world.CreateGameObject("Crate" + std::to_string(i));
            crate->SetLayer(10);
            // Six to a row, 7 m apart: crate 8 is column 2 of row 1, at x = -3.5, z = -3. Half of
            // the 1.2 m edge as height sets it on the floor.
            crate->transform().SetPosition({float(i % 6) * 7.0f - 17.5f, 0.6f, float(i / 6) * 7.0f - 10.0f});
            crate->transform().SetRotation(math::Euler(0, float(i * 17), 0));
            crate->AddComponent<physics::BoxCollider>()->size = {1.2f, 1.2f, 1.2f};
        }
        for (int i = 0; i < 6; ++i) {
            engine::GameObject* pillar = world.CreateGameObject("Pillar");
            pillar->transform().SetPosition({float(i) * 6.0f - 15.0f, 2.0f, 16.0f});
            auto* c = pillar->AddComponent<physics::CapsuleCollider>();
            c->radius = 0.5f;
            c->height = 4.0f;
            world.CreateGameObject("Lamp")->AddComponent<physics::SphereCollider>()->radius = 0.3f;
        }
        std::vector<math::Vector3> ramp;
        std::vector<int> tris;
        // A strip of 21 vertex pairs, 0.4 m apart, climbing from 0 to 2 m over 8 m. Pair i holds
        // vertices 2i (z = 20) and 2i + 1 (z = 24).
        for (int i = 0; i <= 20; ++i) {
            ramp.push_back({-4.0f + float(i) * 0.4f, float(i) * 0.1f, 20.0f});
            ramp.push_back({-4.0f + float(i) * 0.4f, float(i) * 0.1f, 24.0f});
            // A quad needs the pair before it, so the first pass adds vertices only. At i = 1 the
            // indices are 0, 1, 2, 3 and the triangles (0, 1, 2) and (1, 3, 2), both wound so that
            // their normals point up; 20 quads make 40 triangles.
            if (i > 0) {
                const int a = 2 * (i - 1), b = a + 1, c = a + 2, d = a + 3;
                tris.insert(tris.end(), {a, b, c, b, d, c});
            }
        }
        world.CreateGameObject("Ramp")->AddComponent<physics::MeshCollider>()->SetMesh(ramp, tris);

        // The clips must exist before the soldiers below, which each add all four.
        for (const char* name : {"Idle", "Walk", "Run", "Shoot"})
            clips.push_back(anim::AnimationClip::Make(name, 1.0f, anim::WrapMode::Loop));
        for (int i = 0; i < 8; ++i) {
            engine::GameObject* npc = world.CreateGameObject("Soldier" + std::to_string(i));
            npc->SetLayer(20);
            auto* body = npc->AddComponent<physics::CapsuleCollider>();
            body->radius = 0.4f;
            body->height = 1.8f;
            body->center = {0, 0.9f, 0};
            auto* brain = npc->AddComponent<kit::NpcBrain>();
            // Soldiers 0 to 3 are faction 2, 4 and 5 faction 1, 6 and 7 faction 3.
            brain->factionNum = i < 4 ? 2 : (i < 6 ? 1 : 3);
            auto* a = npc->AddComponent<anim::Animation>();
            for (auto& c : clips) a->AddClip(c.get());
            a->Play("Walk");
            auto* patrol = npc->AddComponent<Patrol>();
            // Two rows of four circles with centres 6 m apart: soldier 5 goes round (-3, 0, 8).
            // The circles overlap, and starting i radians along keeps neighbours out of step.
            patrol->centre = {float(i % 4) * 6.0f - 9.0f, 0.0f, float(i / 4) * 6.0f + 2.0f};
            patrol->phase = float(i);
        }
        engine::GameObject* cam = world.CreateGameObject("Main Camera");
        cam->transform().SetPosition({0, 1.6f, -12});
        // Looks up the level along +z, so the soldiers, pillars and Shooter's marks lie ahead of
        // the camera.
        cam->transform().LookAt({0, 1.2f, 10});
        cam->AddComponent<render::Camera>();
        world.CreateGameObject("Rifle")->AddComponent<kit::GunComponent>();
        world.CreateGameObject("Shooter")->AddComponent<Shooter>();

        engine::GameObject* canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<ui::Canvas>();
        for (int i = 0; i < 4; ++i) {
            // Two by two: FIRE at (1600, 80), RELOAD to its left at (1400, 80), SWITCH and JUMP
            // 200 above them in y.
            engine::GameObject* button =
                Widget(canvas, "Button", {1600.0f - float(i % 2) * 200.0f, 80.0f + float(i / 2) * 200.0f},
                       {160, 160});
            button->AddComponent<ui::Image>()->color = {0.2f, 0.2f, 0.2f, 0.6f};
            button->AddComponent<ui::Button>();
            // As large as its button and at the same corner, so centring the text in the label
            // centres it on the button.
            auto* label = Widget(button, "Label", {0, 0}, {160, 160})->AddComponent<ui::Text>();
            label->text = i == 0 ? "FIRE" : i == 1 ? "RELOAD" : i == 2 ? "SWITCH" : "JUMP";
            label->fontSize = 32;
            label->alignment = ui::TextAnchor::MiddleCenter;
        }
        auto* ammo = Widget(canvas, "Ammo", {1500, 950}, {400, 100})->AddComponent<ui::Text>();
        ammo->text = "24 / 90";
        ammo->fontSize = 64;
        auto* health = Widget(canvas, "Health", {40, 40}, {500, 40})->AddComponent<ui::Image>();
        health->color = {0.8f, 0.1f, 0.1f, 1.0f};
        health->SetFillAmount(0.7f);
        world.CreateGameObject("Hud")->AddComponent<Hud>();
    }
};

std::unique_ptr<render::Frontend> OpenOffscreen(benchmark::State& state) {
    // Must come before Open, because SDL reads the variable when its video part starts. The last
    // argument replaces a value already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto frontend = std::make_unique<render::Frontend>();
    if (const engine::Result<void> opened = frontend->Open(1280, 720, "bench"); !opened) {
        // The benchmark is reported as skipped, and the null result tells the caller to return
        // before it touches the frontend.
        state.SkipWithError(("no OpenGL context: " + opened.Error()).c_str());
        return nullptr;
    }
    return frontend;
}

// One whole frame of the demo scene: events, the game's step, the draw (finished on the GPU).
void BM_DemoFrame1280x720(benchmark::State& state) {
    auto frontend = OpenOffscreen(state);
    if (!frontend) return;
    DemoScene scene(true);
    engine::World& world = scene.world;
    auto frame = [&] {
        frontend->PumpEvents(world);
        world.Step();
        frontend->Draw(world);
        // Waits until the GPU has finished. Without it the clock would stop once the commands were
        // queued, and their cost would spill into a later frame.
        glFinish();
    };
    for (int i = 0; i < 30; ++i) frame();  // caches warm, every start done
    for (auto _ : state) frame();

    // The parts are timed apart from the whole: steps with no draws, then draws of a world that
    // stands still.
    const double updateNs = bench::MeanNs(120, [&] { world.Step(); });
    const double drawNs = bench::MeanNs(120, [&] {
        frontend->Draw(world);
        glFinish();
    });
    const double frameNs = bench::MeanNs(120, frame);
    // Read before the empty scene is drawn: the same frontend draws both, and the statistics are
    // those of its last draw.
    const int solids = frontend->LastStats().solids;
    DemoScene empty(false);
    // The empty world goes through the same window and context, so the difference from draw_ns is
    // what the content costs.
    const double bareDrawNs = bench::MeanNs(120, [&] {
        frontend->Draw(empty.world);
        glFinish();
    });
    // The budget takes the place of the bare cost here, so the ratio is the share of a 60 Hz frame
    // that the whole frame uses.
    bench::ReportRatio(state, frameNs, bench::kFrameBudgetNs);
    state.counters["update_ns"] = updateNs;
    state.counters["draw_ns"] = drawNs;
    state.counters["bare_draw_ns"] = bareDrawNs;
    // Events and drawing as a part of the frame: 4 ms with an update of 1 ms gives 0.75. The two
    // times come from separate runs, so noise shifts the share a little.
    state.counters["outside_update_share"] = frameNs > 0 ? (frameNs - updateNs) / frameNs : 0.0;
    state.counters["draw_budget_share"] = drawNs / bench::kFrameBudgetNs;
    state.counters["solids"] = solids;
}
BENCHMARK(BM_DemoFrame1280x720)->Unit(benchmark::kMillisecond)->Iterations(60);

// The combat cues over the demo frame, every one of them at once (crosshair on an enemy, the three
// markers with the headshot text, the red edge, four damage arrows, the reload ring): what they add
// to the draw, beside the frame budget.
void BM_CombatCuesOverDemoFrame1280x720(benchmark::State& state) {
    auto frontend = OpenOffscreen(state);
    if (!frontend) return;
    DemoScene scene(true);
    engine::World& world = scene.world;
    // Draws without stepping, so the world is the same with and without the cues and the
    // difference between the two means is down to them.
    auto draw = [&] {
        frontend->Draw(world);
        glFinish();
    };
    for (int i = 0; i < 30; ++i) {
        world.Step();
        draw();
    }
    kit::HudCues& cues = kit::HudCues::Of(world);
    // Has to be taken before the cues are switched on below.
    const double withoutNs = bench::MeanNs(120, draw);
    // No step follows from here on, so no component update can fade or reset these values between
    // the draws.
    cues.visible = cues.crosshair = cues.onEnemy = cues.lowHealth = true;
    cues.spreadDegrees = 2.0f;
    cues.hitMarker = cues.headshotMarker = cues.killMarker = cues.damageFlash = cues.pulse = 1.0f;
    cues.headshotText = "+20";
    cues.reload = 0.6f;
    for (float a : {-1.5f, 0.0f, 1.5f, 3.0f}) cues.damageArrows.push_back({a, 1.0f});
    for (auto _ : state) draw();
    const double withNs = bench::MeanNs(120, draw);
    bench::ReportRatio(state, withNs - withoutNs, bench::kFrameBudgetNs);
    state.counters["draw_without_cues_ns"] = withoutNs;
    state.counters["draw_with_cues_ns"] = withNs;
    state.counters["cues_ns"] = withNs - withoutNs;
}
BENCHMARK(BM_CombatCuesOverDemoFrame1280x720)->Unit(benchmark::kMillisecond)->Iterations(60);

// Fitting a popup message into its box (the first time a text is drawn; later frames reuse the
// layout): wrapping and shrinking measured with the real font, beside one measure of the whole line.
void BM_FitPopupMessage(benchmark::State& state) {
    if (TTF_Init() != 0) {
        state.SkipWithError("SDL_ttf does not start");
        return;
    }
    // One open font per size, since fitting measures the text at more than one size as it shrinks.
    std::map<int, TTF_Font*> fonts;
    auto font = [&](int size) {
        // A reference into the map: a new size starts as null, and the font opened next is stored
        // for later calls.
        TTF_Font*& f = fonts[size];
        if (!f) f = TTF_OpenFont(render::CanvasRenderer::k_DefaultFont, size);
        return f;
    };
    // Opens the starting size up front, so a missing font file ends the benchmark here instead of
    // passing a null font to the measuring calls.
    if (!font(36)) {
        state.SkipWithError("the default font is missing");
        return;
    }
    // The first function gives a line's width in pixels at a size, the second the distance from
    // one line to the next.
    const render::TextMetrics metrics{[&](const std::string& line, int size) {
                                          int w = 0, h = 0;
                                          TTF_SizeUTF8(font(size), line.c_str(), &w, &h);
                                          return w;
                                      },
                                      [&](int size) { return TTF_FontLineSkip(font(size)); }};
    const std::string msg =
        "Your weapon is weaker than the one this mission calls for. Visit the shop first?";
    std::size_t lines = 0;
    for (auto _ : state) {
        const render::TextLayout fitted = render::FitText(msg, 36, 860, 220, metrics, 4);
        lines = fitted.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    // The loop above made this same call, so the fonts it needs are already open and no file
    // access is timed.
    const double ours =
        bench::MeanNs(200, [&] { benchmark::DoNotOptimize(render::FitText(msg, 36, 860, 220, metrics, 4)); });
    const double bare = bench::MeanNs(200, [&] { benchmark::DoNotOptimize(metrics.width(msg, 36)); });
    bench::ReportRatio(state, ours, bare);
    state.counters["lines"] = double(lines);
    state.counters["frame_share"] = ours / bench::kFrameBudgetNs;  // once per new text or box
    // Fonts are closed before the library shuts down; metrics must not be used after this, as it
    // measures through them.
    for (auto& [size, f] : fonts) TTF_CloseFont(f);
    TTF_Quit();
}
BENCHMARK(BM_FitPopupMessage)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
