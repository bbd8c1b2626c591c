#pragma once
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

namespace engine {
class TypeRegistry;
}

namespace mission {

/// The mission-cleared screen, made by the mission controller's end sequence over a frozen game
/// (time scale 0). It counts its figures up one after the other on real time: the clear reward, the
/// headshot bonus, then the total coins from the balance before the mission to the new one. The
/// coins were stored when the mission was cleared; the count-up only shows them, so leaving before it
/// ends loses nothing. Its buttons are bound to the three handlers in the template.
class LevelClearScreen : public engine::Component {
public:
    /// Total coins: written first with the balance before the mission, then counted up.
    engine::Ref<ui::Text> totalCashTxt;
    /// The clear reward, counted up from 0.
    engine::Ref<ui::Text> completionCashTxt;
    /// The headshot bonus, counted up from 0.
    engine::Ref<ui::Text> headshotsCashTxt;
    /// "HEADSHOTS (n)".
    engine::Ref<ui::Text> headshotsTxt;

    /// Writes the headshot label and starts the count-up; returns at once. All waits are real
    /// seconds: 0.5, the clear reward over 1 s, 0.5, the headshot bonus over 1 s, 0.5, the total
    /// from `totalCash` - `completionReward` - `headshotsReward` to `totalCash` over 1 s. A figure
    /// whose start equals its end is not written at all and takes no time.
    void SetRewards(int completionReward, int headshotsReward, int totalHeadshots, int totalCash);
    void SetTotalCashTxt(const std::string& txt);
    /// Click sound, then the main menu.
    void HomeBtn_OnClick();
    /// Click sound, then this level again.
    void RetryBtn_OnClick();
    /// Click sound, then level selection (not straight into the next level).
    void NextBtn_OnClick();

    /// Registers "LevelClearScreen" with its four text fields and the three button handlers.
    static void Register(engine::TypeRegistry& types);

protected:
    /// The back key leaves for the main menu, as the home button does.
    void Update() override;

private:
    engine::Co SetRewardsCo(int completionReward, int headshotsReward, int totalCash);
    /// Once per frame, until `duration` real seconds have been counted: `cashTxt` shows the linear
    /// blend from `startingCash` to `finalCash`, rounded half to even; then `finalCash`. The first
    /// frame shows `startingCash`.
    engine::Co IncrementCashCo(engine::Ref<ui::Text> cashTxt, int startingCash, int finalCash,
                               float duration);
    static void Write(const engine::Ref<ui::Text>& txt, const std::string& value);
};

}  // namespace mission
