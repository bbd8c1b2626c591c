// Widgets built from scene data: bindings with constant arguments and values, and bad data.
#include "UiTestSupport.h"
#include "platform/engine/Template.h"
#include "support/ResultCheck.h"

namespace uitest {
namespace {

using nlohmann::json;

// Builds the data of one widget object, with its RectTransform placed first in the component list.
// The fields of `rect` are merged over the bare type entry, and a caller who passes `rect`
// replaces the whole default, so the 200 x 100 size is gone unless given again. Passing `{}` for
// `components` makes a null json value, which has to become an array before anything can be
// inserted into it.
json Widget(const std::string& name, json components, json rect = {{"sizeDelta", {200, 100}}}) {
    json rt = {{"type", "RectTransform"}};
    rt.update(rect);
    if (components.is_null()) components = json::array();
    components.insert(components.begin(), rt);
    return {{"name", name}, {"components", components}};
}

// Wraps the widgets in a scene with two root objects: "Recv", which carries the Recorder that
// bindings reach as "/Recv", and "Canvas", whose children are the widgets. A widget named "W" is
// therefore found at "/Canvas/W", the path the tests look up and the load errors quote.
json SceneWith(json widgets) {
    return {{"kind", "scene"},
            {"objects",
             {{{"name", "Recv"}, {"components", {{{"type", "Recorder"}}}}},
              {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", widgets}}}}};
}

class SceneDataTest : public UiTest {
protected:
    // Looks the object up anew at each call and dereferences the result unchecked, so a scene made
    // by SceneWith must have loaded before this is used.
    Recorder& Recv() { return *world.Find("/Recv")->GetComponent<Recorder>(); }
};

// Loads one scene with all kinds of binding, then drives it by pointer and by code. The order of
// the recorded calls is the main check: bindings run in the order they are listed, and a binding
// without "arg" receives the event's own value if there is one.
TEST_F(SceneDataTest, ButtonsSlidersAndHandlersBoundInSceneData) {
    const json scene = SceneWith({
        Widget("Play",
               {{{"type", "Image"}, {"color", "#FF000080"}, {"fillAmount", 0.25}},
                {{"type", "Button"},
                 {"onClick",
                  {{{"target", "/Recv"}, {"method", "Note"}, {"arg", 3}},
                   {{"target", "/Recv"}, {"method", "Say"}, {"arg", "go"}},
                   {{"target", "/Recv"}, {"method", "Hit"}}}}}},
               {{"anchorMin", {0, 0}},
                {"anchorMax", {0, 0}},
                {"pivot", {0, 0}},
                {"anchoredPosition", {100, 100}},
                {"sizeDelta", {200, 100}},
                {"localScale", {1.5, 1, 1}}}),
        Widget("Sensitivity", {{{"type", "Slider"},
                                {"minValue", 1},
                                {"maxValue", 10},
                                {"value", 4},
                                {"onValueChanged",
                                 {{{"target", "/Recv"}, {"method", "Value"}},
                                  {{"target", "/Recv"}, {"method", "Flag"}, {"arg", true}}}}}}),
        Widget("Fire",
               {{{"type", "Image"}},
                {{"type", "PointerHandler"},
                 {"onPointerDown", {{{"target", "/Recv"}, {"method", "Say"}, {"arg", "down"}}}},
                 {"onPointerUp", {{{"target", "/Recv"}, {"method", "Say"}, {"arg", "up"}}}}}},
               {{"anchorMin", {1, 0}}, {"anchorMax", {1, 0}}, {"pivot", {1, 0}}, {"sizeDelta", {150, 150}}}),
        Widget("Title", {{{"type", "Text"},
                          {"text", "MISSION"},
                          {"fontSize", 48},
                          {"alignment", "MiddleCenter"},
                          {"raycastTarget", false}}}),
    });
    // An assertion that stops the test, because the lines below dereference what Find returns.
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Menu")));

    auto* play = world.Find("/Canvas/Play")->GetComponent<ui::Button>();
    // Added after the load, so it sits behind the three bindings from the data: "code" is expected
    // after "Hit".
    play->onClick.AddListener([this] { Recv().calls.push_back("code"); });
    // Anchors and pivot are all zero, so the anchored position is the corner itself and scaling
    // leaves it at 100, 100. The x scale of 1.5 turns the width of 200 into 300, while the height
    // stays 100.
    ExpectRect(play->GetComponent<ui::RectTransform>()->ScreenRect(), 100, 100, 300, 100);
    const auto* image = play->GetComponent<ui::Image>();
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.25f);
    // The last two hex digits of the colour are the alpha: 80 hex is 128, out of 255.
    EXPECT_NEAR(image->color.w, 128.0f / 255, 1e-6f);
    const auto* title = world.Find("/Canvas/Title")->GetComponent<ui::Text>();
    EXPECT_EQ(title->alignment, ui::TextAnchor::MiddleCenter);
    EXPECT_EQ(title->fontSize, 48);

    es.ClickPath("/Canvas/Play");
    // Pointer 1 is pressed here and held until Release(1) below, so the slider's calls fall
    // between "Say down" and "Say up".
    es.PressPath("/Canvas/Fire", 1);
    world.Step();
    // 7.5 lies within the range 1 to 10 and is passed on unchanged. SetValue notifies at once,
    // without waiting for a step: the first binding takes the new value, the second its constant
    // true.
    world.Find("/Canvas/Sensitivity")->GetComponent<ui::Slider>()->SetValue(7.5f);
    es.Release(1);
    world.Step();
    EXPECT_EQ(Recv().calls, (std::vector<std::string>{"Note 3", "Say go", "Hit", "code", "Say down",
                                                      "Value 7.5", "Flag true", "Say up"}));
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

// One faulty widget and the part of the error text that identifies the fault; `what` labels the
// case in a failure message.
struct BadCase {
    const char* what;
    json widget;
    const char* fragment;  // must appear in the load error, after the object and field
};

TEST_F(SceneDataTest, BadWidgetDataFailsTheLoadNamingTheField) {
    // Makes a list with a single binding to "/Recv". A null `arg` leaves the key out altogether,
    // which is how a binding asks for the event's own value.
    auto method = [](const char* name, json arg = nullptr) {
        json b = {{"target", "/Recv"}, {"method", name}};
        if (!arg.is_null()) b["arg"] = arg;
        return json::array({b});
    };
    // Each widget has one fault. Where a field is left out, its default takes part in the check:
    // the slider with value 12 gives no minimum, and the error names the range 0 to 10. Crossed
    // anchors need to be wrong on one axis alone: x runs from 0.8 to 0.2, while y is in order.
    const BadCase cases[] = {
        {"fill above 1", Widget("W", {{{"type", "Image"}, {"fillAmount", 1.5}}}),
         "component Image, field fillAmount: fillAmount must lie between 0 and 1, got 1.5"},
        {"fill below 0", Widget("W", {{{"type", "Image"}, {"fillAmount", -0.1}}}), "field fillAmount"},
        {"inverted slider",
         Widget("W", {{{"type", "Slider"}, {"minValue", 5}, {"maxValue", 1}, {"value", 2}}}),
         "field minValue: minValue 5 lies above maxValue 1"},
        {"slider value outside", Widget("W", {{{"type", "Slider"}, {"maxValue", 10}, {"value", 12}}}),
         "field value: value 12 lies outside the range 0 to 10"},
        {"unknown alignment", Widget("W", {{{"type", "Text"}, {"alignment", "Middle"}}}),
         "field alignment: expected an alignment"},
        {"alignment number", Widget("W", {{{"type", "Text"}, {"alignment", 9}}}), "field alignment"},
        {"font size", Widget("W", {{{"type", "Text"}, {"fontSize", 0}}}), "field fontSize"},
        {"anchor outside", Widget("W", {}, {{"anchorMax", {1.5, 1}}}), "field anchorMax: anchors must lie"},
        {"anchors crossed", Widget("W", {}, {{"anchorMin", {0.8, 0}}, {"anchorMax", {0.2, 1}}}),
         "field anchorMin: anchorMin [0.8, 0] lies above anchorMax [0.2, 1]"},
        {"scroll position", Widget("W", {{{"type", "ScrollRect"}, {"horizontalNormalizedPosition", 1.5}}}),
         "field horizontalNormalizedPosition"},
        {"missing method", Widget("W", {{{"type", "Button"}, {"onClick", method("Nope")}}}),
         "field onClick[0]: object \"/Recv\" has no component with a bindable method \"Nope\""},
        {"wrong argument", Widget("W", {{{"type", "Button"}, {"onClick", method("Note", "x")}}}),
         "needs a whole-number \"arg\""},
        {"value into a string method", Widget("W", {{{"type", "Slider"}, {"onValueChanged", method("Say")}}}),
         "field onValueChanged[0]: method \"Say\" takes a constant argument"},
        {"value list not a list", Widget("W", {{{"type", "Slider"}, {"onValueChanged", 3}}}),
         "expected a list of method bindings"},
        {"pointer target missing",
         Widget("W",
                {{{"type", "PointerHandler"}, {"onPointerUp", {{{"target", "/Gone"}, {"method", "Hit"}}}}}}),
         "no object at \"/Gone\""},
    };
    for (const BadCase& c : cases) {
        world.log.ClearEntries();
        // The last argument is the source name that the error text has to begin its location with.
        const engine::Result<void> loaded =
            world.LoadSceneFromData(SceneWith({c.widget}), "Bad", -1, "bad.json");
        EXPECT_FALSE(loaded) << c.what;
        const std::string& error = loaded.Error();
        EXPECT_NE(error.find("bad.json: object /Canvas/W"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(world.Find("/Canvas"), nullptr) << c.what;  // nothing of the bad scene is kept
    }

    // Canvas settings, on the canvas object itself.
    for (const json& canvas : {json{{"type", "Canvas"}, {"matchWidthOrHeight", 2}},
                               json{{"type", "Canvas"}, {"referenceResolution", {0, 1080}}}}) {
        // SceneWith always writes a plain Canvas, so these scenes are put together by hand with
        // the faulty component on the root object.
        const json scene = {{"kind", "scene"}, {"objects", {{{"name", "Canvas"}, {"components", {canvas}}}}}};
        const engine::Result<void> loaded = world.LoadSceneFromData(scene, "Bad", -1, "bad.json");
        EXPECT_FALSE(loaded);
        EXPECT_NE(loaded.Error().find("component Canvas, field"), std::string::npos) << loaded.Error();
    }
}

// Two copies of one template, the first with its value list overridden. The override has to
// replace the list, not extend it, and must leave the template as it was for the second copy. The
// target "." means the object that holds the binding, so each copy writes to its own Recorder.
TEST_F(SceneDataTest, TemplateCopyOverridesAValueList) {
    auto tpl = std::make_unique<engine::Template>();
    tpl->SetData(
        {{"name", "Panel"},
         {"components",
          {{{"type", "Recorder"}},
           {{"type", "RectTransform"}},
           {{"type", "Slider"}, {"onValueChanged", {{{"target", "."}, {"method", "Note"}, {"arg", 1}}}}}}}},
        "templates/Panel.json");
    // The resource key has no ".json" ending, and the scene's "template" entries must use the same
    // key. `tpl` is empty after the move.
    world.resources.Add("templates/Panel", std::move(tpl));
    const json scene = {
        {"kind", "scene"},
        {"objects",
         {{{"name", "Canvas"},
           {"components", {{{"type", "Canvas"}}}},
           {"children",
            {{{"template", "templates/Panel"},
              {"overrides", {{"Slider.onValueChanged", {{{"target", "."}, {"method", "Value"}}}}}}},
             {{"template", "templates/Panel"}, {"name", "Plain"}}}}}}}};
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Copies")));
    // The first copy has no "name" and takes "Panel" from the template. 0.5 differs from the
    // starting value, without which the slider would notify nobody.
    for (const char* path : {"/Canvas/Panel", "/Canvas/Plain"})
        world.Find(path)->GetComponent<ui::Slider>()->SetValue(0.5f);
    EXPECT_EQ(world.Find("/Canvas/Panel")->GetComponent<Recorder>()->calls,
              (std::vector<std::string>{"Value 0.5"}));
    EXPECT_EQ(world.Find("/Canvas/Plain")->GetComponent<Recorder>()->calls,
              (std::vector<std::string>{"Note 1"}));
}

// Code and data are treated differently: a fill amount out of range fails a scene load, but is
// limited to 0 or 1 when set through SetFillAmount.
TEST_F(SceneDataTest, FillAmountSetByCodeIsClamped) {
    auto* image = MakePanel("Bar", MakeCanvas(), {0, 0}, {100, 10})->GetComponent<ui::Image>();
    image->SetFillAmount(1.7f);
    EXPECT_EQ(image->FillAmount(), 1.0f);
    image->SetFillAmount(-0.3f);
    EXPECT_EQ(image->FillAmount(), 0.0f);
    image->SetFillAmount(0.4f);
    // NaN compares false with both limits, so it has to be caught apart from the clamping. The
    // previous 0.4 stays, and the refusal is logged.
    image->SetFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.4f);
    EXPECT_TRUE(world.log.Contains("Image /Canvas/Bar: fill amount is not a number", true));
}

// The fixture has already installed the widgets once, so this second Install must not append the
// Button fields again.
TEST_F(SceneDataTest, RegisteringTwiceAddsNothing) {
    const std::size_t fields = world.types.Find("Button")->fields.size();
    ui::Install(world);
    EXPECT_EQ(world.types.Find("Button")->fields.size(), fields);
}

}  // namespace
}  // namespace uitest
