#pragma once
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "services/sdk/IAdsListener.h"

namespace VantrelSDK::Ads {

/// A ready-made button that shows a rewarded video and is clickable only while one is available. Put
/// it beside a `ui::Button`; `onAdFinished` (scene data) runs when the video pays its reward.
class RewardedAdButton : public engine::Component, public IAdsListener {
public:
    engine::ActionList onAdFinished;
    engine::Ref<ui::Button> button;  // the button on the same object, found at load

    void OnClick();
    void OnRewardedAdFinished();
    void OnRewardedAdAvailabilityChanged(bool available) override;

    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace VantrelSDK::Ads
