/*
 * Forwards ad requests from the game to the SDK service and SDK events back to the game. Waking
 * claims the singleton, hands the interstitial step to the level scene steps, then initialises the
 * SDK and preloads a banner and an interstitial; enabling subscribes to the events. From then on
 * control comes back through those events: a closed interstitial loads the next, a reward runs the
 * stored callback, and an availability change is passed to the listening components.
 */
#include "services/AdsManager.h"

#include "platform/engine/Reflect.h"
#include "platform/engine/Singleton.h"
#include "services/sdk/IAdsListener.h"
#include "state/LevelSceneSteps.h"

namespace services {

thread_local engine::Ref<AdsManager> AdsManager::instance;

void AdsManager::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<AdsManager>(types, "AdsManager")
        .Field("appKey", &AdsManager::appKey)
        .Field("bannerPosition", &AdsManager::bannerPosition)
        .Method("ShowBanner", &AdsManager::ShowBanner)
        .Method("HideBanner", &AdsManager::HideBanner)
        .Method("ShowInterstitialAd", &AdsManager::ShowInterstitialAd)
        .Method("ValidateIntegration", &AdsManager::ValidateIntegration);
}

// Looked up at each call; a service the app installed takes precedence over the one made here.
ads::AdSdk& AdsManager::Sdk() const {
    if (auto* sdk = world().GetService<ads::AdSdk>()) return *sdk;
    return ads::AdSdk::Install(world());
}

void AdsManager::Awake() {
    // A duplicate goes at once, before it initialises anything or subscribes.
    if (!engine::ClaimSingleton(instance, *this, /*immediately=*/true)) return;
    state::LevelSceneSteps::Of(world()).SetAdvert(*this, [this] { ShowInterstitialAd(); });
    // Checked before `Init`, which hands the position to the SDK with the banner load.
    if (bannerPosition != BannerPosition::Top && bannerPosition != BannerPosition::Bottom) {
        world().log.Error("AdsManager on " + gameObject().Path() + ": bannerPosition " +
                          std::to_string(static_cast<int>(bannerPosition)) +
                          " is neither 0 (top) nor 1 (bottom); using bottom");
        bannerPosition = BannerPosition::Bottom;
    }
    Init();
}

void AdsManager::Init() {
    ads::AdSdk& sdk = Sdk();
    sdk.Init(appKey, {ads::AdUnit::Banner, ads::AdUnit::Interstitial, ads::AdUnit::RewardedVideo});
    sdk.LoadBanner(ads::BannerSize::Standard, bannerPosition);
    sdk.HideBanner();
    sdk.LoadInterstitial();
}

void AdsManager::OnEnable() {
    // A duplicate never holds `instance`, so it does not subscribe. `subscribed` is not reset, so
    // switching the component off and on does not add the handlers twice, which would run the
    // reward callback twice for one video.
    if (instance.Get() != this || subscribed) return;
    subscribed = true;
    Subscribe();
}

void AdsManager::Subscribe() {
    ads::AdSdk& sdk = Sdk();
    sdk.interstitialAdReady.Add(this, &AdsManager::InterstitialAdReadyEvent);
    sdk.interstitialAdLoadFailed.Add(this, &AdsManager::InterstitialAdLoadFailedEvent);
    sdk.interstitialAdShowSucceeded.Add(this, &AdsManager::InterstitialAdShowSucceededEvent);
    sdk.interstitialAdShowFailed.Add(this, &AdsManager::InterstitialAdShowFailedEvent);
    sdk.interstitialAdClicked.Add(this, &AdsManager::InterstitialAdClickedEvent);
    sdk.interstitialAdOpened.Add(this, &AdsManager::InterstitialAdOpenedEvent);
    sdk.interstitialAdClosed.Add(this, &AdsManager::InterstitialAdClosedEvent);
    sdk.rewardedVideoAdOpened.Add(this, &AdsManager::RewardedVideoAdOpenedEvent);
    sdk.rewardedVideoAdClosed.Add(this, &AdsManager::RewardedVideoAdClosedEvent);
    sdk.rewardedVideoAvailabilityChanged.Add(this, &AdsManager::RewardedVideoAvailabilityChangedEvent);
    sdk.rewardedVideoAdStarted.Add(this, &AdsManager::RewardedVideoAdStartedEvent);
    sdk.rewardedVideoAdEnded.Add(this, &AdsManager::RewardedVideoAdEndedEvent);
    sdk.rewardedVideoAdRewarded.Add(this, &AdsManager::RewardedVideoAdRewardedEvent);
    sdk.rewardedVideoAdShowFailed.Add(this, &AdsManager::RewardedVideoAdShowFailedEvent);
}

void AdsManager::OnApplicationPause(bool paused) {
    Sdk().OnApplicationPause(paused);
}

void AdsManager::ShowBanner() {
    Sdk().DisplayBanner();
}
void AdsManager::HideBanner() {
    Sdk().HideBanner();
}

void AdsManager::ShowInterstitialAd() {
    ads::AdSdk& sdk = Sdk();
    if (sdk.IsInterstitialReady()) sdk.ShowInterstitial();
}

bool AdsManager::IsRewardedAdAvailable() const {
    return Sdk().IsRewardedVideoAvailable();
}

void AdsManager::ShowRewardedAd(std::function<void()> finishedCallback) {
    // Stored before the show, so that a reward finds the callback of this request; it replaces the
    // one stored by an earlier request.
    rewardedAdFinishedCallback = std::move(finishedCallback);
    ads::AdSdk& sdk = Sdk();
    if (sdk.IsRewardedVideoAvailable()) sdk.ShowRewardedVideo();
}

void AdsManager::ValidateIntegration() {
    Sdk().ValidateIntegration();
}

// An interstitial is loaded only by `Init` and here; `ShowInterstitialAd` requests none when
// nothing is ready.
void AdsManager::InterstitialAdClosedEvent() {
    Sdk().LoadInterstitial();
}

void AdsManager::RewardedVideoAvailabilityChangedEvent(bool available) {
    // Listeners are gathered first, in the engine's order, then told; a listener that throws ends the
    // round and the error goes on to the SDK's delivery.
    std::vector<VantrelSDK::Ads::IAdsListener*> listeners;
    world().ForEachObject(
        [&](engine::GameObject& go) {
            // Components are cast one by one to the listener interface; inactive objects and
            // disabled components are left out.
            for (engine::Component* c : go.GetComponents<engine::Component>())
                if (auto* l = dynamic_cast<VantrelSDK::Ads::IAdsListener*>(c); l && c->IsEnabled())
                    listeners.push_back(l);
        },
        /*includeInactive=*/false);
    for (auto* l : listeners) l->OnRewardedAdAvailabilityChanged(available);
}

void AdsManager::RewardedVideoAdRewardedEvent(const ads::Placement&) {
    if (rewardedAdFinishedCallback) {
        // Run from a copy, because the callback may call `ShowRewardedAd` and so replace the
        // stored function while it is still running.
        auto callback = rewardedAdFinishedCallback;  // kept stored after it has run
        callback();
    }
}

}  // namespace services
