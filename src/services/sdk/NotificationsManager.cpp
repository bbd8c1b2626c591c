#include "services/sdk/NotificationsManager.h"

#include <cmath>

#include "platform/notifications/NotificationService.h"

namespace VantrelSDK::Notifications {

void NotificationsManager::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<NotificationsManager>(types, "NotificationsManager")
        .Field("sendAfterHours", &NotificationsManager::sendAfterHours)
        .Field("notifications", &NotificationsManager::notifications);
}

void NotificationsManager::SetReminderOn(bool on) {
    reminderOn = on;
    if (started) Reschedule();
}

void NotificationsManager::Withdraw(engine::World& world) {
    if (auto* service = world.GetService<::notifications::NotificationService>())
        service->Center().Cancel(NOTIFICATION_ID);
}

void NotificationsManager::Start() {
    started = true;
    Reschedule();
}

void NotificationsManager::Reschedule() {
    auto* service = world().GetService<::notifications::NotificationService>();
    if (!service) {
        world().log.Error("NotificationsManager on " + gameObject().Path() +
                          ": no notification package is installed; nothing was scheduled");
        return;
    }
    ::notifications::NotificationCenter& center = service->Center();
    center.Cancel(NOTIFICATION_ID);
    // Switched off, or nothing to pick from: the old reminder stays withdrawn.
    if (!reminderOn || notifications.empty()) return;
    if (!std::isfinite(sendAfterHours) || sendAfterHours <= 0.0f) {
        world().log.Error("NotificationsManager on " + gameObject().Path() + ": sendAfterHours is " +
                          std::to_string(sendAfterHours) +
                          ", not a positive number of hours; nothing was scheduled");
        return;
    }
    // Picked with a generator seeded from the device's clock, not with the game's seeded numbers:
    // so the text differs between launches, and a seeded game plays the same whether or not the
    // menu scheduled a reminder on the way.
    engine::Random pick(std::uint64_t(center.GetClock().NowMs()));
    const NotificationContent& content = notifications[std::size_t(pick.Below(int(notifications.size())))];

    const double seconds = double(sendAfterHours) * 3600.0;
    ::notifications::NotificationParams params;
    params.identifier = NOTIFICATION_ID;
    params.delaySeconds = seconds;
    params.title = content.title;
    params.message = content.message;
    params.ticker = "";
    params.isSound = true;
    params.isVibration = true;
    params.isLight = true;
    params.smallIcon = ::notifications::k_BellIcon;
    params.largeIcon = k_LargeIcon;
    params.timing = ::notifications::Timing::Inexact;
    params.isRepeating = true;
    params.repeatIntervalSeconds = seconds;
    center.Schedule(params);
}

}  // namespace VantrelSDK::Notifications
