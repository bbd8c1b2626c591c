#include "platform/ads/AdSdk.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace ads {

namespace {
// Fixed frame steps add up with rounding error: a due time this close to the clock counts as reached,
// so a 1 s load completes after exactly 60 frames of 1/60 s.
constexpr double kDueSlack = 1e-6;

double Seconds(float s) { return s > 0.0f ? double(s) : 0.0; }
}  // namespace

AdSdk::AdSdk(engine::World& world, NetworkSettings s) : world(world), settings(std::move(s)), random(settings.seed) {
    hookId = world.AddFrameHook(engine::FramePhase::EndOfFrame, [this] { Pump(); });
}

AdSdk::~AdSdk() { world.RemoveFrameHook(hookId); }

AdSdk& AdSdk::Install(engine::World& world, NetworkSettings settings) {
    return world.SetService(std::make_unique<AdSdk>(world, std::move(settings)));
}

// ---------------------------------------------------------------- operations

void AdSdk::Init(const std::string& key, const std::vector<AdUnit>& requested) {
    Record("Init");
    if (initialised) {
        world.log.Line("ads: already initialised; the second initialise is ignored");
        return;
    }
    if (key.empty()) {
        world.log.Error("ads: initialise refused: the app key is empty, so no advert will load");
        return;
    }
    initialised = true;
    appKey = key;
    units = requested;
    if (HasUnit(AdUnit::RewardedVideo)) StartRewardedLoad(Seconds(settings.loadTime));
}

void AdSdk::LoadBanner(BannerSize size, BannerPosition position) {
    Record("LoadBanner");
    bannerSize = size;
    bannerPosition = position;
    bannerLoaded = false;
    if (!HasUnit(AdUnit::Banner)) {
        ++bannerLoadToken;  // a fetch still under way belongs to the banner this call replaced
        world.log.Line("ads: banner not loaded: the banner unit is not initialised");
        return;
    }
    StartBannerLoad(Seconds(settings.loadTime));
}

void AdSdk::DisplayBanner() {
    Record("DisplayBanner");
    bannerDisplayed = true;
}

void AdSdk::HideBanner() {
    Record("HideBanner");
    bannerDisplayed = false;
}

void AdSdk::LoadInterstitial() {
    Record("LoadInterstitial");
    if (!HasUnit(AdUnit::Interstitial)) {
        FailLater(interstitialAdLoadFailed, AdErrorCode::NotInitialised, "the interstitial unit is not initialised");
        return;
    }
    if (interstitial != LoadState::None) return;
    interstitial = LoadState::Loading;
    Schedule(Seconds(settings.loadTime), [this] {
        if (RollFill(AdUnit::Interstitial)) {
            interstitial = LoadState::Ready;
            interstitialAdReady.Raise();
        } else {
            interstitial = LoadState::None;
            interstitialAdLoadFailed.Raise(AdError{AdErrorCode::NoFill, "no interstitial to fill the request"});
        }
    });
}

bool AdSdk::IsInterstitialReady() const { return interstitial == LoadState::Ready; }

void AdSdk::ShowInterstitial() {
    Record("ShowInterstitial");
    if (!HasUnit(AdUnit::Interstitial)) {
        FailLater(interstitialAdShowFailed, AdErrorCode::NotInitialised, "the interstitial unit is not initialised");
        return;
    }
    if (showing) {
        FailLater(interstitialAdShowFailed, AdErrorCode::AlreadyShowing, "another advert is on screen");
        return;
    }
    if (interstitial != LoadState::Ready) {
        FailLater(interstitialAdShowFailed, AdErrorCode::NotReady, "no interstitial is loaded");
        return;
    }
    interstitial = LoadState::None;
    showing = AdUnit::Interstitial;
    ++interstitialShows;
    const std::uint64_t token = ++showToken;
    Schedule(0.0, [this] { interstitialAdOpened.Raise(); });
    Schedule(0.0, [this] { interstitialAdShowSucceeded.Raise(); });
    Schedule(Seconds(settings.interstitialDuration), [this, token] { FinishShow(token); });
}

bool AdSdk::IsRewardedVideoAvailable() const { return rewarded == LoadState::Ready; }

void AdSdk::ShowRewardedVideo() {
    Record("ShowRewardedVideo");
    if (!HasUnit(AdUnit::RewardedVideo)) {
        FailLater(rewardedVideoAdShowFailed, AdErrorCode::NotInitialised, "the rewarded video unit is not initialised");
        return;
    }
    if (showing) {
        FailLater(rewardedVideoAdShowFailed, AdErrorCode::AlreadyShowing, "another advert is on screen");
        return;
    }
    if (rewarded != LoadState::Ready) {
        FailLater(rewardedVideoAdShowFailed, AdErrorCode::NotReady, "no rewarded video is available");
        return;
    }
    if (settings.rewardedOutcome == RewardedOutcome::FailedToShow) {
        FailLater(rewardedVideoAdShowFailed, AdErrorCode::ShowFailed, "the rewarded video could not be presented");
        return;
    }
    rewarded = LoadState::None;
    showing = AdUnit::RewardedVideo;
    showOutcome = settings.rewardedOutcome;
    ++rewardedShows;
    const std::uint64_t token = ++showToken;
    Schedule(0.0, [this] { rewardedVideoAdOpened.Raise(); });
    Schedule(0.0, [this] { rewardedVideoAvailabilityChanged.Raise(false); });
    Schedule(0.0, [this] { rewardedVideoAdStarted.Raise(); });
    const double length = Seconds(settings.rewardedVideoDuration);
    Schedule(showOutcome == RewardedOutcome::ClosedEarly ? length / 2 : length, [this, token] { FinishShow(token); });
}

void AdSdk::OnApplicationPause(bool isPaused) {
    Record(isPaused ? "Pause" : "Resume");
    paused = isPaused;
}

void AdSdk::ValidateIntegration() {
    Record("ValidateIntegration");
    if (!initialised) {
        world.log.Line("ads: integration check: not initialised (initialise missing or refused)");
        return;
    }
    std::string line = "ads: integration check: app key \"" + appKey + "\"; units";
    for (std::size_t i = 0; i < units.size(); ++i) line += std::string(i ? ", " : " ") + AdUnitName(units[i]);
    if (units.empty()) line += " none";
    line += std::string("; banner ") + (bannerLoaded ? "loaded" : "not loaded");
    line += std::string(", interstitial ") + (IsInterstitialReady() ? "ready" : "not ready");
    line += std::string(", rewarded video ") + (IsRewardedVideoAvailable() ? "available" : "not available");
    world.log.Line(line);
}

// ---------------------------------------------------------------- the advert on screen

bool AdSdk::CloseAd() {
    if (!showing) return false;
    const AdUnit unit = *showing;
    showing.reset();
    ++showToken;  // the timed end of this show no longer applies
    if (unit == AdUnit::Interstitial) {
        Schedule(0.0, [this] { interstitialAdClosed.Raise(); });
    } else {
        Schedule(0.0, [this] { rewardedVideoAdClosed.Raise(); });
        StartRewardedLoad(Seconds(settings.loadTime));
    }
    return true;
}

bool AdSdk::ClickAd() {
    if (showing != AdUnit::Interstitial) return false;
    Schedule(0.0, [this] { interstitialAdClicked.Raise(); });
    return true;
}

void AdSdk::FinishShow(std::uint64_t token) {
    if (token != showToken || !showing) return;
    const AdUnit unit = *showing;
    showing.reset();
    if (unit == AdUnit::Interstitial) {
        interstitialAdClosed.Raise();
        return;
    }
    if (showOutcome == RewardedOutcome::Completed) {
        rewardedVideoAdEnded.Raise();
        const Placement placement = settings.placement;  // a handler may change the settings
        rewardedVideoAdRewarded.Raise(placement);
    }
    rewardedVideoAdClosed.Raise();
    StartRewardedLoad(Seconds(settings.loadTime));
}

// ---------------------------------------------------------------- the simulated network

void AdSdk::ForceNextFill(AdUnit unit, bool filled) { forcedFill[int(unit)].push_back(filled); }

bool AdSdk::RollFill(AdUnit unit) {
    std::deque<bool>& forced = forcedFill[int(unit)];
    if (!forced.empty()) {
        const bool filled = forced.front();
        forced.pop_front();
        return filled;
    }
    const float rate = settings.FillRate(unit);
    if (rate >= 1.0f) return true;
    if (rate <= 0.0f) return false;
    return random.Value() < rate;
}

void AdSdk::StartBannerLoad(double delay) {
    const std::uint64_t token = ++bannerLoadToken;
    Schedule(delay, [this, token] {
        if (token != bannerLoadToken) return;
        if (RollFill(AdUnit::Banner))
            bannerLoaded = true;
        else
            StartBannerLoad(Seconds(settings.retryDelay) + Seconds(settings.loadTime));
    });
}

void AdSdk::StartRewardedLoad(double delay) {
    rewarded = LoadState::Loading;
    Schedule(delay, [this] {
        if (rewarded != LoadState::Loading) return;
        if (RollFill(AdUnit::RewardedVideo)) {
            rewarded = LoadState::Ready;
            rewardedVideoAvailabilityChanged.Raise(true);
        } else {
            StartRewardedLoad(Seconds(settings.retryDelay) + Seconds(settings.loadTime));
        }
    });
}

bool AdSdk::HasUnit(AdUnit unit) const {
    return initialised && std::find(units.begin(), units.end(), unit) != units.end();
}

void AdSdk::FailLater(AdEvent<const AdError&>& event, AdErrorCode code, std::string description) {
    AdEvent<const AdError&>* target = &event;
    Schedule(0.0, [target, error = AdError{code, std::move(description)}] { target->Raise(error); });
}

void AdSdk::Schedule(double delay, std::function<void()> fire) {
    Pending p;
    p.seq = nextSeq++;
    p.due = world.time.RealTimeExact() + std::max(0.0, delay);
    p.frame = world.time.FrameCount();
    p.fire = std::move(fire);
    // After every entry due at the same moment, so equal times keep the order of happening.
    auto at = std::upper_bound(queue.begin(), queue.end(), p.due, [](double due, const Pending& q) { return due < q.due; });
    queue.insert(at, std::move(p));
}

void AdSdk::Pump() {
    if (paused || delivering) return;
    delivering = true;
    const double now = world.time.RealTimeExact() + kDueSlack;
    const std::int64_t frame = world.time.FrameCount();
    for (;;) {
        // The queue may change under each delivery, so the search starts over every time.
        auto it = std::find_if(queue.begin(), queue.end(),
                               [&](const Pending& p) { return p.due <= now && p.frame < frame; });
        if (it == queue.end()) break;
        std::function<void()> fire = std::move(it->fire);
        queue.erase(it);
        Fire(fire);
    }
    delivering = false;
}

void AdSdk::Fire(const std::function<void()>& fire) {
    // A failing handler ends its own delivery only; the SDK goes on with the next event.
    try {
        fire();
    } catch (const std::exception& e) {
        world.log.Error(std::string("ads: an event handler failed: ") + e.what());
    } catch (...) {
        world.log.Error("ads: an event handler failed");
    }
}

void AdSdk::DeliverPending() {
    if (delivering) {
        world.log.Line("ads: DeliverPending inside an event handler is ignored");
        return;
    }
    delivering = true;
    std::vector<Pending> batch = std::move(queue);
    queue.clear();
    for (Pending& p : batch) Fire(p.fire);
    delivering = false;
}

int AdSdk::CallCount(std::string_view name) const {
    return int(std::count(calls.begin(), calls.end(), name));
}

}  // namespace ads
