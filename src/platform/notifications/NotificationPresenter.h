#pragma once
#include <vector>

#include "platform/notifications/PendingNotification.h"

namespace notifications {

/// Puts a due notification in front of the player. The desktop has no notification service of its own,
/// so due notifications are shown only while the game runs, through whatever presenter the app sets.
class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    /// Called once per showing, on the main thread; `n.nextDueMs` is the moment that came due.
    virtual void Show(const PendingNotification& n) = 0;
};

/// Keeps every notification it was asked to show (tests).
class RecordingPresenter final : public NotificationPresenter {
public:
    void Show(const PendingNotification& n) override { shown.push_back(n); }
    std::vector<PendingNotification> shown;
};

}  // namespace notifications
