#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "services/sdk/NotificationContent.h"

namespace VantrelSDK::Notifications {

/// Keeps one repeating reminder notification scheduled: each time its object starts, the reminder
/// scheduled before is withdrawn and a new one scheduled with a title and message picked at random
/// from `notifications` (with a generator seeded from the package's clock, so the pick differs
/// between launches and leaves the world's seeded numbers alone), shown `sendAfterHours` hours later and
/// again every `sendAfterHours` hours. So it always comes `sendAfterHours` after the latest start.
///
/// The player's reminder switch (`SetReminderOn`, on until set) decides whether a start schedules
/// at all: off, the start only withdraws the reminder.
///
/// The scheduling is done by the world's notification package (`notifications::NotificationService`);
/// without it the start only logs an error.
class NotificationsManager : public engine::Component {
public:
    /// The package's identifier of the game's notification.
    static constexpr int NOTIFICATION_ID = 1;
    /// The application resource shown as the large icon.
    static constexpr const char* k_LargeIcon = "app_icon";

    /// Hours until the notification is shown, and between its repeats; must be positive.
    float sendAfterHours = 24.0f;
    /// The texts to choose from (scene data). Empty: the old reminder is withdrawn and none scheduled.
    std::vector<NotificationContent> notifications;

    /// Turns the reminder on or off. Before the start it decides what the start does; after it, it
    /// acts at once: off withdraws the reminder, on schedules it afresh.
    void SetReminderOn(bool on);
    bool IsReminderOn() const { return reminderOn; }
    /// Withdraws the reminder where no manager runs (the switch turned off during a mission).
    static void Withdraw(engine::World& world);

    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;

private:
    void Reschedule();
    bool reminderOn = true;
    bool started = false;
};

}  // namespace VantrelSDK::Notifications
