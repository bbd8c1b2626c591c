/*
 * Wraps one SQLite handle so that failures come back as result codes with a readable message kept
 * in lastError. Open must succeed first; without a handle the query calls return SQLITE_MISUSE.
 * Success does not clear lastError, so its text means something only right after a failing code.
 */
#include "platform/settings/Connection.h"

#include <utility>

namespace settings {

// Emptying the source keeps its destructor from closing the handle that has moved here.
Connection::Connection(Connection&& other) noexcept
    : db(std::exchange(other.db, nullptr)), lastError(std::move(other.lastError)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        Close();
        db = std::exchange(other.db, nullptr);
        lastError = std::move(other.lastError);
    }
    return *this;
}

int Connection::Open(const std::string& path, int flags) {
    Close();
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite hands back a handle even on failure, only so the message can be read.
        lastError =
            std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (" + std::to_string(rc) + ")";
        sqlite3_close(db);
        db = nullptr;
        return rc;
    }
    // From here on codes carry detail above the low byte, for example 266 (SQLITE_IOERR_READ) is
    // 10 + 256, so compare primary codes through a 0xff mask.
    sqlite3_extended_result_codes(db, 1);
    return rc;
}

void Connection::Close() {
    if (db) {
        // SQLite refuses to close while a prepared statement remains, hence the rule that
        // statements go first.
        sqlite3_close(db);
        db = nullptr;
    }
}

int Connection::Fail(int rc) {
    lastError = std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (" + std::to_string(rc) + ")";
    return rc;
}

int Connection::Exec(const char* sql) {
    if (!db) return Fail(SQLITE_MISUSE);
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? rc : Fail(rc);
}

int Connection::QueryText(const char* sql, std::vector<std::string>& rows) {
    rows.clear();
    if (!db) return Fail(SQLITE_MISUSE);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    // Takes ownership before the check so that each return below finalizes it, after Fail has
    // copied the message.
    Statement statement(raw);
    if (rc != SQLITE_OK) return Fail(rc);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(raw, 0);
        // A NULL column becomes an empty string. Rows gathered before a failing step stay in the
        // vector.
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    return rc == SQLITE_DONE ? SQLITE_OK : Fail(rc);
}

int Connection::QueryInt(const char* sql, std::int64_t& value) {
    if (!db) return Fail(SQLITE_MISUSE);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) return Fail(rc);
    rc = sqlite3_step(raw);
    // No row at all counts as an error, and `value` is left as it was.
    if (rc != SQLITE_ROW) return Fail(rc == SQLITE_DONE ? SQLITE_ERROR : rc);
    value = sqlite3_column_int64(raw, 0);
    return SQLITE_OK;
}

int Connection::Prepare(const char* sql, Statement& statement) {
    if (!db) return Fail(SQLITE_MISUSE);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    // Finalizes what the caller's statement held before; when preparing fails, raw is null and the
    // statement ends up empty.
    statement.reset(raw);
    return rc == SQLITE_OK ? rc : Fail(rc);
}

int Connection::StepOnce(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    // The message is copied before the reset, since later calls may replace it. A returned row is
    // no failure, but the reset discards it unread.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(rc);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc;
}

}  // namespace settings
