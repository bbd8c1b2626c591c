#pragma once
// Internal to the notification package: its table in the settings database.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/notifications/PendingNotification.h"

struct sqlite3;

namespace notifications {

/// The package's schedule on disk: the table `notifications` in the settings database file, reached
/// through a connection of its own. The settings store owns the file: it creates it, checks it and
/// sets a damaged one aside before this table is opened, so the table never creates the file (a file
/// created here would lack the store's version mark and be taken for a foreign database).
///
/// Writes replace the whole schedule in one transaction, committed with synchronous=FULL like every
/// settings write; the schedule holds a handful of rows, so that costs one commit either way.
class ScheduleTable {
public:
    struct Opened {
        /// Empty when nothing usable was found on disk.
        std::unique_ptr<ScheduleTable> table;
        /// The readable notifications found, by identifier.
        std::vector<PendingNotification> loaded;
        /// What was wrong and what was done about it, one line each.
        std::vector<std::string> problems;
    };

    /// Opens the table in the existing database at `path`, creating the table (not the file) when it
    /// is missing. A table in any other form than the one made here is renamed to `notifications_damaged_<n>`
    /// and a fresh one made; rows that do not read as a valid notification are dropped. Never throws.
    static Opened Open(const std::string& path);

    ~ScheduleTable();
    ScheduleTable(const ScheduleTable&) = delete;
    ScheduleTable& operator=(const ScheduleTable&) = delete;

    /// Makes the stored schedule equal `all`; fails, saying why, when the write did not commit (the
    /// table then still holds the schedule of the last successful save).
    engine::Result<void> Save(const std::vector<PendingNotification>& all);
    const std::string& Path() const { return path; }

private:
    ScheduleTable(sqlite3* db, std::string path) : db(db), path(std::move(path)) {}
    sqlite3* db;
    std::string path;
};

}  // namespace notifications
