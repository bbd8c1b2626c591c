#pragma once
// Shared by the notification tests: a private temporary folder with a settings store in it, a fixed
// clock, and raw SQLite access for building damaged schedules.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/settings/SettingsStore.h"
#include "support/TempDir.h"

namespace notiftest {

namespace fs = std::filesystem;

/// 2024-03-01 09:00:00 UTC.
inline constexpr std::int64_t k_StartMs = 1709283600000;
inline constexpr std::int64_t k_HourMs = 3600 * 1000;

/// A fresh folder for one test, removed at the end.
struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("notifications") {}
};

/// Runs SQL on the file through a connection of the test's own; fails the test on an error.
inline void Sql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

/// Names of the tables in the file.
inline std::vector<std::string> Tables(const std::string& file) {
    std::vector<std::string> names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name", -1, &q,
                           nullptr);
        while (q && sqlite3_step(q) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return names;
}

/// A settings store and the package on it, opened and closed together the way the app does.
class NotificationFixture : public ::testing::Test {
protected:
    NotificationFixture() : clock(std::make_shared<notifications::ManualClock>(k_StartMs)) {}

    /// Opens (or reopens) the store and the package on `dbFile`.
    void Open() {
        center.reset();
        store.reset();
        store = settings::SettingsStore::Open(
            dbFile, [this](const std::string& l) { lines.push_back("settings| " + l); });
        center = notifications::NotificationCenter::Open(
            *store, clock, [this](const std::string& l) { lines.push_back(l); });
    }
    void Close() {
        center.reset();
        store.reset();
    }
    std::string Lines() const {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return all;
    }

    TempDir dir;
    std::string dbFile = dir.File("settings.db");
    std::shared_ptr<notifications::ManualClock> clock;
    std::vector<std::string> lines;
    std::unique_ptr<settings::SettingsStore> store;
    std::unique_ptr<notifications::NotificationCenter> center;
};

/// A notification with every parameter away from its default.
inline notifications::NotificationParams Daily(int id, const std::string& title = "Come back") {
    notifications::NotificationParams p;
    p.identifier = id;
    p.delaySeconds = 24 * 3600;
    p.title = title;
    p.message = "The next mission is waiting.";
    p.ticker = "Mission";
    p.isSound = false;
    p.isVibration = true;
    p.isLight = false;
    p.smallIcon = "small_star";
    p.largeIcon = "app_icon";
    p.timing = notifications::Timing::Inexact;
    p.isRepeating = true;
    p.repeatIntervalSeconds = 24 * 3600;
    return p;
}

}  // namespace notiftest
