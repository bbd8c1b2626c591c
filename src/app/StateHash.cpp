/*
 * Folds the state of a running world, or the contents of a folder, into 64-bit fingerprints. One
 * private hasher takes the values one after another, so the order and width of what is fed are
 * part of the result: adding, dropping or moving a feed changes the hashes, and ones stored
 * earlier no longer match. SecondTicker runs the state hash from an end-of-frame hook and keeps
 * its scene searches between calls, while a single StateHash call can make its own.
 */
#include "app/StateHash.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "npc/AI.h"
#include "platform/engine/Engine.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/LookController.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/settings/SettingsService.h"

namespace app {

namespace {

/// FNV-1a over the bytes fed in.
class Fnv {
public:
    // The running value carries over from call to call, so nothing marks where one call's bytes
    // end and the next begin.
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001B3ull;
        }
    }
    // Numbers go in as eight bytes in the machine's own byte order, small ones and flags included.
    void U64(std::uint64_t v) { Bytes(&v, sizeof v); }
    void Int(long long v) { U64(std::uint64_t(v)); }
    void Bool(bool b) { U64(b ? 1 : 0); }
    void Float(float f) {
        // -0 compares equal to 0, so this replaces it with +0; their bits, 0x80000000 and 0, would
        // otherwise hash apart.
        if (f == 0.0f) f = 0.0f;
        U64(std::isnan(f) ? 0x7FC00000u : std::bit_cast<std::uint32_t>(f));
    }
    void Double(double d) {
        if (d == 0.0) d = 0.0;
        U64(std::isnan(d) ? 0x7FF8000000000000ull : std::bit_cast<std::uint64_t>(d));
    }
    void Text(const std::string& s) {
        // The length goes first, or "ab" then "c" would feed the same bytes as "a" then "bc".
        U64(s.size());
        Bytes(s.data(), s.size());
    }
    void Vec(const math::Vector3& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    void Rot(const math::Quaternion& q) {
        Float(q.x);
        Float(q.y);
        Float(q.z);
        Float(q.w);
    }
    std::uint64_t Value() const { return h; }

private:
    std::uint64_t h = 0xCBF29CE484222325ull;
};

void Pose(Fnv& f, const engine::Component& c) {
    f.Text(c.gameObject().Path());
    f.Bool(c.gameObject().IsActiveInHierarchy());
    f.Vec(c.transform().Position());
    f.Rot(c.transform().Rotation());
}

}  // namespace

std::uint64_t StateHash(const engine::World& world) {
    StateSearches once;
    return StateHash(world, once);
}

std::uint64_t StateHash(const engine::World& world, StateSearches& searches) {
    Fnv f;
    f.Int(world.time.FrameCount());
    f.Double(world.time.GameTimeExact());
    f.Float(world.time.TimeScale());
    engine::Random random = world.random;  // a copy: drawing from it tells the state, leaves the game's
    f.U64(random.NextU32());
    f.U64(random.NextU32());
    f.Int(world.ActiveSceneIndex());
    f.Text(world.ActiveScene().Name());

    for (const kit::PlayerCharacter* p : searches.players.Find(world)) {
        Pose(f, *p);
        f.Float(p->HitPoints());
        f.Bool(p->IsDead());
    }
    for (const kit::LookController* l : searches.looks.Find(world)) {
        f.Float(l->yaw);
        f.Float(l->pitch);
    }
    for (const kit::GunComponent* g : searches.guns.Find(world)) {
        f.Text(g->gameObject().Path());
        f.Bool(g->IsActiveAndEnabled());
        f.Int(g->BulletsLeft());
        f.Int(g->Ammo());
        f.Bool(g->IsReloading());
    }
    for (const kit::NpcBrain* n : searches.npcs.Find(world)) {
        Pose(f, *n);
        f.Bool(n->IsAlive());
        // A missing health component still feeds a value, so the flags after it keep their place
        // in the sequence.
        f.Float(n->HealthComponent ? n->HealthComponent->hitPoints : -1.0f);
        f.Bool(n->spawned);
        f.Bool(n->huntPlayer);
        f.Bool(n->playerAttacked);
        f.Bool(n->followPlayer);
        f.Bool(n->orderedMove);
        f.Bool(bool(n->target));
        if (const auto* ai = dynamic_cast<const npc::AI*>(n)) {
            f.Bool(ai->targetVisible);
            f.Text(ai->curWayPoint ? ai->curWayPoint->Path() : std::string());
        }
    }
    if (auto* s = world.GetService<settings::SettingsService>())
        for (const settings::Entry& e : s->Store().Entries()) {
            f.Text(e.key);
            // The kind is fed before the value because the float 1.0 and the integer 1065353216
            // would feed the same eight bytes.
            f.Bool(e.isFloat);
            if (e.isFloat)
                f.Float(e.floatValue);
            else
                f.Int(e.intValue);
        }
    return f.Value();
}

std::string HashText(std::uint64_t hash) {
    // Sixteen digits and the closing null; the zero padding turns 255 into 00000000000000ff.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

std::uint64_t ContentHash(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    // An error opening the folder ends the loop before its first pass, leaving the list empty.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), folder, ec).generic_string());
    // Directory iteration has no fixed order, so without the sort equal folders could hash
    // differently.
    std::sort(files.begin(), files.end());
    Fnv f;
    for (const std::string& rel : files) {
        f.Text(rel);
        std::ifstream in(fs::path(folder) / rel, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        f.Text(bytes);
    }
    return f.Value();
}

const char* GameVersion() {
    return MFPS_GAME_VERSION;
}

// Starts from the second already running: built at 3.4, it first reports when the clock reaches 4.
SecondTicker::SecondTicker(engine::World& w, Sink s) : world(w), sink(std::move(s)) {
    lastSecond = int(std::floor(world.time.GameTimeExact()));
    hook = world.AddFrameHook(engine::FramePhase::EndOfFrame, [this] {
        const int second = int(std::floor(world.time.GameTimeExact()));
        // One report per frame at most: a frame that goes from 3.9 to 6.1 reports 6 and skips 4
        // and 5.
        if (second <= lastSecond) return;
        lastSecond = second;
        sink(second, world.time.FrameCount(), StateHash(world, searches));
    });
}

// The hook holds a bare `this`, so it must go before the object does, and the world must outlive
// the ticker.
SecondTicker::~SecondTicker() {
    world.RemoveFrameHook(hook);
}

}  // namespace app
