#pragma once

namespace ads {

/// Banner sizes in density-independent points. `Standard` is the one every network can fill.
enum class BannerSize {
    Standard = 0,   // 320 x 50
    Large = 1,      // 320 x 90
    Rectangle = 2,  // 300 x 250
};

/// The screen edge the banner is docked to.
enum class BannerPosition { Top = 0, Bottom = 1 };

}  // namespace ads
