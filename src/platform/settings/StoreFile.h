#pragma once
// Internal to the settings module.
#include <string>

#include "platform/settings/Connection.h"
#include "platform/settings/OpenReport.h"

namespace settings {

/// The store's file on disk and everything done to it at open: the health check, setting a damaged
/// file aside with its side files, restoring the backup, creating a fresh store and refreshing the
/// backup. Runs once per SettingsStore::Open, on the calling thread.
class StoreFile {
public:
    /// Schema version written into `PRAGMA user_version` when a store is created. A file without it is
    /// not one of ours (or is an empty file that lost its contents), never a first run.
    static constexpr int k_SchemaVersion = 1;
    /// How long a statement waits for another connection's lock before giving up, in milliseconds.
    static constexpr int k_BusyTimeoutMs = 200;

    struct Result {
        /// Open, checked and configured (WAL, synchronous=FULL); not open when the state is MemoryOnly.
        Connection connection;
        OpenReport report;
        /// The single line to report, or empty when the open went as expected.
        std::string logLine;
    };

    /// Opens the store at `path`, creating parent folders as needed. Never throws; whatever goes wrong
    /// ends in a usable Result (in the worst case without a connection).
    static Result Open(const std::string& path);
    /// Opens `path` for reading only, for commands that look and change nothing: no folder, store,
    /// backup or set-aside copy is made, whatever the file holds. A damaged file is described in the
    /// report (isDamaged) and not opened; a healthy one opens read-only.
    static Result OpenForReading(const std::string& path);
    /// Opens the healthy store at `path` for writing again after Open had to load it read-only;
    /// nothing is moved or created. Not open, with the report's problem, when that still fails.
    static Result Reopen(const std::string& path);

    /// The backup kept beside the store.
    static std::string BackupPath(const std::string& path) { return path + ".bak"; }
};

}  // namespace settings
