// Rectangles from anchors, pivots, sizes and scales, and the canvas scale for other screens.
#include <cmath>

#include "UiTestSupport.h"

namespace uitest {
namespace {

// Checks the arithmetic that turns anchors, pivots, sizes and scales into screen rectangles, and
// the factor by which a canvas adapts to the screen. Tests build rectangles under a canvas, change
// their fields and read the result straight away, with no world step between. Expected values are
// in screen pixels with the origin at the lower left, on a 1920 by 1080 screen until a test sets
// another size.
class LayoutTest : public UiTest {};

// The table rows fill these fields by position, so reordering them changes what a row means. The
// expected rectangle is given as its lower-left corner, width and height.
struct RectCase {
    const char* what;
    math::Vector2 anchorMin, anchorMax, pivot, position, size;
    math::Vector3 scale;
    ui::Rect expected;
};

// The size is added to the span between the anchors, and scaling works about the pivot. For
// "stretched inset" the width is 1920 - 40 = 1880, centred on 960, so x is 960 - 940 = 20. For
// "scaled about centre" the width is 200 * 2 = 400 and x is 960 - 200 = 760. A negative scale
// flips the rectangle over its pivot, yet the width stays positive: "mirrored" runs from 100 back
// to 50 and reports x 50, width 50.
TEST_F(LayoutTest, RectanglesFollowAnchorsPivotAndScale) {
    // clang-format off
    const RectCase cases[] = {
        // what                 anchorMin   anchorMax   pivot       position    size        scale        expected
        {"centred",             {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0},     {200, 100}, {1, 1, 1},   {860, 490, 200, 100}},
        {"lower-left",          {0, 0},     {0, 0},     {0, 0},     {10, 20},   {100, 50},  {1, 1, 1},   {10, 20, 100, 50}},
        {"upper-right inset",   {1, 1},     {1, 1},     {1, 1},     {-20, -20}, {100, 50},  {1, 1, 1},   {1800, 1010, 100, 50}},
        {"stretched inset",     {0, 0},     {1, 1},     {.5f, .5f}, {0, 0},     {-40, -20}, {1, 1, 1},   {20, 10, 1880, 1060}},
        {"stretched across",    {0, .5f},   {1, .5f},   {.5f, .5f}, {0, 100},   {0, 100},   {1, 1, 1},   {0, 590, 1920, 100}},
        {"pivot upper-left",    {.5f, .5f}, {.5f, .5f}, {0, 1},     {0, 0},     {200, 100}, {1, 1, 1},   {960, 440, 200, 100}},
        {"scaled about centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0},     {200, 100}, {2, .5f, 1}, {760, 515, 400, 50}},
        {"scaled about corner", {0, 0},     {0, 0},     {0, 0},     {100, 100}, {100, 100}, {2, 2, 1},   {100, 100, 200, 200}},
        {"mirrored",            {0, 0},     {0, 0},     {0, 0},     {100, 0},   {50, 50},   {-1, 1, 1},  {50, 0, 50, 50}},
        {"collapsed",           {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0},     {200, 100}, {0, 1, 1},   {960, 490, 0, 100}},
    };
    // clang-format on
    engine::GameObject* canvas = MakeCanvas();
    for (const RectCase& c : cases) {
        // The rectangles are siblings that depend on the canvas alone, so earlier cases left in
        // place do not disturb later ones.
        ui::RectTransform* rt = MakeRect(c.what, canvas, c.position, c.size);
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->SetLocalScale(c.scale);
        ExpectRect(rt->ScreenRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height, c.what);
    }
}

TEST_F(LayoutTest, ChildrenLayOutInTheirParentsScaledRectangle) {
    engine::GameObject* canvas = MakeCanvas();
    ui::RectTransform* parent = MakeRect("Parent", canvas, {100, 100}, {400, 200}, {0, 0}, {0, 0});
    parent->SetLocalScale({2, 2, 1});
    EXPECT_EQ(parent->gameObject().transform().LocalScale(), math::Vector3(2, 2, 1));  // one scale for both
    // Anchored and pivoted at the parent's upper-right corner, (400, 200) in its units. On screen
    // the pivot is at 100 + 390 * 2 = 880 and 100 + 190 * 2 = 480, and the doubled size of 100
    // leads back to 780 and 380.
    ui::RectTransform* child = MakeRect("Child", &parent->gameObject(), {-10, -10}, {50, 50}, {1, 1}, {1, 1});
    // Pivot at (390, 190) in the parent's units, 2 screen pixels per unit from the parent's corner.
    ExpectRect(child->ScreenRect(), 780, 380, 100, 100);
    // The local rectangle is measured from the child's own pivot without the parent's scale. With
    // the pivot at the upper right it lies wholly on the negative side.
    ExpectRect(child->LocalRect(), -50, -50, 50, 50);

    // An object without a RectTransform covers its parent's rectangle, and so its children's anchors.
    engine::GameObject* plain = world.CreateGameObject("Plain", &parent->gameObject());
    // Zero size with stretched anchors gives exactly the area the anchors span, here the parent's
    // 400 by 200 doubled.
    ui::RectTransform* filler = MakeRect("Filler", plain, {0, 0}, {0, 0});
    filler->anchorMin = {0, 0};
    filler->anchorMax = {1, 1};
    ExpectRect(filler->ScreenRect(), 100, 100, 800, 400);
    EXPECT_EQ(filler->RootCanvas(), canvas->GetComponent<ui::Canvas>());
}

TEST_F(LayoutTest, CanvasScalesToTheScreenByTheMatchRule) {
    struct Case {
        int width, height;
        float match, scale;
    };
    // At 2400 by 1080 the width ratio is 1.25 and the height ratio 1. A match of 0.5 takes their
    // geometric mean, the square root of 1.25 * 1, about 1.118, not the average 1.125.
    const float blend = std::sqrt(1.25f);
    const Case cases[] = {
        {1920, 1080, 0.5f, 1.0f},    {1280, 720, 0.0f, 2.0f / 3}, {1280, 720, 0.5f, 2.0f / 3},
        {1280, 720, 1.0f, 2.0f / 3}, {2400, 1080, 0.0f, 1.25f},   {2400, 1080, 1.0f, 1.0f},
        {2400, 1080, 0.5f, blend},
    };
    engine::GameObject* canvasObject = MakeCanvas();
    auto* canvas = canvasObject->GetComponent<ui::Canvas>();
    ui::RectTransform* corner = MakeRect("Corner", canvasObject, {-20, -20}, {100, 50}, {1, 1}, {1, 1});
    ui::RectTransform* middle = MakeRect("Middle", canvasObject, {0, 0}, {200, 100});
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(c.width) + "x" + std::to_string(c.height) + " match " + std::to_string(c.match);
        ASSERT_TRUE(es.SetScreenSize(c.width, c.height));
        // Set for each case because the canvas keeps the value from the one before.
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f) << what;
        EXPECT_NEAR(canvas->Size().x, c.width / c.scale, 1e-2f) << what;
        // The corner widget keeps its reference-pixel inset and size, scaled; the middle one stays centred.
        const float s = c.scale;
        // The inset of 20 plus the size of 100 by 50 puts the lower-left corner 120 and 70
        // reference units from the upper-right screen corner.
        ExpectRect(corner->ScreenRect(), c.width - 120 * s, c.height - 70 * s, 100 * s, 50 * s, what);
        const ui::Rect m = middle->ScreenRect();
        EXPECT_NEAR(m.Center().x, c.width / 2.0f, 1e-3f) << what;
        EXPECT_NEAR(m.Center().y, c.height / 2.0f, 1e-3f) << what;
        EXPECT_NEAR(m.width, 200 * s, 1e-3f) << what;
    }
    // Spelled out for two screens, so that the rule cannot drift unnoticed.
    ASSERT_TRUE(es.SetScreenSize(1280, 720));
    // Both ratios are 2/3 here, so the match value left by the loop does not matter: 1280 - 120 *
    // 2/3 = 1200.
    ExpectRect(corner->ScreenRect(), 1200, 673.3333f, 66.6667f, 33.3333f, "1280x720");
    ASSERT_TRUE(es.SetScreenSize(2400, 1080));
    canvas->matchWidthOrHeight = 0.0f;
    ExpectRect(corner->ScreenRect(), 2250, 992.5f, 125, 62.5f, "2400x1080 by width");
}

TEST_F(LayoutTest, OtherReferenceResolutionsAndUnusableSettings) {
    auto* canvas = MakeCanvas()->GetComponent<ui::Canvas>();
    canvas->referenceResolution = {1280, 720};
    EXPECT_NEAR(canvas->ScaleFactor(), 1.5f, 1e-6f);
    // Values that only code can produce fall back to the defaults instead of dividing by zero.
    canvas->referenceResolution = {0, 720};
    // Only the zero width is replaced, by 1920, giving ratio 1. The height still counts as 1080 /
    // 720 = 1.5, and the default match of 0.5 blends the two.
    EXPECT_NEAR(canvas->ScaleFactor(), std::sqrt(1.0f * 1.5f), 1e-5f);
    canvas->referenceResolution = {1920, 1080};
    canvas->matchWidthOrHeight = 7.0f;
    EXPECT_NEAR(canvas->ScaleFactor(), 1.0f, 1e-6f);
}

TEST_F(LayoutTest, ScreenSizeBelowOnePixelIsRefused) {
    EXPECT_FALSE(es.SetScreenSize(0, 720));
    EXPECT_FALSE(es.SetScreenSize(1280, -1));
    // A refused size leaves the previous one in force and logs one error per call.
    EXPECT_EQ(es.ScreenWidth(), 1920);
    EXPECT_EQ(es.ScreenHeight(), 1080);
    EXPECT_EQ(world.log.ErrorCount(), 2);
    EXPECT_TRUE(world.log.Contains("0 x 720", true));
    // Window positions (from the top) turn into screen space (from the bottom).
    EXPECT_EQ(es.FromWindow({10, 30}), math::Vector2(10, 1050));
}

TEST_F(LayoutTest, NestedCanvasDoesNotScaleAgain) {
    ASSERT_TRUE(es.SetScreenSize(1280, 720));
    engine::GameObject* outer = MakeCanvas("Outer");
    ui::RectTransform* holder = MakeRect("Holder", outer, {0, 0}, {0, 0}, {0, 0}, {0, 0});
    holder->anchorMax = {1, 1};
    holder->gameObject().AddComponent<ui::Canvas>();
    ui::RectTransform* inner = MakeRect("Inner", &holder->gameObject(), {0, 0}, {300, 300}, {0, 0}, {0, 0});
    // The outer canvas scales by 2/3, so 300 becomes 200. Applying the factor again at the nested
    // canvas would give about 133.
    ExpectRect(inner->ScreenRect(), 0, 0, 200, 200);
    EXPECT_EQ(inner->RootCanvas(), outer->GetComponent<ui::Canvas>());
}

}  // namespace
}  // namespace uitest
