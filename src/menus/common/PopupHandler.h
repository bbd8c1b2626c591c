#pragma once
#include <functional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {
class TypeRegistry;
}

namespace menus {

/// The game's one message box: a heading, a message, a positive and a negative answer button with
/// their labels, and a small close button. It only lays itself out; the screens that use it give the
/// texts and the callbacks, and the callbacks decide what happens next, removing the popup included.
/// None of the buttons closes the popup by itself.
///
/// Two ways of use: a screen makes a fresh popup from its `popupTemplate`, sets it up and later
/// calls `DestroyPopup` from a callback (transient); or a screen makes one at start and shows and
/// hides it on demand (persistent). Sits on the root object of the popup template; the widget
/// references are set in the template.
///
/// Modal: the template's `dim` covers the screen and takes every tap outside the panel, so nothing
/// beneath the popup can be pressed while it is up; `LetTapsThrough` leaves one object reachable.
///
/// The close button's own behaviour is template data: the shipped template binds `CloseBtn_OnClick`,
/// so an X the screen leaves alone still closes the popup.
///
/// Callbacks are added, never removed: setting up the same popup twice makes a button run both sets,
/// in the order added. A missing widget reference is a template fault: the step that needs it writes
/// one error line and is skipped.
class PopupHandler : public engine::Component {
public:
    using Action = std::function<void()>;

    engine::Ref<ui::Text> headingTxt;
    engine::Ref<ui::Text> msgTxt;
    engine::Ref<ui::Button> positiveBtn;
    engine::Ref<ui::Text> positiveBtnTxt;
    engine::Ref<ui::Button> negativeBtn;
    engine::Ref<ui::Text> negativeBtnTxt;
    engine::Ref<ui::Button> closeBtn;
    /// The cover behind the panel that keeps taps from what lies beneath (template data).
    engine::Ref<ui::Image> dim;

    /// Writes heading and message; adds `positiveAction` to the positive button, or hides that button
    /// when it is empty; the same for `negativeAction` and the negative button. Labels and the close
    /// button are left as they are.
    void SetupPopup(const std::string& heading, const std::string& msg, Action positiveAction,
                    Action negativeAction);
    void SetHeading(const std::string& heading);
    void SetMessage(const std::string& msg);
    void SetPositiveBtnTxt(const std::string& txt);
    void SetNegativeBtnTxt(const std::string& txt);
    /// Each adds `action` to that button's click callbacks; an empty action adds nothing.
    void SetPositiveBtnAction(Action action);
    void SetNegativeBtnAction(Action action);
    void SetCloseBtnAction(Action action);
    /// Deactivates the positive button and moves the negative one to the horizontal centre of its
    /// anchor: its anchored position becomes (0, y), y kept. `HideNegativeBtn` is the mirror.
    void HidePositiveBtn();
    void HideNegativeBtn();
    void ShowCloseBtn();
    void HideCloseBtn();
    /// Lets taps on `target`'s rectangle pass the dim while this popup is up (the pause button under
    /// the first-mission message); every other part of the screen stays covered.
    void LetTapsThrough(engine::GameObject& target);
    /// The close button's default, bound in the template: unless a screen gave the close button an
    /// action of its own, plays the click sound and closes the popup: hides it when it is shown and
    /// hidden on demand (ShowPopup or HidePopup was used), destroys it otherwise.
    void CloseBtn_OnClick();
    /// Activates the popup object and sets `IsVisible`.
    void ShowPopup();
    /// Deactivates the popup object and clears `IsVisible`.
    void HidePopup();
    /// ShowPopup when `visible`, else HidePopup.
    void SetPopupVisibility(bool visible);
    /// Set by ShowPopup and HidePopup only: a fresh popup is on screen (its template is active) but
    /// reads false until ShowPopup.
    bool IsVisible() const { return isVisible; }
    /// Destroys the whole popup object (at the end of the frame).
    void DestroyPopup();
    /// The back key's answer while the popup is on screen: a click on the close button when it is
    /// shown, else on the negative button when shown, else on the positive one.
    void AnswerBack();

    /// Registers "PopupHandler" with its eight widget fields, and ShowPopup, HidePopup,
    /// SetPopupVisibility, DestroyPopup and CloseBtn_OnClick as bindable methods.
    static void Register(engine::TypeRegistry& types);

protected:
    void Update() override;

private:
    /// Deactivates `hide` and centres `keep` horizontally; `which` names the hidden one for messages.
    void HideAnswerBtn(ui::Button* hide, ui::Button* keep, const char* which);
    void Missing(const char* field);

    bool isVisible = false;
    bool isPersistent = false;    // ShowPopup or HidePopup used: closing hides
    bool hasCloseAction = false;  // a screen set the close button's action
};

}  // namespace menus
