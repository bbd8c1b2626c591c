// Horizontal scroll view: position clamp, where the content sits, drags, and clipping.
#include <cmath>

#include "UiTestSupport.h"

namespace uitest {
namespace {

class ScrollRectTest : public UiTest {
protected:
    ScrollRectTest() {
        engine::GameObject* canvas = MakeCanvas();
        // Viewport: 400 wide at the centre, x from 760 to 1160. Content: 1000 wide, ten tiles of 100.
        engine::GameObject* strip = MakePanel("Strip", canvas, {0, 0}, {400, 200});
        scroll = strip->AddComponent<ui::ScrollRect>();
        content = MakeRect("Content", strip, {0, 0}, {1000, 200}, {0, 0.5f}, {0, 0.5f});
        for (int i = 0; i < 10; ++i) {
            ui::Button* tile = MakeButton("Tile" + std::to_string(i), &content->gameObject(),
                                          {50.0f + 100 * i, 0}, {100, 200});
            auto* rt = tile->GetComponent<ui::RectTransform>();
            rt->anchorMin = rt->anchorMax = {0, 0.5f};
            tile->onClick.AddListener([this, i] { clicked.push_back(i); });
        }
        scroll->content = content;
        world.Step();
    }
    float ContentLeft() const { return content->ScreenRect().x; }

    ui::ScrollRect* scroll = nullptr;
    ui::RectTransform* content = nullptr;
    std::vector<int> clicked;
};

TEST_F(ScrollRectTest, PositionIsClampedAndPlacesTheContent) {
    struct Case {
        float set, position, left;
    };
    const Case cases[] = {{0, 0, 760}, {1, 1, 160}, {0.5f, 0.5f, 460}, {-0.5f, 0, 760}, {2, 1, 160}};
    for (const Case& c : cases) {
        scroll->SetHorizontalNormalizedPosition(c.set);
        EXPECT_EQ(scroll->HorizontalNormalizedPosition(), c.position) << "set " << c.set;
        EXPECT_NEAR(ContentLeft(), c.left, 1e-3f) << "set " << c.set;
    }
    scroll->SetHorizontalNormalizedPosition(std::nanf(""));
    EXPECT_EQ(scroll->HorizontalNormalizedPosition(), 1.0f);
    EXPECT_TRUE(world.log.Contains("ScrollRect /Canvas/Strip: the position is not a number", true));

    // Content that grows is followed after the frame's updates: the last tile stays at the right edge.
    content->sizeDelta.x = 1200;
    world.Step();
    EXPECT_NEAR(content->ScreenRect().XMax(), 1160, 1e-3f);
}

TEST_F(ScrollRectTest, DraggingMovesTheContentAndTakesThePressAway) {
    auto* handler = scroll->content->GetComponent<ui::RectTransform>()
                        ->gameObject()
                        .transform()
                        .GetChild(2)
                        ->gameObject()
                        .AddComponent<ui::PointerHandler>();
    int ups = 0;
    handler->onPointerUp.AddListener([&] { ++ups; });
    es.PointerDown({1000, 540});  // on tile 2 (x 960 to 1060)
    es.PointerMove({995, 540});   // under the threshold: nothing moves yet
    world.Step();
    EXPECT_NEAR(ContentLeft(), 760, 1e-3f);
    es.PointerMove({900, 540});  // 100 pixels to the left of the press
    world.Step();
    EXPECT_EQ(ups, 1);  // the tile lost its press when the drag began
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 100.0f / 600.0f, 1e-5f);
    EXPECT_NEAR(ContentLeft(), 660, 1e-3f);  // the content stays under the finger
    es.PointerUp({900, 540});
    world.Step();
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(ups, 1);

    // A plain tap still clicks the tile under the finger.
    es.Click({900, 540});
    world.Step();
    EXPECT_EQ(clicked, (std::vector<int>{2}));
}

TEST_F(ScrollRectTest, ContentOutsideTheViewportIsClipped) {
    // Tile 5 lies at x 1260 to 1360, right of the viewport: the point hits nothing.
    EXPECT_EQ(es.HitTest({1300, 540}), nullptr);
    EXPECT_EQ(es.HitTest({1100, 540})->Name(), "Tile3");
    scroll->SetHorizontalNormalizedPosition(1);  // tile 9 now ends at the viewport's right edge
    EXPECT_EQ(es.HitTest({1150, 540})->Name(), "Tile9");
    for (const ui::DrawItem& item : es.DrawList())
        if (item.graphic->gameObject().Name().rfind("Tile", 0) == 0)
            ExpectRect(item.clip, 760, 440, 400, 200);
}

TEST_F(ScrollRectTest, NarrowContentSitsLeftAndDoesNotScroll) {
    content->sizeDelta.x = 300;
    scroll->SetHorizontalNormalizedPosition(1);
    EXPECT_NEAR(ContentLeft(), 760, 1e-3f);
    es.PointerDown({800, 540});
    es.PointerMove({700, 540});
    es.PointerUp({700, 540});
    world.Step();
    EXPECT_NEAR(ContentLeft(), 760, 1e-3f);
}

}  // namespace
}  // namespace uitest
