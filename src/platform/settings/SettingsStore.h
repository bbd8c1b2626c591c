#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/settings/Entry.h"
#include "platform/settings/OpenReport.h"
#include "platform/settings/StoreFile.h"

struct sqlite3_stmt;

namespace settings {

class Connection;

/// Receives one line per problem (the game routes it to its log). May be empty.
using ErrorSink = std::function<void(const std::string&)>;

/// The persistent key-value settings: 32-bit integers and floats by string key in one SQLite file.
///
/// Reads come from a cache loaded once at open and never touch the file. Every write goes to the file
/// at once and is committed and synced before the call returns (a few tenths of a millisecond on a
/// desktop disk, several on a phone: never write per frame). A write that fails is reported once,
/// kept in the cache so reads stay consistent, and retried together with the next write; the file
/// therefore always holds some complete earlier state.
///
/// Conversions: a key stored as an integer read with GetFloat gives the integer converted to the
/// nearest float; a key stored as a float read with GetInt gives it truncated towards zero, saturated
/// to the int range. Nothing throws; one store per file, used from one thread (the main loop).
class SettingsStore {
public:
    /// Opens the store at `path` (for example `<data dir>/settings.db`), creating parent folders.
    /// Always returns a usable store: a damaged file is renamed aside as
    /// `<path>.corrupt-<YYYYMMDD-HHMMSS>` (UTC) together with its -wal, -shm and -journal and replaced by
    /// the last good backup (`<path>.bak`) or a fresh store; when nothing works on disk the store lives in
    /// memory. Whatever went wrong is reported through `sink` as one line and described by Report().
    /// A healthy store is copied to `<path>.bak` on every open.
    /// A healthy store that cannot be written at open (a full disk) loads read-only; changes are kept
    /// in memory and written, all of them, at the first change after the file can be written again.
    /// A store destroyed with changes that never reached the file tries them once more and, when
    /// that fails too, says how many were lost.
    static std::unique_ptr<SettingsStore> Open(const std::string& path, ErrorSink sink);
    /// Opens `path` to look only, for commands that change nothing: nothing on disk is created, moved
    /// or written, and a damaged file is reported (Report().isDamaged, one line through `sink`) and
    /// left as it is. The store reads as empty when there is no healthy file; changes stay in memory.
    static std::unique_ptr<SettingsStore> OpenForReading(const std::string& path, ErrorSink sink);

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The value of `key` as an integer, or `def` when the key is not stored.
    int GetInt(std::string_view key, int def) const;
    /// The value of `key` as a float, or `def` when the key is not stored.
    float GetFloat(std::string_view key, float def) const;
    /// True when `key` holds a value of either kind.
    bool HasKey(std::string_view key) const;
    /// Stores `value` as an integer under `key`, replacing a value of either kind. Keys are any text,
    /// the empty string included. Writing the value a key already holds costs only the look-up.
    void SetInt(std::string_view key, int value);
    /// Stores `value` as a float under `key`; integral values such as 3.0 stay floats. Infinities are
    /// stored; NaN cannot be stored and is refused with a log line, leaving the key as it was.
    void SetFloat(std::string_view key, float value);
    /// Every stored key with its kind and value, sorted by key.
    std::vector<Entry> Entries() const;
    /// Removes every key (the `save reset` command). The store stays usable and keeps its version mark,
    /// so the next open loads an empty store instead of taking it for a lost one.
    void DeleteAll();

    /// True while changes reach the file: false for a store in memory only, a read-only file, or after
    /// a failed write until a later write gets everything through.
    bool IsWritable() const;
    /// The path given to Open.
    const std::string& Path() const { return path; }
    /// What Open found and did.
    const OpenReport& Report() const { return report; }

private:
    struct Value {
        bool isFloat = false;
        int intValue = 0;
        float floatValue = 0.0f;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    SettingsStore(std::string path, ErrorSink sink);
    static std::unique_ptr<SettingsStore> OpenWith(const std::string& path, ErrorSink sink,
                                                   StoreFile::Result opened);
    /// For a deferred store: opens the file for writing again. True when it did.
    bool Reattach();
    void Load();
    static bool ReadValue(sqlite3_stmt* row, Value& value);
    void Put(std::string_view key, const Value& value);
    int Write(const std::string& key, const Value& value);
    void Flush();
    void WriteFailed(const std::string& what);
    void Say(const std::string& line) const;
    void Detach();

    std::string path;
    ErrorSink sink;
    OpenReport report;
    // Not open for a store in memory only. The statements are prepared once at open and live as long.
    std::unique_ptr<Connection> connection;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* deleteAll = nullptr;
    Cache cache;
    // Keys whose latest value is only in the cache because a write failed, and whether a DeleteAll
    // still has to reach the file before them.
    std::set<std::string, std::less<>> unsaved;
    bool isDeleteUnsaved = false;
    bool isFailing = false;
};

}  // namespace settings
