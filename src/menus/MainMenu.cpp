#include "menus/MainMenu.h"

#include "menus/MenuSupport.h"
#include "menus/Settings.h"
#include "menus/common/BackKey.h"
#include "menus/common/PopupHandler.h"
#include "platform/device/Device.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/Singleton.h"
#include "services/AdsManager.h"
#include "services/sdk/NotificationsManager.h"
#include "state/LevelLoader.h"
#include "state/Prefs.h"

namespace menus {

namespace {
constexpr const char* kType = "MainMenu";
constexpr float kBannerDelay = 1.0f;  // game seconds after start
}  // namespace

void MainMenu::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<MainMenu>(types, kType)
        .Field("moreGamesLink", &MainMenu::moreGamesLink)
        .Field("exitHeading", &MainMenu::exitHeading)
        .Field("exitMsg", &MainMenu::exitMsg)
        .Field("popupTemplate", &MainMenu::popupTemplate)
        .Field("settingsTemplate", &MainMenu::settingsTemplate)
        .Method("PlayBtn_OnClick", &MainMenu::PlayBtn_OnClick)
        .Method("SettingsBtn_OnClick", &MainMenu::SettingsBtn_OnClick)
        .Method("MoreGamesBtn_OnClick", &MainMenu::MoreGamesBtn_OnClick)
        .Method("RateUsBtn_OnClick", &MainMenu::RateUsBtn_OnClick)
        .Method("ExitPositiveBtn_OnClick", &MainMenu::ExitPositiveBtn_OnClick)
        .Method("ExitNegativeBtn_OnClick", &MainMenu::ExitNegativeBtn_OnClick)
        .Method("showBanner", &MainMenu::showBanner);
}

void MainMenu::Start() {
    world().time.SetTimeScale(1.0f);

    if (PopupHandler* popup = detail::NewPopup(*this, kType, popupTemplate, "the exit confirmation")) {
        exitPopup = &popup->gameObject();
        exitPopupHandler = popup;
        popup->HidePopup();
        // The popup's buttons outlive nothing of the menu (both go with the scene), but the actions
        // still hold the menu by a reference that empties itself rather than by pointer.
        const engine::Ref<MainMenu> self(this);
        popup->SetupPopup(
            exitHeading, exitMsg,
            [self] {
                if (MainMenu* m = self.Get()) m->ExitPositiveBtn_OnClick();
            },
            [self] {
                if (MainMenu* m = self.Get()) m->ExitNegativeBtn_OnClick();
            });
        popup->HideCloseBtn();
    }

    Invoke(&MainMenu::showBanner, kBannerDelay);

    // The daily reminder follows the player's switch, whichever of the two starts first.
    if (const state::Prefs* prefs = state::Prefs::Instance())
        for (auto* reminder : world().FindObjectsOfType<VantrelSDK::Notifications::NotificationsManager>())
            reminder->SetReminderOn(prefs->IsReminderOn());

    if (device::Device* dev = detail::DeviceFor(*this, kType, "keeping the screen awake"))
        dev->SetSleepTimeout(device::Device::kNeverSleep);
}

void MainMenu::Update() {
    // The exit question; once it is up the popup answers the key itself (its NO), and so does an
    // open panel above the menu.
    BackKey::OfferFrom(*this, [this] {
        if (PopupHandler* popup = exitPopupHandler.Get(); popup && !popup->IsVisible()) popup->ShowPopup();
    });
}

void MainMenu::PlayBtn_OnClick() {
    detail::PlayBtnSound();
    if (state::LevelLoader* loader = detail::LoaderFor(*this, kType, "play")) loader->GoToLevelSelection();
}

void MainMenu::SettingsBtn_OnClick() {
    detail::PlayBtnSound();
    if (!settingsTemplate) {
        world().log.Error(detail::Where(*this, kType) +
                          "settingsTemplate is not set; no settings panel is opened");
        return;
    }
    engine::GameObject* panel = world().Instantiate(settingsTemplate);
    if (!panel) return;  // Instantiate has said why
    // The banner sits over the panel's bottom row on tall phones: it goes while the panel is open.
    if (services::AdsManager* ads = services::AdsManager::Instance()) ads->HideBanner();
    if (Settings* settings = panel->GetComponent<Settings>()) {
        const engine::Ref<engine::GameObject> panelRef(panel);
        settings->SetDoneBtnAction([panelRef] {
            detail::PlayBtnSound();
            if (engine::GameObject* go = panelRef.Get()) go->world().Destroy(go);
            if (services::AdsManager* ads = services::AdsManager::Instance()) ads->ShowBanner();
        });
    }
}

void MainMenu::MoreGamesBtn_OnClick() {
    detail::PlayBtnSound();
    if (device::Device* dev = detail::DeviceFor(*this, kType, "more games")) dev->OpenURL(moreGamesLink);
}

void MainMenu::RateUsBtn_OnClick() {
    detail::PlayBtnSound();
    if (device::Device* dev = detail::DeviceFor(*this, kType, "rate us")) dev->OpenStorePage();
}

void MainMenu::ExitPositiveBtn_OnClick() {
    detail::PlayBtnSound();
    if (device::Device* dev = detail::DeviceFor(*this, kType, "exit")) dev->Quit();
}

void MainMenu::ExitNegativeBtn_OnClick() {
    detail::PlayBtnSound();
    if (PopupHandler* popup = exitPopupHandler.Get()) popup->HidePopup();
}

void MainMenu::showBanner() {
    if (world().FindObjectOfType<Settings>()) return;  // closing the panel shows it
    if (services::AdsManager* ads = engine::InstanceOrLog<services::AdsManager>(
            world(), detail::Where(*this, kType) + "no AdsManager is active; no banner is shown"))
        ads->ShowBanner();
}

}  // namespace menus
