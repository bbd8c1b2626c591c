// Which widget the pointer hits: the top-most, skipping what is hidden, disabled or see-through.
#include "UiTestSupport.h"

namespace uitest {
namespace {

class HitTestTest : public UiTest {};

TEST_F(HitTestTest, TopMostVisibleGraphicWins) {
    engine::GameObject* canvas = MakeCanvas();
    engine::GameObject* back = MakePanel("Back", canvas, {0, 0}, {400, 400});
    engine::GameObject* front = MakePanel("Front", canvas, {0, 0}, {200, 200});
    engine::GameObject* inner =
        MakePanel("Inner", back, {150, 150}, {50, 50});  // child of the earlier sibling

    EXPECT_EQ(es.HitTest(Centre()), front);                            // later sibling over earlier one
    EXPECT_EQ(es.HitTest(Centre() + math::Vector2(150, 150)), inner);  // child over its parent
    EXPECT_EQ(es.HitTest(Centre() + math::Vector2(-150, 150)), back);
    EXPECT_EQ(es.HitTest(Centre() + math::Vector2(300, 0)), nullptr);  // off every widget

    // What is passed over lets the widget beneath take the point.
    front->GetComponent<ui::Image>()->raycastTarget = false;
    EXPECT_EQ(es.HitTest(Centre()), back);
    front->GetComponent<ui::Image>()->raycastTarget = true;
    front->GetComponent<ui::Image>()->SetEnabled(false);
    EXPECT_EQ(es.HitTest(Centre()), back);
    front->GetComponent<ui::Image>()->SetEnabled(true);
    front->SetActive(false);
    EXPECT_EQ(es.HitTest(Centre()), back);
    back->SetActive(false);  // hides its child too
    EXPECT_EQ(es.HitTest(Centre() + math::Vector2(150, 150)), nullptr);
}

TEST_F(HitTestTest, EdgesCanvasesAndOrder) {
    engine::GameObject* low = MakeCanvas("Low", 5);
    engine::GameObject* lowPanel = MakePanel("Panel", low, {0, 0}, {200, 100});
    engine::GameObject* high = MakeCanvas("High", 0);  // created later, sorted below
    engine::GameObject* highPanel = MakePanel("Panel", high, {0, 0}, {200, 100});
    EXPECT_EQ(es.HitTest(Centre()), lowPanel);
    high->GetComponent<ui::Canvas>()->sortingOrder = 5;  // equal order: scene order, the later one on top
    EXPECT_EQ(es.HitTest(Centre()), highPanel);
    high->GetComponent<ui::Canvas>()->SetEnabled(false);  // a disabled canvas shows nothing
    EXPECT_EQ(es.HitTest(Centre()), lowPanel);

    // The lower and left edges belong to a rectangle, the upper and right ones do not.
    EXPECT_EQ(es.HitTest({860, 490}), lowPanel);
    EXPECT_EQ(es.HitTest({1060, 540}), nullptr);
    EXPECT_EQ(es.HitTest({960, 590}), nullptr);

    // A graphic under no canvas is neither drawn nor hit.
    ui::RectTransform* loose = MakeRect("Loose", nullptr, {0, 0}, {100, 100}, {0, 0}, {0, 0});
    loose->gameObject().AddComponent<ui::Image>();
    EXPECT_EQ(es.HitTest({50, 50}), nullptr);
    for (const ui::DrawItem& item : es.DrawList())
        EXPECT_NE(&item.graphic->gameObject(), &loose->gameObject());
}

TEST_F(HitTestTest, LabelsLeadToTheirButtonAndCoversSwallow) {
    engine::GameObject* canvas = MakeCanvas();
    ui::Button* button = MakeButton("Play", canvas);
    auto* label =
        MakeRect("Label", &button->gameObject(), {0, 0}, {180, 80})->gameObject().AddComponent<ui::Text>();
    label->text = "PLAY";
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    es.Click(Centre());  // lands on the label, which has no receiver of its own
    world.Step();
    EXPECT_EQ(clicks, 1);

    // A panel drawn over the button takes the point and, having no receiver, swallows it.
    engine::GameObject* cover = MakePanel("Cover", canvas, {0, 0}, {400, 400});
    es.Click(Centre());
    world.Step();
    EXPECT_EQ(clicks, 1);
    cover->GetComponent<ui::Image>()->raycastTarget = false;  // see-through: the button gets it again
    es.Click(Centre());
    world.Step();
    EXPECT_EQ(clicks, 2);
}

TEST_F(HitTestTest, AHoleInACoverLetsThePointerReachOnlyTheObjectBeneathIt) {
    engine::GameObject* low = MakeCanvas("Hud", 1);
    ui::Button* pause = MakeButton("Pause", low);
    MakePanel("Other", low, {400, 0}, {100, 100});  // covered by the dim like the rest
    engine::GameObject* top = MakeCanvas("Popup", 20);
    engine::GameObject* dim = MakePanel("Dim", top, {0, 0}, {1920, 1080});
    dim->GetComponent<ui::Image>()->raycastHoles.push_back(&pause->gameObject());

    EXPECT_EQ(es.HitTest(Centre()), &pause->gameObject());
    EXPECT_EQ(es.HitTest(Centre() + math::Vector2(400, 0)), dim) << "only the hole's own rectangle";
    EXPECT_EQ(es.HitTest(Centre() + math::Vector2(0, 300)), dim);

    pause->gameObject().SetActive(false);  // a hidden object opens no hole
    EXPECT_EQ(es.HitTest(Centre()), dim);
    pause->gameObject().SetActive(true);
    world.Destroy(&pause->gameObject());
    world.Step();
    EXPECT_EQ(es.HitTest(Centre()), dim);
}

}  // namespace
}  // namespace uitest
