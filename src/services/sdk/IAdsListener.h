#pragma once

namespace VantrelSDK::Ads {

/// Receives changes of rewarded-video availability from the ads manager. Implemented by components;
/// the manager finds every active one in the loaded scenes when the availability changes.
class IAdsListener {
public:
    virtual ~IAdsListener() = default;
    virtual void OnRewardedAdAvailabilityChanged(bool available) = 0;
};

}  // namespace VantrelSDK::Ads
