// The look of the 3D view read back from the screen: faces lit apart, shadows, material patterns,
// and the scene data that chooses them.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "RenderTestSupport.h"
#include "platform/engine/Template.h"
#include "platform/kit/GunComponent.h"
#include "platform/render/Camera.h"
#include "platform/render/HeldModel.h"
#include "platform/render/Materials.h"
#include "platform/render/SceneBuilder.h"
#include "platform/render/SceneLook.h"
#include "platform/render/ViewWeapon.h"
#include "support/ResultCheck.h"

namespace {

using rendertest::FrontendFixture;
using rendertest::WorldFixture;

// The plain mean of red, green and blue, alpha left out: (1, 0.5, 0) gives 0.5. The thresholds
// below are differences on this 0 to 1 scale.
float Brightness(const math::Vector4& c) {
    return (c.r + c.g + c.b) / 3.0f;
}

// Tests place solids and one sun, add a camera, call Frame() and then compare pixels found through
// PixelAt. Each Sun call creates another "Look" object, so a test calls it once.
class LookTest : public FrontendFixture {
protected:
    engine::GameObject* Solid(const std::string& name, const math::Vector3& center, const math::Vector3& size,
                              render::Material material, const math::Vector4& color = {0.8f, 0.8f, 0.8f, 1}) {
        engine::GameObject* go = Box(name, center, size, color);
        // Box has already added the ShapeColor, so the lookup finds one.
        go->GetComponent<render::ShapeColor>()->material = material;
        return go;
    }
    void Sun(const math::Vector3& towards) {
        auto* look = world.CreateGameObject("Look")->AddComponent<render::SceneLook>();
        // The vector points from the scene to the sun, not along the light, and must not be zero,
        // since a zero vector has no unit form.
        look->look.sunDirection = glm::normalize(towards);
        // Without fog a surface's brightness does not change with its distance, so near and far
        // samples can be compared.
        look->look.fogDensity = 0.0f;
    }
    // The pixel where a world point shows in the last frame.
    math::Vector4 PixelAt(const render::Pixels& px, const math::Vector3& world) {
        // The projection uses the view of the last drawn frame, so px must come from that same
        // frame; an older picture would be read at the wrong place.
        const auto at = frontend.LastScene().view.WorldToScreen(world, kWidth, kHeight);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. A point that does not project marks the test failed and reads
        // as zero.
        EXPECT_TRUE(at.has_value());
        return at ? px.AtScreen(int(at->x), int(at->y)) : math::Vector4{0.0f};
    }
};

TEST_F(LookTest, TwoFacesOfABoxTurnedToTheSunDifferentlyShowApart) {
    // Seen across its corner: the -Z face half turned to the sun, the -X face turned away.
    Sun({0.3f, 0.6f, -1.0f});
    Solid("Block", {0, 1, 0}, {2, 2, 2}, render::Material::Plain);
    CameraAt({-4, 1.5f, -4}, {0, 1, 0})->AddComponent<render::Camera>();
    const render::Pixels px = Frame();
    // Both points lie on the box's surface, which spans -1 to 1 in x and z. The sun vector has
    // length about 1.2, so its cosine to the -Z face is about 0.83 and to the -X face about -0.25:
    // only the first gets direct sun.
    const math::Vector4 front = PixelAt(px, {0.5f, 1.0f, -1.0f}), side = PixelAt(px, {-1.0f, 1.0f, -0.5f});
    EXPECT_GT(Brightness(front), Brightness(side) + 0.15f) << "the face to the sun is brighter";
    EXPECT_GT(Brightness(side), 0.08f) << "the face away from the sun still has the sky's light";
}

TEST_F(LookTest, ABoxThrowsAShadowOnTheFloorUnderIt) {
    Sun({0.0f, 1.0f, 0.0f});  // the sun straight overhead: the shadow lies right under the box
    // Centred at -0.5 and 1 thick, the floor has its top at y = 0, the height of the sampled
    // points.
    Solid("Floor", {0, -0.5f, 0}, {80, 1, 80}, render::Material::Plain);
    // Covers x -1 to 1 and z 3 to 5, so (0, 0, 4) lies under it and (2.5, 0, 4) is 1.5 clear of
    // its edge. Its underside at 2.35 is above the camera at 1, so it does not hide the floor
    // being sampled.
    engine::GameObject* shelf = Solid("Shelf", {0, 2.5f, 4}, {2, 0.3f, 2}, render::Material::Plain);
    CameraAt({0, 1.0f, -2}, {0, 0, 4})->AddComponent<render::Camera>();
    render::Pixels px = Frame();
    const math::Vector4 under = PixelAt(px, {0, 0, 4}), open = PixelAt(px, {2.5f, 0, 4});
    EXPECT_LT(Brightness(under), Brightness(open) - 0.15f) << "shadowed under the shelf";
    EXPECT_GT(frontend.LastStats().shadowCasters, 0);

    // The same spot once the shelf has gone: lit like the rest of the floor.
    shelf->transform().SetPosition({20, 2.5f, 40});
    // The picture already read does not follow the world, so the moved shelf needs a new frame.
    // Its shadow now falls near (20, 0, 40), far from both samples.
    px = Frame();
    EXPECT_NEAR(Brightness(PixelAt(px, {0, 0, 4})), Brightness(PixelAt(px, {2.5f, 0, 4})), 0.04f);
}

TEST_F(LookTest, WhatLiesOutsideTheViewIsNotDrawnButStillCastsItsShadowIntoIt) {
    // The sun overhead; a shelf high above the camera, out of its sight, shadows the floor in view.
    Sun({0.0f, 1.0f, 0.0f});
    Solid("Floor", {0, -0.5f, 0}, {80, 1, 80}, render::Material::Plain);
    Solid("Shelf", {0, 6.0f, 4}, {2, 0.3f, 2}, render::Material::Plain);
    // At z = -10, behind a camera that stands at z = -2 and looks towards +Z.
    Solid("Behind", {0, 1.0f, -10}, {1, 1, 1}, render::Material::Plain);
    CameraAt({0, 1.0f, -2}, {0, 0, 4})->AddComponent<render::Camera>();
    const render::Pixels px = Frame();
    EXPECT_LT(Brightness(PixelAt(px, {0, 0, 4})), Brightness(PixelAt(px, {2.5f, 0, 4})) - 0.15f)
        << "the shelf's shadow on the floor";
    const render::SceneRenderer::Stats& stats = frontend.LastStats();
    // The three solids split into one drawn and two culled. Culling by the camera must not remove
    // shadow casters, or the shadow checked above would vanish with the shelf.
    EXPECT_EQ(stats.solids, 1) << "only the floor is in view";
    EXPECT_EQ(stats.culled, 2);
    EXPECT_EQ(stats.shadowCasters, 2) << "the shelf and the box behind are both under the sun's map";
}

TEST_F(LookTest, TheSkyShowsTheSunWhereItStands) {
    Sun({0.3f, 0.5f, 1.0f});
    // The target is one unit from the camera along the same direction given to Sun, which puts the
    // sun at the centre pixel.
    CameraAt({0, 1, 0}, glm::vec3(0, 1, 0) + glm::normalize(glm::vec3(0.3f, 0.5f, 1.0f)))
        ->AddComponent<render::Camera>();
    const render::Pixels px = Frame();
    // Same column for both samples: the centre row, and row 176 of 180, far enough from the disc
    // to show plain sky.
    const math::Vector4 sun = px.AtScreen(kWidth / 2, kHeight / 2),
                        sky = px.AtScreen(kWidth / 2, kHeight - 4);
    EXPECT_GT(Brightness(sun), 0.9f) << "the sun's disc in the middle of the view";
    EXPECT_LT(Brightness(sky), Brightness(sun) - 0.2f);
    EXPECT_GT(sky.b, sky.r) << "blue sky away from it";
}

TEST_F(LookTest, MaterialsShowTheirPatternAndPlainShowsNone) {
    // A wall filling the view face on, lit evenly; a column and a row of pixels across its middle.
    const struct {
        render::Material material;
        // The least gap between the brightest and darkest sample. Plain's value is not read; it is
        // held to an upper bound of 0.03 instead.
        float minSpread;
    } cases[] = {
        {render::Material::Brick, 0.15f},    {render::Material::Wood, 0.10f},
        {render::Material::Concrete, 0.04f}, {render::Material::Metal, 0.05f},
        {render::Material::Plain, 0.0f},
    };
    Sun({0.0f, 0.3f, -1.0f});
    // The near face is at z = 2.5 and spans 12 by 8, square to the camera. Being flat, it takes
    // the sun at one angle all over, so differences in brightness come from the material.
    engine::GameObject* wall = Solid("Wall", {0, 1, 3}, {12, 8, 1}, render::Material::Plain);
    CameraAt({0, 1, 0}, {0, 1, 3})->AddComponent<render::Camera>();
    for (const auto& c : cases) {
        // The same wall is given each material in turn, and the next Frame() draws it anew.
        wall->GetComponent<render::ShapeColor>()->material = c.material;
        const render::Pixels px = Frame();
        // Starts at the opposite ends of the range so that the samples set both bounds.
        float lo = 1.0f, hi = 0.0f;
        // Takes 60 pixels down a column and 60 along a row. A pattern of stripes can look even
        // along one direction, but the other then crosses it.
        for (int i = -30; i < 30; ++i)
            for (const math::Vector4& c : {px.AtScreen(kWidth / 2 + 7, kHeight / 2 + i),
                                           px.AtScreen(kWidth / 2 + i, kHeight / 2 + 7)}) {
                lo = std::min(lo, Brightness(c));
                hi = std::max(hi, Brightness(c));
            }
        // Here c is the case again; the pixel of the same name ended with the inner loop.
        if (c.material == render::Material::Plain)
            EXPECT_LT(hi - lo, 0.03f) << "plain is one even colour";
        else
            EXPECT_GT(hi - lo, c.minSpread) << render::MaterialName(c.material) << " shows its pattern";
    }
}

// Needs no window: the scene is loaded and built into a FrameScene but not drawn, so these tests
// also run where no GL context can be made.
class LookData : public WorldFixture {};

TEST_F(LookData, TheSceneLookAndMaterialsComeFromSceneData) {
    // nlohmann reads a braced list as an object when each element is a pair starting with a
    // string, and as an array otherwise. The extra braces around the objects and components are
    // what make them arrays, even with one entry.
    const nlohmann::json scene = {
        {"kind", "scene"},
        {"objects",
         {{{"name", "Look"},
           {"components",
            {{{"type", "SceneLook"},
              {"sunDirection", {1, 1, 0}},
              {"sunColor", "#FF8000"},
              {"skyTop", {0.1, 0.2, 0.3}},
              {"fogDensity", 0.02}}}}},
          {{"name", "Old Crate"},
           {"components", {{{"type", "BoxCollider"}}, {{"type", "ShapeColor"}, {"material", "Metal"}}}}},
          {{"name", "Crate"}, {"components", {{{"type", "BoxCollider"}}}}}}}};
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Looks")));
    world.Step();
    render::SceneBuilder builder;
    const render::FrameScene frame = builder.Build(world);
    // (1, 1, 0) divided by its length, the square root of 2, gives 0.7071 in x.
    EXPECT_NEAR(frame.look.sunDirection.x, 0.7071f, 1e-3f) << "made a unit vector";
    // The middle byte of #FF8000 is 0x80, or 128, and is only divided by 255, with no gamma
    // conversion.
    EXPECT_NEAR(frame.look.sunColor.g, 128.0f / 255.0f, 1e-3f);
    EXPECT_FLOAT_EQ(frame.look.skyTop.b, 0.3f);
    EXPECT_FLOAT_EQ(frame.look.fogDensity, 0.02f);
    EXPECT_FLOAT_EQ(frame.look.exposure, render::Look{}.exposure) << "what is left out keeps its default";
    // ASSERT, because the next lines index the list. The "Look" object has no collider and gives
    // no solid.
    ASSERT_EQ(frame.solids.size(), 2u);
    // "Old Crate" would be wood by its name, so this shows that a material in the data wins over
    // the name.
    EXPECT_EQ(frame.solids[0].material, render::Material::Metal) << "named in the data";
    EXPECT_EQ(frame.solids[1].material, render::Material::Wood) << "by its name";
}

TEST_F(LookData, BadLookValuesFailTheLoadNamingTheField) {
    // Wraps one component in an otherwise minimal scene, so a failed load can be put down to that
    // component.
    auto scene = [](nlohmann::json component) {
        return nlohmann::json{{"kind", "scene"}, {"objects", {{{"name", "X"}, {"components", {component}}}}}};
    };
    // The sun may not point down, and a zero direction cannot be made a unit vector. An unknown
    // material name must be answered with the list of known ones, and a number in place of a name
    // with the field's name.
    const struct {
        nlohmann::json component;
        const char* says;
    } bad[] = {
        {{{"type", "SceneLook"}, {"sunDirection", {0, -1, 0}}}, "sunDirection"},
        {{{"type", "SceneLook"}, {"sunDirection", {0, 0, 0}}}, "sunDirection"},
        {{{"type", "SceneLook"}, {"fogDensity", -0.1}}, "fogDensity"},
        {{{"type", "SceneLook"}, {"exposure", 0}}, "exposure"},
        {{{"type", "SceneLook"}, {"skyTop", "blue"}}, "skyTop"},
        {{{"type", "ShapeColor"}, {"material", "marble"}}, "known: plain, concrete, brick"},
        {{{"type", "ShapeColor"}, {"material", 3}}, "material"},
    };
    for (const auto& b : bad) {
        const engine::Result<void> loaded = world.LoadSceneFromData(scene(b.component), "Bad");
        EXPECT_FALSE(loaded) << b.component.dump();
        EXPECT_NE(loaded.Error().find(b.says), std::string::npos) << loaded.Error();
    }
}

TEST(Materials, DefaultsByNameThenLayer) {
    // The name comes first: "Crate7" is wood on layer 10, where "Rock", a name that decides
    // nothing, falls back to ground. The same "Rock" gives concrete on layer 0 and plain on layer
    // 5.
    const struct {
        int layer;
        const char* name;
        render::Material want;
    } cases[] = {
        {0, "S1 Sandbags", render::Material::Cloth},  {0, "Floor", render::Material::Ground},
        {0, "Dune 3", render::Material::Sand},        {10, "Crate7", render::Material::Wood},
        {0, "Barrels", render::Material::Metal},      {0, "Old Brick House", render::Material::Brick},
        {0, "WallNorth", render::Material::Concrete}, {10, "Rock", render::Material::Ground},
        {0, "Rock", render::Material::Concrete},      {5, "Rock", render::Material::Plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render::DefaultMaterial(c.layer, c.name), c.want) << c.name << " on layer " << c.layer;
    // Each material's name must lead back to it, so a material counted in kMaterialCount needs its
    // own name that MaterialByName knows.
    for (int m = 0; m < render::kMaterialCount; ++m)
        EXPECT_EQ(render::MaterialByName(render::MaterialName(render::Material(m))), render::Material(m));
}

TEST(Materials, PatternsTileWithoutASeam) {
    // The last column runs into the first and the last row into the first as neighbours inside do.
    constexpr int n = render::kMaterialTextureSize;
    for (render::Material m :
         {render::Material::Concrete, render::Material::Ground, render::Material::Sand}) {
        const std::vector<std::uint8_t> px = render::MaterialTexture(m);
        ASSERT_EQ(px.size(), std::size_t(n * n * 4));
        // Reads the green byte of the RGBA pixel; the size check above keeps the index in range.
        auto at = [&](int x, int y) { return int(px[(std::size_t(y) * n + std::size_t(x)) * 4 + 1]); };
        // Sums of steps between neighbouring columns: across goes from the last column to the
        // first, inside is the same measure in the middle of the texture.
        double across = 0, inside = 0;
        for (int y = 1; y < n - 1; ++y) {
            across += std::abs(at(n - 1, y) - at(0, y));
            inside += std::abs(at(n / 2, y) - at(n / 2 + 1, y));
        }
        // The seam may be somewhat rougher than the inside. With an average inner step of 2 levels
        // a row, about 2 * 2.5 + 4 = 9 is allowed; the fixed part keeps a very smooth pattern from
        // failing on tiny steps.
        EXPECT_LT(across, inside * 2.5 + 4.0 * n) << render::MaterialName(m);
    }
    EXPECT_EQ(render::MaterialTexture(render::Material::Brick),
              render::MaterialTexture(render::Material::Brick))
        << "the same bytes every time";
}

TEST_F(LookData, TheHeldGunIsItsModelsBoxesWithTheGripInTheHand) {
    engine::Template model;
    model.SetData(nlohmann::json::parse(R"({"name": "M", "children": [
        {"name": "Body", "position": [0.1, 0.05, 0], "components": [{"type": "BoxCollider", "size": [0.4, 0.1, 0.06]},
                                                                   {"type": "ShapeColor", "color": "#FF0000", "material": "wood"}]},
        {"name": "Grip", "position": [-0.05, -0.06, 0], "components": [{"type": "BoxCollider", "size": [0.05, 0.12, 0.05]}]},
        {"name": "Flat", "position": [0, 0, 0], "components": [{"type": "BoxCollider", "size": [0.1, 0, 0.1]}]},
        {"name": "Marker"}
    ]})"),
                  "test");
    // The boxes keep the order of the children, Body then Grip. "Flat" has no height and "Marker"
    // no collider, so neither gives a box.
    const std::vector<render::HeldModel::Box> boxes = render::HeldModel::BoxesOf(model);
    ASSERT_EQ(boxes.size(), 2u) << "parts without a box of some size are left out";
    EXPECT_EQ(boxes[0].material, render::Material::Wood);
    EXPECT_FLOAT_EQ(boxes[0].color.r, 1.0f);
    EXPECT_EQ(boxes[1].material, render::Material::Metal) << "uncoloured parts are dark metal";

    auto* gun = world.CreateGameObject("Rifle")->AddComponent<kit::GunComponent>();
    std::vector<render::SolidDraw> plain, held;
    // Must run before the HeldModel is added, as it records the plain gun for comparison.
    render::AppendViewWeapon(*gun, 10.0f, plain);
    // The component keeps a pointer to the local template, which must stay alive while the gun is
    // drawn from it.
    gun->gameObject().AddComponent<render::HeldModel>()->model = &model;
    render::AppendViewWeapon(*gun, 10.0f, held);
    // Exactly the model's two boxes: they replace the plain gun's boxes rather than join them.
    ASSERT_EQ(held.size(), 2u);
    // The body lies ahead of the grip (the model's +X is the view's forward), the grip near the hand.
    const glm::vec3 body = glm::vec3(held[0].model[3]), grip = glm::vec3(held[1].model[3]);
    // Body and grip are 0.15 apart along the model's X (0.1 and -0.05), which becomes depth in the
    // view.
    EXPECT_GT(body.z, grip.z + 0.1f);
    EXPECT_LT(glm::distance(grip, glm::vec3(plain[2].model[3])), 0.15f) << "where the plain gun's grip is";
}

}  // namespace
