#pragma once
#include <functional>
#include <string>

#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"

namespace services {

using BannerPosition = ads::BannerPosition;

/// The single gateway to the ad-mediation SDK: keeps one banner loaded and hidden until a screen asks
/// for it, keeps one interstitial loaded, shows rewarded videos on request and hands the reward back
/// through a callback, and tells every listening component when rewarded-video availability changes.
/// A long-lived manager that comes with every scene's data; the first one stays, later ones remove
/// themselves before they touch the SDK.
///
/// The SDK is the world's `ads::AdSdk` service; when the app installed none, the manager installs one
/// with the default network settings.
class AdsManager : public engine::Component {
public:
    static AdsManager* Instance() { return instance.Get(); }

    std::string appKey;  // scene data
    BannerPosition bannerPosition = BannerPosition::Bottom;
    std::function<void()> rewardedAdFinishedCallback;  // run when the current rewarded video pays

    void ShowBanner();
    void HideBanner();
    /// Shows an interstitial when one is ready; otherwise nothing (no load is requested).
    void ShowInterstitialAd();
    bool IsRewardedAdAvailable() const;
    /// Stores `finishedCallback` (always), then shows a rewarded video when one is available.
    void ShowRewardedAd(std::function<void()> finishedCallback);
    /// Asks the SDK to check its own integration (a diagnostic).
    void ValidateIntegration();

    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnApplicationPause(bool paused) override;

private:
    static thread_local engine::Ref<AdsManager> instance;
    void Init();
    ads::AdSdk& Sdk() const;
    void Subscribe();

    void InterstitialAdReadyEvent() {}
    void InterstitialAdLoadFailedEvent(const ads::AdError&) {}
    void InterstitialAdShowSucceededEvent() {}
    void InterstitialAdShowFailedEvent(const ads::AdError&) {}
    void InterstitialAdClickedEvent() {}
    void InterstitialAdOpenedEvent() {}
    void InterstitialAdClosedEvent();
    void RewardedVideoAdOpenedEvent() {}
    void RewardedVideoAdClosedEvent() {}
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdStartedEvent() {}
    void RewardedVideoAdEndedEvent() {}
    void RewardedVideoAdRewardedEvent(const ads::Placement&);
    void RewardedVideoAdShowFailedEvent(const ads::AdError&) {}

    bool subscribed = false;
};

}  // namespace services
