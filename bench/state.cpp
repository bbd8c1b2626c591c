// Saved progress: a Prefs read and a Prefs write beside the bare SQLite statement each stands on, on
// the same kind of file (WAL journal, synchronous=FULL). Reads are served from the store's copy in
// memory, so their ratio is below 1; a write is one committed, synced statement.
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "platform/engine/Engine.h"
#include "platform/settings/SettingsService.h"
#include "state/Prefs.h"
#include "state/StateTypes.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

/// A world with a store at `file` and a woken Prefs.
struct PrefsWorld {
    engine::World world;
    state::Prefs* prefs = nullptr;
    explicit PrefsWorld(const std::string& file) {
        world.log.SetEcho(false);
        state::RegisterTypes(world);
        settings::SettingsService::Install(world, file);
        auto* go = world.CreateGameObject("Prefs");
        go->SetActive(false);
        prefs = go->AddComponent<state::Prefs>();
        go->SetActive(true);
    }
};

/// The bare statements on a file of the same schema and settings.
struct Bare {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    explicit Bare(const std::string& file) {
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE IF NOT EXISTS "
                     "settings(key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT, WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &select, nullptr);
        sqlite3_prepare_v2(
            db,
            "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
            "excluded.value",
            -1, &upsert, nullptr);
    }
    ~Bare() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_close(db);
    }
    int Read() {
        sqlite3_bind_text(select, 1, "Cash", -1, SQLITE_STATIC);
        int v = 0;
        if (sqlite3_step(select) == SQLITE_ROW) v = sqlite3_column_int(select, 0);
        sqlite3_reset(select);
        return v;
    }
    void Write(int v) {
        sqlite3_bind_text(upsert, 1, "Cash", -1, SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, v);
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
    }
};

void BM_PrefsRead(benchmark::State& state) {
    const testsupport::TempFolder folder("bench-read");
    const fs::path& dir = folder.path;
    PrefsWorld ours((dir / "settings.db").string());
    ours.prefs->SetCurrentCash(1234);
    Bare bare((dir / "bare.db").string());
    bare.Write(1234);
    constexpr int kReps = 20000;
    double oursNs = 0, bareNs = 0;
    for (auto _ : state) {
        oursNs = bench::MeanNs(kReps, [&] { benchmark::DoNotOptimize(ours.prefs->CurrentCash()); });
        bareNs = bench::MeanNs(kReps, [&] { benchmark::DoNotOptimize(bare.Read()); });
    }
    bench::ReportRatio(state, oursNs, bareNs);
}
BENCHMARK(BM_PrefsRead)->Iterations(3)->Unit(benchmark::kMicrosecond);

void BM_PrefsWrite(benchmark::State& state) {
    const testsupport::TempFolder folder("bench-write");
    const fs::path& dir = folder.path;
    PrefsWorld ours((dir / "settings.db").string());
    Bare bare((dir / "bare.db").string());
    constexpr int kReps = 50;
    int v = 0;
    double oursNs = 0, bareNs = 0;
    for (auto _ : state) {
        oursNs = bench::MeanNs(kReps, [&] { ours.prefs->SetCurrentCash(++v); });
        bareNs = bench::MeanNs(kReps, [&] { bare.Write(++v); });
    }
    bench::ReportRatio(state, oursNs, bareNs);
}
BENCHMARK(BM_PrefsWrite)->Iterations(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
