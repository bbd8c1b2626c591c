/*
 * Ties a `ui::Button` to the ads manager. The start sets whether it can be clicked and subscribes
 * to its clicks; a click asks the manager for a video, and the manager's callback then runs
 * `onAdFinished`. Later changes of availability arrive through the listener method.
 */
#include "services/sdk/RewardedAdButton.h"

#include "platform/engine/Reflect.h"
#include "services/AdsManager.h"

namespace VantrelSDK::Ads {

void RewardedAdButton::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<RewardedAdButton>(types, "RewardedAdButton")
        .Field("onAdFinished", &RewardedAdButton::onAdFinished)
        .Method("OnClick", &RewardedAdButton::OnClick);
}

void RewardedAdButton::Awake() {
    button = gameObject().GetComponent<ui::Button>();
}

void RewardedAdButton::Start() {
    if (!button) {
        world().log.Error("RewardedAdButton on " + gameObject().Path() + ": no Button on the same object");
        return;
    }
    services::AdsManager* ads = services::AdsManager::Instance();
    // Without an ads manager the button starts unclickable; with one, this reads the present
    // state, as the listener method only brings later changes.
    button->interactable = ads && ads->IsRewardedAdAvailable();
    // The handler tests this reference, so a click after the component is gone does nothing.
    engine::Ref<RewardedAdButton> self = this;
    button->onClick.AddListener([self] {
        if (self) self->OnClick();
    });
}

void RewardedAdButton::OnClick() {
    services::AdsManager* ads = services::AdsManager::Instance();
    if (!ads) return;
    // The manager keeps the callback after this button's scene is gone; a reward then reaches nobody.
    engine::Ref<RewardedAdButton> self = this;
    ads->ShowRewardedAd([self] {
        if (self) self->OnRewardedAdFinished();
    });
}

void RewardedAdButton::OnRewardedAdFinished() {
    onAdFinished.Invoke();
}

void RewardedAdButton::OnRewardedAdAvailabilityChanged(bool available) {
    if (button) button->interactable = available;
}

}  // namespace VantrelSDK::Ads
