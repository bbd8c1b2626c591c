// What SettingsStore::Open does with the file it finds: damaged stores set aside with their side
// files, the backup restored or a fresh store started, and exactly one line saying so.
#include "platform/settings/StoreFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "TestFiles.h"
#include "platform/settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using settings::OpenState;
using settings::SettingsStore;
using settingstest::Log;
using settingstest::ReadBytes;
using settingstest::TempDir;
using settingstest::WriteBytes;

constexpr const char* k_WalBytes = "stale -wal bytes: committed rows could live only here";
constexpr const char* k_JournalBytes = "stale -journal bytes";

// The store as the game leaves it: coins = 100 and volume = 0.5 first; with a backup, a second open
// copies those to the backup and then coins = 250 and level = 7 are written after it. Filler rows
// give the b-tree interior and leaf pages to scribble on.
void BuildStore(const std::string& path, bool withBackup) {
    {
        auto store = SettingsStore::Open(path, nullptr);
        store->SetInt("coins", 100);
        store->SetFloat("volume", 0.5f);
    }
    if (withBackup) {
        auto store = SettingsStore::Open(path, nullptr);
        store->SetInt("coins", 250);
        store->SetInt("level", 7);
    }
    settingstest::RawExec(path,
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                          "INSERT INTO settings(key, value) SELECT printf('filler%04d', i), i FROM n");
    ASSERT_FALSE(fs::exists(path + "-wal")) << "the fixture must be a closed, checkpointed store";
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
    return bytes;
}

int PageSize(const std::string& path) {
    std::string header = ReadBytes(path).substr(16, 2);
    return (static_cast<unsigned char>(header[0]) << 8) | static_cast<unsigned char>(header[1]);
}

struct Damage {
    const char* name;
    void (*apply)(const std::string& path);
    const char* expectedProblem;  // part of the log line that says what was wrong
};

const Damage k_Damages[] = {
    {"Garbage", [](const std::string& p) { WriteBytes(p, RandomBytes(fs::file_size(p), 7)); },
     "not a database"},
    {"TruncatedToHalf", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }, "malformed"},
    {"ZeroLength", [](const std::string& p) { fs::resize_file(p, 0); }, "empty"},
    {"TextFile", [](const std::string& p) { WriteBytes(p, "coins=100\nvolume=0.5\n"); }, "not a database"},
    // The free-space fields of a leaf page scribbled over: every row still reads back, only the
    // integrity check finds the damage.
    {"ScribbledPage",
     [](const std::string& p) {
         std::string bytes = ReadBytes(p);
         std::size_t page = 2 * static_cast<std::size_t>(PageSize(p));
         bytes.replace(page + 1, 2, "\x00\x10", 2);
         bytes[page + 7] = '\x7f';
         WriteBytes(p, bytes);
         settingstest::RawExec(p, "SELECT count(*), sum(length(key)), sum(value) FROM settings");
     },
     "integrity check"},
    {"ForeignDatabase",
     [](const std::string& p) {
         fs::remove(p);
         settingstest::RawExec(
             p, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)");
     },
     "not a settings store"},
};

class StoreFileDamage : public ::testing::TestWithParam<std::tuple<Damage, bool>> {};

TEST_P(StoreFileDamage, IsSetAsideWithItsSideFilesAndReplacedByTheBackupOrAFreshStore) {
    const auto& [damage, withBackup] = GetParam();
    if (std::string_view(damage.name) == "ZeroLength" && !withBackup)
        GTEST_SKIP() << "with no backup an empty file is an interrupted first run (StoreFileCreation)";
    TempDir dir;
    std::string path = dir.File("settings.db");
    BuildStore(path, withBackup);
    damage.apply(path);
    WriteBytes(path + "-wal", k_WalBytes);
    WriteBytes(path + "-journal", k_JournalBytes);
    WriteBytes(path + "-shm", std::string(32768, '\0'));
    std::string damaged = ReadBytes(path);

    Log log;
    {
        auto store = SettingsStore::Open(path, log.Sink());
        const settings::OpenReport& report = store->Report();
        ASSERT_TRUE(report.isSetAside) << log.All();
        EXPECT_TRUE(std::regex_match(
            report.setAsidePath,
            std::regex(std::regex_replace(path, std::regex("[.]"), "\\.") + "\\.corrupt-[0-9]{8}-[0-9]{6}")))
            << report.setAsidePath;
        EXPECT_EQ(ReadBytes(report.setAsidePath), damaged) << "the damaged file must be moved untouched";
        EXPECT_EQ(ReadBytes(report.setAsidePath + "-wal"), k_WalBytes);
        EXPECT_EQ(ReadBytes(report.setAsidePath + "-journal"), k_JournalBytes);
        EXPECT_TRUE(fs::exists(report.setAsidePath + "-shm"));

        ASSERT_EQ(log.lines.size(), 1u) << log.All();
        const std::string& line = log.lines[0];
        EXPECT_NE(line.find(path + " "), std::string::npos) << line;
        EXPECT_NE(line.find(report.setAsidePath), std::string::npos) << line;
        EXPECT_NE(line.find(damage.expectedProblem), std::string::npos) << line;

        if (withBackup) {
            EXPECT_EQ(report.state, OpenState::Restored);
            EXPECT_NE(line.find("restored the backup"), std::string::npos) << line;
            EXPECT_EQ(store->GetInt("coins", 0), 100);
            EXPECT_EQ(store->GetFloat("volume", 0.0f), 0.5f);
            EXPECT_EQ(store->Entries().size(), 2u) << "later writes and the filler were not in the backup";
        } else {
            EXPECT_EQ(report.state, OpenState::Fresh);
            EXPECT_NE(line.find("fresh store"), std::string::npos) << line;
            EXPECT_TRUE(store->Entries().empty());
        }
        EXPECT_TRUE(store->IsWritable());
        store->SetInt("after", 1);
    }
    // The replacement is a healthy store in its own right.
    Log again;
    auto store = SettingsStore::Open(path, again.Sink());
    EXPECT_EQ(store->Report().state, OpenState::Loaded);
    EXPECT_EQ(store->GetInt("after", 0), 1);
    EXPECT_TRUE(again.lines.empty()) << again.All();
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreFileDamage,
                         ::testing::Combine(::testing::ValuesIn(k_Damages), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "WithBackup" : "NoBackup");
                         });

TEST(StoreFileBackup, AMissingStoreComesBackFromTheBackupOfTheLastOpen) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    BuildStore(path, true);
    fs::remove(path);
    Log log;
    auto store = SettingsStore::Open(path, log.Sink());
    EXPECT_EQ(store->Report().state, OpenState::Restored);
    EXPECT_TRUE(store->Report().isMissing);
    EXPECT_FALSE(store->Report().isSetAside);
    EXPECT_EQ(store->GetInt("coins", 0), 100);
    EXPECT_FALSE(store->HasKey("level"));
    ASSERT_EQ(log.lines.size(), 1u) << log.All();
    EXPECT_NE(log.lines[0].find("missing"), std::string::npos) << log.lines[0];
    // The backup stands alone: no journal or WAL files of its own.
    EXPECT_EQ(dir.Names("settings.db.bak"), std::vector<std::string>{"settings.db.bak"});
}

TEST(StoreFileBackup, ABadBackupIsSetAsideTooAndTheGameStartsFresh) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    std::string backup = settings::StoreFile::BackupPath(path);
    BuildStore(path, true);
    WriteBytes(path, "not a database at all");
    std::string backupBytes = RandomBytes(fs::file_size(backup), 11);
    WriteBytes(backup, backupBytes);

    Log log;
    auto store = SettingsStore::Open(path, log.Sink());
    const settings::OpenReport& report = store->Report();
    EXPECT_EQ(report.state, OpenState::Fresh);
    EXPECT_TRUE(report.isSetAside);
    EXPECT_TRUE(report.isBackupBad);
    EXPECT_EQ(ReadBytes(report.backupSetAsidePath), backupBytes);
    EXPECT_NE(report.backupSetAsidePath.find("settings.db.bak.corrupt-"), std::string::npos);
    EXPECT_TRUE(store->Entries().empty());
    ASSERT_EQ(log.lines.size(), 1u) << log.All();
    EXPECT_NE(log.lines[0].find(backup + " is bad"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("fresh store"), std::string::npos) << log.lines[0];
}

// A crash image whose main file was then lost: its -wal holds the last commits of a store that no
// longer exists. Left in place, SQLite would delete it while the backup is copied in.
TEST(StoreFileBackup, SideFilesWithoutTheirStoreAreSetAsideBeforeTheRestore) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    BuildStore(path, true);
    ASSERT_TRUE(settingstest::RunAndDie([&] {
        auto store = SettingsStore::Open(path, nullptr);
        store->SetInt("coins", 999);
        store.release();
    }));
    ASSERT_TRUE(fs::exists(path + "-wal"));
    std::string wal = ReadBytes(path + "-wal");
    fs::remove(path);

    Log log;
    auto store = SettingsStore::Open(path, log.Sink());
    const settings::OpenReport& report = store->Report();
    EXPECT_EQ(report.state, OpenState::Restored);
    EXPECT_TRUE(report.isSetAside);
    EXPECT_FALSE(fs::exists(report.setAsidePath));
    EXPECT_EQ(ReadBytes(report.setAsidePath + "-wal"), wal);
    // The backup was refreshed by the child's open, before it wrote 999.
    EXPECT_EQ(store->GetInt("coins", 0), 250);
    EXPECT_EQ(store->GetInt("level", 0), 7);
    ASSERT_EQ(log.lines.size(), 1u) << log.All();
    EXPECT_NE(log.lines[0].find("side files"), std::string::npos) << log.lines[0];
}

TEST(StoreFileSetAside, NeverOverwritesAnEarlierDamagedStore) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    std::vector<std::string> contents = {RandomBytes(4096, 1), RandomBytes(4096, 2), RandomBytes(4096, 3)};
    std::vector<std::string> setAside;
    for (const std::string& bytes : contents) {
        WriteBytes(path, bytes);
        auto store = SettingsStore::Open(path, nullptr);
        ASSERT_TRUE(store->Report().isSetAside);
        setAside.push_back(store->Report().setAsidePath);
    }
    // Usually all three land in the same second; each still gets a name of its own.
    EXPECT_EQ(dir.Names("settings.db.corrupt-").size(), 3u);
    for (std::size_t i = 0; i < contents.size(); ++i)
        EXPECT_EQ(ReadBytes(setAside[i]), contents[i]) << setAside[i];
}

// What a kill during the creation of a store can leave, from this version (a scratch file) or an
// earlier one (an empty file, or a database with nothing in it): a first run, not damage.
TEST(StoreFileCreation, WhatAnInterruptedCreationLeavesIsAFirstRunNotDamage) {
    const std::vector<std::pair<const char*, void (*)(const std::string&)>> leftovers = {
        {"empty file", [](const std::string& p) { WriteBytes(p, ""); }},
        {"empty database",
         [](const std::string& p) { settingstest::RawExec(p, "PRAGMA journal_mode = WAL"); }},
        {"scratch file only", [](const std::string& p) { WriteBytes(p + ".creating", "half a store"); }},
    };
    for (const auto& [what, leave] : leftovers) {
        SCOPED_TRACE(what);
        TempDir dir;
        std::string path = dir.File("settings.db");
        leave(path);
        Log log;
        {
            auto store = SettingsStore::Open(path, log.Sink());
            EXPECT_EQ(store->Report().state, OpenState::Fresh);
            EXPECT_FALSE(store->Report().isSetAside);
            EXPECT_TRUE(store->Report().problem.empty()) << store->Report().problem;
            EXPECT_TRUE(log.lines.empty()) << log.All();
            store->SetInt("coins", 5);
        }
        EXPECT_TRUE(dir.Names("settings.db.corrupt").empty());
        EXPECT_TRUE(dir.Names("settings.db.creating").empty());
        EXPECT_EQ(SettingsStore::Open(path, nullptr)->GetInt("coins", 0), 5);
    }
}

}  // namespace
