#pragma once
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

#include <string>

namespace engine {
class TypeRegistry;
}

namespace mission {

/// The pause overlay of a level scene. The HUD makes one from its template when the scene starts,
/// hides it, and shows it from the pause button with game time frozen (time scale 0). Resume thaws
/// game time and hides the overlay; restart and home leave the level with the time scale still 0,
/// which the next scene sets back to 1. Its buttons are bound to the three handlers in the template.
///
/// Its settings button opens the settings panel (`settingsTemplate`) over it; the panel's done button
/// (or the back key) closes it again, and the look settings changed there reach the player at once.
///
/// When woken it writes the player's controls (kit::Bindings) into three column texts, one line per
/// action: the action, its keys, its game-pad control. Each column is optional.
class PauseScreen : public engine::Component {
public:
    /// The mission objective line; template content only, no operation writes it.
    engine::Ref<ui::Text> objectiveTxt;
    engine::Ref<ui::Text> bindingActionsTxt;
    engine::Ref<ui::Text> bindingKeysTxt;
    engine::Ref<ui::Text> bindingPadTxt;
    /// The settings panel's template (a resource path, loaded when the button is first tapped), and
    /// the path of its done button inside it.
    std::string settingsTemplate = "templates/SettingsPanel";
    std::string settingsDoneBtn = "Panel/DoneBtn";

    /// Shows or hides the overlay's own object.
    void SetVisibility(bool visible);
    /// Click sound, time scale 1, overlay hidden.
    void ResumeBtn_OnClick();
    /// Click sound, then the running level again through the level loader.
    void RestartBtn_OnClick();
    /// Click sound, then the main menu through the level loader.
    void HomeBtn_OnClick();
    /// Click sound, then the settings panel over the overlay (one at a time).
    void SettingsBtn_OnClick();
    /// The settings panel open over the overlay, or null.
    engine::GameObject* SettingsPanel() const { return settingsPanel.Get(); }

    /// Registers "PauseScreen": objectiveTxt; SetVisibility and the three button handlers.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    /// The back key resumes, as the resume button does.
    void Update() override;

private:
    void CloseSettings();
    engine::Ref<engine::GameObject> settingsPanel;
};

}  // namespace mission
