/*
 * Drives SettingsStore against real files in temporary folders and checks both what it answers
 * while open and what a later open finds. Most tests write inside a block or through a temporary,
 * so that the store is closed before the file is opened again, edited or locked by mode. Failures
 * are made for real: a second connection holds the write lock, a file stands where a folder is
 * needed, file modes forbid writing, or a child process dies in the middle. Log collects the
 * store's messages, and their exact count is part of what is tested.
 */
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace {

using settings::Entry;
using settings::OpenState;
using settings::SettingsStore;
using settingstest::Log;
using settingstest::TempDir;

constexpr float k_Inf = std::numeric_limits<float>::infinity();

// The path lies two missing folders deep and no value is set, so the file found afterwards comes
// from opening and closing alone.
TEST(SettingsStoreOpen, FirstRunCreatesFoldersAndAStoreThatReopensAsLoaded) {
    TempDir dir;
    std::string path = dir.File("data/nested/settings.db");
    Log log;
    {
        auto store = SettingsStore::Open(path, log.Sink());
        EXPECT_EQ(store->Report().state, OpenState::Fresh);
        EXPECT_TRUE(store->IsWritable());
        EXPECT_EQ(store->Path(), path);
        EXPECT_FALSE(store->HasKey("coins"));
        EXPECT_EQ(store->GetInt("coins", 42), 42);
        EXPECT_EQ(store->GetFloat("volume", 0.75f), 0.75f);
        EXPECT_TRUE(store->Entries().empty());
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    // An empty store written by us carries its version mark, so it is not mistaken for a lost one.
    auto reopened = SettingsStore::Open(path, log.Sink());
    EXPECT_EQ(reopened->Report().state, OpenState::Loaded);
    EXPECT_FALSE(reopened->Report().isSetAside);
    EXPECT_TRUE(log.lines.empty()) << log.All();
}

// Every value must come back from the file with the kind it was written as: an integral float such
// as 3.0 stays a float, and the int range ends survive the 64-bit integer column.
TEST(SettingsStoreValues, RoundTripThroughTheFileWithTheirKind) {
    // isFloat picks the setter and says which of the two values counts; the other one is a filler
    // 0.
    struct Case {
        std::string key;
        bool isFloat;
        int intValue;
        float floatValue;
    };
    const std::vector<Case> cases = {
        {"", false, 5, 0},  // the empty key is a key like any other
        {"coins", false, 1250, 0},
        {"debt", false, -37, 0},
        {"intMax", false, INT_MAX, 0},
        {"intMin", false, INT_MIN, 0},
        {"zero", false, 0, 0},
        {"integralFloat", true, 0, 3.0f},
        {"negativeFloat", true, 0, -2.25f},
        {"tinyFloat", true, 0, 1.17549435e-38f},
        {"hugeFloat", true, 0, 3.0e38f},
        {"oddFloat", true, 0, 0.1f},
        {"infinity", true, 0, -k_Inf},
        {"it's \"quoted\"; DROP TABLE settings; --", false, 9, 0},
        {"unicodé ключ", true, 0, 0.5f},
    };
    TempDir dir;
    std::string path = dir.File("settings.db");
    Log log;
    {
        auto store = SettingsStore::Open(path, log.Sink());
        for (const Case& c : cases) {
            if (c.isFloat) {
                store->SetFloat(c.key, c.floatValue);
            } else {
                store->SetInt(c.key, c.intValue);
            }
        }
    }
    auto store = SettingsStore::Open(path, log.Sink());
    ASSERT_EQ(store->Report().state, OpenState::Loaded);
    std::vector<Entry> entries = store->Entries();
    // The keys in cases are distinct, so an equal count together with finding each key below
    // proves that nothing extra was stored.
    ASSERT_EQ(entries.size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE("key '" + c.key + "'");
        auto entry =
            std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.key == c.key; });
        ASSERT_NE(entry, entries.end());
        EXPECT_EQ(entry->isFloat, c.isFloat);
        EXPECT_TRUE(store->HasKey(c.key));
        if (c.isFloat) {
            // Exact equality is meant: a float widened to SQLite's 8-byte REAL and narrowed again
            // is unchanged, even 0.1f, which has no exact binary form.
            EXPECT_EQ(entry->floatValue, c.floatValue);
            // The default 99 is not among the stored values, so falling back to it cannot pass for
            // a successful read.
            EXPECT_EQ(store->GetFloat(c.key, 99.0f), c.floatValue);
        } else {
            EXPECT_EQ(entry->intValue, c.intValue);
            EXPECT_EQ(store->GetInt(c.key, 99), c.intValue);
        }
    }
    // Entries come sorted by key. Other tests rely on this when they index the result directly.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const Entry& a, const Entry& b) { return a.key < b.key; }));
    EXPECT_TRUE(log.lines.empty()) << log.All();
}

TEST(SettingsStoreValues, ReadsConvertBetweenKinds) {
    TempDir dir;
    auto store = SettingsStore::Open(dir.File("settings.db"), nullptr);
    store->SetInt("int", -7);
    store->SetInt("big", 16777217);  // 2^24 + 1 has no float: it reads as the nearest one
    struct Case {
        float stored;
        int asInt;
    };
    const std::vector<Case> cases = {
        {2.9f, 2},        {-2.9f, -2},       {0.5f, 0},
        {-0.5f, 0},       {3.0e9f, INT_MAX}, {-3.0e9f, INT_MIN},
        {k_Inf, INT_MAX}, {-k_Inf, INT_MIN}, {-2147483648.0f, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store->SetFloat("float", c.stored);
        EXPECT_EQ(store->GetInt("float", 99), c.asInt);
        std::vector<Entry> entries = store->Entries();
        auto entry =
            std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.key == "float"; });
        ASSERT_NE(entry, entries.end());
        // The entry keeps its float kind while its intValue holds the converted number, which must
        // agree with what GetInt returns.
        EXPECT_TRUE(entry->isFloat);
        EXPECT_EQ(entry->intValue, c.asInt);
    }
    EXPECT_EQ(store->GetFloat("int", 99.0f), -7.0f);
    // 16777217 lies halfway between the floats 16777216 and 16777218, and the tie goes to the one
    // with the even significand, the lower.
    EXPECT_EQ(store->GetFloat("big", 0.0f), 16777216.0f);
}

// Another program may put anything into the file; only 32-bit numbers are taken, the rest is named
// in one line and left alone until DeleteAll.
TEST(SettingsStoreValues, ValuesThatAreNotThirtyTwoBitNumbersAreIgnoredWithOneLine) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // RawExec changes it.
    SettingsStore::Open(path, nullptr)->SetInt("coins", 3);
    // Five of the six rows must be refused: a text, a blob, one above INT_MAX, one below INT_MIN,
    // and 1e39, which is past the largest float of about 3.4e38. The last row is exactly INT_MAX
    // and is taken.
    settingstest::RawExec(path,
                          "INSERT INTO settings VALUES('name', 'text'), ('blob', x'00ff'), "
                          "('tooBig', 2147483648), ('tooSmall', -2147483649), ('tooBigFloat', 1e39), "
                          "('fine', 2147483647)");
    Log log;
    {
        auto store = SettingsStore::Open(path, log.Sink());
        EXPECT_EQ(store->Report().state, OpenState::Loaded);
        // What remains is coins from the first open and fine from the raw insert.
        EXPECT_EQ(store->Entries().size(), 2u);
        EXPECT_EQ(store->GetInt("fine", 0), INT_MAX);
        EXPECT_FALSE(store->HasKey("tooBig"));
        EXPECT_EQ(store->GetInt("tooSmall", 1), 1);
        EXPECT_FALSE(store->HasKey("tooBigFloat"));
        ASSERT_EQ(log.lines.size(), 1u) << log.All();
        EXPECT_NE(log.lines[0].find("ignored 5 entries"), std::string::npos) << log.lines[0];
        // DeleteAll must also remove the rows that were ignored on load; if they stayed in the
        // file, the next open would report them again and the empty log below would fail.
        store->DeleteAll();
    }
    log.lines.clear();
    EXPECT_TRUE(SettingsStore::Open(path, log.Sink())->Entries().empty());
    EXPECT_TRUE(log.lines.empty()) << log.All();
}

// Each of the first two keys changes kind in one direction: a goes from int to float, b from float
// to int. The reopened file must hold only the later kind, with one entry per key.
TEST(SettingsStoreValues, LastWriteDecidesTheKindAfterReopen) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    {
        auto store = SettingsStore::Open(path, nullptr);
        store->SetInt("a", 4);
        store->SetFloat("a", 4.5f);
        store->SetFloat("b", 1.5f);
        store->SetInt("b", 2);
        store->SetInt("c", 1);
        store->SetInt("c", 1);  // unchanged: nothing to write, still 1 after reopen
    }
    auto store = SettingsStore::Open(path, nullptr);
    std::vector<Entry> entries = store->Entries();
    ASSERT_EQ(entries.size(), 3u);
    // The indexes follow the key order: 0 is a, 1 is b, 2 is c.
    EXPECT_TRUE(entries[0].isFloat);
    EXPECT_EQ(entries[0].floatValue, 4.5f);
    EXPECT_FALSE(entries[1].isFloat);
    EXPECT_EQ(entries[1].intValue, 2);
    EXPECT_EQ(entries[2].intValue, 1);
}

TEST(SettingsStoreValues, NaNIsRefusedWithOneLineAndTheKeyKeepsItsValue) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    Log log;
    {
        auto store = SettingsStore::Open(path, log.Sink());
        store->SetFloat("sensitivity", 1.5f);
        // SQLite turns a bound NaN into NULL, so a NaN could not come back from the file as a
        // number.
        store->SetFloat("sensitivity", std::nanf(""));
        EXPECT_EQ(store->GetFloat("sensitivity", 0.0f), 1.5f);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("sensitivity"), std::string::npos) << log.lines[0];
        // A refused value is not a failed write, so the store still counts as writable.
        EXPECT_TRUE(store->IsWritable());
    }
    EXPECT_EQ(SettingsStore::Open(path, nullptr)->GetFloat("sensitivity", 0.0f), 1.5f);
}

// The child writes and then dies without closing anything, as a killed game would: the commit lives
// only in the -wal, and the next open must still see it.
TEST(SettingsStoreDurability, AWriteSurvivesTheProcessDyingRightAfterIt) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    ASSERT_TRUE(settingstest::RunAndDie([&] {
        auto store = SettingsStore::Open(path, nullptr);
        store->SetInt("coins", 777);
        store->SetFloat("volume", 0.3f);
        store.release();  // no destructor: no checkpoint, no close
    }));
    // Closing the last connection normally checkpoints and removes the -wal. Its presence shows
    // that the child really died with the store open; without this check the test could pass
    // without any recovery taking place.
    ASSERT_TRUE(std::filesystem::exists(path + "-wal")) << "expected the commit to be left in the -wal";

    Log log;
    auto store = SettingsStore::Open(path, log.Sink());
    EXPECT_EQ(store->Report().state, OpenState::Loaded);
    EXPECT_EQ(store->GetInt("coins", 0), 777);
    EXPECT_EQ(store->GetFloat("volume", 0.0f), 0.3f);
    // Reading commits back from a leftover -wal is normal recovery, so the store must not report
    // it as a problem.
    EXPECT_TRUE(log.lines.empty()) << log.All();
}

TEST(SettingsStoreDeleteAll, RemovesEverythingForGoodAndTheStoreGoesOn) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    Log log;
    {
        auto store = SettingsStore::Open(path, log.Sink());
        store->SetInt("coins", 500);
        store->SetFloat("volume", 0.8f);
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("coins"));
        EXPECT_EQ(store->GetInt("coins", -1), -1);
        EXPECT_TRUE(store->Entries().empty());
        store->SetInt("coins", 500);  // the same value as before the delete must still be written
        store->SetInt("level", 2);
    }
    // The reopen shows the order on disk: the delete took out volume, and the two writes made
    // after it survived.
    auto store = SettingsStore::Open(path, log.Sink());
    EXPECT_EQ(store->Report().state, OpenState::Loaded);
    std::vector<Entry> entries = store->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "coins");
    EXPECT_EQ(entries[0].intValue, 500);
    EXPECT_EQ(entries[1].key, "level");
    EXPECT_FALSE(store->HasKey("volume"));
    EXPECT_TRUE(log.lines.empty()) << log.All();
}

// Another connection holding the write lock makes commits fail for real (root or not). The store
// says so once per failure, reads stay consistent, and the first write that gets through again
// carries everything that was missed, in order.
class SettingsStoreLocked : public ::testing::Test {
protected:
    // BEGIN IMMEDIATE takes the write lock at once, without changing anything, so another
    // connection's commit fails as busy until Unlock. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    void Lock() {
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void Unlock() {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Cleared so that TearDown does not roll back and close the same connection twice.
        other = nullptr;
    }
    // Releases the lock when a test stops at a failed ASSERT between Lock and Unlock. It runs
    // before the fixture's members are destroyed, so path and dir still exist.
    void TearDown() override {
        if (other) Unlock();
    }

    // Must be declared before path, whose initializer calls it.
    TempDir dir;
    std::string path = dir.File("settings.db");
    sqlite3* other = nullptr;
    Log log;
};

// coins = 10 is committed, then coins = 20 and volume = 0.25 fail under the lock and stay in
// memory. The write of level after Unlock is the first to get through and must take both along, so
// the file ends with 20, 0.25 and 3.
TEST_F(SettingsStoreLocked, FailedWritesAreReportedOnceKeptInMemoryAndWrittenLater) {
    {
        auto store = SettingsStore::Open(path, log.Sink());
        store->SetInt("coins", 10);
        Lock();
        store->SetInt("coins", 20);
        EXPECT_FALSE(store->IsWritable());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(path), std::string::npos) << log.lines[0];
        store->SetFloat("volume", 0.25f);
        EXPECT_EQ(store->GetInt("coins", 0), 20);
        EXPECT_EQ(store->GetFloat("volume", 0.0f), 0.25f);
        // The second failed write belongs to the same run of failures and adds no line.
        EXPECT_EQ(log.lines.size(), 1u) << log.All();
        Unlock();
        // Nothing retries between Unlock and this call as far as the test asks; the next write is
        // what must bring the file up to date.
        store->SetInt("level", 3);
        EXPECT_TRUE(store->IsWritable());
    }
    auto store = SettingsStore::Open(path, log.Sink());
    EXPECT_EQ(store->GetInt("coins", 0), 20);
    EXPECT_EQ(store->GetFloat("volume", 0.0f), 0.25f);
    EXPECT_EQ(store->GetInt("level", 0), 3);
    // The log is shared by both opens, so a count of 1 also shows that neither the recovery nor
    // the reopen logged anything.
    EXPECT_EQ(log.lines.size(), 1u) << log.All();
}

// The file holds coins = 10 and level = 4 when the delete fails. Losing the delete would bring
// level back, and running it after the pending write would lose coins = 1. Only delete, then coins
// = 1, then volume = 0.5 leaves the two entries expected at the end.
TEST_F(SettingsStoreLocked, AFailedDeleteAllStillComesBeforeLaterWrites) {
    {
        auto store = SettingsStore::Open(path, log.Sink());
        store->SetInt("coins", 10);
        store->SetInt("level", 4);
        Lock();
        store->DeleteAll();
        store->SetInt("coins", 1);
        // Reads already reflect the delete, although the file still has the row.
        EXPECT_FALSE(store->HasKey("level"));
        EXPECT_EQ(log.lines.size(), 1u) << log.All();
        Unlock();
        store->SetFloat("volume", 0.5f);
        EXPECT_TRUE(store->IsWritable());
    }
    auto store = SettingsStore::Open(path, log.Sink());
    std::vector<Entry> entries = store->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "coins");
    EXPECT_EQ(entries[0].intValue, 1);
    EXPECT_EQ(entries[1].key, "volume");
}

// A path whose parent is a regular file cannot be created by anyone, root included.
TEST(SettingsStoreUnwritable, NoFolderMeansAMemoryStoreThatSaysSoOnce) {
    TempDir dir;
    settingstest::WriteBytes(dir.File("blocker"), "a file, not a folder");
    std::string path = dir.File("blocker/settings.db");
    Log log;
    auto store = SettingsStore::Open(path, log.Sink());
    EXPECT_EQ(store->Report().state, OpenState::MemoryOnly);
    EXPECT_FALSE(store->IsWritable());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(path), std::string::npos) << log.lines[0];

    store->SetInt("coins", 5);
    store->SetFloat("volume", 0.5f);
    store->SetInt("coins", 6);
    EXPECT_EQ(store->GetInt("coins", 0), 6);
    EXPECT_EQ(store->GetFloat("volume", 0.0f), 0.5f);
    EXPECT_EQ(store->Entries().size(), 2u);
    // DeleteAll must work on the values in memory too, and like the three writes before it, it
    // adds no line of its own.
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("coins"));
    EXPECT_EQ(log.lines.size(), 1u) << log.All();
    EXPECT_EQ(dir.Names("").size(), 1u) << "nothing may be written beside the blocker";
}

// File modes stop everyone but root; as root the locked-store tests above stand in for these.
TEST(SettingsStoreUnwritable, AReadOnlyFileOrFolderLoadsAndKeepsChangesInMemory) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes through file modes; the locked-store tests cover failed writes";
    // With the file at 0444 its contents cannot be written. With the folder at 0555 the file's own
    // mode still allows writing, but SQLite cannot create the -wal and -shm files beside it.
    for (bool isFolder : {false, true}) {
        SCOPED_TRACE(isFolder ? "read-only folder" : "read-only file");
        TempDir dir;
        std::string folder = dir.File("data");
        std::string path = folder + "/settings.db";
        // Written and closed before the modes change, so that 30 is in the file and the store
        // below has something to load.
        SettingsStore::Open(path, nullptr)->SetInt("coins", 30);
        std::string locked = isFolder ? folder : path;
        // 0555 keeps the read and search bits, so the file inside the folder can still be found
        // and opened.
        ASSERT_EQ(chmod(locked.c_str(), isFolder ? 0555 : 0444), 0);
        Log log;
        {
            auto store = SettingsStore::Open(path, log.Sink());
            EXPECT_EQ(store->Report().state, OpenState::Loaded);
            EXPECT_TRUE(store->Report().isReadOnly);
            EXPECT_FALSE(store->IsWritable());
            EXPECT_EQ(store->GetInt("coins", 0), 30);
            store->SetInt("coins", 31);
            store->SetInt("level", 1);
            // A delete between the writes checks that changes kept in memory follow their order
            // too: coins must read 32 afterwards, and the log must still hold a single line.
            store->DeleteAll();
            store->SetInt("coins", 32);
            EXPECT_EQ(store->GetInt("coins", 0), 32);
            ASSERT_EQ(log.lines.size(), 1u) << log.All();
            EXPECT_NE(log.lines[0].find("read-only"), std::string::npos) << log.lines[0];
        }
        // Write permission comes back before the reopen; the folder needs it as well before the
        // files in it can be removed.
        ASSERT_EQ(chmod(locked.c_str(), isFolder ? 0755 : 0644), 0);
        auto store = SettingsStore::Open(path, nullptr);
        // The original 30 shows that neither the writes nor the DeleteAll reached the file, and
        // that they were not saved up for a later open.
        EXPECT_EQ(store->GetInt("coins", 0), 30);
        EXPECT_FALSE(store->HasKey("level"));
    }
}

}  // namespace
