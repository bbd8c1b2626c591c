#pragma once
#include <string>

namespace settings {

/// Where the values of a freshly opened store came from.
enum class OpenState {
    Fresh,       ///< a new empty store on disk: first run, or the old store was lost with no good backup
    Loaded,      ///< the file passed its health check and its values were loaded
    Restored,    ///< the file was missing or damaged; the values come from the last good backup
    MemoryOnly,  ///< nothing usable on disk: values live in memory for this session only
};

/// What SettingsStore::Open found and did, for callers (the `save show` command) and tests.
/// Every problem in it has also been reported once through the error sink.
struct OpenReport {
    OpenState state = OpenState::MemoryOnly;
    /// True when a damaged store was renamed aside; `setAsidePath` is its new name, and its side files
    /// (-wal, -shm, -journal) carry the same new name plus their suffix.
    bool isSetAside = false;
    std::string setAsidePath;
    /// True when the store file was missing although a backup existed, so data had been lost.
    bool isMissing = false;
    /// True when a backup existed but failed its own check; it was renamed aside to `backupSetAsidePath`.
    bool isBackupBad = false;
    std::string backupSetAsidePath;
    /// True when the file opened but cannot be written (read-only file): values load, changes stay in memory.
    bool isReadOnly = false;
    /// True when the file is healthy but could not be opened for writing (a full disk): values load
    /// read-only and changes are kept in memory, written as soon as the file opens for writing again.
    bool isDeferred = false;
    /// True when a read-only open (OpenForReading) found the file damaged; nothing was changed.
    bool isDamaged = false;
    /// What was wrong, in words; empty when nothing was.
    std::string problem;
};

}  // namespace settings
