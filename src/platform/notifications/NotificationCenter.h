#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/notifications/Clock.h"
#include "platform/notifications/NotificationParams.h"
#include "platform/notifications/NotificationPresenter.h"
#include "platform/notifications/PendingNotification.h"

namespace settings {
class SettingsStore;
}

namespace notifications {

class ScheduleTable;

/// Receives one line per problem (the game routes it to its log). May be empty.
using ErrorSink = std::function<void(const std::string&)>;

/// The local-notification package: cancel and schedule (optionally repeating) notifications by
/// identifier. The schedule lives in memory and is written through, on every change, to the package's
/// own table in the settings database, so it outlives the process; times come from the clock it is
/// given. One instance per database, used from the main thread.
///
/// Nothing throws. Refused parameters and storage problems are reported once each through the sink;
/// when the database cannot be used the schedule is kept for the session only.
class NotificationCenter {
public:
    /// Opens the schedule in the database of `store`, which must already be open: the store creates
    /// the file and repairs or replaces a damaged one, and this table follows it. A store that lives in
    /// memory only gives a schedule in memory only. An empty `clock` stands for the system clock.
    static std::unique_ptr<NotificationCenter> Open(const settings::SettingsStore& store,
                                                    std::shared_ptr<const Clock> clock, ErrorSink sink);
    /// A schedule that is never written anywhere.
    static std::unique_ptr<NotificationCenter> InMemory(std::shared_ptr<const Clock> clock, ErrorSink sink);

    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    /// Withdraws the notification with this identifier; nothing happens when there is none.
    void Cancel(int identifier);
    /// Schedules `params`, replacing a notification with the same identifier: it comes due
    /// `delaySeconds` after now and, when repeating, every `repeatIntervalSeconds` after that. Delays
    /// and intervals are kept to the millisecond. Returns false, with one line naming the identifier
    /// and the reason, when a delay or interval is not finite or is out of range; the schedule is then
    /// left as it was.
    bool Schedule(const NotificationParams& params);

    /// Every pending notification with its next due time, soonest first (ties by identifier).
    std::vector<PendingNotification> ListPending() const;
    /// Writes the listing for people (the `notifications` command): the clock's time, then one block
    /// per pending notification with its next due time, its repeat and every parameter; times in UTC.
    void PrintPending(std::ostream& out) const;

    /// Shows through `presenter` every notification whose due time has come. A repeating one moves on
    /// to its first due time after now (repeats missed while nothing was showing are shown once, not
    /// one by one); any other is removed. Returns the number shown.
    int DeliverDue(NotificationPresenter& presenter);

    /// True while the schedule on disk matches the one in memory.
    bool IsPersistent() const;
    const Clock& GetClock() const { return *clock; }

private:
    NotificationCenter(std::shared_ptr<const Clock> clock, ErrorSink sink);
    void Write();
    void Say(const std::string& line) const;

    std::shared_ptr<const Clock> clock;
    ErrorSink sink;
    std::unique_ptr<ScheduleTable> table;      // empty: memory only
    std::vector<PendingNotification> pending;  // by identifier
    bool isUnsaved = false;
};

}  // namespace notifications
