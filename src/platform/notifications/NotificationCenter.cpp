/*
 * Keeps the schedule of notifications and decides when each is due, in wall-clock milliseconds
 * from `clock`. `pending` holds one entry per identifier, sorted by identifier, and Schedule's
 * binary search depends on that order. Open fills it from the schedule table, and changes go
 * through Write, which saves the whole list; without a table the schedule lives in memory only.
 * DeliverDue hands due entries to a presenter, then moves repeating ones to their next time and
 * removes the others.
 */
#include "platform/notifications/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <ostream>

#include "platform/math/NumberText.h"
#include "platform/notifications/ScheduleTable.h"
#include "platform/settings/SettingsStore.h"

namespace notifications {

namespace {

// Empty when `p` can be scheduled; otherwise why not.
std::string Check(const NotificationParams& p) {
    // Finiteness is tested first because comparisons with NaN are false, so the range tests alone
    // would let NaN through.
    if (!std::isfinite(p.delaySeconds) || p.delaySeconds < 0.0 || p.delaySeconds > k_MaxDelaySeconds)
        return "the delay " + math::SecondsText(p.delaySeconds) + " is outside 0.." +
               math::SecondsText(k_MaxDelaySeconds);
    // The interval counts only for repeating notifications; for others Schedule stores 0 whatever
    // was passed.
    if (p.isRepeating &&
        (!std::isfinite(p.repeatIntervalSeconds) || p.repeatIntervalSeconds < k_MinRepeatSeconds ||
         p.repeatIntervalSeconds > k_MaxDelaySeconds))
        return "the repeat interval " + math::SecondsText(p.repeatIntervalSeconds) + " is outside " +
               math::SecondsText(k_MinRepeatSeconds) + ".." + math::SecondsText(k_MaxDelaySeconds);
    if (p.timing != Timing::Exact && p.timing != Timing::Inexact)
        return "the timing is neither exact nor inexact";
    return {};
}

std::string Utc(std::int64_t ms) {
    // Rounds down to whole seconds before 1970 too: -1 ms becomes -1 s and -1001 ms becomes -2 s,
    // where plain division would give 0 and -1.
    const std::time_t seconds = std::time_t(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
    std::tm utc{};
    char text[40];
    if (!gmtime_r(&seconds, &utc) || !std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc))
        return std::to_string(ms) + " ms";
    return text;
}

// Drops the sign, which the caller puts into words, and the fraction of a second: 3725900 ms gives
// "1h 02m 05s".
std::string Span(std::int64_t ms) {
    std::int64_t s = (ms < 0 ? -ms : ms) / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%lldh %02lldm %02llds", (long long)(s / 3600), (long long)(s / 60 % 60),
                  (long long)(s % 60));
    return text;
}

// Quoted, with control characters escaped: texts come from scene data and end up on a terminal.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    // Unsigned, so that the bytes of UTF-8 letters, 0x80 and up, do not count as below 0x20 and
    // pass unchanged. A line break becomes \x0a.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

// A null clock is replaced by the system clock, so the methods read `clock` without a check.
NotificationCenter::NotificationCenter(std::shared_ptr<const Clock> c, ErrorSink s)
    : clock(c ? std::move(c) : std::make_shared<SystemClock>()), sink(std::move(s)) {}

NotificationCenter::~NotificationCenter() = default;

std::unique_ptr<NotificationCenter> NotificationCenter::InMemory(std::shared_ptr<const Clock> clock,
                                                                 ErrorSink sink) {
    return std::unique_ptr<NotificationCenter>(new NotificationCenter(std::move(clock), std::move(sink)));
}

std::unique_ptr<NotificationCenter> NotificationCenter::Open(const settings::SettingsStore& store,
                                                             std::shared_ptr<const Clock> clock,
                                                             ErrorSink sink) {
    auto center = InMemory(std::move(clock), std::move(sink));
    // Leaves `table` unset, so Write does nothing and IsPersistent answers false.
    if (store.Report().state == settings::OpenState::MemoryOnly) {
        center->Say(
            "notifications: the settings store is not on disk; the schedule is kept for this session only");
        return center;
    }
    ScheduleTable::Opened opened = ScheduleTable::Open(store.Path());
    // Problems with the stored schedule are reported but do not stop the opening: the caller gets
    // a center with whatever could be loaded.
    for (const std::string& line : opened.problems) center->Say(line);
    center->table = std::move(opened.table);
    center->pending = std::move(opened.loaded);
    return center;
}

void NotificationCenter::Say(const std::string& line) const {
    if (sink) sink(line);
}

void NotificationCenter::Write() {
    if (!table) return;
    const engine::Result<void> saved = table->Save(pending);
    if (saved) {
        // Cleared so that a new failure after a good save is reported again.
        isUnsaved = false;
        return;
    }
    // Reported once; every later change tries to write the whole schedule again.
    if (!isUnsaved)
        Say("notifications: could not save the schedule to " + table->Path() + " (" + saved.Error() +
            "); changes are kept for this session");
    isUnsaved = true;
}

bool NotificationCenter::IsPersistent() const {
    return table && !isUnsaved;
}

void NotificationCenter::Cancel(int identifier) {
    const auto removed = std::erase_if(
        pending, [&](const PendingNotification& n) { return n.params.identifier == identifier; });
    // An unknown identifier changes nothing and causes no save.
    if (removed) Write();
}

bool NotificationCenter::Schedule(const NotificationParams& params) {
    // Checked before `pending` is touched, so a refused call leaves an earlier entry with the same
    // identifier in place.
    if (std::string why = Check(params); !why.empty()) {
        Say("notifications: cannot schedule notification " + std::to_string(params.identifier) + ": " + why);
        return false;
    }
    PendingNotification n;
    n.params = params;
    // Rounded to whole milliseconds, and the seconds are stored rounded as well, so that they
    // agree with the due time: 1.2346 s becomes 1235 ms and is kept as 1.235 s.
    const std::int64_t delayMs = std::llround(params.delaySeconds * 1000.0);
    n.params.delaySeconds = double(delayMs) / 1000.0;
    n.params.repeatIntervalSeconds =
        params.isRepeating ? double(std::llround(params.repeatIntervalSeconds * 1000.0)) / 1000.0 : 0.0;
    n.scheduledAtMs = clock->NowMs();
    n.nextDueMs = n.scheduledAtMs + delayMs;
    // Finds the first entry whose identifier is not below the new one. With 2, 5 and 9 pending, a
    // new 5 replaces the old one, and a 7 goes in before 9.
    auto at = std::lower_bound(pending.begin(), pending.end(), params.identifier,
                               [](const PendingNotification& p, int id) { return p.params.identifier < id; });
    if (at != pending.end() && at->params.identifier == params.identifier)
        *at = std::move(n);
    else
        pending.insert(at, std::move(n));
    Write();
    return true;
}

std::vector<PendingNotification> NotificationCenter::ListPending() const {
    // Sorts a copy, since `pending` must stay in identifier order. The stable sort keeps that
    // order among entries due at the same time.
    std::vector<PendingNotification> list = pending;
    std::stable_sort(
        list.begin(), list.end(),
        [](const PendingNotification& a, const PendingNotification& b) { return a.nextDueMs < b.nextDueMs; });
    return list;
}

int NotificationCenter::DeliverDue(NotificationPresenter& presenter) {
    // Read once, so that all entries are judged and moved on by the same moment, however long the
    // presenter takes.
    const std::int64_t now = clock->NowMs();
    int shown = 0;
    // Holds copies, because Show may lead to Cancel or Schedule, which would upset a loop running
    // over `pending` itself.
    std::vector<PendingNotification> due;
    for (const PendingNotification& n : pending)
        if (n.nextDueMs <= now) due.push_back(n);
    // Returns before Write, so a call with nothing due does not save.
    if (due.empty()) return 0;
    for (const PendingNotification& n : due) {
        presenter.Show(n);
        ++shown;
    }
    // The presenter may have cancelled or rescheduled; only what is still the same entry moves on.
    for (const PendingNotification& d : due) {
        auto it = std::find_if(pending.begin(), pending.end(), [&](const PendingNotification& n) {
            return n.params.identifier == d.params.identifier && n.scheduledAtMs == d.scheduledAtMs &&
                   n.nextDueMs == d.nextDueMs;
        });
        if (it == pending.end()) continue;
        if (it->params.isRepeating) {
            // Divides in the next step, so it must be at least 1 ms.
            const std::int64_t interval = std::llround(it->params.repeatIntervalSeconds * 1000.0);
            // Skips missed rounds and lands on the first one after `now`, keeping the original
            // rhythm. Due at 1000 with an interval of 500 and `now` 2100: 1100 / 500 + 1 = 3
            // intervals, so next at 2500. Due exactly now moves by one interval.
            it->nextDueMs += ((now - it->nextDueMs) / interval + 1) * interval;
        } else {
            // Invalidates `it`, which is searched afresh for the next entry of `due`.
            pending.erase(it);
        }
    }
    Write();
    return shown;
}

void NotificationCenter::PrintPending(std::ostream& out) const {
    const std::int64_t now = clock->NowMs();
    const std::vector<PendingNotification> list = ListPending();
    out << "Pending notifications at " << Utc(now) << ": " << list.size() << "\n";
    for (const PendingNotification& n : list) {
        const NotificationParams& p = n.params;
        out << "  #" << p.identifier << " due " << Utc(n.nextDueMs);
        // An entry due exactly now prints as "in 0h 00m 00s", though DeliverDue would already
        // deliver it.
        out << (n.nextDueMs >= now ? " (in " : " (overdue by ") << Span(n.nextDueMs - now) << ")";
        if (p.isRepeating)
            out << ", then every " << Span(std::llround(p.repeatIntervalSeconds * 1000.0));
        else
            out << ", once";
        out << ", " << (p.timing == Timing::Exact ? "exact" : "inexact") << "\n";
        out << "     title " << Quoted(p.title) << ", message " << Quoted(p.message) << ", ticker "
            << Quoted(p.ticker) << "\n";
        out << "     sound " << OnOff(p.isSound) << ", vibration " << OnOff(p.isVibration) << ", light "
            << OnOff(p.isLight) << ", small icon " << Quoted(p.smallIcon) << ", large icon "
            << Quoted(p.largeIcon) << "\n";
        out << "     scheduled " << Utc(n.scheduledAtMs) << " with a delay of "
            << Span(std::llround(p.delaySeconds * 1000.0)) << "\n";
    }
    // Also printed when a table exists but the last save failed.
    if (!IsPersistent()) out << "  (this schedule is not saved on disk)\n";
}

}  // namespace notifications
