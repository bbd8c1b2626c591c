// Slider range, whole numbers, notification once per change, and the pointer.
#include <cmath>
#include <limits>

#include "UiTestSupport.h"

namespace uitest {
namespace {

class SliderTest : public UiTest {
protected:
    SliderTest() {
        engine::GameObject* canvas = MakeCanvas();
        // 200 wide at the centre: x from 860 to 1060.
        slider = MakePanel("Slider", canvas, {0, 0}, {200, 40})->AddComponent<ui::Slider>();
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
    ui::Slider* slider = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, ValueStaysInRangeAndNotifiesOncePerChange) {
    slider->SetMaxValue(10);
    struct Step {
        float set;
        bool whole;
        float expected;
    };
    const Step steps[] = {
        {3, false, 3},   {3, false, 3},   {-5, false, 0},  {15, false, 10},
        {2.5f, true, 2}, {3.5f, true, 4}, {3.6f, true, 4}, {7.2f, true, 7},
    };
    std::vector<float> expectedChanges;
    float last = slider->Value();
    for (const Step& s : steps) {
        if (slider->WholeNumbers() != s.whole) slider->SetWholeNumbers(s.whole);
        slider->SetValue(s.set);
        EXPECT_EQ(slider->Value(), s.expected) << "set " << s.set;
        if (s.expected != last) expectedChanges.push_back(s.expected);
        last = s.expected;
    }
    EXPECT_EQ(changes, expectedChanges);  // 3, 0, 10, 2, 4, 7: repeats ran nothing

    changes.clear();
    slider->SetValueWithoutNotify(1);
    EXPECT_EQ(slider->Value(), 1);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SliderTest, ValueSetBeforeTheRangeIsLimitedByTheOldRange) {
    // The settings panel sets the stored sensitivity first, then the range.
    slider->SetValue(3.0f);  // template range 0..1
    slider->SetMinValue(0.5f);
    slider->SetMaxValue(5.0f);
    EXPECT_EQ(slider->Value(), 1.0f);
    EXPECT_EQ(changes, (std::vector<float>{1.0f}));

    // A minimum moved above the old maximum carries the value with it.
    changes.clear();
    slider->SetMaxValue(1.0f);
    slider->SetMinValue(2.0f);
    EXPECT_EQ(slider->Value(), 2.0f);
    slider->SetMaxValue(5.0f);
    EXPECT_EQ(slider->Value(), 2.0f);
    EXPECT_EQ(changes, (std::vector<float>{2.0f}));
    EXPECT_NEAR(slider->NormalizedValue(), 0.0f, 1e-6f);
}

TEST_F(SliderTest, NumbersThatAreNotNumbersAreRefused) {
    slider->SetValue(0.25f);
    changes.clear();
    slider->SetValue(std::nanf(""));
    slider->SetMinValue(std::numeric_limits<float>::infinity());
    slider->SetMaxValue(std::nanf(""));
    EXPECT_EQ(slider->Value(), 0.25f);
    EXPECT_EQ(slider->MinValue(), 0.0f);
    EXPECT_EQ(slider->MaxValue(), 1.0f);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(world.log.ErrorCount(), 3);
    EXPECT_TRUE(world.log.Contains("Slider /Canvas/Slider: the value is not a number", true));
}

TEST_F(SliderTest, PointerSetsAndDragsTheValue) {
    slider->SetMaxValue(10);
    auto* fill = MakeRect("Fill", &slider->gameObject(), {0, 0}, {0, 0});
    slider->fillRect = fill;
    es.PointerDown({910, 540});  // a quarter of the way
    world.Step();
    EXPECT_FLOAT_EQ(slider->Value(), 2.5f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);
    es.PointerMove({1010, 545});  // three quarters, well past the drag threshold
    es.PointerMove({2000, 545});  // past the right end
    es.PointerUp({2000, 545});
    world.Step();
    EXPECT_EQ(changes, (std::vector<float>{2.5f, 7.5f, 10.0f}));

    // Whole numbers round what the pointer gives; a slider that is not interactable ignores it.
    changes.clear();
    slider->SetWholeNumbers(true);
    es.Click({910, 540});
    world.Step();
    EXPECT_EQ(changes, (std::vector<float>{2.0f}));
    slider->interactable = false;
    es.Click({1010, 540});
    world.Step();
    EXPECT_EQ(slider->Value(), 2.0f);
}

}  // namespace
}  // namespace uitest
