#pragma once
#include <optional>

#include "menus/common/TouchLayout.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace engine {
class TypeRegistry;
}

namespace menus {

/// The touch layout panel, opened over the settings panel: a button size slider and an opacity
/// slider (percent, with their numbers) and a left-handed switch, with a small picture of the
/// screen whose buttons (`preview`, the children of that object) follow every change at once. Each
/// change is stored through `state::Prefs` as it is made; a slider stores once, when it is let go (or
/// the panel goes first). Done and the back key close the panel.
class TouchLayoutSettings : public engine::Component {
public:
    engine::Ref<ui::Slider> sizeSlider;
    engine::Ref<ui::Text> sizeText;
    engine::Ref<ui::Slider> opacitySlider;
    engine::Ref<ui::Text> opacityText;
    engine::Ref<ui::Button> handBtn;
    /// "LEFT-HANDED: ON" or "LEFT-HANDED: OFF".
    engine::Ref<ui::Text> handText;
    engine::Ref<ui::Button> doneBtn;
    engine::Ref<engine::GameObject> preview;

    /// Flips the left-handed switch and stores it.
    void HandBtn_OnClick();
    /// Click sound; the panel goes.
    void DoneBtn_OnClick();
    /// What the panel shows now.
    const TouchLayout& Shown() const { return shown; }

    /// Registers "TouchLayoutSettings" with its fields and the two button handlers.
    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnSize(float value);
    void OnOpacity(float value);
    void OnSlider(int& percent, const ui::Slider* slider, float value);
    void Show();
    void Store();

    TouchLayout shown;
    TouchLayoutTarget previewLayout;
    bool pending = false;
};

/// Opens the touch layout panel from `panelTemplate`: the settings panel's TOUCH LAYOUT button.
class TouchLayoutOpener : public engine::Component {
public:
    const engine::Template* panelTemplate = nullptr;
    void Open();
    static void Register(engine::TypeRegistry& types);
};

}  // namespace menus
