// The weapon's side of a shot as the player sees it: the held gun (its own model at its own size,
// in sight while reloading, kicking and settling), the view's kick, muzzle flash light, impacts by
// what was hit, casings, and the bodies of the dead.
#include <nlohmann/json.hpp>

#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

#include "RenderTestSupport.h"
#include "platform/engine/Template.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Effects.h"
#include "platform/render/HeldModel.h"
#include "platform/render/NpcFigure.h"
#include "platform/render/Palette.h"
#include "platform/render/SceneBuilder.h"
#include "platform/render/SceneLook.h"
#include "platform/render/ShotWatcher.h"
#include "platform/render/ViewWeapon.h"

namespace {

using rendertest::FrontendFixture;
using rendertest::WorldFixture;

// Parses with exceptions off, so a missing or malformed file comes back as a discarded value
// instead of throwing. Callers have to test the result before they read from it.
nlohmann::json ReadJson(const std::string& relative) {
    std::ifstream in(std::string(MFPS_SOURCE_DIR) + "/content/" + relative);
    return nlohmann::json::parse(in, nullptr, false);
}

// The view-space box of a set of solids, from their corners.
struct Span {
    // Starts inside out, so the first corner replaces both ends; an empty set of solids leaves it
    // that way, with lo above hi.
    glm::vec3 lo{1e9f}, hi{-1e9f};
};
Span SpanOf(const std::vector<render::SolidDraw>& solids) {
    Span s;
    for (const render::SolidDraw& d : solids)
        for (int c = 0; c < 8; ++c) {
            // The three low bits of c pick the side on X, Y and Z of a unit cube about the origin:
            // c = 5, binary 101, gives (0.5, -0.5, 0.5).
            const glm::vec3 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f);
            // All eight corners are transformed because a turned box can have its extremes at any
            // of them.
            const glm::vec3 p = glm::vec3(d.model * glm::vec4(corner, 1.0f));
            s.lo = glm::min(s.lo, p);
            s.hi = glm::max(s.hi, p);
        }
    return s;
}

class HeldGunTest : public WorldFixture {};

TEST_F(HeldGunTest, EveryShippedWeaponIsHeldAsItsOwnModelAtItsOwnLength) {
    // The player's weapons as shipped: each names its model and the length it is held at.
    const nlohmann::json player = ReadJson("templates/Player.json");
    ASSERT_FALSE(player.is_discarded());
    std::vector<std::pair<std::string, float>> held;
    // A std::function, since the lambda has to call itself. It goes depth first, a node's own
    // components before its children, and also descends into a nested "object", so held follows
    // the order of the template. Missing keys fall back to empty values.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        if (!node.is_object()) return;
        for (const auto& c : node.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "HeldModel")
                held.push_back({c.value("model", ""), c.value("length", 0.0f)});
        for (const auto& child : node.value("children", nlohmann::json::array())) walk(child);
        if (node.contains("object")) walk(node["object"]);
    };
    walk(player);
    // Stops the test here if the count is off, because lengths[4] is read at the end; a weapon
    // added to the template needs this number changed too.
    ASSERT_EQ(held.size(), 5u);

    std::vector<float> lengths;
    for (const auto& [name, length] : held) {
        SCOPED_TRACE(name);
        const nlohmann::json data = ReadJson(name + ".json");
        ASSERT_TRUE(data.is_object());
        engine::Template model;
        model.SetData(data["object"], name);
        auto* gun = world.CreateGameObject(name)->AddComponent<kit::GunComponent>();
        auto* heldModel = gun->gameObject().AddComponent<render::HeldModel>();
        heldModel->model = &model;
        heldModel->length = length;
        // New for each weapon, as AppendViewWeapon adds to what is there and the count below must
        // cover one gun.
        std::vector<render::SolidDraw> boxes;
        render::AppendViewWeapon(*gun, 10.0f, boxes);
        ASSERT_EQ(boxes.size(), render::HeldModel::BoxesOf(model).size()) << "every part of the model";
        const Span span = SpanOf(boxes);
        // The barrel points along view Z, so the depth of the box is the length of the gun.
        EXPECT_NEAR(span.hi.z - span.lo.z, length, 0.01f) << "as long as the weapon, not the shop's size";
        // The flash comes from the front of the barrel.
        const math::Vector3 muzzle = render::MuzzleInView(*gun);
        // The muzzle must lie at the far end in depth, and the next two checks keep it between the
        // gun's lowest and highest points.
        EXPECT_NEAR(muzzle.z, span.hi.z, 0.01f);
        EXPECT_GT(muzzle.y, span.lo.y);
        EXPECT_LT(muzzle.y, span.hi.y);
        lengths.push_back(length);
    }
    EXPECT_LT(lengths[0], lengths[1]) << "the pistol is the shortest";
    EXPECT_LT(lengths[0], lengths[4]);
}

TEST_F(HeldGunTest, TheGunStaysInSightEmptyOrReloadingAndKicksThenSettles) {
    CameraAt({0, 1.6f, 0}, {0, 1.6f, 1})->AddComponent<render::Camera>();
    auto* gun = world.CreateGameObject("Rifle")->AddComponent<kit::GunComponent>();
    gun->bulletsPerClip = 30;
    gun->reloadTime = 1.0f;
    world.Step();
    // Taken once and reused for the later frames, which works because the camera doesn't move in
    // this test.
    const render::View view = render::FindMainView(world);
    const float aspect = 16.0f / 9.0f;
    // How far up the picture the gun reaches: the highest of its corners within the picture's
    // width, -1 the bottom edge, 1 the top.
    auto top = [&](const std::vector<render::SolidDraw>& boxes) {
        // Below the picture's bottom edge of -1, so a gun with no corner in view gives -2 and
        // fails the comparison instead of passing by accident.
        float highest = -2.0f;
        for (const render::SolidDraw& b : boxes)
            for (int c = 0; c < 8; ++c) {
                const glm::vec3 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f,
                                       (c & 4) ? 0.5f : -0.5f);
                // The solids are already in view space, so the projection is applied without a
                // view matrix.
                const glm::vec4 clip = view.Projection(aspect) * b.model * glm::vec4(corner, 1.0f);
                // A w of 0 or less means the corner is level with the eye or behind it, where the
                // division would fail or flip the sign. A corner beyond 1 in x lies outside the
                // left or right edge.
                if (clip.w <= 0.0f || std::fabs(clip.x / clip.w) > 1.0f) continue;
                highest = std::max(highest, clip.y / clip.w);
            }
        return highest;
    };
    // The picture runs from -1 to 1, a height of 2, so -0.75 is 0.25 / 2 = an eighth above the
    // bottom.
    constexpr float kInSight = -0.75f;  // the top of the gun at least an eighth of the way up
    render::SceneBuilder builder;
    gun->SetBulletsLeft(0);
    gun->SetAmmo(0);
    const float resting = top(builder.Build(world).weapon);
    EXPECT_GT(resting, kInSight) << "empty, nothing to load";

    // Gives the gun something to load; with the ammunition still at 0 from the check before, there
    // would be no reload to watch.
    gun->SetAmmo(60);
    ASSERT_TRUE(gun->TryReload());
    // Looks before it steps, so the samples fall at frames 0, 5 and so on up to 55: twelve views,
    // the first right after the reload starts.
    for (int frame = 0; frame < 60; frame += 5) {
        const auto weapon = builder.Build(world).weapon;
        EXPECT_GT(top(weapon), kInSight) << "reloading, frame " << frame;
        for (int i = 0; i < 5; ++i) world.Step();
    }

    // The kick: up at once, eased back, gone after its time, never past the rest pose.
    const float kicks[] = {render::KickAt(0.0f), render::KickAt(0.02f), render::KickAt(0.08f),
                           render::KickAt(0.15f), render::KickAt(render::kWeaponKickSeconds)};
    EXPECT_EQ(kicks[0], 1.0f);
    EXPECT_GT(kicks[0], kicks[1]);
    EXPECT_GT(kicks[1], kicks[2]);
    EXPECT_GT(kicks[2], kicks[3]);
    EXPECT_GT(kicks[3], 0.0f);
    EXPECT_EQ(kicks[4], 0.0f);
    // A negative age, a shot that lies in the future, gives no kick.
    EXPECT_EQ(render::KickAt(-1.0f), 0.0f);
}

TEST_F(HeldGunTest, AShotKicksThePictureButNotTheAim) {
    engine::GameObject* cam = CameraAt({0, 1.6f, 0}, {0, 1.6f, 1});
    cam->AddComponent<render::Camera>();
    auto* gun = world.CreateGameObject("Rifle")->AddComponent<kit::GunComponent>();
    world.Step();
    // Kept as the reference for the whole test: the kicked views are derived from it, and the
    // camera is compared with it afterwards.
    const render::View aim = render::FindMainView(world);
    EXPECT_LT(math::Angle(render::KickedView(world, aim).Forward(), aim.Forward()), 1e-3f) << "no shot yet";

    // Puts the shot 0.02 s in the past instead of firing. The kick has begun to ease by then, so
    // the lift is expected between half and all of kViewKickDegrees.
    gun->shootStartTime = world.time.Now() - 0.02f;
    const render::View kicked = render::KickedView(world, aim);
    const float lifted = math::Angle(kicked.Forward(), aim.Forward());
    EXPECT_GT(lifted, render::kViewKickDegrees * 0.5f);
    EXPECT_LE(lifted, render::kViewKickDegrees + 1e-3f);
    EXPECT_GT(kicked.Forward().y, aim.Forward().y) << "the view kicks up";
    EXPECT_LT(math::Angle(cam->transform().Forward(), aim.Forward()), 1e-3f)
        << "the camera the game aims with is left alone";
    for (int i = 0; i < 20; ++i) world.Step();
    EXPECT_LT(math::Angle(render::KickedView(world, aim).Forward(), aim.Forward()), 1e-3f) << "settled";
}

class ShotEffectsTest : public WorldFixture {
protected:
    // Remembers what it saw last, so one watcher has to serve the whole test.
    render::ShotWatcher watcher;
    kit::GunComponent* gun = nullptr;

    void SetUp() override {
        WorldFixture::SetUp();
        CameraAt({0, 1.6f, 0}, {0, 1.6f, 1})->AddComponent<render::Camera>();
        // No player: the gun shoots from its own object, here at the eye.
        engine::GameObject* rifle = world.CreateGameObject("Rifle");
        // The targets in these tests are centred on the same x 0 and height 1.6, so a level shot
        // along +Z meets them in the middle.
        rifle->transform().SetPosition({0, 1.6f, 0});
        gun = rifle->AddComponent<kit::GunComponent>();
        // With no spread the hit points can be checked to a centimetre.
        gun->inaccuracy = 0.0f;
        world.Step();
    }
    // The first look shows the watcher the gun before the pull, so the second can tell that a shot
    // is new. The result refers to the world's own effects: counts add up from one call to the
    // next, and a reference kept by a test goes on showing later changes.
    const render::Effects& Shoot() {
        watcher.Observe(world, render::FindMainView(world));
        gun->Fire();
        watcher.Observe(world, render::FindMainView(world));
        return render::Effects::Of(world);
    }
};

TEST_F(ShotEffectsTest, ImpactsAreSparksOnMetalDustElsewhereAndBloodOnSoldiers) {
    engine::GameObject* plate = Box("Plate", {0, 1.6f, 6}, {2, 2, 0.1f}, {0.5f, 0.5f, 0.5f, 1});
    plate->GetComponent<render::ShapeColor>()->material = render::Material::Metal;
    engine::GameObject* wall = Box("Wall", {0, 1.6f, 10}, {2, 2, 0.1f}, {0.5f, 0.5f, 0.5f, 1});
    wall->GetComponent<render::ShapeColor>()->material = render::Material::Brick;
    engine::GameObject* soldier = world.CreateGameObject("Soldier");
    soldier->AddComponent<kit::NpcHealth>();
    engine::GameObject* chest = Box("Chest", {0, 1.6f, 3}, {0.4f, 0.4f, 0.4f}, {1, 1, 1, 1});
    chest->transform().SetParent(&soldier->transform());
    // The hit zone marks the box as part of a body, and the health sits on its parent. That is
    // what gives blood here, as no material is set on it.
    chest->AddComponent<kit::HitZone>();

    EXPECT_EQ(render::ShotWatcher::ImpactFor(*plate), render::Effects::ImpactKind::Sparks);
    EXPECT_EQ(render::ShotWatcher::ImpactFor(*wall), render::Effects::ImpactKind::Dust);
    EXPECT_EQ(render::ShotWatcher::ImpactFor(*chest), render::Effects::ImpactKind::Blood);

    // Shot through the middle: the soldier first, then (him gone) the plate, then the wall.
    struct Case {
        engine::GameObject* gone;
        render::Effects::ImpactKind kind;
        float z;
        bool mark;
    } cases[] = {{nullptr, render::Effects::ImpactKind::Blood, 2.8f, false},
                 {soldier, render::Effects::ImpactKind::Sparks, 5.95f, true},
                 {plate, render::Effects::ImpactKind::Dust, 9.95f, true}};
    std::size_t marks = 0;
    for (const Case& c : cases) {
        // Earlier targets stay switched off, so by the third case both the soldier, with his
        // chest, and the plate are out of the way.
        if (c.gone) c.gone->SetActive(false);
        const render::Effects& fx = Shoot();
        ASSERT_FALSE(fx.Impacts().empty());
        const render::Effects::Impact& impact = fx.Impacts().back();
        EXPECT_EQ(impact.kind, c.kind);
        EXPECT_NEAR(impact.position.z, c.z, 0.01f);
        EXPECT_LT(impact.normal.z, -0.9f) << "the puff flies back towards the shooter";
        // Adds 0 or 1, giving running totals of 0, 1 and 2.
        marks += c.mark;
        EXPECT_EQ(fx.Marks().size(), marks) << "a soldier gets no wall mark";
    }
    // The world isn't stepped between the shots, so nothing has aged and the three sets simply add
    // up.
    EXPECT_EQ(render::Effects::Of(world).Flashes().size(), 3u);
    EXPECT_EQ(render::Effects::Of(world).Casings().size(), 3u);
    EXPECT_EQ(render::Effects::Of(world).Impacts().size(), 3u);

    // Nothing new without a new pull, and nothing at all for a shot into the open.
    watcher.Observe(world, render::FindMainView(world));
    EXPECT_EQ(render::Effects::Of(world).Impacts().size(), 3u);
    // The wall was the last target left, so the next shot strikes nothing: the impacts stay at 3
    // while the flashes go to 4.
    wall->SetActive(false);
    EXPECT_EQ(Shoot().Impacts().size(), 3u);
    EXPECT_EQ(render::Effects::Of(world).Flashes().size(), 4u) << "the flash shows all the same";
}

TEST_F(ShotEffectsTest, ACasingFliesOutToTheRightFallsAndIsGone) {
    const render::Effects& fx = Shoot();
    ASSERT_EQ(fx.Casings().size(), 1u);
    // A copy, so its launch values stay at hand after the effect has left the list. CasingPosition
    // works out from them where the casing is at the current time, which is why the same call
    // gives a different place later.
    const render::Effects::Casing casing = fx.Casings()[0];
    const math::Vector3 start = fx.CasingPosition(casing);
    EXPECT_GT(start.x, 0.0f) << "from the gun, right of the eye";
    EXPECT_LT(start.y, 1.6f);
    EXPECT_GT(casing.velocity.x, 0.5f) << "thrown to the right";

    render::SceneBuilder builder;
    // Counts by exact colour, which works because nothing else in this small world is drawn in
    // brass.
    auto brass = [&](const render::FrameScene& scene) {
        int n = 0;
        for (const render::SolidDraw& s : scene.solids) n += s.color == render::palette::kBrass;
        return n;
    };
    world.SetFixedStep(0.05);
    world.RunSeconds(0.5);
    const render::FrameScene scene = builder.Build(world);
    EXPECT_EQ(brass(scene), 1);
    EXPECT_LT(fx.CasingPosition(casing).y, start.y - 0.3f) << "it falls";
    // Together with the half second before, the casing is now 0.5 s past its lifetime.
    world.RunSeconds(render::Effects::kCasingSeconds);
    EXPECT_EQ(brass(builder.Build(world)), 0) << "a moment only";
}

}  // namespace

namespace {

class BodiesTest : public WorldFixture {
protected:
    render::SceneBuilder builder;

    // A guard facing +X, shown by a wave's spawn trigger, his body removed `removeAfter` s after death.
    kit::NpcBrain* Guard(engine::GameObject* wave, float removeAfter) {
        engine::GameObject* go = world.CreateGameObject("Guard");
        // The start at x 0, z 5 is what the checks on the lying body measure from.
        go->transform().SetPosition({0, 0, 5});
        go->transform().SetRotation(math::Euler(0, 90, 0));
        go->SetLayer(20);
        auto* body = go->AddComponent<physics::CapsuleCollider>();
        body->radius = 0.4f;
        body->height = 1.8f;
        // Half the height, so the capsule's bottom is at the object's origin and he stands on y 0.
        body->center = {0, 0.9f, 0};
        auto* brain = go->AddComponent<kit::NpcBrain>();
        brain->factionNum = 2;
        auto* health = go->AddComponent<kit::NpcHealth>();
        health->bodyRemoveDelay = removeAfter;
        brain->HealthComponent = health;
        // This list is what ties the guard to the wave, and it outlives him: his body is to be
        // shown until the wave object goes.
        wave->AddComponent<kit::SpawnTrigger>()->npcsToTrigger.push_back(go);
        return brain;
    }
    glm::vec3 Head(const render::FrameScene& scene) {
        // Reads the head of the first figure. This holds while no level colliders put solids in
        // front of it, and at() throws if the scene has no figure.
        return glm::vec3(scene.solids.at(std::size_t(render::FigurePart::Head)).model[3]);
    }
};

TEST_F(BodiesTest, TheDeadFallOverAFewFramesTheWayTheyFacedAndStayForTheWave) {
    engine::GameObject* wave = world.CreateGameObject("Wave 1");
    kit::NpcBrain* guard = Guard(wave, 2.0f);
    world.SetFixedStep(1.0 / 60.0);
    // Has to run before he is switched on: the trigger hides its guards when it starts, and would
    // otherwise hide him again.
    world.Step();
    guard->gameObject().SetActive(true);  // the wave shown (its trigger hid it at start)
    world.Step();
    // Also lets the builder see him on his feet before he is hit, so the fall has a standing pose
    // to start from.
    const glm::vec3 standing = Head(builder.Build(world));
    EXPECT_GT(standing.y, 1.4f);

    kit::DamageInfo shot;
    shot.amount = 500.0f;
    guard->HealthComponent.Get()->ApplyDamage(shot);
    ASSERT_FALSE(guard->IsAlive());
    // The fall: no frame drops the head more than a fifth of the way, and it ends on the ground.
    float previous = standing.y, biggestDrop = 0.0f;
    int frames = 0;
    // Ends when the head is below 0.45 m, or after 120 frames, 2 s at this step, so that a figure
    // that never falls can't hang the test. It builds after every step to catch a jump in any
    // single frame.
    for (; frames < 120 && previous > 0.45f; ++frames) {
        world.Step();
        const float y = Head(builder.Build(world)).y;
        biggestDrop = std::max(biggestDrop, previous - y);
        previous = y;
    }
    EXPECT_GT(frames, 12) << "a fall, not a jump to lying";
    // For a head that starts at 1.6 m the limit is (1.6 - 0.3) / 5 = 0.26 m in one frame.
    EXPECT_LT(biggestDrop, (standing.y - 0.3f) / 5.0f);
    world.RunSeconds(1.0);
    const glm::vec3 lying = Head(builder.Build(world));
    EXPECT_LT(lying.y, 0.45f);
    // He stood at x 0, so more than a metre sideways with z still near 5 means he fell along X.
    EXPECT_GT(std::fabs(lying.x - 0.0f), 1.0f) << "fallen along his facing (X), not turned to +Z";
    EXPECT_LT(std::fabs(lying.z - 5.0f), 0.5f);

    // The body is removed from the game: it still lies there for the wave.
    world.RunSeconds(2.0);
    ASSERT_EQ(world.FindObjectOfType<kit::NpcBrain>(), nullptr);
    render::FrameScene scene = builder.Build(world);
    ASSERT_EQ(scene.figures.size(), 1u);
    EXPECT_EQ(scene.figures[0].pose, render::PoseKind::Dead);
    EXPECT_LT(glm::distance(Head(scene), lying), 0.05f);
    // A second build in a row, to show that drawing the kept body does not use it up.
    EXPECT_EQ(builder.Build(world).figures.size(), 1u) << "every frame";

    world.Destroy(wave);
    world.Step();
    EXPECT_TRUE(builder.Build(world).figures.empty()) << "gone with its wave";
}

}  // namespace

namespace {

// The plain mean of the three channels, unweighted and without alpha: (0.3, 0.5, 0.8) gives about
// 0.53.
float Brightness(const math::Vector4& c) {
    return (c.r + c.g + c.b) / 3.0f;
}

class EffectPixelsTest : public FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // set-up would carry on with no window.
        if (IsSkipped()) return;
        look = world.CreateGameObject("Look")->AddComponent<render::SceneLook>();
        // Without fog the wall's colour doesn't depend on its distance.
        look->look.fogDensity = 0.0f;
        // The wall's near face looks to -Z, so this direction gives a cosine of about 0.2 / 1.02 =
        // 0.2, a dim wall on which added light shows clearly.
        look->look.sunDirection = glm::normalize(math::Vector3{0.0f, 1.0f, -0.2f});  // grazing the wall
        Box("Wall", {0, 1.6f, 2}, {12, 8, 0.1f}, {0.3f, 0.5f, 0.8f, 1});
        CameraAt({0, 1.6f, 0}, {0, 1.6f, 2})->AddComponent<render::Camera>();
    }
    render::SceneLook* look = nullptr;
};

TEST_F(EffectPixelsTest, AMuzzleFlashLightsTheWallInFrontOfIt) {
    // Drawn before the flash exists, as the baseline for the lit frame and for the one after it.
    const render::Pixels before = Frame();
    render::Effects::Of(world).AddMuzzleFlash({0.15f, 1.45f, 0.6f}, 0.14f);
    frontend.PumpEvents(world);
    frontend.Draw(world);
    const render::Pixels lit = frontend.ReadPixels();
    EXPECT_GT(frontend.LastScene().flashLight.color.r, 1.0f);
    // Away from the flash's own sprite, on the bare wall.
    for (const auto& [x, y] : {std::pair{40, 40}, std::pair{60, 150}, std::pair{280, 30}})
        EXPECT_GT(Brightness(lit.AtScreen(x, y)), Brightness(before.AtScreen(x, y)) + 0.08f)
            << x << ", " << y;
    // Gone with the flash.
    world.SetFixedStep(0.05);
    // Six steps of 0.05 s, after which the flash has to be over.
    world.RunSeconds(0.3);
    const render::Pixels after = Frame();
    // Tighter than the 0.08 gained above, so a remainder of the flash light would be noticed.
    EXPECT_NEAR(Brightness(after.AtScreen(40, 40)), Brightness(before.AtScreen(40, 40)), 0.02f);
}

TEST_F(EffectPixelsTest, ImpactsShowWhereTheShotStruckInTheirOwnColours) {
    // Replaces the grazing sun from SetUp: the cosine is now about 1 / 1.04 = 0.96, so the wall is
    // bright enough for blood to show as darker.
    look->look.sunDirection = glm::normalize(math::Vector3{0.0f, 0.3f, -1.0f});  // the wall in full sun
    const render::Pixels bare = Frame();
    const math::Vector4 wall = bare.AtScreen(kWidth / 2, kHeight / 2);
    using Kind = render::Effects::ImpactKind;
    for (Kind kind : {Kind::Sparks, Kind::Dust, Kind::Blood}) {
        // Removes the puff of the previous kind, which would otherwise mix its colour into this
        // one at the same spot.
        render::Effects::Of(world).Clear();
        // The wall is 0.1 thick about z 2, so its face is at 1.95 and the impact sits 0.01 in
        // front of it.
        render::Effects::Of(world).AddImpact({0, 1.6f, 1.94f}, {0, 0, -1}, kind);
        frontend.PumpEvents(world);
        frontend.Draw(world);
        const math::Vector4 c = frontend.ReadPixels().AtScreen(kWidth / 2, kHeight / 2);
        switch (kind) {
            case Kind::Sparks:
                EXPECT_GT(Brightness(c), Brightness(wall) + 0.2f) << "sparks are light";
                EXPECT_GT(c.r, wall.r + 0.3f);
                break;
            case Kind::Dust:
                // The wall has little red and much blue, so red going up and blue going down
                // together show the dust's own colour and not just more light.
                EXPECT_GT(c.r, wall.r + 0.15f) << "dust is sandy over the blue wall";
                EXPECT_LT(c.b, wall.b - 0.1f);
                break;
            case Kind::Blood:
                // Compares two channels of the same pixel: the wall has less red than green, so a
                // clear lead of red can only come from the puff.
                EXPECT_GT(c.r, c.g + 0.2f) << "blood is red";
                EXPECT_LT(Brightness(c), Brightness(wall));
                break;
        }
        // A little way off the centre the wall still shows: a puff, not a screen full.
        EXPECT_LT(glm::distance(glm::vec3(frontend.ReadPixels().AtScreen(kWidth / 2 + 60, kHeight / 2)),
                                glm::vec3(bare.AtScreen(kWidth / 2 + 60, kHeight / 2))),
                  0.05f);
    }
}

}  // namespace
