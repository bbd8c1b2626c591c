// The durability harness: the saved progress against kills at any moment and full disks.
//
//   durability writer DIR [STEPS]      plays at earning progress: coins, unlocked and cleared levels,
//                                      bought weapons, one store write at a time through the game's own
//                                      managers, printing "committed ..." after each write returns
//   durability kills DIR TRIALS SEED   kills the writer with SIGKILL at random moments, TRIALS times,
//                                      on one data folder (every tenth trial starts from an empty one)
//   durability strace DIR              kills it at every file system call of a first run (creation and
//                                      the first commits), one trial per call, by strace's injection
//   durability diskfull DIR            DIR on a small file system of its own: the store at start-up, in
//                                      the middle of a session and at its last write with the disk full
//
// After every kill the store is opened as the next start of the game opens it; a trial fails when it
// reports damage, or when anything committed before the kill went back (coins, unlocked and cleared
// levels, owned weapons). Each mode ends with a line of counts and exits 1 on any failure.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppTypes.h"
#include "platform/engine/Engine.h"
#include "platform/settings/SettingsService.h"
#include "state/Prefs.h"

namespace fs = std::filesystem;

namespace {

constexpr int k_Levels = 5;
constexpr int k_Weapons = 5;

/// What the store holds of the player's progress.
struct Progress {
    int cash = 0;
    unsigned unlocked = 0;  // bit i: level i
    unsigned cleared = 0;
    unsigned owned = 0;  // bit i: weapon i

    std::string Line() const {
        std::ostringstream out;
        out << "cash=" << cash << " unlocked=" << unlocked << " cleared=" << cleared << " owned=" << owned;
        return out.str();
    }
    static bool Parse(const std::string& line, Progress& p) {
        return std::sscanf(line.c_str(), "committed cash=%d unlocked=%u cleared=%u owned=%u", &p.cash,
                           &p.unlocked, &p.cleared, &p.owned) == 4;
    }
    /// What of `before` is missing here, in words; empty when nothing went back.
    std::string Lost(const Progress& before) const {
        std::string lost;
        if (cash < before.cash)
            lost += " coins " + std::to_string(before.cash) + " -> " + std::to_string(cash);
        if ((unlocked & before.unlocked) != before.unlocked) lost += " unlocked levels";
        if ((cleared & before.cleared) != before.cleared) lost += " cleared levels";
        if ((owned & before.owned) != before.owned) lost += " owned weapons";
        return lost;
    }
};

/// A world as the game makes one for its saved progress: the types, the content, the store of
/// `dir`, and the managers whose Prefs reads and writes it.
struct Game {
    explicit Game(const std::string& dir) {
        world.log.SetEcho(false);
        world.log.SetSink([this](const engine::Log::Entry& e) {
            if (e.isError) lines.push_back(e.text);
        });
        app::RegisterAllTypes(world);
        world.SetContentRoot(MFPS_SOURCE_DIR "/content");
        service = &settings::SettingsService::Install(world, dir + "/settings.db");
        world.Instantiate(world.resources.Load<engine::Template>("templates/Managers"));
        prefs = state::Prefs::Instance();
    }
    Progress Read() const {
        Progress p;
        p.cash = prefs->CurrentCash();
        for (int i = 0; i < k_Levels; ++i) {
            if (prefs->IsLevelUnlocked(i)) p.unlocked |= 1u << i;
            if (prefs->IsLevelCleared(i)) p.cleared |= 1u << i;
        }
        for (int i = 0; i < k_Weapons; ++i)
            if (prefs->HasWeapon(i)) p.owned |= 1u << i;
        return p;
    }
    engine::World world;
    settings::SettingsService* service = nullptr;
    state::Prefs* prefs = nullptr;
    std::vector<std::string> lines;
};

// ---- the writer ----

int Writer(const std::string& dir, long steps) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Game game(dir);
    if (!game.prefs) {
        std::fprintf(stderr, "durability: the content has no usable managers\n");
        return 2;
    }
    std::printf("committed %s\n", game.Read().Line().c_str());
    for (long step = 0; steps == 0 || step < steps; ++step) {
        // Mostly coins, as a session earns them; now and then a level or a weapon.
        switch (step % 8) {
            case 3:
                game.prefs->SetLevelUnlockStatus(int(step / 8 % k_Levels), true);
                break;
            case 5:
                game.prefs->MarkLevelClear(int(step / 8 % k_Levels));
                break;
            case 7:
                game.prefs->SetHasWeaponStatus(int(step / 8 % k_Weapons), true);
                break;
            default:
                game.prefs->SetCurrentCash(game.prefs->CurrentCash() + 10);
                break;
        }
        std::printf("committed %s\n", game.Read().Line().c_str());
    }
    return 0;
}

// ---- one trial ----

struct Outcome {
    bool killed = false;
    Progress committed;
    bool anyCommitted = false;
};

/// Runs `argv` with its output read; `kill` is called with the child's pid once it runs, and may
/// kill it (or not). Returns what the child printed last.
Outcome RunChild(const std::vector<std::string>& argv, const std::function<void(pid_t)>& kill) {
    Outcome outcome;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return outcome;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        close(pipeFds[0]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::thread killer([&] { kill(child); });
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
    close(pipeFds[0]);
    killer.join();
    int status = 0;
    waitpid(child, &status, 0);
    outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Only a whole line counts: the kill may cut one short.
        if (lines.eof() && !text.empty() && text.back() != '\n') break;
        Progress p;
        if (Progress::Parse(line, p)) {
            outcome.committed = p;
            outcome.anyCommitted = true;
        }
    }
    return outcome;
}

struct Tally {
    int trials = 0, kills = 0, losses = 0, falseDamage = 0;
    void Print(const char* what) const {
        std::printf("durability %s: %d trials, %d kills, %d losses, %d false damage reports\n", what, trials,
                    kills, losses, falseDamage);
    }
    int Exit() const { return losses == 0 && falseDamage == 0 ? 0 : 1; }
};

/// Opens the store as the next start would and compares it with what was committed before the kill.
void Check(const std::string& dir, const Outcome& outcome, const Progress& before, Tally& tally,
           const std::string& trial) {
    Game game(dir);
    const settings::OpenReport& report = game.service->Store().Report();
    if (report.isSetAside || report.isBackupBad || report.isMissing ||
        report.state == settings::OpenState::MemoryOnly) {
        ++tally.falseDamage;
        std::printf("%s: the store was reported damaged:", trial.c_str());
        for (const std::string& l : game.lines) std::printf(" %s", l.c_str());
        std::printf("\n");
    }
    const Progress now = game.Read();
    // What was committed before this trial, and what the writer saw committed in it.
    std::string lost = now.Lost(before);
    if (outcome.anyCommitted) lost += now.Lost(outcome.committed);
    if (!lost.empty()) {
        ++tally.losses;
        std::printf("%s: lost%s (store: %s)\n", trial.c_str(), lost.c_str(), now.Line().c_str());
    }
}

Progress Stored(const std::string& dir) {
    Game game(dir);
    return game.Read();
}

int Kills(const std::string& self, const std::string& dir, int trials, unsigned seed) {
    std::mt19937 random(seed);
    Tally tally;
    // A writer's start (process, content, store) and its first writes: kills fall across all of it.
    std::uniform_int_distribution<int> delayUs(0, 250000);
    for (int t = 0; t < trials; ++t) {
        std::error_code ec;
        if (t % 10 == 0) fs::remove_all(dir, ec);
        fs::create_directories(dir, ec);
        const Progress before = fs::exists(dir + "/settings.db") ? Stored(dir) : Progress{};
        const int delay = delayUs(random);
        const Outcome outcome = RunChild({self, "writer", dir}, [delay](pid_t child) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            ::kill(child, SIGKILL);
        });
        ++tally.trials;
        if (outcome.killed) ++tally.kills;
        Check(dir, outcome, before, tally,
              "trial " + std::to_string(t + 1) + " (kill after " + std::to_string(delay) + " us)");
    }
    tally.Print("kills");
    return tally.Exit();
}

int Strace(const std::string& self, const std::string& dir) {
    // The calls that change files, and the ones that open them.
    const std::vector<std::string> calls = {"openat",    "pwrite64",  "write",    "fsync",
                                            "fdatasync", "ftruncate", "rename",   "renameat",
                                            "renameat2", "unlink",    "unlinkat", "mkdir"};
    std::string set;
    for (const std::string& c : calls) set += (set.empty() ? "" : ",") + c;
    const std::string steps = "3";
    std::error_code ec;
    // Count them in a clean first run: creation, the managers' first reads and three commits.
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const std::string countFile = dir + ".strace";
    RunChild({"strace", "-f", "-qq", "-c", "-U", "name,calls", "-o", countFile, "-e", "trace=" + set, self,
              "writer", dir, steps},
             [](pid_t) {});
    std::map<std::string, int> counts;
    {
        std::ifstream in(countFile);
        std::string name;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            int n = 0;
            if (fields >> name >> n && n > 0 && name != "total") counts[name] = n;
        }
    }
    fs::remove(countFile, ec);
    if (counts.empty()) {
        std::printf("durability strace: strace counted no calls (is it allowed to trace here?)\n");
        return 1;
    }
    Tally tally;
    for (const auto& [name, count] : counts) {
        for (int k = 1; k <= count; ++k) {
            fs::remove_all(dir, ec);
            fs::create_directories(dir, ec);
            const Outcome outcome = RunChild(
                {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + name, "-e",
                 "inject=" + name + ":signal=SIGKILL:when=" + std::to_string(k), self, "writer", dir, steps},
                [](pid_t) {});
            ++tally.trials;
            // strace itself exits with the signal that killed the writer.
            if (outcome.killed) ++tally.kills;
            Check(dir, outcome, Progress{}, tally, name + " call " + std::to_string(k));
        }
    }
    tally.Print("strace");
    return tally.Exit();
}

// ---- the full disk ----

/// Takes the free space of `dir`'s file system with one file, and gives it back.
struct Filler {
    explicit Filler(std::string p) : path(std::move(p)) {}
    void Fill() {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        // What is left is smaller than a block: take it byte by byte.
        while (fd >= 0 && ::write(fd, block.data(), 1) > 0) {
        }
        if (fd >= 0) ::close(fd);
    }
    void Free() { ::unlink(path.c_str()); }
    std::string path;
};

int DiskFull(const std::string& dir) {
    int failures = 0;
    auto expect = [&failures](bool ok, const std::string& what) {
        std::printf("  %s: %s\n", ok ? "ok" : "FAILED", what.c_str());
        if (!ok) ++failures;
    };
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    Filler filler(dir + "/filler");
    {
        Game game(dir);
        game.prefs->SetCurrentCash(100);
    }
    {
        filler.Fill();
        Game game(dir);
        const settings::OpenReport& report = game.service->Store().Report();
        expect(game.prefs->CurrentCash() == 100, "start-up on a full disk shows the saved 100 coins (shows " +
                                                     std::to_string(game.prefs->CurrentCash()) + ")");
        expect(!report.isSetAside && report.state == settings::OpenState::Loaded,
               "start-up on a full disk reports no damage");
        game.prefs->SetCurrentCash(150);
        filler.Free();
        game.prefs->SetLevelUnlockStatus(2, true);
    }
    {
        const Progress p = Stored(dir);
        expect(p.cash == 150 && (p.unlocked & 4u),
               "the changes made on the full disk are stored once space is back (" + p.Line() + ")");
    }
    {
        Game game(dir);
        filler.Fill();
        game.prefs->SetCurrentCash(200);
        filler.Free();
        game.prefs->MarkLevelClear(1);
    }
    {
        const Progress p = Stored(dir);
        expect(p.cash == 200 && (p.cleared & 2u),
               "a write that failed mid-session goes through with the next (" + p.Line() + ")");
    }
    {
        Game game(dir);
        filler.Fill();
        game.prefs->SetCurrentCash(300);
        filler.Free();
    }
    {
        const Progress p = Stored(dir);
        expect(p.cash == 300,
               "the last write of a session, failed on the full disk, is stored at exit (" + p.Line() + ")");
    }
    std::printf("durability diskfull: %d failures\n", failures);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "writer" && argc >= 3) return Writer(argv[2], argc > 3 ? std::atol(argv[3]) : 0);
    if (mode == "kills" && argc >= 4)
        return Kills(self, argv[2], std::atoi(argv[3]), argc > 4 ? unsigned(std::atoi(argv[4])) : 1u);
    if (mode == "strace" && argc >= 3) return Strace(self, argv[2]);
    if (mode == "diskfull" && argc >= 3) return DiskFull(argv[2]);
    std::fprintf(
        stderr,
        "usage: durability writer DIR [STEPS] | kills DIR TRIALS [SEED] | strace DIR | diskfull DIR\n");
    return 2;
}
