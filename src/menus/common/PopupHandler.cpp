/*
 * Fills in, shows and closes one message box by acting on the widgets its template refers to. A
 * screen sets it up through `SetupPopup` or the single setters, which write texts, add click
 * listeners or deactivate buttons; taps and the back key then both arrive through a button's
 * `onClick`. Two flags steer the default close: `hasCloseAction` turns it off, and `isPersistent`
 * makes it hide the popup where it would otherwise destroy it.
 */
#include "menus/common/PopupHandler.h"

#include "menus/common/BackKey.h"
#include "menus/common/ScreenSupport.h"
#include "platform/engine/Reflect.h"
#include "platform/ui/RectTransform.h"

namespace menus {

// The strings are the names that template data binds by, so changing one breaks the templates that
// use it, the shipped binding of `CloseBtn_OnClick` included.
void PopupHandler::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<PopupHandler>(types, "PopupHandler")
        .Field("headingTxt", &PopupHandler::headingTxt)
        .Field("msgTxt", &PopupHandler::msgTxt)
        .Field("positiveBtn", &PopupHandler::positiveBtn)
        .Field("positiveBtnTxt", &PopupHandler::positiveBtnTxt)
        .Field("negativeBtn", &PopupHandler::negativeBtn)
        .Field("negativeBtnTxt", &PopupHandler::negativeBtnTxt)
        .Field("closeBtn", &PopupHandler::closeBtn)
        .Field("dim", &PopupHandler::dim)
        .Method("ShowPopup", &PopupHandler::ShowPopup)
        .Method("HidePopup", &PopupHandler::HidePopup)
        .Method("SetPopupVisibility", &PopupHandler::SetPopupVisibility)
        .Method("DestroyPopup", &PopupHandler::DestroyPopup)
        .Method("CloseBtn_OnClick", &PopupHandler::CloseBtn_OnClick);
}

void PopupHandler::Missing(const char* field) {
    world().log.Error("PopupHandler on " + gameObject().Path() + ": " + field +
                      " is not set in the popup template");
}

void PopupHandler::SetupPopup(const std::string& heading, const std::string& msg, Action positiveAction,
                              Action negativeAction) {
    SetHeading(heading);
    SetMessage(msg);
    // An empty action means the popup has no such answer. With only a positive action the negative
    // button goes and the positive one is centred; with neither, both end up inactive.
    if (positiveAction)
        SetPositiveBtnAction(std::move(positiveAction));
    else
        HidePositiveBtn();
    if (negativeAction)
        SetNegativeBtnAction(std::move(negativeAction));
    else
        HideNegativeBtn();
}

void PopupHandler::SetHeading(const std::string& heading) {
    if (ui::Text* t = headingTxt.Get())
        t->text = heading;
    else
        Missing("headingTxt");
}

void PopupHandler::SetMessage(const std::string& msg) {
    if (ui::Text* t = msgTxt.Get())
        t->text = msg;
    else
        Missing("msgTxt");
}

void PopupHandler::SetPositiveBtnTxt(const std::string& txt) {
    if (ui::Text* t = positiveBtnTxt.Get())
        t->text = txt;
    else
        Missing("positiveBtnTxt");
}

void PopupHandler::SetNegativeBtnTxt(const std::string& txt) {
    if (ui::Text* t = negativeBtnTxt.Get())
        t->text = txt;
    else
        Missing("negativeBtnTxt");
}

void PopupHandler::SetPositiveBtnAction(Action action) {
    if (!action) return;
    if (ui::Button* b = positiveBtn.Get())
        b->onClick.AddListener(std::move(action));
    else
        Missing("positiveBtn");
}

void PopupHandler::SetNegativeBtnAction(Action action) {
    if (!action) return;
    if (ui::Button* b = negativeBtn.Get())
        b->onClick.AddListener(std::move(action));
    else
        Missing("negativeBtn");
}

void PopupHandler::SetCloseBtnAction(Action action) {
    if (!action) return;
    if (ui::Button* b = closeBtn.Get()) {
        b->onClick.AddListener(std::move(action));
        // Set only once a listener has been added, so an empty action leaves the default close in
        // force.
        hasCloseAction = true;
    } else {
        Missing("closeBtn");
    }
}

void PopupHandler::LetTapsThrough(engine::GameObject& target) {
    // Holes add up: a second call opens another one, and none is closed again here.
    if (ui::Image* d = dim.Get())
        d->raycastHoles.emplace_back(&target);
    else
        Missing("dim");
}

void PopupHandler::Update() {
    // Called every frame, but an offer is made only in a frame with a press. It comes to nothing
    // if the popup is no longer active and enabled when the decision falls.
    BackKey::OfferFrom(*this, [this] { AnswerBack(); });
}

void PopupHandler::AnswerBack() {
    for (const engine::Ref<ui::Button>& b : {closeBtn, negativeBtn, positiveBtn})
        if (const ui::Button* button = b.Get(); button && button->gameObject().IsActiveInHierarchy()) {
            // Invoking the click event runs the same listeners as a tap, the template's default
            // close included. The loop ends right after, so one press answers one button.
            button->onClick.Invoke();
            return;
        }
}

void PopupHandler::CloseBtn_OnClick() {
    // The template's binding stays on the button beside the screen's listener, so without this
    // test a click would also hide or destroy the popup.
    if (hasCloseAction) return;  // the screen's own action decides
    PlayBtnSound();
    if (isPersistent)
        HidePopup();
    else
        DestroyPopup();
}

void PopupHandler::HideAnswerBtn(ui::Button* hide, ui::Button* keep, const char* which) {
    if (hide)
        hide->gameObject().SetActive(false);
    else
        Missing(which);
    // The remaining button, if any, moves to the middle at the height it had.
    if (!keep) return;
    // Only x changes: a button at (120, -80) ends at (0, -80).
    if (ui::RectTransform* rt = keep->GetComponent<ui::RectTransform>())
        rt->anchoredPosition = math::Vector2(0.0f, rt->anchoredPosition.y);
}

void PopupHandler::HidePositiveBtn() {
    HideAnswerBtn(positiveBtn.Get(), negativeBtn.Get(), "positiveBtn");
}
void PopupHandler::HideNegativeBtn() {
    HideAnswerBtn(negativeBtn.Get(), positiveBtn.Get(), "negativeBtn");
}

void PopupHandler::ShowCloseBtn() {
    if (ui::Button* b = closeBtn.Get())
        b->gameObject().SetActive(true);
    else
        Missing("closeBtn");
}

void PopupHandler::HideCloseBtn() {
    if (ui::Button* b = closeBtn.Get())
        b->gameObject().SetActive(false);
    else
        Missing("closeBtn");
}

void PopupHandler::ShowPopup() {
    gameObject().SetActive(true);
    isVisible = true;
    // From here on the default close hides the popup, so the screen can show the same object
    // again.
    isPersistent = true;
}

void PopupHandler::HidePopup() {
    gameObject().SetActive(false);
    isVisible = false;
    // Set here too, so a popup hidden straight after it was made, before any `ShowPopup`, also
    // counts as reusable.
    isPersistent = true;
}

void PopupHandler::SetPopupVisibility(bool visible) {
    if (visible)
        ShowPopup();
    else
        HidePopup();
}

void PopupHandler::DestroyPopup() {
    // The object lives until the end of the frame, so a button callback that calls this can still
    // finish its work.
    world().Destroy(&gameObject());
}

}  // namespace menus
