// Soldiers with tactics: cover when hit, alerts to mates, the search of the last seen point, the
// flank of a squad of three, and the share of tactical queries per frame.
#include <cmath>
#include <string>
#include <vector>

#include "NpcArena.h"

namespace npctest {

namespace {
/// The tactical lines the roster reports, as "<npc>: <line>".
struct TacticLog {
    std::vector<std::string> lines;
    void On(kit::NpcBrain* brain, const engine::EventArgs&) {
        const auto* ai = dynamic_cast<const npc::AI*>(brain);
        lines.push_back(brain->gameObject().Name() + ": " + (ai ? ai->lastTactic : std::string("?")));
    }
    int Count(const std::string& fragment) const {
        int n = 0;
        for (const std::string& l : lines) n += l.find(fragment) != std::string::npos;
        return n;
    }
};
}  // namespace

class Tactics : public NpcArena {
public:
    /// A sturdy player who takes no real harm, standing at `feet`.
    void Player(Vector3 feet, float yaw = 180.0f) {
        Roster();
        MakePlayer(feet, yaw);
        rig.character->maximumHitPoints = 1e6f;
        rig.character->SetHitPoints(1e6f);
    }
    npc::AI* Soldier(const std::string& name, Vector3 at, bool tactics, float yaw = 0.0f) {
        NpcOptions o;
        o.yaw = yaw;
        o.configure = [tactics](npc::AI& ai) { ai.tactics = tactics; };
        npc::AI* ai = MakeNpc(name, at, o);
        ai->NpcGunComponent->damage = 1.0f;
        return ai;
    }
    void Listen() { Roster()->TacticReported.Add(&log, &TacticLog::On); }
    /// The player shoots `ai` in the body.
    void ShootAt(npc::AI& ai, float amount = 10.0f) {
        kit::DamageInfo hit;
        hit.amount = amount;
        hit.fromPlayer = true;
        hit.source = rig.object;
        hit.point = ai.transform().Position() + Vector3{0.0f, 1.2f, 0.0f};
        ai.HealthComponent->ApplyDamage(hit);
    }
    /// True when level geometry stands between the player's eye and `ai`'s head and chest.
    bool PlayerCannotSee(const npc::AI& ai) {
        const Vector3 eye = ai.PlayerEye();
        const Vector3 p = ai.transform().Position();
        physics::Physics& ph = physics::Physics::Of(world);
        return ph.Linecast(eye, p + Vector3{0, 1.6f, 0}, 1u << kLevelLayer) &&
               ph.Linecast(eye, p + Vector3{0, 1.0f, 0}, 1u << kLevelLayer);
    }
    static float GroundAngle(Vector3 a, Vector3 b) {
        a.y = b.y = 0.0f;
        return math::Angle(a, b);
    }
    TacticLog log;
};

/// The soldier stands in the open, 12 m from the player; a wall to his right hides the ground behind
/// it from the player's eye. He is hit once he fires. True when he then hides within 6 s.
bool HitInTheOpen(Tactics& t, npc::AI*& ai, bool tactics);

TEST_F(Tactics, AHitSoldierRunsBehindCoverAndFiresFromItsEdge) {
    npc::AI* ai = nullptr;
    ASSERT_TRUE(HitInTheOpen(*this, ai, true));
    EXPECT_TRUE(ai->HiddenFromPlayer(ai->coverPoint));
    EXPECT_FALSE(ai->HiddenFromPlayer(ai->peekPoint));
    EXPECT_EQ(log.Count("Rifleman: took cover"), 1);

    // Step out, a burst, step back: he fires again and is hidden again afterwards.
    const int shots = ai->NpcGunComponent->ShotsFired();
    ASSERT_TRUE(RunUntil([&] { return ai->NpcGunComponent->ShotsFired() > shots; }, 8.0));
    EXPECT_TRUE(
        RunUntil([&] { return PlayerCannotSee(*ai) && ai->tactic == npc::AI::Tactic::InCover; }, 6.0));
    EXPECT_EQ(log.Count("took cover"), 1) << "one line per cover taken, not per burst";
}

TEST_F(Tactics, APlainSoldierHitInTheOpenStandsHisGround) {
    npc::AI* ai = nullptr;
    EXPECT_FALSE(HitInTheOpen(*this, ai, false));
    EXPECT_TRUE(log.lines.empty());
}

bool HitInTheOpen(Tactics& t, npc::AI*& ai, bool tactics) {
    t.Floor();
    t.Wall({5.0f, 0.0f, 4.0f}, {6.0f, 3.0f, 0.4f});
    t.Listen();
    t.Player({0, 0, 12});
    ai = t.Soldier("Rifleman", {0, 0, 0}, tactics);
    npc::AI* s = ai;
    EXPECT_TRUE(t.RunUntil([&] { return s->NpcGunComponent->ShotsFired() > 0; }, 5.0));
    EXPECT_FALSE(t.PlayerCannotSee(*s));
    t.ShootAt(*s);
    return t.RunUntil([&] { return t.PlayerCannotSee(*s) && s->tactic == npc::AI::Tactic::InCover; }, 6.0);
}

TEST_F(Tactics, WithoutCoverNearbyTheSoldierFightsOn) {
    Floor();
    Player({0, 0, 12});
    npc::AI* ai = Soldier("Rifleman", {0, 0, 0}, true);
    ASSERT_TRUE(RunUntil([&] { return ai->NpcGunComponent->ShotsFired() > 0; }, 5.0));
    ShootAt(*ai);
    Run(3.0);
    EXPECT_TRUE(ai->coverFailed);
    EXPECT_FALSE(ai->hasCover);
    const int shots = ai->NpcGunComponent->ShotsFired();
    EXPECT_TRUE(RunUntil([&] { return ai->NpcGunComponent->ShotsFired() > shots; }, 4.0));
}

/// Seconds from a hit, taken just after a shot in open ground, to the next shot.
double NextShotAfterAHit(Tactics& t, bool tactics) {
    t.Floor();
    t.Player({0, 0, 10});
    npc::AI* ai = t.Soldier("Rifleman", {0, 0, 0}, tactics);
    ai->flinchTime = 2.5f;
    EXPECT_TRUE(t.RunUntil([&] { return ai->NpcGunComponent->ShotsFired() > 0; }, 5.0));
    t.ShootAt(*ai);
    const double hitAt = t.world.time.GameTimeExact();
    EXPECT_TRUE(t.RunUntil([&] { return ai->NpcGunComponent->ShotsFired() > 1; }, 6.0));
    return t.world.time.GameTimeExact() - hitAt;
}

TEST_F(Tactics, AHitHoldsTheAimForTheFlinch) {
    EXPECT_GE(NextShotAfterAHit(*this, true), 2.5 + 0.35);
}

TEST_F(Tactics, APlainSoldierDoesNotFlinch) {
    EXPECT_LT(NextShotAfterAHit(*this, false), 2.5);
}

TEST_F(Tactics, AnAlertTurnsAMateWhoHasNotSeenThePlayer) {
    Floor();
    // The wall hides the player from the mates, who also look away from him.
    Wall({6.0f, 0.0f, 3.0f}, {6.0f, 3.0f, 0.4f});
    Listen();
    Player({0, 0, 10});
    Soldier("Spotter", {0, 0, 0}, true);
    npc::AI* mate = Soldier("Mate", {8, 0, 0}, true, 180.0f);
    npc::AI* plain = Soldier("Plain", {7, 0, -1}, false, 180.0f);
    const Vector3 reported = rig.object->transform().Position();

    bool mateSaw = false;
    ASSERT_TRUE(RunUntil([&] { return mate->alerted; }, 4.0));
    EXPECT_EQ(log.Count("Spotter: alerted 1 mate"), 1);
    EXPECT_FALSE(plain->alerted);

    const bool turned = RunUntil(
        [&] {
            mateSaw = mateSaw || mate->targetVisible;
            return GroundAngle(mate->transform().Forward(), reported - mate->transform().Position()) < 30.0f;
        },
        3.0);
    EXPECT_TRUE(turned);
    EXPECT_FALSE(mateSaw) << "the mate turned on the report, not on his own sight";
    EXPECT_GT(GroundAngle(plain->transform().Forward(), reported - plain->transform().Position()), 120.0f)
        << "a soldier without tactics takes no alert";
    EXPECT_EQ(mate->target.Get(), rig.object);
}

/// The soldier sees the player, who then slips behind a long wall; 8 s later. Writes how near the
/// soldier came to the player's new place and whether he reached the point where he saw him.
struct SearchRun {
    npc::AI* ai = nullptr;
    Vector3 seen{0, 0, 10};
    Vector3 hidden{16, 0, 10};
    float nearestToPlayer = 1e9f;
    bool reachedSeen = false;
    bool lookedAround = false;
    /// When he first let go of the player, and when he was back at his post after that (game seconds, or -1).
    float gaveUpAt = -1.0f;
    Vector3 destinationAt5s{0.0f};
    float backAt = -1.0f;
};
SearchRun LoseThePlayer(Tactics& t, bool tactics) {
    SearchRun r;
    t.Floor();
    t.Wall({12.0f, 0.0f, 10.0f}, {0.4f, 3.0f, 24.0f});
    t.Listen();
    t.Player(r.seen);
    r.ai = t.Soldier("Scout", {0, 0, 0}, tactics);
    npc::AI* ai = r.ai;
    ai->shootRange = 0.0f;  // he chases instead of firing
    EXPECT_TRUE(t.RunUntil([&] { return ai->targetVisible; }, 4.0));
    t.rig.PlaceFeet(r.hidden);
    for (int i = 0; i < 60 * 20; ++i) {
        t.world.Step();
        const Vector3 at = ai->transform().Position();
        r.nearestToPlayer = std::min(r.nearestToPlayer, Tactics::Ground(at, r.hidden));
        r.reachedSeen = r.reachedSeen || Tactics::Ground(at, r.seen) < ai->pickNextDestDist;
        r.lookedAround = r.lookedAround || ai->tactic == npc::AI::Tactic::LookAround;
        if (r.gaveUpAt < 0.0f && !ai->target) r.gaveUpAt = t.Now();
        if (r.gaveUpAt >= 0.0f && r.backAt < 0.0f && Tactics::Ground(at, ai->startPosition) < 2.5f)
            r.backAt = t.Now();
        if (i == 60 * 5) r.destinationAt5s = ai->agent->Destination();
    }
    return r;
}

TEST_F(Tactics, ASearchGoesToTheLastSeenPointNotToThePlayer) {
    const SearchRun r = LoseThePlayer(*this, true);
    EXPECT_TRUE(r.reachedSeen);
    EXPECT_GT(r.nearestToPlayer, 8.0f);
    EXPECT_GT(Ground(r.destinationAt5s, r.hidden), 8.0f);
    EXPECT_EQ(log.Count("Scout: searching"), 1);
    // Looking round, then back to the post.
    EXPECT_TRUE(r.lookedAround);
    EXPECT_GT(r.gaveUpAt, 0.0f);
    EXPECT_GT(r.backAt, r.gaveUpAt);
}

TEST_F(Tactics, APlainSoldierRunsToWhereThePlayerIsNow) {
    const SearchRun r = LoseThePlayer(*this, false);
    EXPECT_LT(Ground(r.destinationAt5s, r.hidden), 1.5f);
    EXPECT_FALSE(r.lookedAround);
}

/// A low wall covers the player's front; a squad of `size` soldiers comes at him head on. The
/// soldiers that took a flank path after 6 s.
std::vector<npc::AI*> SquadAtTheLowWall(Tactics& t, int size) {
    t.Floor();
    t.Box("Low wall", {0.0f, 0.5f, 12.0f}, {6.0f, 1.0f, 0.4f});
    t.Listen();
    t.Player({0, 0, 13.5f});
    std::vector<npc::AI*> soldiers;
    for (int i = 0; i < size; ++i)
        soldiers.push_back(t.Soldier("S" + std::to_string(i), {-2.0f + 2.0f * float(i), 0, 0}, true));
    t.Run(6.0);
    std::vector<npc::AI*> flankers;
    for (npc::AI* s : soldiers)
        if (!s->flankPath.empty()) flankers.push_back(s);
    return flankers;
}

TEST_F(Tactics, OneOfASquadOfThreeFlanksBesideThePlayersCover) {
    const std::vector<npc::AI*> flankers = SquadAtTheLowWall(*this, 3);
    ASSERT_EQ(flankers.size(), 1u);
    EXPECT_EQ(log.Count("flanking"), 1);
    npc::AI* flanker = flankers[0];
    const Vector3 player = rig.object->transform().Position();
    const Vector3 end = flanker->flankPath.back();
    // Beside the cover: off the squad's line of approach, near the player, and past the wall's end.
    EXPECT_GE(GroundAngle(end - player, Vector3{0, 0, -1}), 60.0f);
    EXPECT_LT(Ground(end, player), 9.5f);
    EXPECT_GT(std::fabs(end.x), 3.0f);
    EXPECT_TRUE(RunUntil([&] { return Ground(flanker->transform().Position(), end) < 1.5f; }, 15.0));
}

TEST_F(Tactics, ASquadOfTwoDoesNotFlank) {
    EXPECT_TRUE(SquadAtTheLowWall(*this, 2).empty());
    EXPECT_EQ(log.Count("flanking"), 0);
}

TEST_F(Tactics, CoverSearchesShareAFrameBudget) {
    // Twenty soldiers hit at once: their cover searches take turns, at most the budget per frame.
    Floor();
    Wall({0.0f, 0.0f, 6.0f}, {30.0f, 3.0f, 0.4f});
    Player({0, 0, 14});
    std::vector<npc::AI*> soldiers;
    for (int i = 0; i < 20; ++i)
        soldiers.push_back(Soldier("S" + std::to_string(i), {-10.0f + float(i), 0, 9}, true));
    ASSERT_TRUE(RunUntil([&] { return soldiers[0]->NpcGunComponent->ShotsFired() > 0; }, 5.0));
    for (npc::AI* s : soldiers) ShootAt(*s);

    int frames = 0;
    std::size_t tested = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            ++frames;
            std::size_t now = 0;
            for (npc::AI* s : soldiers) now += s->coverCandidates.size();
            EXPECT_LE(now - tested, std::size_t(npc::AI::kTacticQueriesPerFrame));
            tested = now;
            for (npc::AI* s : soldiers)
                if (!s->hasCover && !s->coverFailed) return false;
            return true;
        },
        10.0));
    // 20 searches of up to 48 points each cannot fit in a few frames.
    EXPECT_GT(frames, 20 * 40 / npc::AI::kTacticQueriesPerFrame);
}

}  // namespace npctest
