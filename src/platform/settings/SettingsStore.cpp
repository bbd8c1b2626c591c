#include "platform/settings/SettingsStore.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/settings/Connection.h"
#include "platform/settings/StoreFile.h"

namespace settings {
namespace {

constexpr const char* k_Upsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* k_DeleteAll = "DELETE FROM settings";
constexpr const char* k_SelectAll = "SELECT key, value FROM settings";

int ToInt(float value) {
    // Casting a float outside the int range is undefined, so the ends are pinned first.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

// Only what SetInt and SetFloat could have written is taken: another program may have put anything
// into the ANY column.
bool SettingsStore::ReadValue(sqlite3_stmt* row, Value& value) {
    switch (sqlite3_column_type(row, 1)) {
        case SQLITE_INTEGER: {
            std::int64_t stored = sqlite3_column_int64(row, 1);
            if (stored < INT_MIN || stored > INT_MAX) return false;
            value.intValue = static_cast<int>(stored);
            return true;
        }
        case SQLITE_FLOAT: {
            double stored = sqlite3_column_double(row, 1);
            if (std::isnan(stored) || (std::isfinite(stored) && std::fabs(stored) > FLT_MAX)) return false;
            value.isFloat = true;
            value.floatValue = static_cast<float>(stored);
            return true;
        }
        default:
            return false;
    }
}

SettingsStore::SettingsStore(std::string path, ErrorSink sink)
    : path(std::move(path)), sink(std::move(sink)), connection(std::make_unique<Connection>()) {}

SettingsStore::~SettingsStore() {
    // The last change of a session may still be waiting after a failed write: one more try.
    if (!unsaved.empty() || isDeleteUnsaved) {
        if (report.isDeferred) Reattach();
        if (upsert && !report.isDeferred) Flush();
        if (!unsaved.empty() || isDeleteUnsaved) {
            const std::size_t count = unsaved.size() + (isDeleteUnsaved ? 1u : 0u);
            Say("settings: " + std::to_string(count) + (count == 1 ? " change" : " changes") +
                " could not be stored in " + path + " (" +
                (connection->IsOpen() ? connection->LastError() : report.problem) + ") and " +
                (count == 1 ? "is" : "are") + " lost");
        }
    }
    Detach();
}

// Statements first: a connection does not close while statements are alive. Closing the last
// connection checkpoints the -wal into the main file and removes it.
void SettingsStore::Detach() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(deleteAll);
    upsert = nullptr;
    deleteAll = nullptr;
    connection->Close();
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& path, ErrorSink sink) {
    return OpenWith(path, std::move(sink), StoreFile::Open(path));
}

std::unique_ptr<SettingsStore> SettingsStore::OpenForReading(const std::string& path, ErrorSink sink) {
    return OpenWith(path, std::move(sink), StoreFile::OpenForReading(path));
}

std::unique_ptr<SettingsStore> SettingsStore::OpenWith(const std::string& path, ErrorSink sink,
                                                       StoreFile::Result opened) {
    std::unique_ptr<SettingsStore> store(new SettingsStore(path, std::move(sink)));
    store->report = std::move(opened.report);
    *store->connection = std::move(opened.connection);
    if (!opened.logLine.empty()) store->Say(opened.logLine);
    store->Load();
    return store;
}

void SettingsStore::Load() {
    if (!connection->IsOpen()) return;
    Connection::Statement select;
    int rc = connection->Prepare(k_SelectAll, select);
    int ignored = 0;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
            std::string key(text ? text : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0)));
            Value value;
            if (ReadValue(select.get(), value)) {
                cache.insert_or_assign(std::move(key), value);
            } else {
                ++ignored;
            }
        }
        rc = rc == SQLITE_DONE ? SQLITE_OK : connection->Fail(rc);
    }
    select.reset();
    Connection::Statement prepared[2];
    if (rc == SQLITE_OK) rc = connection->Prepare(k_Upsert, prepared[0]);
    if (rc == SQLITE_OK) rc = connection->Prepare(k_DeleteAll, prepared[1]);
    upsert = prepared[0].release();
    deleteAll = prepared[1].release();
    if (rc != SQLITE_OK) {
        Say("settings: cannot read " + path + " (" + connection->LastError() +
            "); settings are kept for this session only");
        Detach();
        cache.clear();
        report.state = OpenState::MemoryOnly;
        report.problem = "cannot read the file";
        return;
    }
    if (ignored > 0) {
        // Left in the file untouched: another build may know what they are. DeleteAll removes them.
        Say("settings: ignored " + std::to_string(ignored) + " entries in " + path +
            " that are not 32-bit numbers");
    }
}

int SettingsStore::GetInt(std::string_view key, int def) const {
    auto it = cache.find(key);
    if (it == cache.end()) return def;
    return it->second.isFloat ? ToInt(it->second.floatValue) : it->second.intValue;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
    auto it = cache.find(key);
    if (it == cache.end()) return def;
    return it->second.isFloat ? it->second.floatValue : static_cast<float>(it->second.intValue);
}

bool SettingsStore::HasKey(std::string_view key) const {
    return cache.find(key) != cache.end();
}

void SettingsStore::SetInt(std::string_view key, int value) {
    Value stored;
    stored.intValue = value;
    Put(key, stored);
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        // SQLite turns NaN into NULL, which the table refuses; better one clear line than a failed write.
        Say("settings: refused to store NaN under \"" + std::string(key) + "\"");
        return;
    }
    Value stored;
    stored.isFloat = true;
    stored.floatValue = value;
    Put(key, stored);
}

std::vector<Entry> SettingsStore::Entries() const {
    std::vector<Entry> entries;
    entries.reserve(cache.size());
    for (const auto& [key, value] : cache) {
        Entry entry;
        entry.key = key;
        entry.isFloat = value.isFloat;
        entry.intValue = value.isFloat ? ToInt(value.floatValue) : value.intValue;
        entry.floatValue = value.isFloat ? value.floatValue : static_cast<float>(value.intValue);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

void SettingsStore::DeleteAll() {
    cache.clear();
    // Whatever was waiting to be written is superseded by the delete.
    unsaved.clear();
    if (report.isDeferred) {
        isDeleteUnsaved = true;
        if (!Reattach()) return;
        Flush();
        return;
    }
    if (!deleteAll || report.isReadOnly) return;
    if (connection->StepOnce(deleteAll) != SQLITE_DONE) {
        isDeleteUnsaved = true;
        WriteFailed(connection->LastError());
        return;
    }
    isDeleteUnsaved = false;
    isFailing = false;
}

bool SettingsStore::IsWritable() const {
    return upsert && !report.isReadOnly && !report.isDeferred && !isFailing;
}

bool SettingsStore::Reattach() {
    StoreFile::Result reopened = StoreFile::Reopen(path);
    if (!reopened.connection.IsOpen()) return false;
    Detach();
    *connection = std::move(reopened.connection);
    Connection::Statement prepared[2];
    int rc = connection->Prepare(k_Upsert, prepared[0]);
    if (rc == SQLITE_OK) rc = connection->Prepare(k_DeleteAll, prepared[1]);
    upsert = prepared[0].release();
    deleteAll = prepared[1].release();
    if (rc != SQLITE_OK) {
        Detach();
        return false;
    }
    report.isDeferred = false;
    Say("settings: " + path + " can be written again; the changes kept since the start are being saved");
    return true;
}

void SettingsStore::Put(std::string_view key, const Value& value) {
    auto it = cache.find(key);
    bool isPending = isDeleteUnsaved || (!unsaved.empty() && unsaved.contains(key));
    // Bitwise, so that 0.0 and -0.0 count as different values.
    if (it != cache.end() && !isPending && it->second.isFloat == value.isFloat &&
        it->second.intValue == value.intValue &&
        std::bit_cast<std::uint32_t>(it->second.floatValue) ==
            std::bit_cast<std::uint32_t>(value.floatValue)) {
        return;
    }
    if (it == cache.end()) {
        it = cache.emplace(std::string(key), value).first;
    } else {
        it->second = value;
    }
    // Loaded read-only because the file could not be written at open: kept until it can be.
    if (report.isDeferred) {
        unsaved.insert(it->first);
        if (Reattach()) Flush();
        return;
    }
    // In memory only, or a read-only file: Open has said so already.
    if (!upsert || report.isReadOnly) return;
    if (unsaved.empty() && !isDeleteUnsaved) {
        if (Write(it->first, value) == SQLITE_DONE) return;
        unsaved.insert(it->first);
        WriteFailed(connection->LastError());
        return;
    }
    unsaved.insert(it->first);
    Flush();
}

int SettingsStore::Write(const std::string& key, const Value& value) {
    sqlite3_stmt* statement = upsert;
    // The key is the cache's own copy, which outlives the step; the bindings are cleared right after.
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value.isFloat) {
        sqlite3_bind_double(statement, 2, value.floatValue);
    } else {
        sqlite3_bind_int64(statement, 2, value.intValue);
    }
    return connection->StepOnce(statement);
}

// Writes everything that is only in the cache in one transaction, so the file moves from one complete
// state to the next even after failures.
void SettingsStore::Flush() {
    int rc = connection->Exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK && isDeleteUnsaved && connection->StepOnce(deleteAll) != SQLITE_DONE)
        rc = SQLITE_ERROR;
    for (auto key = unsaved.begin(); rc == SQLITE_OK && key != unsaved.end(); ++key) {
        auto it = cache.find(*key);
        if (it != cache.end() && Write(it->first, it->second) != SQLITE_DONE) rc = SQLITE_ERROR;
    }
    if (rc == SQLITE_OK) rc = connection->Exec("COMMIT");
    if (rc != SQLITE_OK) {
        std::string error = connection->LastError();
        // A failed COMMIT can leave the transaction open; it must not swallow later writes.
        if (!sqlite3_get_autocommit(connection->Handle())) connection->Exec("ROLLBACK");
        WriteFailed(error);
        return;
    }
    unsaved.clear();
    isDeleteUnsaved = false;
    isFailing = false;
}

void SettingsStore::WriteFailed(const std::string& what) {
    if (isFailing) return;
    isFailing = true;
    Say("settings: cannot save to " + path + " (" + what +
        "); changes are kept for this session and retried with the next change");
}

void SettingsStore::Say(const std::string& line) const {
    if (sink) sink(line);
}

}  // namespace settings
