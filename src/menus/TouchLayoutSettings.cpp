/*
 * Shows the stored touch layout in a panel and writes the player's changes back. Start reads the
 * layout into `shown`, and from then on a slider or the hand button changes `shown` first, Show
 * repaints the texts and the preview from it, and Store writes it to Prefs. `pending` marks a
 * slider change not yet stored; it is settled by the slider's release, by Done or by the panel's
 * destruction, whichever comes first. A second small component opens the panel from a template.
 */
#include "menus/TouchLayoutSettings.h"

#include <cmath>
#include <string>

#include "menus/MenuSupport.h"
#include "menus/common/BackKey.h"
#include "platform/engine/Reflect.h"
#include "state/Prefs.h"

namespace menus {

namespace {
constexpr const char* kType = "TouchLayoutSettings";
}

void TouchLayoutSettings::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<TouchLayoutSettings>(types, kType)
        .Field("sizeSlider", &TouchLayoutSettings::sizeSlider)
        .Field("sizeText", &TouchLayoutSettings::sizeText)
        .Field("opacitySlider", &TouchLayoutSettings::opacitySlider)
        .Field("opacityText", &TouchLayoutSettings::opacityText)
        .Field("handBtn", &TouchLayoutSettings::handBtn)
        .Field("handText", &TouchLayoutSettings::handText)
        .Field("doneBtn", &TouchLayoutSettings::doneBtn)
        .Field("preview", &TouchLayoutSettings::preview)
        .Method("HandBtn_OnClick", &TouchLayoutSettings::HandBtn_OnClick)
        .Method("DoneBtn_OnClick", &TouchLayoutSettings::DoneBtn_OnClick);
}

// The preview is captured before the final Show, because Show applies `shown` to it. Every slider
// is optional: a null one is skipped and the rest of the panel still works.
void TouchLayoutSettings::Start() {
    shown = TouchLayout::Stored();
    if (engine::GameObject* p = preview.Get()) previewLayout.Capture(p->transform());
    // The listeners look the panel up through this reference on each call instead of holding a
    // bare `this`, and do nothing when it yields null.
    const engine::Ref<TouchLayoutSettings> self(this);
    const struct {
        ui::Slider* slider;
        int min, max, value;
        void (TouchLayoutSettings::*moved)(float);
    } sliders[] = {
        {sizeSlider.Get(), state::Prefs::kMinTouchSize, state::Prefs::kMaxTouchSize, shown.sizePercent,
         &TouchLayoutSettings::OnSize},
        {opacitySlider.Get(), state::Prefs::kMinTouchOpacity, state::Prefs::kMaxTouchOpacity,
         shown.opacityPercent, &TouchLayoutSettings::OnOpacity},
    };
    for (const auto& s : sliders) {
        if (!s.slider) continue;
        s.slider->SetWholeNumbers(true);
        s.slider->SetMinValue(float(s.min));
        s.slider->SetMaxValue(float(s.max));
        // Set after the range, so the value is not limited by the slider's former one, and without
        // notifying, so opening the panel stores nothing.
        s.slider->SetValueWithoutNotify(float(s.value));
        s.slider->onValueChanged.AddListener([self, moved = s.moved](float v) {
            if (TouchLayoutSettings* t = self.Get()) (t->*moved)(v);
        });
        // Moves made while the slider is held only set `pending`; this is where they reach Prefs.
        // A release without a change finds `pending` false and writes nothing.
        s.slider->onRelease.AddListener([self] {
            if (TouchLayoutSettings* t = self.Get(); t && t->pending) t->Store();
        });
    }
    Show();
}

void TouchLayoutSettings::Update() {
    BackKey::OfferFrom(*this, [this] { DoneBtn_OnClick(); });
}

void TouchLayoutSettings::OnDestroy() {
    if (pending) Store();
}

void TouchLayoutSettings::OnSize(float value) {
    OnSlider(shown.sizePercent, sizeSlider.Get(), value);
}

void TouchLayoutSettings::OnOpacity(float value) {
    OnSlider(shown.opacityPercent, opacitySlider.Get(), value);
}

// `percent` is a reference into `shown`, so the assignment already updates what Show and Store
// read. The value is rounded to the nearest whole number: 79.6 becomes 80, where a plain cast
// would give 79.
void TouchLayoutSettings::OnSlider(int& percent, const ui::Slider* slider, float value) {
    percent = int(std::lround(value));
    Show();
    // Each store is a synced write of the save file: a drag stores once, when it is let go.
    pending = true;
    // A change that comes while nothing holds the slider may have no release after it, so it is
    // stored here.
    if (!slider || !slider->IsHeld()) Store();
}

void TouchLayoutSettings::HandBtn_OnClick() {
    detail::PlayBtnSound();
    shown.leftHanded = !shown.leftHanded;
    Show();
    Store();
}

void TouchLayoutSettings::DoneBtn_OnClick() {
    detail::PlayBtnSound();
    // Store clears `pending`, so OnDestroy does not write the same values a second time.
    if (pending) Store();
    world().Destroy(&gameObject());
}

void TouchLayoutSettings::Show() {
    if (ui::Text* t = sizeText.Get()) t->text = std::to_string(shown.sizePercent) + "%";
    if (ui::Text* t = opacityText.Get()) t->text = std::to_string(shown.opacityPercent) + "%";
    if (ui::Text* t = handText.Get()) t->text = shown.leftHanded ? "LEFT-HANDED: ON" : "LEFT-HANDED: OFF";
    previewLayout.Apply(shown);
}

// Writes all three values whichever one changed, so a tap on the hand button also settles a slider
// change still pending. `pending` is cleared even when there is no Prefs, so the attempt is not
// repeated when the panel goes.
void TouchLayoutSettings::Store() {
    pending = false;
    state::Prefs* prefs = detail::PrefsFor(*this, kType, "the touch layout");
    if (!prefs) return;
    prefs->SetTouchButtonSize(shown.sizePercent);
    prefs->SetTouchButtonOpacity(shown.opacityPercent);
    prefs->SetIsTouchLeftHanded(shown.leftHanded);
}

void TouchLayoutOpener::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<TouchLayoutOpener>(types, "TouchLayoutOpener")
        .Field("panelTemplate", &TouchLayoutOpener::panelTemplate)
        .Method("Open", &TouchLayoutOpener::Open);
}

void TouchLayoutOpener::Open() {
    detail::PlayBtnSound();
    if (!panelTemplate) {
        world().log.Error(gameObject().Path() + ": TouchLayoutOpener has no panelTemplate; nothing opens");
        return;
    }
    world().Instantiate(panelTemplate);  // Instantiate says why when it cannot
}

}  // namespace menus
