#pragma once
#include <cstdint>

#include "platform/notifications/NotificationParams.h"

namespace notifications {

/// A notification the package holds, with its times on the package's clock (milliseconds since
/// 1970-01-01 UTC).
struct PendingNotification {
    NotificationParams params;
    /// When it was scheduled.
    std::int64_t scheduledAtMs = 0;
    /// When it is shown next. It may lie in the past: nothing has shown it yet (the desktop shows
    /// notifications only while the game runs).
    std::int64_t nextDueMs = 0;
};

}  // namespace notifications
