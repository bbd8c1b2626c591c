/*
 * Sets up small worlds and checks the FrameScene that SceneBuilder makes of them: solids, meshes,
 * figures, the held weapon, effect quads and debug lines. The usual path is to create objects,
 * build, change one thing in the world and build again with the same builder. That builder carries
 * figure state from one build to the next, so in the animation tests the order of world steps and
 * builds is part of the test. Several checks index into the solids by creation order or by figure
 * part, which is why the counts are asserted first.
 */
#include <glm/gtc/matrix_transform.hpp>

#include "RenderTestSupport.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcHealth.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Effects.h"
#include "platform/render/NpcFigure.h"
#include "platform/render/Palette.h"
#include "platform/render/SceneBuilder.h"

namespace {

using rendertest::WorldFixture;

// The fourth column of a glm matrix holds the translation, which is the middle of the shape.
glm::vec3 Center(const render::SolidDraw& s) {
    return glm::vec3(s.model[3]);
}
// The length of each of the first three columns is the scale on that axis whatever the rotation; a
// mirrored axis would still read as positive.
glm::vec3 Extent(const render::SolidDraw& s) {
    return {glm::length(glm::vec3(s.model[0])), glm::length(glm::vec3(s.model[1])),
            glm::length(glm::vec3(s.model[2]))};
}

class SceneBuilderTest : public WorldFixture {
protected:
    render::SceneBuilder builder;

    // The position passed in is where the feet stand: the capsule is 2 m tall with its centre 1 m
    // up, so it reaches from the object's origin to 2 m above it.
    kit::NpcBrain* Npc(const std::string& name, const math::Vector3& feet, int faction) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(feet);
        go->SetLayer(20);
        auto* body = go->AddComponent<physics::CapsuleCollider>();
        body->radius = 0.4f;
        body->height = 2.0f;
        body->center = {0.0f, 1.0f, 0.0f};
        // A hit zone below it: drawn by the figure, not as a sphere.
        engine::GameObject* head = world.CreateGameObject("Head", go);
        head->transform().SetLocalPosition({0, 1.8f, 0});
        head->SetLayer(13);
        head->AddComponent<physics::SphereCollider>()->radius = 0.15f;
        auto* brain = go->AddComponent<kit::NpcBrain>();
        brain->factionNum = faction;
        return brain;
    }
};

TEST_F(SceneBuilderTest, LevelCollidersBecomeShapesAtTheirPoseAndSize) {
    engine::GameObject* crate = Box("Crate", {2, 0.5f, 3}, {1, 2, 3}, {0.9f, 0.2f, 0.1f, 1});
    // Doubles local X alone, so the 1 x 2 x 3 box has to come out as 2 x 2 x 3.
    crate->transform().SetLocalScale({2, 1, 1});
    crate->transform().SetRotation(math::Euler(0, 90, 0));

    engine::GameObject* pillar = world.CreateGameObject("Pillar");
    pillar->SetLayer(10);
    pillar->transform().SetPosition({-3, 2, 0});
    auto* capsule = pillar->AddComponent<physics::CapsuleCollider>();
    capsule->radius = 0.5f;
    // With radius 0.5 the caps take 0.5 m at each end: the cylinder is 3 - 2 * 0.5 = 2 m tall, and
    // the cap centres lie 1 m above and below y 2, at 3 and 1.
    capsule->height = 3.0f;

    engine::GameObject* ramp = world.CreateGameObject("Ramp");
    ramp->AddComponent<physics::MeshCollider>()->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, {0, 1, 2});

    // Left out: triggers, the player's colliders, hidden ones.
    auto* trigger = world.CreateGameObject("Zone")->AddComponent<physics::SphereCollider>();
    trigger->isTrigger = true;
    engine::GameObject* player = world.CreateGameObject("FPS Player");
    player->SetLayer(11);
    player->AddComponent<physics::CapsuleCollider>();
    // The colour's alpha of 0 is what makes this one hidden.
    Box("Blocker", {0, 0, 9}, {1, 1, 1}, {1, 1, 1, 0});

    const render::FrameScene scene = builder.Build(world);
    // The ramp is not counted here, as mesh colliders go into the scene's separate mesh list. The
    // crate was created first and is expected at index 0.
    ASSERT_EQ(scene.solids.size(), 1u + 3u) << "the crate and the capsule's three parts";
    const render::SolidDraw& box = scene.solids[0];
    EXPECT_EQ(box.primitive, render::Primitive::Box);
    EXPECT_EQ(box.color, (math::Vector4{0.9f, 0.2f, 0.1f, 1}));
    EXPECT_NEAR(glm::distance(Center(box), glm::vec3(2, 0.5f, 3)), 0.0f, 1e-4f);
    const glm::vec3 size = Extent(box);
    EXPECT_NEAR(size.x, 2.0f, 1e-4f);
    EXPECT_NEAR(size.y, 2.0f, 1e-4f);
    EXPECT_NEAR(size.z, 3.0f, 1e-4f);
    // Turned by 90 degrees of yaw: the box's local X (2 m) lies along the world's -Z.
    const glm::vec3 xAxis = glm::normalize(glm::vec3(box.model[0]));
    // The absolute value accepts either direction along Z; only the axis is checked.
    EXPECT_NEAR(std::fabs(xAxis.z), 1.0f, 1e-4f);

    EXPECT_EQ(scene.solids[1].primitive, render::Primitive::Cylinder);
    EXPECT_NEAR(Extent(scene.solids[1]).y, 2.0f, 1e-4f) << "3 m tall less the two caps";
    EXPECT_EQ(scene.solids[2].primitive, render::Primitive::Sphere);
    EXPECT_NEAR(Center(scene.solids[2]).y, 3.0f, 1e-4f);
    EXPECT_NEAR(Center(scene.solids[3]).y, 1.0f, 1e-4f);
    EXPECT_EQ(scene.solids[1].color, render::palette::ForLayer(10, "Pillar"));

    ASSERT_EQ(scene.meshes.size(), 1u);
    EXPECT_EQ(scene.meshes[0].shape->indices.size(), 3u);
    const std::uint64_t hash = scene.meshes[0].contentHash;
    // One vertex moves from x 1 to x 2 while the vertex and index counts stay the same, so the
    // hash has to depend on the positions themselves.
    ramp->GetComponent<physics::MeshCollider>()->SetMesh({{0, 0, 0}, {2, 0, 0}, {0, 1, 1}}, {0, 1, 2});
    EXPECT_NE(builder.Build(world).meshes[0].contentHash, hash) << "a new mesh rebuilds its buffers";
}

TEST_F(SceneBuilderTest, TheViewsOwnRigIsNotDrawn) {
    engine::GameObject* body = world.CreateGameObject("Body");
    body->AddComponent<physics::BoxCollider>();
    // Being the camera's parent is what keeps the body's box out of the scene; the wall is the
    // control that still gets drawn.
    engine::GameObject* cam = world.CreateGameObject("Main Camera", body);
    cam->AddComponent<render::Camera>();
    Box("Wall", {0, 0, 5}, {4, 4, 1}, {0.5f, 0.5f, 0.5f, 1});
    const render::FrameScene scene = builder.Build(world);
    ASSERT_EQ(scene.solids.size(), 1u);
    EXPECT_NEAR(Center(scene.solids[0]).z, 5.0f, 1e-4f);
}

TEST_F(SceneBuilderTest, NpcsAreFiguresInTheirFactionColourPosedByTheirAnimation) {
    // Stands at y 1 rather than 0, so the check on the feet below can't pass with a default of
    // zero. It has no Animation, which is the case that gives the Idle pose.
    kit::NpcBrain* friendly = Npc("Ally", {0, 1, 0}, 1);
    kit::NpcBrain* enemy = Npc("Enemy", {4, 0, 0}, 2);
    auto walk = anim::AnimationClip::Make("Walk", 1.2f, anim::WrapMode::Loop);
    auto shoot = anim::AnimationClip::Make("Shoot", 0.5f, anim::WrapMode::Loop);
    auto* animation = enemy->gameObject().AddComponent<anim::Animation>();
    animation->AddClip(walk.get());
    animation->AddClip(shoot.get());
    animation->Play("Walk");

    render::FrameScene scene = builder.Build(world);
    ASSERT_EQ(scene.figures.size(), 2u);
    EXPECT_EQ(scene.solids.size(), std::size_t(2 * render::kFigureBoxes))
        << "no body capsule or hit zone drawn";
    EXPECT_EQ(scene.figures[0].pose, render::PoseKind::Idle);
    EXPECT_EQ(scene.figures[1].pose, render::PoseKind::Walk);
    EXPECT_EQ(scene.figures[1].stateName, "Walk");
    // Fitted to the body capsule: feet at its bottom, as tall as it.
    EXPECT_NEAR(scene.figures[0].feet.y, 1.0f, 1e-4f);
    EXPECT_NEAR(scene.figures[0].height, 2.0f, 1e-4f);
    // A figure's boxes lie together in part order, so the second figure's torso comes kFigureBoxes
    // places after the first's.
    const std::size_t torso = std::size_t(render::FigurePart::Torso);
    EXPECT_EQ(scene.solids[torso].color, render::palette::ForFaction(1));
    EXPECT_EQ(scene.solids[render::kFigureBoxes + torso].color, render::palette::ForFaction(2));

    // A fade of 0 seconds makes Shoot the current state at once, so the next build can be checked
    // without a step.
    animation->CrossFade("Shoot", 0.0f);
    scene = builder.Build(world);
    EXPECT_EQ(scene.figures[1].pose, render::PoseKind::Shoot);

    // No hit points left: dead, whatever the animation shows; it keeps its size after its body
    // collider went off.
    auto* health = friendly->gameObject().AddComponent<kit::NpcHealth>();
    friendly->HealthComponent = health;
    world.Step();
    kit::DamageInfo hit;
    hit.amount = 1000.0f;
    health->ApplyDamage(hit);
    ASSERT_FALSE(friendly->IsAlive());
    // The earlier builds fitted the figure to this capsule. With it off, the height of 2 and the
    // feet at 1 have to come from what the builder kept.
    friendly->GetComponent<physics::CapsuleCollider>()->SetEnabled(false);
    scene = builder.Build(world);
    EXPECT_EQ(scene.figures[0].pose, render::PoseKind::Dead);
    EXPECT_NEAR(scene.figures[0].height, 2.0f, 1e-4f);
    EXPECT_NEAR(scene.figures[0].feet.y, 1.0f, 1e-4f);
}

TEST_F(SceneBuilderTest, APoseChangeBlendsAndAHitJoltsTheFigureForAMoment) {
    kit::NpcBrain* npc = Npc("Guard", {0, 0, 0}, 2);
    auto idle = anim::AnimationClip::Make("Idle", 3.0f, anim::WrapMode::Loop);
    auto shoot = anim::AnimationClip::Make("Shoot", 0.5f, anim::WrapMode::Loop);
    auto* animation = npc->gameObject().AddComponent<anim::Animation>();
    animation->AddClip(idle.get());
    animation->AddClip(shoot.get());
    animation->Play("Idle");
    auto* health = npc->gameObject().AddComponent<kit::NpcHealth>();
    npc->HealthComponent = health;
    // Each call is a full build, so it also moves the builder's own record of the figure forward;
    // adding or dropping a call can change later results.
    auto barrelHeight = [&] {
        const render::FrameScene scene = builder.Build(world);
        return Center(scene.solids[std::size_t(render::FigurePart::RifleBarrel)]).y;
    };
    world.Step();
    const float lowered = barrelHeight();

    // Raising the rifle takes a quarter of a second, not one frame: a tenth of a second in, it is
    // on its way.
    animation->CrossFade("Shoot", 0.0f);
    world.Step();
    // The result is dropped on purpose: the builder has to meet the new pose here, before the six
    // steps, so that the blend is under way when it is next measured.
    barrelHeight();
    for (int i = 0; i < 6; ++i) world.Step();
    const float started = barrelHeight();
    // If six steps are a tenth of a second, thirty more are half a second, well past the
    // quarter-second blend.
    for (int i = 0; i < 30; ++i) world.Step();
    const float raised = barrelHeight();
    EXPECT_GT(raised, lowered + 0.1f) << "shooting holds the rifle at the shoulder";
    // With a lowered barrel at 1.00 and a raised one at 1.20, for example, the value on the way
    // would have to lie between 1.02 and 1.15.
    EXPECT_GT(started, lowered + 0.02f) << "the blend has begun";
    EXPECT_LT(started, raised - 0.05f) << "but the rifle did not jump up";

    // A hit: jolted for a moment, then back to shooting.
    kit::DamageInfo hit;
    // Small enough to leave him alive, as a dead figure would show Dead instead of Hit.
    hit.amount = 10.0f;
    health->ApplyDamage(hit);
    ASSERT_TRUE(npc->IsAlive());
    world.Step();
    EXPECT_EQ(builder.Build(world).figures[0].pose, render::PoseKind::Hit);
    for (int i = 0; i < 40; ++i) world.Step();
    // Nothing restarts the clip: Shoot kept playing under the jolt, so its pose returns by itself.
    EXPECT_EQ(builder.Build(world).figures[0].pose, render::PoseKind::Shoot);
}

TEST_F(SceneBuilderTest, TheDrawnGunIsHeldInViewOnlyFromAPlayersView) {
    engine::GameObject* gunObject = world.CreateGameObject("Rifle");
    auto* gun = gunObject->AddComponent<kit::GunComponent>();
    EXPECT_TRUE(builder.Build(world).weapon.empty()) << "the overview holds no gun";

    CameraAt({0, 1.6f, 0}, {0, 1.6f, 1})->AddComponent<render::Camera>();
    render::FrameScene scene = builder.Build(world);
    ASSERT_FALSE(scene.weapon.empty());
    // Low and to the right, in front of the eye.
    const glm::vec3 receiver = Center(scene.weapon[0]);
    EXPECT_GT(receiver.x, 0.0f);
    EXPECT_LT(receiver.y, 0.0f);
    EXPECT_GT(receiver.z, 0.0f);

    // Just after a trigger pull it kicks back towards the eye.
    gun->shootStartTime = world.time.Now();
    EXPECT_LT(Center(builder.Build(world).weapon[0]).z, receiver.z);

    gunObject->SetActive(false);
    EXPECT_TRUE(builder.Build(world).weapon.empty()) << "a holstered gun is not shown";
}

TEST_F(SceneBuilderTest, EffectsAndDebugDrawingAreGathered) {
    render::Effects& effects = render::Effects::Of(world);
    effects.AddMuzzleFlash({0, 1, 2});
    // The mark's normal points to -Z, and the quad is moved 0.01 along it: 5 - 0.01 = 4.99.
    effects.AddHitMark({0, 0, 5}, {0, 0, -1});
    render::FrameScene scene = builder.Build(world);
    ASSERT_EQ(scene.quads.size(), 2u);
    EXPECT_TRUE(scene.quads[0].additive);
    EXPECT_FALSE(scene.quads[1].additive);
    EXPECT_NEAR(scene.quads[1].center.z, 4.99f, 1e-4f) << "lifted off the wall it marks";

    world.debugDraw.DrawLine({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});  // off: not recorded
    world.debugDraw.SetEnabled(true);
    world.debugDraw.DrawLine({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});
    world.debugDraw.DrawWireSphere({0, 0, 0}, 2.0f, {0, 1, 0, 1});
    scene = builder.Build(world);
    // One line plus three circles of 24 segments makes 73; had the line drawn while disabled been
    // kept, it would be 74.
    ASSERT_EQ(scene.lines.size(), 1u + 3u * 24u);
    // Index 0 is the single line, so the loop starts after it. The sphere sits at the origin, so a
    // point's length is its distance from the centre, the radius 2.
    for (std::size_t i = 1; i < scene.lines.size(); ++i)
        EXPECT_NEAR(glm::length(scene.lines[i].from), 2.0f, 1e-4f);

    world.SetFixedStep(0.1);
    // Half a second beyond the life of a mark, so a step that ends slightly early can't leave it
    // in the scene.
    world.RunSeconds(render::Effects::kMarkSeconds + 0.5);
    EXPECT_TRUE(builder.Build(world).quads.empty()) << "faded effects are dropped";
}

}  // namespace
