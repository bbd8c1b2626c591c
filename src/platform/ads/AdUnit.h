#pragma once

namespace ads {

/// The three kinds of advert the SDK serves. The order is the one `AdSdk::Init` expects its unit
/// list in when a game uses all three.
enum class AdUnit { Banner = 0, Interstitial = 1, RewardedVideo = 2 };

/// "banner", "interstitial" or "rewarded video", for log lines and error texts.
inline const char* AdUnitName(AdUnit unit) {
    switch (unit) {
        case AdUnit::Banner:
            return "banner";
        case AdUnit::Interstitial:
            return "interstitial";
        case AdUnit::RewardedVideo:
            return "rewarded video";
    }
    return "unknown unit";
}

}  // namespace ads
