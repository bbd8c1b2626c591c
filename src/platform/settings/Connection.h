#pragma once
// Internal to the settings module: the store's only use of the SQLite C interface goes through here.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace settings {

/// Finalizes a prepared statement; used by Connection::Statement.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

/// One SQLite connection, owned and closed on destruction. Every call returns the SQLite result code;
/// after a failure `LastError()` holds "<message> (<extended code>)" for the log line. Single thread.
class Connection {
public:
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    Connection() = default;
    ~Connection() { Close(); }
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Opens `path` with SQLITE_OPEN_* `flags` (no mutex is added: one thread only). SQLite opens
    /// lazily, so success here says nothing about the file's contents; those errors come at the first
    /// statement. On failure the handle is already closed.
    int Open(const std::string& path, int flags);
    /// Closes the handle. Statements prepared on it must be gone first.
    void Close();
    bool IsOpen() const { return db != nullptr; }
    sqlite3* Handle() const { return db; }

    /// Runs one or more statements, ignoring any rows they return.
    int Exec(const char* sql);
    /// Runs a query and collects its first column as text, one string per row.
    int QueryText(const char* sql, std::vector<std::string>& rows);
    /// Runs a query that returns a single integer (a pragma such as user_version).
    int QueryInt(const char* sql, std::int64_t& value);
    /// Prepares a statement kept for the life of the connection.
    int Prepare(const char* sql, Statement& statement);
    /// Steps `statement` once and resets it, clearing its bindings. Returns SQLITE_DONE on success.
    int StepOnce(sqlite3_stmt* statement);

    /// Text of the last failure: "<message> (<code>)".
    const std::string& LastError() const { return lastError; }
    /// Records `rc` with the connection's current message as the last failure; returns `rc`.
    int Fail(int rc);
    /// Sets the text LastError() returns, for a failure outside SQLite.
    void SetLastError(std::string text) { lastError = std::move(text); }

private:
    sqlite3* db = nullptr;
    std::string lastError;
};

/// True for the result codes that mean the file itself is bad rather than the environment.
inline bool IsDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace settings
