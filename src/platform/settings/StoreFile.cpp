#include "platform/settings/StoreFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace settings {
namespace {

namespace fs = std::filesystem;

// SQLite keeps these beside a database; a store is only whole together with them (a crash can leave
// committed rows in -wal alone), so they travel with it whenever it is moved.
constexpr const char* k_SideSuffixes[] = {"-wal", "-shm", "-journal"};
constexpr const char* k_CorruptInfix = ".corrupt-";
// SQLite deletes a rollback journal it cannot use while it opens a file. The health check must not
// lose anything from a store that may be damaged, so a copy is held under this suffix until the verdict.
constexpr const char* k_HeldJournalSuffix = ".journal-held";
// The backup is written here first and renamed over the old one, so a crash mid-copy leaves the
// previous backup whole.
constexpr const char* k_NewBackupSuffix = ".new";
// A new store is built under this name and renamed into place once its schema is committed, so the
// store's own name never holds a half-made file.
constexpr const char* k_CreatingSuffix = ".creating";
constexpr const char* k_Schema =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT, WITHOUT "
    "ROWID";
constexpr int k_ProblemTextLimit = 200;

// Faults of the environment rather than the file, which go away by themselves (space is freed).
bool IsPassingFault(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN;
}

// Unfinished: an empty file, or a database with nothing in it at all, as an interrupted creation of
// an earlier version left it.
enum class Health { Healthy, Damaged, Unfinished, Failed };

struct Check {
    Health health = Health::Failed;
    int rc = SQLITE_OK;
    std::string problem;
    Connection connection;
};

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// UTC, so that set-aside names sort by time wherever the player travels.
std::string Stamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// quick_check can return many rows of several newline-joined messages; one log line keeps the first.
std::string FirstLine(const std::vector<std::string>& rows) {
    if (rows.empty()) return "no result";
    constexpr std::string_view k_Header = "*** in database main ***\n";
    std::string_view text = rows.front();
    if (text.starts_with(k_Header)) text.remove_prefix(k_Header.size());
    std::string_view first = text.substr(0, text.find('\n'));
    std::string line(first.substr(0, k_ProblemTextLimit));
    if (first.size() > k_ProblemTextLimit || first.size() < text.size() || rows.size() > 1) line += " ...";
    return line;
}

Check Classify(Check check, int rc, const char* what) {
    check.health = IsDamageCode(rc) ? Health::Damaged : Health::Failed;
    check.rc = rc;
    check.problem = std::string(what) + check.connection.LastError();
    check.connection.Close();
    return check;
}

enum class Access { ReadWrite, ReadOnly, Immutable };

// A URI that opens `path` without locks or side files, for a file that nobody can change.
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* k_Hex = "0123456789ABCDEF";
            uri += '%';
            uri += k_Hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += k_Hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Decides whether the file at `path` is a healthy store. Writes nothing to the file itself: the
// connection is told not to checkpoint on close so that a damaged file keeps its -wal as found.
Check CheckFile(const std::string& path, Access access) {
    Check check;
    std::error_code ec;
    std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        check.problem = "cannot read it: " + ec.message();
        return check;
    }
    // SQLite takes an empty file for a valid empty database (and deletes a -wal beside it), so a store
    // that lost its contents would silently pass for a first run.
    if (size == 0) {
        check.health = Health::Unfinished;
        check.problem = "the file is empty (0 bytes)";
        return check;
    }
    int rc = access == Access::ReadWrite ? check.connection.Open(path, SQLITE_OPEN_READWRITE)
             : access == Access::ReadOnly
                 ? check.connection.Open(path, SQLITE_OPEN_READONLY)
                 : check.connection.Open(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (rc != SQLITE_OK) return Classify(std::move(check), rc, "cannot open it: ");
    sqlite3* db = check.connection.Handle();
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, StoreFile::k_BusyTimeoutMs);

    std::vector<std::string> rows;
    rc = check.connection.QueryText("PRAGMA quick_check", rows);
    if (rc != SQLITE_OK) return Classify(std::move(check), rc, "");
    if (rows.size() != 1 || rows.front() != "ok") {
        check.health = Health::Damaged;
        check.problem = "it failed its integrity check: " + FirstLine(rows);
        check.connection.Close();
        return check;
    }
    std::int64_t version = 0;
    rc = check.connection.QueryInt("PRAGMA user_version", version);
    if (rc != SQLITE_OK) return Classify(std::move(check), rc, "");
    std::int64_t tables = 0;
    rc = check.connection.QueryInt(
        "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'settings'", tables);
    if (rc != SQLITE_OK) return Classify(std::move(check), rc, "");
    std::int64_t objects = 0;
    rc = check.connection.QueryInt("SELECT count(*) FROM sqlite_schema", objects);
    if (rc != SQLITE_OK) return Classify(std::move(check), rc, "");
    if (version == 0 && objects == 0) {
        check.health = Health::Unfinished;
        check.problem = "it is an empty database (no version mark, no tables)";
        check.connection.Close();
        return check;
    }
    if (version == 0 || tables == 0) {
        check.health = Health::Damaged;
        check.problem = version == 0 ? "it is a database but not a settings store (no version mark)"
                                     : "it has no settings table";
        check.connection.Close();
        return check;
    }
    check.health = Health::Healthy;
    return check;
}

// Settings every working connection needs. synchronous is per connection, so it is set on every open;
// WAL + FULL makes each commit durable with a single sync of the -wal.
void Configure(Connection& connection) {
    sqlite3* db = connection.Handle();
    sqlite3_busy_timeout(db, StoreFile::k_BusyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // A file system without shared memory refuses WAL; the rollback journal with FULL is still durable,
    // only slower, so that is not worth a log line.
    connection.Exec("PRAGMA journal_mode = WAL");
    connection.Exec("PRAGMA synchronous = FULL");
}

// Keeps a copy of a rollback journal before SQLite sees it; see k_HeldJournalSuffix.
void HoldJournal(const std::string& path) {
    std::string journal = path + "-journal";
    if (!Exists(journal)) return;
    std::error_code ec;
    fs::copy_file(journal, path + k_HeldJournalSuffix, fs::copy_options::overwrite_existing, ec);
}

// After the check: puts the held copy back when SQLite removed the original and `isKept` says the
// file was not judged healthy; otherwise the copy is dropped.
void ReleaseJournal(const std::string& path, bool isKept) {
    std::string held = path + k_HeldJournalSuffix;
    if (!Exists(held)) return;
    std::error_code ec;
    std::string journal = path + "-journal";
    if (isKept && !Exists(journal)) {
        fs::rename(held, journal, ec);
        if (!ec) return;
    }
    fs::remove(held, ec);
}

bool HasSideFiles(const std::string& path) {
    for (const char* suffix : k_SideSuffixes) {
        if (Exists(path + suffix)) return true;
    }
    return false;
}

// Renames `path` and its side files to `<path>.corrupt-<stamp>[-n]<suffix>`. Nothing is overwritten:
// the name gets a counter when a group with the same second already exists. The main file goes first,
// so a failure part way never leaves a store without the -wal that belongs to it. Returns the new name
// of the main file, or an empty string with `error` set.
std::string SetAside(const std::string& path, std::string& error) {
    std::string base = path + k_CorruptInfix + Stamp();
    std::string target = base;
    auto isTaken = [](const std::string& name) {
        if (Exists(name)) return true;
        for (const char* suffix : k_SideSuffixes) {
            if (Exists(name + suffix)) return true;
        }
        return false;
    };
    for (int n = 2; isTaken(target); ++n) target = base + "-" + std::to_string(n);

    std::error_code ec;
    if (Exists(path)) {
        fs::rename(path, target, ec);
        if (ec) {
            error = "could not rename it to " + target + ": " + ec.message();
            return {};
        }
    }
    for (const char* suffix : k_SideSuffixes) {
        if (!Exists(path + suffix)) continue;
        fs::rename(path + suffix, target + suffix, ec);
        if (ec) {
            error = "could not rename " + path + suffix + " to " + target + suffix + ": " + ec.message();
            return {};
        }
    }
    return target;
}

void RemoveWithSideFiles(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    for (const char* suffix : k_SideSuffixes) fs::remove(path + suffix, ec);
}

// Forces the file's contents to the disk before it is renamed into place.
bool SyncFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool isSynced = ::fsync(fd) == 0;
    ::close(fd);
    return isSynced;
}

// Makes a rename in the folder of `path` durable.
bool SyncFolder(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return SyncFile(parent.empty() ? std::string(".") : parent.string());
}

// Creates an empty store at `path`. It is built and committed under a scratch name, synced, and only
// then renamed to `path`: a kill at any moment leaves either no store or a whole one.
int CreateFresh(const std::string& path, Connection& connection) {
    const std::string scratch = path + k_CreatingSuffix;
    RemoveWithSideFiles(scratch);
    Connection building;
    int rc = building.Open(scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rc == SQLITE_OK) rc = building.Exec("PRAGMA synchronous = FULL");
    std::string sql = std::string("BEGIN IMMEDIATE; ") + k_Schema +
                      "; PRAGMA user_version = " + std::to_string(StoreFile::k_SchemaVersion) + "; COMMIT";
    if (rc == SQLITE_OK) rc = building.Exec(sql.c_str());
    if (rc != SQLITE_OK) {
        std::string error = building.LastError();
        building.Close();
        RemoveWithSideFiles(scratch);
        // The caller reads the reason from `connection`.
        connection = Connection();
        connection.SetLastError(error);
        return rc;
    }
    building.Close();
    std::error_code ec;
    if (!SyncFile(scratch)) ec = std::make_error_code(std::errc::io_error);
    if (!ec) fs::rename(scratch, path, ec);
    if (ec) {
        RemoveWithSideFiles(scratch);
        connection = Connection();
        connection.SetLastError("could not put the new store in place: " + ec.message());
        return SQLITE_CANTOPEN;
    }
    SyncFolder(path);
    rc = connection.Open(path, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) return rc;
    Configure(connection);
    return SQLITE_OK;
}

// Copies every page of `source` into `target` as one consistent snapshot.
int CopyDatabase(Connection& source, Connection& target) {
    sqlite3_backup* backup = sqlite3_backup_init(target.Handle(), "main", source.Handle(), "main");
    if (!backup) return target.Fail(sqlite3_errcode(target.Handle()));
    int rc = sqlite3_backup_step(backup, -1);
    int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) return target.Fail(rc == SQLITE_OK ? SQLITE_ERROR : rc);
    return finish == SQLITE_OK ? SQLITE_OK : target.Fail(finish);
}

// Copies the checked store `source` to `<path>.bak` as a standalone rollback-journal file, so the
// backup needs no side files and opens read-only anywhere. The copy is built under a scratch name
// without journal or syncs (a crash only leaves scratch behind), synced once, then renamed over the
// old backup: one sync per open instead of the five a journalled copy costs.
int WriteBackup(Connection& source, const std::string& backupPath, std::string& error) {
    std::string temporary = backupPath + k_NewBackupSuffix;
    std::error_code ec;
    fs::remove(temporary, ec);
    for (const char* suffix : k_SideSuffixes) fs::remove(temporary + suffix, ec);
    Connection target;
    int rc = target.Open(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rc == SQLITE_OK) rc = target.Exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
    if (rc == SQLITE_OK) rc = CopyDatabase(source, target);
    // The copied header still says WAL; switching back makes the file stand alone.
    if (rc == SQLITE_OK) rc = target.Exec("PRAGMA journal_mode = DELETE");
    if (rc != SQLITE_OK) error = target.LastError();
    target.Close();
    if (rc == SQLITE_OK && !SyncFile(temporary)) {
        rc = SQLITE_IOERR;
        error = "could not sync " + temporary;
    }
    if (rc == SQLITE_OK) {
        fs::rename(temporary, backupPath, ec);
        if (ec) {
            rc = SQLITE_CANTOPEN;
            error = ec.message();
        } else {
            SyncFolder(backupPath);
        }
    }
    if (rc != SQLITE_OK) fs::remove(temporary, ec);
    return rc;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string line;
    for (const std::string& part : parts) {
        if (!line.empty()) line += "; ";
        line += part;
    }
    return line;
}

constexpr const char* k_SessionOnly = "settings are kept for this session only";

// Once the store's own file is out of the way: the backup if it is good, else a fresh store.
// `parts` already says what happened to the old file; this appends how the game goes on.
void Replace(const std::string& path, StoreFile::Result& result, std::vector<std::string>& parts) {
    std::string backupPath = StoreFile::BackupPath(path);
    if (Exists(backupPath)) {
        Check backup = CheckFile(backupPath, Access::ReadOnly);
        if (backup.health == Health::Healthy) {
            Connection restored;
            int rc = restored.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            if (rc == SQLITE_OK) rc = restored.Exec("PRAGMA synchronous = FULL");
            if (rc == SQLITE_OK) rc = CopyDatabase(backup.connection, restored);
            if (rc == SQLITE_OK) {
                Configure(restored);
                result.connection = std::move(restored);
                result.report.state = OpenState::Restored;
                parts.push_back("restored the backup " + backupPath);
                return;
            }
            parts.push_back("could not restore the backup " + backupPath + " (" + restored.LastError() + ")");
            restored.Close();
        } else {
            result.report.isBackupBad = true;
            std::string part = "the backup " + backupPath + " is bad too (" + backup.problem + ")";
            if (backup.health == Health::Damaged) {
                std::string error;
                std::string target = SetAside(backupPath, error);
                result.report.backupSetAsidePath = target;
                part += target.empty() ? " and " + error : ", moved it aside to " + target;
            }
            parts.push_back(part);
        }
    }
    Connection fresh;
    if (CreateFresh(path, fresh) == SQLITE_OK) {
        result.connection = std::move(fresh);
        result.report.state = OpenState::Fresh;
        parts.push_back("started a fresh store");
    } else {
        parts.push_back("could not create a fresh store (" + fresh.LastError() + "); " + k_SessionOnly);
    }
}

}  // namespace

StoreFile::Result StoreFile::Reopen(const std::string& path) {
    Result result;
    Check check = CheckFile(path, Access::ReadWrite);
    if (check.health != Health::Healthy) {
        result.report.problem = check.problem;
        return result;
    }
    result.connection = std::move(check.connection);
    Configure(result.connection);
    result.report.state = OpenState::Loaded;
    return result;
}

StoreFile::Result StoreFile::OpenForReading(const std::string& path) {
    Result result;
    result.report.state = OpenState::MemoryOnly;
    if (!Exists(path)) {
        result.report.problem = "there is no file " + path;
        return result;
    }
    Check check = CheckFile(path, Access::ReadOnly);
    if (check.health == Health::Failed && (check.rc & 0xff) != SQLITE_BUSY) {
        Check immutable = CheckFile(path, Access::Immutable);
        if (immutable.health != Health::Failed) check = std::move(immutable);
    }
    switch (check.health) {
        case Health::Healthy:
            result.connection = std::move(check.connection);
            result.report.state = OpenState::Loaded;
            result.report.isReadOnly = true;
            return result;
        case Health::Unfinished:
            // What the game would take for a first run: nothing is stored yet.
            result.report.isReadOnly = true;
            return result;
        case Health::Damaged:
            result.report.isDamaged = true;
            result.report.problem = path + " is damaged (" + check.problem + ")";
            break;
        case Health::Failed:
            result.report.problem = "cannot use " + path + ": " + check.problem;
            break;
    }
    result.logLine = "settings: " + result.report.problem;
    return result;
}

StoreFile::Result StoreFile::Open(const std::string& path) {
    Result result;
    result.report.state = OpenState::MemoryOnly;
    auto memoryOnly = [&](const std::string& problem) {
        result.report.problem = problem;
        result.logLine = "settings: " + problem + "; " + k_SessionOnly;
        return std::move(result);
    };
    if (path.empty()) return memoryOnly("no store path was given");

    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec)
            return memoryOnly("cannot create the folder " + parent.string() + " for " + path + ": " +
                              ec.message());
    }

    std::vector<std::string> parts;
    if (!Exists(path)) {
        if (HasSideFiles(path)) {
            // Without their main file these cannot be used, and SQLite deletes a -wal it finds beside
            // the new empty file it is about to create here.
            std::string error;
            std::string target = SetAside(path, error);
            if (target.empty()) {
                return memoryOnly(path +
                                  " is missing and its leftover side files could not be moved aside (" +
                                  error + ")");
            }
            result.report.isSetAside = true;
            result.report.setAsidePath = target;
            result.report.problem = "the file is missing but its side files were there";
            parts.push_back(path + " is missing but its side files were there; moved them aside to " +
                            target + "-*");
        }
        if (!Exists(BackupPath(path))) {
            Connection fresh;
            if (CreateFresh(path, fresh) != SQLITE_OK)
                return memoryOnly("cannot create " + path + ": " + fresh.LastError());
            result.connection = std::move(fresh);
            result.report.state = OpenState::Fresh;
            if (!parts.empty()) parts.push_back("started a fresh store");
            result.logLine = parts.empty() ? "" : "settings: " + Join(parts);
            return result;
        }
        result.report.isMissing = true;
        if (parts.empty()) {
            result.report.problem = "the file is missing";
            parts.push_back(path + " is missing");
        }
        Replace(path, result, parts);
        result.logLine = "settings: " + Join(parts);
        return result;
    }

    HoldJournal(path);
    Check check = CheckFile(path, Access::ReadWrite);
    ReleaseJournal(path, check.health != Health::Healthy);
    // In a read-only folder SQLite cannot create the -shm that WAL needs, not even for reading. Nobody
    // can change the file there, so it is read as immutable: the values load though nothing saves.
    if (check.health == Health::Failed && (check.rc & 0xff) == SQLITE_READONLY) {
        Check readOnly = CheckFile(path, Access::Immutable);
        if (readOnly.health == Health::Healthy) check = std::move(readOnly);
    }
    // A full disk (or another passing fault of the file system) refuses the -shm or the recovery of
    // the -wal. The stored values still load read-only; the store writes them again once it can.
    if (check.health == Health::Failed && IsPassingFault(check.rc)) {
        const std::string problem = check.problem;
        Check readOnly = CheckFile(path, Access::ReadOnly);
        if (readOnly.health != Health::Healthy) readOnly = CheckFile(path, Access::Immutable);
        if (readOnly.health == Health::Healthy) {
            result.connection = std::move(readOnly.connection);
            result.report.state = OpenState::Loaded;
            result.report.isDeferred = true;
            result.report.problem = "cannot write the file: " + problem;
            result.logLine =
                "settings: cannot write " + path + " (" + problem +
                "); the saved values are loaded and changes are kept until it can be written again";
            return result;
        }
    }
    if (check.health == Health::Failed) return memoryOnly("cannot use " + path + ": " + check.problem);

    // An interrupted creation left nothing worth keeping: start the store as on a first run. With a
    // backup beside it the file had held a store, so it counts as lost and is treated as damage.
    // Its side files hold no commit either: with one, the check would have found the schema.
    if (check.health == Health::Unfinished && !Exists(BackupPath(path))) {
        RemoveWithSideFiles(path);
        Connection fresh;
        if (CreateFresh(path, fresh) != SQLITE_OK)
            return memoryOnly("cannot create " + path + ": " + fresh.LastError());
        result.connection = std::move(fresh);
        result.report.state = OpenState::Fresh;
        return result;
    }

    if (check.health == Health::Healthy) {
        result.connection = std::move(check.connection);
        Configure(result.connection);
        result.report.state = OpenState::Loaded;
        if (sqlite3_db_readonly(result.connection.Handle(), "main") == 1) {
            result.report.isReadOnly = true;
            result.report.problem = "the file is read-only";
            result.logLine = "settings: " + path + " is read-only; changes are kept for this session only";
            return result;
        }
        std::string error;
        if (WriteBackup(result.connection, BackupPath(path), error) != SQLITE_OK) {
            result.logLine = "settings: could not refresh the backup " + BackupPath(path) + ": " + error;
        }
        return result;
    }

    result.report.problem = check.problem;
    std::string error;
    std::string target = SetAside(path, error);
    if (target.empty()) {
        return memoryOnly(path + " is damaged (" + check.problem + ") and " + error);
    }
    result.report.isSetAside = true;
    result.report.setAsidePath = target;
    parts.push_back(path + " is damaged (" + check.problem + "); moved it aside to " + target +
                    " with its side files");
    Replace(path, result, parts);
    result.logLine = "settings: " + Join(parts);
    return result;
}

}  // namespace settings
