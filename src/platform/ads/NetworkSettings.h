#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/ads/AdUnit.h"
#include "platform/ads/Placement.h"

namespace ads {

/// How a shown rewarded video ends on the simulated network.
enum class RewardedOutcome {
    Completed,     // plays to the end: ended, rewarded, closed
    ClosedEarly,   // the viewer closes it half-way: closed, no reward
    FailedToShow,  // cannot be presented: show failed; the loaded video stays available
};

/// The behaviour of the simulated ad network behind `AdSdk`. Every value may be changed at any time
/// through `AdSdk::Network()`; a change applies from the next load or show on. Times are real seconds,
/// so adverts keep loading and playing while the game's time scale is 0.
struct NetworkSettings {
    float bannerFillRate = 0.9f;          // chance 0..1 that a banner load fills
    float interstitialFillRate = 0.9f;    // chance 0..1 that an interstitial load fills
    float rewardedFillRate = 0.9f;        // chance 0..1 that a rewarded-video load fills
    float loadTime = 1.0f;                // from a load request to its result, >= 0
    float retryDelay = 10.0f;             // the SDK's own banner and rewarded loading retries after a no-fill
    float interstitialDuration = 5.0f;    // an interstitial closes itself after this long on screen
    float rewardedVideoDuration = 15.0f;  // a completed video ends after this long on screen
    RewardedOutcome rewardedOutcome = RewardedOutcome::Completed;
    Placement placement;     // reported by the rewarded event
    std::uint64_t seed = 1;  // for the fill rolls; read once, when the SDK is made

    // ---- the network itself ----
    bool online =
        true;  // offline: every load fails at once with no fill, so every ad path takes its failure branch
    /// After a failed interstitial load the SDK loads again by itself, first after `retryBackoffFirst`
    /// seconds, doubling on each further failure up to `retryBackoffMax`; a fill starts it over.
    bool interstitialRetry = true;
    float retryBackoffFirst = 5.0f;
    float retryBackoffMax = 120.0f;

    // ---- what the viewer sees ----
    float interstitialCloseDelay = 3.0f;  // the interstitial's close button appears after this long
    /// Headless viewers close an interstitial after `interstitialDuration` and watch videos to the
    /// outcome above; in the window a person does both, so the window turns this off.
    bool viewerActsAlone = true;

    // ---- store policies (off on a bare network; `Store()` is what the game ships) ----
    /// No interstitial is shown sooner than this many seconds after the last one closed; a show
    /// refused by it reads as not ready.
    float minInterstitialInterval = 0.0f;
    /// In the install's first session no interstitial is shown while the player is in his first level:
    /// from the start until a second level scene has begun to load.
    bool firstLevelGrace = false;
    /// Every load waits for the player's answer to the consent question (`AdSdk::SetConsent`).
    bool consentRequired = false;

    /// The store-ready policies: interstitials at least 60 s apart, none in a first session's first
    /// level, and no request before consent.
    static NetworkSettings Store() {
        NetworkSettings s;
        s.minInterstitialInterval = 60.0f;
        s.firstLevelGrace = true;
        s.consentRequired = true;
        return s;
    }

    /// The fill rate of `unit`, clamped to 0..1.
    float FillRate(AdUnit unit) const {
        const float rate = unit == AdUnit::Banner         ? bannerFillRate
                           : unit == AdUnit::Interstitial ? interstitialFillRate
                                                          : rewardedFillRate;
        return std::clamp(rate, 0.0f, 1.0f);
    }
    /// Sets the fill rate of `unit` (clamped to 0..1 when read).
    void SetFillRate(AdUnit unit, float rate) {
        (unit == AdUnit::Banner         ? bannerFillRate
         : unit == AdUnit::Interstitial ? interstitialFillRate
                                        : rewardedFillRate) = rate;
    }
};

}  // namespace ads
