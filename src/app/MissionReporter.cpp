/*
 * Turns the events of one mission into timestamped text lines. Each frame looks for the level's
 * controller until there is one, subscribes to its events and those of the player and the roster,
 * and from then on the handlers print as things happen. Waves are polled instead, by comparing a
 * counter with the value last seen. A conclusion handler stores the outcome and the real time, and
 * a later frame uses both to print the closing figures once and end the work.
 */
#include "app/MissionReporter.h"

#include <cmath>

#include "mission/GameUI.h"
#include "mission/LevelManager.h"
#include "npc/AI.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/SpawnTrigger.h"
#include "state/Level.h"
#include "state/Prefs.h"

namespace app {

namespace {
// The result screen counts up on real time; its figures are read once it has had time to finish.
constexpr double kFiguresAfterSeconds = 6.0;
}  // namespace

void MissionReporter::Line(const std::string& text) {
    std::fprintf(out, "[%6.2f s] %s\n", world().time.TimeSinceLevelLoad(), text.c_str());
    // Flushed per line, so a reader on a pipe sees it at once and an abrupt exit loses nothing
    // already printed.
    std::fflush(out);
}

void MissionReporter::Attach() {
    manager = world().FindObjectOfType<mission::LevelManager>();
    // With no controller yet, nothing is subscribed and the next Update tries again; once one is
    // held, Update stops coming here, which keeps the handlers from being added twice.
    if (!manager) return;
    manager->MissionCleared.Add(this, &MissionReporter::OnCleared);
    manager->MissionFailed.Add(this, &MissionReporter::OnFailed);
    player = manager->Player();
    if (player) {
        // Read before subscribing, so the first hit is compared with the real starting health and
        // not with 0.
        lastHp = player->HitPoints();
        player->HealthChanged.Add(this, &MissionReporter::OnHealthChanged);
        player->HeadshotDelivered.Add(this, &MissionReporter::OnHeadshot);
    }
    if (kit::NpcRoster* roster = kit::NpcRoster::Find(world()))
        roster->TacticReported.Add(this, &MissionReporter::OnTactic);
    lastWave = manager->WaveCounter();
    const state::Level* level = manager->CurrentLevelInfo();
    Line("mission " + (level ? level->Name() : std::string("(no level record)")) + ": " +
         std::to_string(manager->SpawnTriggers().size()) + " waves, " +
         std::to_string(manager->NpcAIs().size()) + " soldiers");
    // Regular is the game as made; the others are named so a transcript says what it was played on.
    if (const state::Prefs* prefs = state::Prefs::Instance())
        if (prefs->GetDifficulty() != state::Difficulty::Regular)
            Line(std::string("difficulty ") + state::NameOf(prefs->GetDifficulty()));
}

void MissionReporter::Update() {
    if (done) return;
    if (!manager) {
        Attach();
        return;
    }
    // If the counter moves by two between frames, one line is printed, with the newer number.
    if (manager->WaveCounter() != lastWave) {
        lastWave = manager->WaveCounter();
        Line("wave " + std::to_string(lastWave) + " cleared; " + std::to_string(manager->EnemiesKilled()) +
             " enemies killed so far");
    }
    // endedAt stays at -1 until a conclusion handler sets it, so no figures come out during play.
    if (endedAt >= 0 && world().time.RealtimeSinceStartup() - endedAt >= kFiguresAfterSeconds) PrintFigures();
}

void MissionReporter::OnHealthChanged(kit::PlayerCharacter* p, const engine::EventArgs&) {
    const float hp = p->HitPoints();
    // Healing prints nothing but still moves the baseline below. A drop from 72.6 to 65.2 prints
    // "72 -> 65"; a negative result is shown as 0.
    if (hp < lastHp)
        Line("player hit: " + std::to_string(int(std::floor(lastHp))) + " -> " +
             std::to_string(int(std::floor(std::max(hp, 0.0f)))) + " hp");
    lastHp = hp;
}

void MissionReporter::OnHeadshot(kit::NpcBrain* npc, const engine::EventArgs&) {
    ++headshots;
    Line("headshot on " + (npc ? npc->gameObject().Path() : std::string("?")) + " (" +
         std::to_string(headshots) + ")");
}

void MissionReporter::OnTactic(kit::NpcBrain* npc, const engine::EventArgs&) {
    const auto* ai = dynamic_cast<const npc::AI*>(npc);
    if (ai) Line(ai->gameObject().Path() + ": " + ai->lastTactic);
}

void MissionReporter::OnCleared(mission::LevelConclusion, const engine::EventArgs&) {
    outcome = "cleared";
    Line("mission cleared");
    endedAt = world().time.RealtimeSinceStartup();
}

void MissionReporter::OnFailed(mission::LevelConclusion c, const engine::EventArgs&) {
    // Every conclusion other than OUT_OF_AMMO is reported with the killed reason.
    outcome = c == mission::LevelConclusion::OUT_OF_AMMO ? mission::LevelManager::k_outOfAmmoReason
                                                         : mission::LevelManager::k_killedReason;
    Line("mission failed: " + outcome);
    endedAt = world().time.RealtimeSinceStartup();
}

void MissionReporter::PrintFigures() {
    // Makes Update return early from now on, so the figures are not repeated.
    done = true;
    if (outcome == "cleared" && manager) {
        const state::Level* level = manager->CurrentLevelInfo();
        // The headshot count is worked back from the cash: 150 at 50 per head prints "3 x 50 =
        // 150". Without a level record the rate is 0 and the division is skipped.
        const int perHead = level ? level->rewardPerHeadshot : 0;
        Line("result: level clear " + std::to_string(manager->LevelClearCash()) + ", headshots " +
             std::to_string(perHead > 0 ? manager->HeadshotCash() / perHead : 0) + " x " +
             std::to_string(perHead) + " = " + std::to_string(manager->HeadshotCash()) + ", total " +
             std::to_string(manager->LevelClearCash() + manager->HeadshotCash()));
    } else {
        Line("result: nothing earned");
    }
    if (const state::Prefs* prefs = state::Prefs::Instance())
        Line("coins stored: " + std::to_string(prefs->CurrentCash()));
}

}  // namespace app
