// The popup dialog on the shipped template: set-up with one, two or no answer buttons, callbacks
// that add up, the persistent show and hide, and destroying it from its own button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/common/CommonTypes.h"
#include "menus/common/PopupHandler.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

namespace {

using menus::PopupHandler;

// Runs the popup in a bare world with just the UI and the menu types, without scenes or stored
// settings. The tests write down which callbacks ran and compare the list, which checks order and
// number at once.
class PopupHandlerTest : public ::testing::Test {
protected:
    // The order matters: the UI and the component types must be known before Make loads the
    // template, and the content root must be set so that its name can be found.
    PopupHandlerTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        ui::Install(world);
        menus::common::RegisterTypes(world);
        world.resources.SetRoot(MFPS_SOURCE_DIR "/content");
        world.Step();
    }
    // A function that returns a value cannot use ASSERT, so a failed load is noted here and comes
    // back as null; each caller has to check it. The new object answers to the path /Popup, so an
    // earlier popup should be destroyed before the buttons of the next are tapped by path.
    PopupHandler* Make() {
        const auto* tpl = world.resources.Load<engine::Template>("templates/Popup");
        EXPECT_NE(tpl, nullptr) << "the shipped popup template loads";
        engine::GameObject* go = tpl ? world.Instantiate(tpl) : nullptr;
        return go ? go->GetComponent<PopupHandler>() : nullptr;
    }
    static math::Vector2 Position(const engine::Ref<ui::Button>& b) {
        return b->GetComponent<ui::RectTransform>()->anchoredPosition;
    }
    // Asks for activity in the hierarchy, so a button also counts as hidden when the whole popup
    // is switched off.
    static bool Shown(const engine::Ref<ui::Button>& b) { return b->gameObject().IsActiveInHierarchy(); }
    // The frame after the click carries out what the callback asked for, such as destroying the
    // popup, before the test looks at the result.
    void Tap(const std::string& path) {
        ui::EventSystem::Of(world).ClickPath(path);
        world.Step();
    }
    // The text is captured by value because the callback runs long after this call has returned.
    std::function<void()> Note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }

    engine::World world;
    std::vector<std::string> calls;
};

TEST_F(PopupHandlerTest, AFreshPopupIsOnScreenWithEveryWidgetWiredButNotVisibleByItsFlag) {
    PopupHandler* p = Make();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->gameObject().IsActiveInHierarchy());
    // On screen and visible are two things here: a popup made from the template is active at once,
    // but its flag waits for ShowPopup.
    EXPECT_FALSE(p->IsVisible()) << "until ShowPopup";
    EXPECT_TRUE(p->headingTxt && p->msgTxt && p->positiveBtn && p->positiveBtnTxt && p->negativeBtn &&
                p->negativeBtnTxt && p->closeBtn);
    EXPECT_TRUE(Shown(p->positiveBtn) && Shown(p->negativeBtn) && Shown(p->closeBtn));
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(PopupHandlerTest, SetupHidesTheButtonsWithoutAnActionAndCentresTheOther) {
    struct Case {
        const char* name;
        bool positive, negative;
    };
    // All four combinations, each on a popup of its own, because actions add up and a second
    // set-up would carry over those of the first.
    for (const Case c : {Case{"both", true, true}, Case{"positive only", true, false},
                         Case{"negative only", false, true}, Case{"none", false, false}}) {
        SCOPED_TRACE(c.name);
        calls.clear();
        PopupHandler* p = Make();
        ASSERT_NE(p, nullptr);
        // Copies of the template's places, taken before the set-up moves the buttons; the expected
        // positions are derived from them.
        const math::Vector2 pos = Position(p->positiveBtn), neg = Position(p->negativeBtn);
        // If the button stood at x = 0 already, the check for centring below would pass without
        // anything having moved.
        ASSERT_NE(pos.x, 0.0f) << "the template places the answers side by side";
        const std::string yes = p->positiveBtnTxt->text, no = p->negativeBtnTxt->text;

        // A null action stands for an answer that is not offered; it is what hides the button.
        p->SetupPopup("HEADING", "Message", c.positive ? Note("positive") : nullptr,
                      c.negative ? Note("negative") : nullptr);
        EXPECT_EQ(p->headingTxt->text, "HEADING");
        EXPECT_EQ(p->msgTxt->text, "Message");
        EXPECT_EQ(p->positiveBtnTxt->text, yes) << "labels are the caller's business";
        EXPECT_EQ(p->negativeBtnTxt->text, no);
        EXPECT_TRUE(Shown(p->closeBtn)) << "the close button is not touched";
        EXPECT_EQ(Shown(p->positiveBtn), c.positive);
        EXPECT_EQ(Shown(p->negativeBtn), c.negative);
        // Hiding one answer centres the other at its own height, hidden or not.
        EXPECT_EQ(Position(p->positiveBtn), !c.negative ? math::Vector2(0.0f, pos.y) : pos);
        EXPECT_EQ(Position(p->negativeBtn), !c.positive ? math::Vector2(0.0f, neg.y) : neg);

        if (c.positive) Tap("/Popup/Panel/PositiveBtn");
        if (c.negative) Tap("/Popup/Panel/NegativeBtn");
        std::vector<std::string> expected;
        if (c.positive) expected.push_back("positive");
        if (c.negative) expected.push_back("negative");
        EXPECT_EQ(calls, expected);
        EXPECT_TRUE(p->gameObject().IsActiveInHierarchy()) << "no button closes the popup by itself";
        // Destroyed at once and not at the end of a frame, so the paths of the next round lead to
        // the new popup.
        world.DestroyImmediate(&p->gameObject());
    }
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(PopupHandlerTest, CallbacksAddUpInTheOrderGiven) {
    PopupHandler* p = Make();
    ASSERT_NE(p, nullptr);
    // Actions are added and not replaced, whether they come from a setter or from SetupPopup, so
    // one tap runs all four in the order given. A screen that sets up the same popup twice gets
    // both callbacks.
    p->SetPositiveBtnAction(Note("first"));
    p->SetPositiveBtnAction(Note("second"));
    p->SetupPopup("A", "a", Note("setup one"), Note("no"));
    p->SetupPopup("B", "b", Note("setup two"), Note("no again"));
    p->SetCloseBtnAction(Note("close"));
    Tap("/Popup/Panel/PositiveBtn");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "setup one", "setup two"}));
    calls.clear();
    Tap("/Popup/Panel/NegativeBtn");
    Tap("/Popup/Panel/CloseBtn");
    EXPECT_EQ(calls, (std::vector<std::string>{"no", "no again", "close"}));
    // The texts, unlike the actions, are replaced by the latest set-up.
    EXPECT_EQ(p->headingTxt->text, "B");
}

TEST_F(PopupHandlerTest, ThePersistentPopupShowsAndHidesOnDemand) {
    PopupHandler* p = Make();
    ASSERT_NE(p, nullptr);
    // Hiding works on a popup that was never shown through its flag: it is still active at this
    // point and must go inactive.
    p->HidePopup();
    EXPECT_FALSE(p->gameObject().ActiveSelf());
    EXPECT_FALSE(p->IsVisible());
    p->SetPopupVisibility(true);
    EXPECT_TRUE(p->gameObject().ActiveSelf());
    EXPECT_TRUE(p->IsVisible());
    p->SetPopupVisibility(false);
    EXPECT_FALSE(p->gameObject().ActiveSelf());
    EXPECT_FALSE(p->IsVisible());
    // The popup has to be shown again first, since Shown reports false for any button of an
    // inactive popup.
    p->ShowPopup();
    p->HideCloseBtn();
    EXPECT_FALSE(Shown(p->closeBtn));
    p->ShowCloseBtn();
    EXPECT_TRUE(Shown(p->closeBtn));
}

TEST_F(PopupHandlerTest, ACallbackCanDestroyItsOwnPopup) {
    PopupHandler* p = Make();
    ASSERT_NE(p, nullptr);
    // The callback holds a Ref and not the plain pointer, because a Ref turns empty when its
    // object is destroyed and can be tested before use.
    engine::Ref<PopupHandler> self(p);
    p->SetupPopup(
        "Level locked", "Clear the levels before it first.",
        [this, self] {
            calls.push_back("ok");
            if (self) self->DestroyPopup();
        },
        nullptr);
    p->SetPositiveBtnTxt("OK");
    Tap("/Popup/Panel/PositiveBtn");
    EXPECT_EQ(calls, std::vector<std::string>{"ok"});
    // Tap has already run the frame that removes the popup, so p must not be used from here on.
    EXPECT_TRUE(self.IsEmpty()) << "gone at the end of the frame";
    EXPECT_EQ(world.Find("Popup"), nullptr);
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(PopupHandlerTest, APopupWithoutItsWidgetsNamesWhatIsMissing) {
    // Added in code without the template, so none of its widget references is set.
    auto* p = world.CreateGameObject("Bare")->AddComponent<PopupHandler>();
    p->SetupPopup("H", "M", nullptr, nullptr);
    p->SetPositiveBtnTxt("OK");
    p->SetCloseBtnAction(Note("close"));
    // The label of the negative button is not in the list, because no call above touches it: a
    // missing widget is named when it is needed, not all at once.
    for (const char* field :
         {"headingTxt", "msgTxt", "positiveBtn", "negativeBtn", "positiveBtnTxt", "closeBtn"})
        EXPECT_TRUE(world.log.Contains(std::string(field) + " is not set", true)) << field;
    // Destroying needs no widget and must still work.
    p->DestroyPopup();
    world.Step();
    EXPECT_EQ(world.Find("Bare"), nullptr);
}

TEST_F(PopupHandlerTest, TheDimTakesEveryTapMeantForTheScreenBeneath) {
    // A screen beneath the popup: a canvas of its own with two buttons that write down their taps.
    engine::GameObject* canvas = world.CreateGameObject("Screen");
    canvas->AddComponent<ui::Canvas>();
    auto button = [&](const char* name, math::Vector2 anchor, std::string note) {
        engine::GameObject* go = world.CreateGameObject(name, canvas);
        auto* rt = go->AddComponent<ui::RectTransform>();
        // With both anchors on one point, sizeDelta is the full size of the button, 200 by 100,
        // whatever the size of the canvas.
        rt->anchorMin = rt->anchorMax = anchor;
        rt->sizeDelta = {200, 100};
        go->AddComponent<ui::Image>();
        go->AddComponent<ui::Button>()->onClick.AddListener(Note(std::move(note)));
        return go;
    };
    button("Play", {0.5f, 0.5f}, "play");                                // under the panel
    engine::GameObject* pause = button("Pause", {0.9f, 0.9f}, "pause");  // under the dim only
    // Tapped once without a popup, as proof that the buttons can be reached; otherwise the empty
    // list below would mean nothing.
    Tap("/Screen/Play");
    Tap("/Screen/Pause");
    ASSERT_EQ(calls, (std::vector<std::string>{"play", "pause"})) << "both reachable without a popup";
    calls.clear();

    PopupHandler* p = Make();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->dim);
    p->SetupPopup("Level locked", "Clear the levels before it first.", Note("ok"), nullptr);
    Tap("/Screen/Play");
    Tap("/Screen/Pause");
    EXPECT_TRUE(calls.empty()) << "the dim covers the screen";

    // Opens the dim for this one object. Play stays blocked, and the popup's own button must go on
    // working beside the hole.
    p->LetTapsThrough(*pause);
    Tap("/Screen/Play");
    Tap("/Screen/Pause");
    Tap("/Popup/Panel/PositiveBtn");
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "ok"})) << "only the object let through";

    PopupHandler* other = Make();  // a second popup is modal on its own: no hole of the first
    ASSERT_NE(other, nullptr);
    // The list still holds the taps from before, so it is cleared to show that the second popup
    // lets nothing through.
    calls.clear();
    Tap("/Screen/Pause");
    EXPECT_TRUE(calls.empty());
}

TEST_F(PopupHandlerTest, TheTemplateCloseButtonClosesAPopupUnlessAScreenGaveItAnAction) {
    PopupHandler* transient = Make();
    ASSERT_NE(transient, nullptr);
    // The plain pointer cannot tell whether the popup still exists after the tap; the Ref can.
    const engine::Ref<PopupHandler> gone(transient);
    Tap("/Popup/Panel/CloseBtn");
    EXPECT_TRUE(gone.IsEmpty()) << "a transient popup is destroyed";

    PopupHandler* persistent = Make();
    ASSERT_NE(persistent, nullptr);
    // This call is what sets the second popup apart from the first: once shown on demand, it is
    // hidden by the close button instead of destroyed.
    persistent->ShowPopup();
    Tap("/Popup/Panel/CloseBtn");
    EXPECT_FALSE(persistent->IsVisible()) << "a popup shown on demand is hidden, to be shown again";
    EXPECT_FALSE(persistent->gameObject().ActiveSelf());
    // Closing just hid this popup, so it is removed by hand, and the frame after it completes this
    // before the next one is made under the same name.
    world.Destroy(&persistent->gameObject());
    world.Step();

    PopupHandler* own = Make();
    ASSERT_NE(own, nullptr);
    // An action of the screen takes the place of the built-in closing: the callback runs once and
    // the popup stays until the screen closes it.
    own->SetCloseBtnAction(Note("close"));
    Tap("/Popup/Panel/CloseBtn");
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
    EXPECT_TRUE(own->gameObject().IsActiveInHierarchy()) << "the screen's action decides";
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

}  // namespace
