/*
 * Shows why the mission failed and turns each button press into a level loader call, a rewarded
 * video or a popup. Skipping asks the ads manager for a video; its callback comes back into
 * Reward, which puts up the completed popup and stores the progress. With no video to play, the
 * same popup helper shows the not-ready message instead. Callbacks that outlive the call hold
 * references that empty themselves, and these are checked before use.
 */
#include "mission/LevelFailScreen.h"

#include "menus/common/AudioManager.h"
#include "menus/common/BackKey.h"
#include "menus/common/PopupHandler.h"
#include "menus/common/ScreenSupport.h"
#include "platform/engine/Reflect.h"
#include "services/AdsManager.h"
#include "state/LevelLoader.h"

namespace mission {

namespace {

std::string Where(const engine::Component& c) {
    return "LevelFailScreen on " + c.gameObject().Path() + ": ";
}

/// A fresh popup from `tpl` with one "OK" button running `onOk`, or nullptr with an error line.
menus::PopupHandler* MakeOkPopup(engine::Component& from, const engine::Template* tpl,
                                 const std::string& heading, const std::string& msg,
                                 std::function<void(engine::Ref<menus::PopupHandler>)> onOk) {
    // Checked before anything is made. The callers here ignore the nullptr, so a missing template
    // costs the message and an error line, nothing more.
    if (!tpl) {
        from.world().log.Error(Where(from) + "popupTemplate is not set; \"" + heading + "\" is not shown");
        return nullptr;
    }
    engine::GameObject* go = from.world().Instantiate(tpl);
    if (!go) return nullptr;  // Instantiate has said why
    menus::PopupHandler* popup = go->GetComponent<menus::PopupHandler>();
    if (!popup) {
        from.world().log.Error(Where(from) + "the popup template has no PopupHandler on its root");
        return nullptr;
    }
    // The action holds the popup by reference that empties itself, not by pointer: the popup may be
    // destroyed by its scene while the action is still listed.
    const engine::Ref<menus::PopupHandler> self(popup);
    // The action keeps its own copy of `onOk`, since the click comes after this function has
    // returned. It passes the popup along, so each caller decides whether "OK" closes it.
    popup->SetupPopup(
        heading, msg, [self, onOk] { onOk(self); }, nullptr);
    popup->SetPositiveBtnTxt("OK");
    return popup;
}

}  // namespace

void LevelFailScreen::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<LevelFailScreen>(types, "LevelFailScreen")
        .Field("reasonTxt", &LevelFailScreen::reasonTxt)
        .Field("popupTemplate", &LevelFailScreen::popupTemplate)
        .Field("videoNotRdyHeading", &LevelFailScreen::videoNotRdyHeading)
        .Field("videoNotRdyMsg", &LevelFailScreen::videoNotRdyMsg)
        .Field("videoSkippedHeading", &LevelFailScreen::videoSkippedHeading)
        .Field("videoSkippedMsg", &LevelFailScreen::videoSkippedMsg)
        .Field("videoErrorHeading", &LevelFailScreen::videoErrorHeading)
        .Field("videoErrorMsg", &LevelFailScreen::videoErrorMsg)
        .Field("videoCompletedHeading", &LevelFailScreen::videoCompletedHeading)
        .Field("videoCompletedMsg", &LevelFailScreen::videoCompletedMsg)
        .Method("SetReasonTxt", &LevelFailScreen::SetReasonTxt)
        .Method("HomeBtn_OnClick", &LevelFailScreen::HomeBtn_OnClick)
        .Method("RetryBtn_OnClick", &LevelFailScreen::RetryBtn_OnClick)
        .Method("SkipBtn_OnClick", &LevelFailScreen::SkipBtn_OnClick);
}

void LevelFailScreen::SetReasonTxt(const std::string& reason) {
    if (ui::Text* t = reasonTxt.Get()) t->text = reason;
}

void LevelFailScreen::Update() {
    // Offered anew each frame; it runs the button's own handler, so the back key plays the click
    // sound too.
    menus::BackKey::OfferFrom(*this, [this] { HomeBtn_OnClick(); });
}

void LevelFailScreen::HomeBtn_OnClick() {
    menus::PlayBtnSound();
    if (state::LevelLoader* loader = menus::LoaderFor(*this, "LevelFailScreen", "home"))
        loader->GoToMainMenu();
}

void LevelFailScreen::RetryBtn_OnClick() {
    menus::PlayBtnSound();
    if (state::LevelLoader* loader = menus::LoaderFor(*this, "LevelFailScreen", "retry"))
        loader->RestartLevel();
}

void LevelFailScreen::SkipBtn_OnClick() {
    menus::PlayBtnSound();
    ShowRewardedAd();
}

void LevelFailScreen::ShowRewardedAd() {
    services::AdsManager* ads = services::AdsManager::Instance();
    // A missing ads manager and a missing video end the same way, in the not-ready popup.
    if (ads && ads->IsRewardedAdAvailable()) {
        // The reward arrives frames later; by then the screen may be gone with its scene, and a
        // reward for a level no longer running must not clear whatever level runs now.
        const engine::Ref<LevelFailScreen> self(this);
        ads->ShowRewardedAd([self] {
            if (LevelFailScreen* screen = self.Get()) screen->Reward();
        });
        // Without this return the not-ready popup would open as well as the video.
        return;
    }
    MakeOkPopup(*this, popupTemplate, videoNotRdyHeading, videoNotRdyMsg,
                [](engine::Ref<menus::PopupHandler> popup) {
                    menus::PlayBtnSound();
                    if (menus::PopupHandler* p = popup.Get()) p->DestroyPopup();
                });
}

void LevelFailScreen::Reward() {
    // The result is not looked at: the level is stored below even when no popup could be made.
    MakeOkPopup(*this, popupTemplate, videoCompletedHeading, videoCompletedMsg,
                [](engine::Ref<menus::PopupHandler>) {
                    menus::PlayBtnSound();
                    // Asks for the loader directly, not through LoaderFor, which takes a
                    // component. This action captures nothing of the screen, so it does not depend
                    // on the screen still being there when "OK" is pressed.
                    if (state::LevelLoader* loader = state::LevelLoader::Instance())
                        loader->GoToLevelSelection();
                });
    if (state::LevelLoader* loader = menus::LoaderFor(*this, "LevelFailScreen", "the skip reward")) {
        // Done as soon as the video pays out, not on "OK", so a player who leaves without pressing
        // it keeps the reward.
        loader->ClearCurrentLevel();
        loader->UnlockNextLevel();
    }
}

}  // namespace mission
