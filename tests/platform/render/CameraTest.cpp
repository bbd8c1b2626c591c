/*
 * Checks how the main view is chosen from what a world contains, and what that view does with lens
 * values and points. The tests build objects or load scene data, then ask FindMainView for a view
 * or Camera::Main for a camera component. The two differ when no camera counts: Camera::Main gives
 * null, while FindMainView still falls back to a named object, a look pivot or an overview. Bad
 * lens values are handled in two ways: set on a live camera they are replaced, in scene data they
 * fail the load.
 */
#include <nlohmann/json.hpp>

#include "RenderTestSupport.h"
#include "platform/kit/LookController.h"
#include "platform/render/Camera.h"
#include "platform/render/View.h"
#include "support/ResultCheck.h"

namespace {

using rendertest::WorldFixture;
using Source = render::View::Source;

class MainView : public WorldFixture {};

// Each step adds a stronger candidate and leaves the weaker ones in place, so every result proves
// one more rank: overview, look pivot, object named "Main Camera", first camera, camera on the
// named object. The end of the test takes the cameras away again.
TEST_F(MainView, FollowsTheRulesInOrder) {
    // Nothing at all: the overview looks at the origin.
    render::View v = render::FindMainView(world);
    EXPECT_EQ(v.source, Source::Overview);
    // A dot product above 0.999 allows about 2.5 degrees between the view direction and the line
    // to the origin.
    EXPECT_GT(glm::dot(v.Forward(), glm::normalize(-v.position)), 0.999f);

    engine::GameObject* pivot = world.CreateGameObject("LookPivot");
    pivot->transform().SetPosition({1, 1.6f, 0});
    pivot->AddComponent<kit::LookController>();
    EXPECT_EQ(render::FindMainView(world).source, Source::LookPivot);

    // This object has no camera component yet; its name alone is enough to beat the pivot it hangs
    // under.
    engine::GameObject* named = world.CreateGameObject("Main Camera", pivot);
    EXPECT_EQ(render::FindMainView(world).source, Source::NamedObject);
    EXPECT_EQ(render::FindMainView(world).object, named);

    engine::GameObject* other = world.CreateGameObject("Security Cam");
    auto* otherCam = other->AddComponent<render::Camera>();
    otherCam->fieldOfView = 40.0f;
    v = render::FindMainView(world);
    EXPECT_EQ(v.source, Source::FirstCamera);
    EXPECT_FLOAT_EQ(v.fieldOfView, 40.0f);

    // A camera on "Main Camera" wins over one met earlier in the scene.
    auto* mainCam = named->AddComponent<render::Camera>();
    mainCam->fieldOfView = 75.0f;
    v = render::FindMainView(world);
    EXPECT_EQ(v.source, Source::NamedCamera);
    EXPECT_EQ(v.object, named);
    EXPECT_FLOAT_EQ(v.fieldOfView, 75.0f);
    EXPECT_EQ(render::Camera::Main(world), mainCam);

    // Disabled or inactive cameras do not count.
    mainCam->SetEnabled(false);
    // One camera is switched off through its component and the other through its object, so both
    // ways are covered.
    EXPECT_EQ(render::Camera::Main(world), otherCam);
    other->SetActive(false);
    EXPECT_EQ(render::Camera::Main(world), nullptr);
    // The object is still active and only its camera is disabled, so the view falls back to the
    // name rule.
    EXPECT_EQ(render::FindMainView(world).source, Source::NamedObject);
}

TEST_F(MainView, LensValuesOutOfRangeFallBackToTheDefaults) {
    auto* cam = world.CreateGameObject("Main Camera")->AddComponent<render::Camera>();
    // Writing the fields directly bypasses the checks made when scene data loads, so the view
    // itself has to cope with zero, a negative and NaN.
    cam->fieldOfView = 0.0f;
    cam->near = -1.0f;
    cam->far = std::nanf("");
    const render::View v = render::FindMainView(world);
    EXPECT_FLOAT_EQ(v.fieldOfView, render::Camera::kDefaultFieldOfView);
    EXPECT_FLOAT_EQ(v.nearPlane, render::Camera::kDefaultNear);
    EXPECT_GT(v.farPlane, v.nearPlane);
}

TEST_F(MainView, ProjectsPointsWhereTheyShow) {
    // The camera stands 10 in front of the plane z = 0 and looks level at it, so (0, 2, 0) falls
    // on the middle of the screen, 160 by 90.
    engine::GameObject* cam = CameraAt({0, 2, -10}, {0, 2, 0});
    cam->AddComponent<render::Camera>();
    const render::View v = render::FindMainView(world);
    const auto centre = v.WorldToScreen({0, 2, 0}, 320, 180);
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->x, 160.0f, 0.01f);
    EXPECT_NEAR(centre->y, 90.0f, 0.01f);
    // +X is right on the screen, +Y up; behind the camera there is nothing to show.
    EXPECT_GT(v.WorldToScreen({1, 2, 0}, 320, 180)->x, 160.0f);
    EXPECT_GT(v.WorldToScreen({0, 3, 0}, 320, 180)->y, 90.0f);
    EXPECT_FALSE(v.WorldToScreen({0, 2, -20}, 320, 180).has_value());
    // A point at the top edge of a 60-degree view.
    const float top = 10.0f * std::tan(glm::radians(30.0f));
    // Half of 60 degrees is 30, and 10 * tan(30) is about 5.77 above the centre line, which lands
    // on the top row, 180. The camera sets no field of view, so this relies on the default being
    // 60 degrees.
    EXPECT_NEAR(v.WorldToScreen({0, 2 + top, 0}, 320, 180)->y, 180.0f, 0.05f);
}

TEST_F(MainView, SceneDataWithABadLensFailsNamingTheField) {
    auto scene = [](nlohmann::json camera) {
        camera["type"] = "Camera";
        return nlohmann::json{{"kind", "scene"},
                              {"objects", {{{"name", "Main Camera"}, {"components", {camera}}}}}};
    };
    ASSERT_TRUE(testsupport::Succeeded(
        world.LoadSceneFromData(scene({{"fieldOfView", 50}, {"near", 0.3}, {"far", 200}}), "Good")));
    const render::Camera* cam = render::Camera::Main(world);
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 50.0f);
    EXPECT_FLOAT_EQ(cam->near, 0.3f);
    EXPECT_FLOAT_EQ(cam->far, 200.0f);

    // In the fourth case both values are fine alone, but far 50 lies nearer than near 60; the
    // error must name far.
    const struct {
        nlohmann::json camera;
        const char* field;
    } bad[] = {
        {{{"fieldOfView", 180}}, "fieldOfView"},
        {{{"fieldOfView", -5}}, "fieldOfView"},
        {{{"near", 0}}, "near"},
        {{{"far", 50}, {"near", 60}}, "far"},
        {{{"far", "far away"}}, "far"},
    };
    for (const auto& b : bad) {
        const engine::Result<void> loaded = world.LoadSceneFromData(scene(b.camera), "Bad");
        EXPECT_FALSE(loaded) << b.camera.dump();
        EXPECT_NE(loaded.Error().find(b.field), std::string::npos) << loaded.Error();
    }
}

}  // namespace
