#pragma once
#include <string>

#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}

namespace menus {

class PopupHandler;

/// The main menu screen: play leads to level selection, settings opens a settings panel over the
/// menu, two buttons open web pages (the makers' games and this game's store page), and the back key
/// shows or hides an exit confirmation whose positive answer quits. The banner is asked for one
/// second of game time after the menu starts, and the screen is kept from sleeping.
///
/// Reaches the level loader, the audio manager and the ads manager through their instances and the
/// device through the world's `device::Device` service; a missing one is reported by the step that
/// needs it and that step is skipped.
class MainMenu : public engine::Component {
public:
    std::string moreGamesLink;
    std::string exitHeading;
    std::string exitMsg;
    /// Popup template for the exit confirmation (carries a PopupHandler on its root).
    const engine::Template* popupTemplate = nullptr;
    /// Settings panel template (carries a Settings component on its root).
    const engine::Template* settingsTemplate = nullptr;
    /// The exit confirmation, made once at start and then shown and hidden.
    engine::Ref<engine::GameObject> exitPopup;
    engine::Ref<PopupHandler> exitPopupHandler;

    void PlayBtn_OnClick();
    /// Makes a new settings panel from `settingsTemplate`; its done button removes it.
    void SettingsBtn_OnClick();
    void MoreGamesBtn_OnClick();
    /// Opens this game's page in the phone store (its address carries the package identifier).
    void RateUsBtn_OnClick();
    /// The exit confirmation's answers: quit, or hide the confirmation.
    void ExitPositiveBtn_OnClick();
    void ExitNegativeBtn_OnClick();
    /// Asks the ads manager for the banner; run by `Invoke` one second after start.
    void showBanner();

    /// Registers "MainMenu" with its five scene-data fields and the handlers above.
    static void Register(engine::TypeRegistry& types);

protected:
    /// Time scale 1, the exit confirmation made and hidden, the banner scheduled, sleep off.
    void Start() override;
    /// The back key toggles the exit confirmation.
    void Update() override;
};

}  // namespace menus
