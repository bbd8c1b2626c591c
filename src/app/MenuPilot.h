#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Engine.h"

namespace mission {
class LevelManager;
}
namespace state {
class Weapon;
}

namespace app {

class MissionReporter;

/// What the menu pilot sets out to do.
struct TourPlan {
    /// Levels to clear before the tour ends (at least 1). A level counts once per clearance: past the
    /// last level the furthest one is played again.
    int levels = 1;
    /// Further attempts at a failed level (Retry on the failed screen) before the tour gives up on
    /// it; giving up presses Home and ends the tour at the main menu.
    int retries = 2;
    /// Visit the shop after each cleared level, to buy and equip the best weapon the coins pay for.
    bool visitShop = true;
    /// Seconds of frames an attempt at a level may run without its result screen.
    double levelSeconds = 600.0;
    /// Seconds of frames the pilot waits on a menu screen for the button it wants to press.
    double menuSeconds = 30.0;
};

/// Goes through the game's screens as a player does, one tap at a time, and prints one line for
/// each step. Every tap goes through the UI event system at an object path of the shipped scenes
/// (`ui::EventSystem::ClickPath`), only when the widget is shown, enabled and not covered at its
/// centre (the loading overlay, a popup); the pilot never calls a menu method. What it decides on, it
/// reads from the screen and, where a player simply knows it (prices, what is owned), from the
/// catalogue and the store.
///
/// The round it makes, screen by screen:
/// - main menu: Play;
/// - level selection: the furthest unlocked tile, then Play; the weapon warning, when it comes, is
///   answered START ("play anyway"); after a cleared level with `visitShop`, Weapons first; with
///   the levels of the plan cleared, the tour ends here;
/// - a level: the first-mission message is answered GOT IT; the autopilot (another component) plays.
///   On the cleared screen, once its count-up is over, the figures are printed and Next pressed (the
///   game-end message, when it lies over the screen, is closed first). On the failed screen the reason
///   is printed and Retry pressed, or Home when the retries are used up;
/// - the shop: the highest weapon number that is owned or affordable, when it is above the equipped
///   one: its button, Buy when it is not owned, Equip; then Back.
/// A `MissionReporter` (printing to the same stream) is put beside the pilot for each attempt at a
/// level and removed with the next.
///
/// The pilot waits two frames after each tap for its effect before it looks again; the line of a tap
/// is printed then, so that it can say what the tap did. A widget pressed three times in one scene
/// without the screen moving on, a wait on a menu longer than `menuSeconds` or an attempt longer than
/// `levelSeconds` ends the tour as stuck, with a line saying what it waited for.
///
/// Put it on an object that outlives scene changes.
class MenuPilot : public engine::Component {
public:
    enum class Status { Running, Done, Stuck, GaveUp };

    /// Where the lines go (standard output by default).
    std::FILE* out = stdout;
    TourPlan plan;

    Status GetStatus() const { return status; }
    bool IsFinished() const { return status != Status::Running; }
    /// 0 done, 1 stuck, 3 gave up on a failed level; -1 while running.
    int ExitCode() const;
    /// Levels cleared on this tour.
    int LevelsCleared() const { return levelsCleared; }
    /// Taps made.
    int Taps() const { return taps; }
    /// Why the tour stopped when it did not finish the plan.
    const std::string& StopReason() const { return stopReason; }
    /// The reporter of the attempt running now, or null.
    MissionReporter* Reporter() const;

    /// Seconds of real time the cleared screen is watched before Next: its count-up takes 4.5.
    static constexpr double kResultWatchSeconds = 5.0;
    /// Seconds of real time the failed screen is read before the answer.
    static constexpr double kFailReadSeconds = 1.0;
    /// Frames after a tap before the pilot looks again (the tap is delivered in the next frame).
    static constexpr int kSettleFrames = 2;
    /// Taps on one widget in one scene before the pilot calls itself stuck.
    static constexpr int kMaxSameTaps = 3;
    /// Drags of the level strip in one visit before the tour calls itself stuck.
    static constexpr int kMaxDrags = 40;

protected:
    void Update() override;

private:
    enum class Act { Pressed, Waiting, Finished };

    void Line(const std::string& text);
    void Stop(Status s, const std::string& why);
    double Now() const;

    /// Why the widget at `path` cannot be tapped now; empty when it can.
    std::string Blocked(const std::string& path) const;
    /// Taps `path` when it can be tapped; `report` is called after the settle frames and gives the
    /// line printed for the step. Returns Pressed, or Waiting with `waitingFor` set.
    Act Tap(const std::string& path, std::function<std::string()> report);
    Act Wait(const std::string& what);
    /// Drags the level strip, as a finger would, until the tile at `tile` lies inside its view;
    /// nothing when it does already (or there is no strip).
    std::optional<Act> ScrollTo(const std::string& tile, const std::string& number);

    void ObserveScene();
    Act MainMenu();
    Act LevelSelection();
    Act Shop();
    Act Level(mission::LevelManager& manager);
    Act Popup(const std::string& screen);

    std::string TextAt(const std::string& path) const;
    bool Shown(const std::string& path) const;
    /// The display name of weapon number `n` of the catalogue, or "weapon n".
    std::string WeaponName(int n) const;
    const state::Weapon* WeaponRecord(int n) const;
    int WeaponCount() const;

    Status status = Status::Running;
    std::string stopReason;
    int levelsCleared = 0;
    int taps = 0;

    // The scene instance seen: its first root object, gone with the scene.
    engine::Ref<engine::GameObject> sceneMarker;
    std::string sceneName;
    double waitingSince = 0.0;
    std::string waitingFor;
    std::string lastTapPath;
    int sameTaps = 0;
    std::int64_t settleUntil = 0;
    std::function<std::string()> pendingReport;

    // Plan state.
    bool shopDue = false;
    bool givingUp = false;
    bool retrying = false;    // Retry pressed on the failed screen
    bool tileTapped = false;  // in this visit of level selection
    int scrollDrags = 0;      // drags of the level strip in this visit
    bool shopLinePrinted = false;

    // The running attempt.
    engine::Ref<mission::LevelManager> manager;
    engine::Ref<MissionReporter> reporter;
    int levelNumber = 0;  // one-based
    int attempt = 0;
    double attemptStart = 0.0;
    double resultSeenAt = -1.0;
    bool resultPrinted = false;
};

}  // namespace app
