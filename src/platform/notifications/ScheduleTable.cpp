/*
 * Loads and saves the notification schedule in one SQLite table. Opening connects, looks up what
 * holds the table's name, moves a table of another form aside, creates the table if needed, then
 * checks each row as it is read. A failure on the way closes the connection and returns problem
 * lines without a table or entries. Saving replaces all rows inside one transaction on the
 * connection that opening made. Delays and intervals are whole milliseconds on disk and seconds in
 * the parameters.
 */
#include "platform/notifications/ScheduleTable.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace notifications {

namespace {

constexpr int k_BusyTimeoutMs = 200;
// Ten years come to 315,360,000,000 ms, well past 32 bits, hence the 64-bit type.
constexpr std::int64_t k_MaxDelayMs = std::int64_t(k_MaxDelaySeconds * 1000.0);
constexpr std::int64_t k_MinRepeatMs = std::int64_t(k_MinRepeatSeconds * 1000.0);

// Compared character for character with the text in the schema, so even a change of spacing here
// makes tables already on disk count as foreign and get moved aside. STRICT makes SQLite refuse
// values that do not fit a column's type.
constexpr const char* k_Create =
    "CREATE TABLE notifications("
    "id INTEGER PRIMARY KEY NOT NULL, title TEXT NOT NULL, message TEXT NOT NULL, ticker TEXT NOT NULL, "
    "sound INTEGER NOT NULL, vibration INTEGER NOT NULL, light INTEGER NOT NULL, "
    "small_icon TEXT NOT NULL, large_icon TEXT NOT NULL, timing TEXT NOT NULL, "
    "delay_ms INTEGER NOT NULL, repeat_ms INTEGER NOT NULL, scheduled_ms INTEGER NOT NULL, "
    "next_due_ms INTEGER NOT NULL) STRICT";

// Describes the latest failure on `db`, so call it before anything else runs on that connection.
std::string Message(sqlite3* db, int rc) {
    return std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (" + std::to_string(rc) + ")";
}

// Finalises its statement at the end of the scope, so early returns need no cleanup. Prepare
// overwrites `s`, so call it once per object.
struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
    int Prepare(sqlite3* db, const char* sql) { return sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
};

// Reads one row of the SELECT below into `out`; false with `why` when a value is missing, of the
// wrong kind or out of range. A table made elsewhere may hold anything, so nothing is assumed.
bool ReadRow(sqlite3_stmt* row, PendingNotification& out, std::string& why) {
    auto integer = [&](int col, const char* name, std::int64_t& v) {
        // The stored type is checked first because sqlite3_column_int64 converts silently: the
        // text 'abc' would read as 0.
        if (sqlite3_column_type(row, col) != SQLITE_INTEGER) {
            why = std::string(name) + " is not a whole number";
            return false;
        }
        v = sqlite3_column_int64(row, col);
        return true;
    };
    auto text = [&](int col, const char* name, std::string& v) {
        if (sqlite3_column_type(row, col) != SQLITE_TEXT) {
            why = std::string(name) + " is not text";
            return false;
        }
        // The text is fetched before its byte count, the order SQLite asks for; the count keeps
        // zero bytes inside the string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row, col));
        v.assign(p ? p : "", std::size_t(sqlite3_column_bytes(row, col)));
        return true;
    };
    auto flag = [&](int col, const char* name, bool& v) {
        std::int64_t n = 0;
        if (!integer(col, name, n)) return false;
        if (n != 0 && n != 1) {
            why = std::string(name) + " is neither 0 nor 1";
            return false;
        }
        v = n == 1;
        return true;
    };
    NotificationParams& p = out.params;
    std::int64_t id = 0, delay = 0, repeat = 0;
    std::string timing;
    if (!integer(0, "id", id)) return false;
    // The column holds 64 bits but an identifier is an int: with a 32-bit int, 2147483648 would
    // not survive the cast below.
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) {
        why = "id is outside the range of identifiers";
        return false;
    }
    p.identifier = int(id);
    // Column numbers follow the SELECT in Open, so the two must change together. The chain stops
    // at the first bad value, leaving `why` set and `out` partly filled; the caller then discards
    // `out`.
    if (!text(1, "title", p.title) || !text(2, "message", p.message) || !text(3, "ticker", p.ticker) ||
        !flag(4, "sound", p.isSound) || !flag(5, "vibration", p.isVibration) ||
        !flag(6, "light", p.isLight) || !text(7, "small_icon", p.smallIcon) ||
        !text(8, "large_icon", p.largeIcon) || !text(9, "timing", timing) ||
        !integer(10, "delay_ms", delay) || !integer(11, "repeat_ms", repeat) ||
        !integer(12, "scheduled_ms", out.scheduledAtMs) || !integer(13, "next_due_ms", out.nextDueMs))
        return false;
    if (timing == "exact") {
        p.timing = Timing::Exact;
    } else if (timing == "inexact") {
        p.timing = Timing::Inexact;
    } else {
        why = "timing is neither exact nor inexact";
        return false;
    }
    if (delay < 0 || delay > k_MaxDelayMs) {
        why = "delay_ms is out of range";
        return false;
    }
    // 0 stands for no repeat and passes; otherwise 999 is refused and 1000 accepted.
    if (repeat != 0 && (repeat < k_MinRepeatMs || repeat > k_MaxDelayMs)) {
        why = "repeat_ms is out of range";
        return false;
    }
    // Delays are not negative, so a due time cannot precede the scheduling. One that lies before
    // the present is accepted.
    if (out.nextDueMs < out.scheduledAtMs) {
        why = "next_due_ms lies before scheduled_ms";
        return false;
    }
    p.delaySeconds = double(delay) / 1000.0;
    p.isRepeating = repeat != 0;
    p.repeatIntervalSeconds = double(repeat) / 1000.0;
    return true;
}

// "table", "view", ... for the schema object called notifications (names ignore case), or "".
std::string SchemaType(sqlite3* db, const std::string& name, int& rc) {
    Statement q;
    rc = q.Prepare(db, "SELECT type FROM sqlite_schema WHERE lower(name) = lower(?1)");
    // An empty result means either no such object or a failure; only `rc` tells them apart.
    if (rc != SQLITE_OK) return {};
    sqlite3_bind_text(q.s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(q.s);
    if (rc == SQLITE_ROW) {
        rc = SQLITE_OK;
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0));
        return t ? t : "?";
    }
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    return {};
}

// Our table exactly as k_Create made it (SQLite keeps the statement's text). Anything else, even with
// the same column names, may lack the key, the types or the NOT NULLs the reader relies on.
bool IsOurTable(sqlite3* db, int& rc) {
    Statement q;
    // The name is matched with its case here, so a table called Notifications finds no row, counts
    // as another form and is moved aside.
    rc = q.Prepare(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'notifications'");
    if (rc != SQLITE_OK) return false;
    rc = sqlite3_step(q.s);
    if (rc != SQLITE_ROW) {
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        return false;
    }
    rc = SQLITE_OK;
    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0));
    return sql && std::string(sql) == k_Create;
}

}  // namespace

ScheduleTable::~ScheduleTable() {
    sqlite3_close_v2(db);
}

ScheduleTable::Opened ScheduleTable::Open(const std::string& path) {
    Opened result;
    auto give_up = [&](sqlite3* db, const std::string& what) {
        result.problems.push_back("notifications: " + what + "; the schedule is kept for this session only");
        // close_v2 rather than close, because a Statement in Open may still be alive here; the
        // connection is then released once that statement is finalised.
        sqlite3_close_v2(db);
        // Rows read before the failure are discarded, so part of a schedule cannot pass for the
        // whole.
        result.loaded.clear();
        return std::move(result);
    };
    sqlite3* db = nullptr;
    // No SQLITE_OPEN_CREATE: the settings store makes the file.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) return give_up(db, "cannot open " + path + ": " + Message(db, rc));
    sqlite3_busy_timeout(db, k_BusyTimeoutMs);
    // synchronous is per connection; the journal mode (WAL) belongs to the file and the store set it.
    rc = sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return give_up(db, "cannot use " + path + ": " + Message(db, rc));

    std::string type = SchemaType(db, "notifications", rc);
    if (rc != SQLITE_OK) return give_up(db, "cannot read " + path + ": " + Message(db, rc));
    if (!type.empty() && type != "table")
        return give_up(db,
                       path + " holds a " + type + " called notifications where the schedule table belongs");
    if (type == "table") {
        const bool isShaped = IsOurTable(db, rc);
        if (rc != SQLITE_OK)
            return give_up(db, "cannot read the notifications table in " + path + ": " + Message(db, rc));
        if (!isShaped) {
            std::string aside;
            // Takes the first free name, so tables set aside earlier are kept: if
            // notifications_damaged_1 exists, the next try is notifications_damaged_2.
            for (int n = 1;; ++n) {
                aside = "notifications_damaged_" + std::to_string(n);
                if (SchemaType(db, aside, rc).empty() && rc == SQLITE_OK) break;
                if (rc != SQLITE_OK) return give_up(db, "cannot read " + path + ": " + Message(db, rc));
            }
            const std::string sql = "ALTER TABLE notifications RENAME TO " + aside;
            rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                return give_up(
                    db, "the notifications table in " + path +
                            " is not in the expected form and could not be moved aside: " + Message(db, rc));
            result.problems.push_back("notifications: the notifications table in " + path +
                                      " is not in the expected form; moved it aside as " + aside +
                                      " and started an empty schedule");
            // Leads into the creation step below, as if no table had been found.
            type.clear();
        }
    }
    if (type.empty()) {
        rc = sqlite3_exec(db, k_Create, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return give_up(db, "cannot create the notifications table in " + path + ": " + Message(db, rc));
    }

    Statement select;
    rc = select.Prepare(
        db,
        "SELECT id, title, message, ticker, sound, vibration, light, small_icon, large_icon, timing, "
        "delay_ms, repeat_ms, scheduled_ms, next_due_ms FROM notifications ORDER BY id");
    if (rc != SQLITE_OK)
        return give_up(db, "cannot read the notifications table in " + path + ": " + Message(db, rc));
    int dropped = 0;
    std::string firstReason;
    while ((rc = sqlite3_step(select.s)) == SQLITE_ROW) {
        PendingNotification n;
        std::string why;
        if (ReadRow(select.s, n, why)) {
            result.loaded.push_back(std::move(n));
        } else {
            if (dropped++ == 0) firstReason = why;
        }
    }
    if (rc != SQLITE_DONE)
        return give_up(db, "cannot read the notifications table in " + path + ": " + Message(db, rc));
    // Finalised ahead of a possible Save on the same connection; the null keeps the destructor
    // from finalising it again.
    sqlite3_finalize(select.s);
    select.s = nullptr;

    // The table now owns the connection and closes it, so give_up must not be used past this
    // point. The constructor is private, which rules out make_unique.
    result.table.reset(new ScheduleTable(db, path));
    if (dropped > 0) {
        std::string line = "notifications: dropped " + std::to_string(dropped) + " unreadable entr" +
                           (dropped == 1 ? "y" : "ies") + " from " + path + " (first: " + firstReason + ")";
        // Rewriting from the good rows keeps the bad ones from being found and reported again at
        // the next open. A failure only lengthens the message; the table and the loaded entries
        // are still returned.
        if (const engine::Result<void> saved = result.table->Save(result.loaded); !saved)
            line += "; could not rewrite the table: " + saved.Error();
        result.problems.push_back(line);
    }
    return result;
}

engine::Result<void> ScheduleTable::Save(const std::vector<PendingNotification>& all) {
    // Takes the message first, since ROLLBACK would replace it. Autocommit is off only inside a
    // transaction, so nothing is rolled back when BEGIN itself failed.
    auto fail = [&](int rc) {
        const std::string error = Message(db, rc);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return engine::Result<void>::Fail(error);
    };
    // IMMEDIATE takes the write lock at the start, so a lock held elsewhere shows up here, after
    // the busy timeout, and not halfway through. Other connections do not see the deletion until
    // the commit.
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM notifications", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    Statement insert;
    rc = insert.Prepare(
        db,
        "INSERT INTO notifications(id, title, message, ticker, sound, vibration, light, small_icon, "
        "large_icon, timing, delay_ms, repeat_ms, scheduled_ms, next_due_ms) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    if (rc != SQLITE_OK) return fail(rc);
    auto bindText = [&](int i, const std::string& s) {
        sqlite3_bind_text(insert.s, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
    };
    for (const PendingNotification& n : all) {
        const NotificationParams& p = n.params;
        sqlite3_bind_int64(insert.s, 1, p.identifier);
        bindText(2, p.title);
        bindText(3, p.message);
        bindText(4, p.ticker);
        sqlite3_bind_int(insert.s, 5, p.isSound ? 1 : 0);
        sqlite3_bind_int(insert.s, 6, p.isVibration ? 1 : 0);
        sqlite3_bind_int(insert.s, 7, p.isLight ? 1 : 0);
        bindText(8, p.smallIcon);
        bindText(9, p.largeIcon);
        sqlite3_bind_text(insert.s, 10, p.timing == Timing::Exact ? "exact" : "inexact", -1, SQLITE_STATIC);
        // Rounded to the nearest millisecond: 2.0006 s is stored as 2001, where a plain cast would
        // give 2000.
        sqlite3_bind_int64(insert.s, 11, std::llround(p.delaySeconds * 1000.0));
        // An interval left on a notification that does not repeat is not kept: 0 is written and
        // reads back as 0.0.
        sqlite3_bind_int64(insert.s, 12, p.isRepeating ? std::llround(p.repeatIntervalSeconds * 1000.0) : 0);
        sqlite3_bind_int64(insert.s, 13, n.scheduledAtMs);
        sqlite3_bind_int64(insert.s, 14, n.nextDueMs);
        rc = sqlite3_step(insert.s);
        // Two entries with the same identifier end up here, because `id` is the primary key; the
        // rollback then undoes the deletion and the earlier inserts as well.
        if (rc != SQLITE_DONE) return fail(rc);
        sqlite3_reset(insert.s);
        sqlite3_clear_bindings(insert.s);
    }
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // A failed commit can leave the transaction open; the rollback in `fail` ends it so that the
    // next Save can begin its own.
    if (rc != SQLITE_OK) return fail(rc);
    return {};
}

}  // namespace notifications
