#pragma once
#include <string>

namespace ads {

/// The argument of the rewarded event: which placement paid and what it promises. The SDK only
/// reports it; granting the reward is the game's business.
struct Placement {
    std::string name = "RewardedVideo";
    std::string rewardName = "coins";
    int rewardAmount = 1;
};

}  // namespace ads
