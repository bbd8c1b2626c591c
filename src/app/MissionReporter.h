#pragma once
#include <cstdio>
#include <string>

#include "mission/LevelConclusion.h"
#include "platform/engine/Engine.h"

namespace kit {
class PlayerCharacter;
class NpcBrain;
}  // namespace kit
namespace mission {
class LevelManager;
}

namespace app {

/// Prints the events of a mission that matter, one line each, for the headless run: waves cleared,
/// headshots, hits on the player, soldiers' tactical moves, how the mission ended, the result
/// screen's figures and the coins stored. Lives on a surviving object and attaches itself to each level
/// scene's controller.
class MissionReporter : public engine::Component {
public:
    /// Where the lines go (standard output by default).
    std::FILE* out = stdout;

    /// True once the mission has ended and its figures are printed.
    bool IsDone() const { return done; }
    /// Set when the mission has ended: cleared, or the failure reason.
    const std::string& Outcome() const { return outcome; }

protected:
    void Update() override;

private:
    void Attach();
    void Line(const std::string& text);
    void OnHealthChanged(kit::PlayerCharacter* player, const engine::EventArgs&);
    void OnHeadshot(kit::NpcBrain* npc, const engine::EventArgs&);
    void OnTactic(kit::NpcBrain* npc, const engine::EventArgs&);
    void OnCleared(mission::LevelConclusion c, const engine::EventArgs&);
    void OnFailed(mission::LevelConclusion c, const engine::EventArgs&);
    void PrintFigures();

    engine::Ref<mission::LevelManager> manager;
    engine::Ref<kit::PlayerCharacter> player;
    float lastHp = 0.0f;
    int lastWave = 0;
    int headshots = 0;
    double endedAt = -1.0;  // real time of the conclusion
    bool done = false;
    std::string outcome;
};

}  // namespace app
