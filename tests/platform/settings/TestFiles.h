#pragma once
// Shared by the settings tests: a private temporary folder per test, a captured error sink and raw
// file helpers for building damaged stores.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/settings/SettingsStore.h"
#include "support/TempDir.h"

namespace settingstest {

namespace fs = std::filesystem;

/// A fresh folder for one test, removed at the end.
struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("settings") {}
};

/// Collects the lines a store reports.
struct Log {
    settings::ErrorSink Sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
    std::string All() const {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }
    std::vector<std::string> lines;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Runs SQL on the file directly, as another program would; fails the test on error.
inline void RawExec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

/// Runs `body` in a child process that then exits without running any destructor, the way a killed
/// game leaves its files. True when the child got to the end.
inline bool RunAndDie(const std::function<void()>& body) {
    pid_t child = fork();
    if (child == -1) return false;
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace settingstest
