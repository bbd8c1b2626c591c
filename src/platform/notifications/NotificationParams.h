#pragma once
#include <string>

namespace notifications {

/// Whether the system must show a notification at its moment or may shift it to save power.
enum class Timing { Exact, Inexact };

/// The package's built-in small icon, a bell.
inline constexpr const char* k_BellIcon = "builtin:bell";

/// Longest delay and repeat interval accepted, in seconds (ten years).
inline constexpr double k_MaxDelaySeconds = 10.0 * 365.0 * 24.0 * 3600.0;
/// Shortest repeat interval accepted, in seconds: anything shorter would only flood the player.
inline constexpr double k_MinRepeatSeconds = 1.0;

/// Everything one scheduled notification carries. Fields left alone keep the package's defaults below.
struct NotificationParams {
    /// The caller's name for the notification: scheduling again with the same identifier replaces it,
    /// cancelling with it removes it.
    int identifier = 0;
    /// Seconds from scheduling until it is first shown; 0 up to k_MaxDelaySeconds.
    double delaySeconds = 0.0;
    std::string title;
    std::string message;
    /// Text the system may show in its status line when the notification arrives.
    std::string ticker;
    bool isSound = true;
    bool isVibration = true;
    bool isLight = true;
    /// A built-in icon name (k_BellIcon) or an application resource name.
    std::string smallIcon = k_BellIcon;
    /// An application resource name, or empty for none.
    std::string largeIcon;
    Timing timing = Timing::Exact;
    /// When on, shown again every `repeatIntervalSeconds` (k_MinRepeatSeconds up to k_MaxDelaySeconds)
    /// after the first time, until cancelled.
    bool isRepeating = false;
    double repeatIntervalSeconds = 0.0;
};

}  // namespace notifications
