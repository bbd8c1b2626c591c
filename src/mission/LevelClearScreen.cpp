/*
 * Counts the mission's coin figures up on screen and hands over to the level loader when the
 * player leaves. SetRewards writes the headshot label and starts one coroutine, which awaits the
 * three counts in turn, so no two figures of a run move together. Each count rewrites its text
 * once per frame on unscaled time, because the game underneath is frozen. The stored balance is
 * not touched here.
 */
#include "mission/LevelClearScreen.h"

#include <algorithm>
#include <cstdint>

#include "menus/common/BackKey.h"
#include "menus/common/ScreenSupport.h"
#include "platform/engine/Reflect.h"
#include "platform/math/Math.h"
#include "state/LevelLoader.h"

namespace mission {

namespace {}  // namespace

void LevelClearScreen::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<LevelClearScreen>(types, "LevelClearScreen")
        .Field("totalCashTxt", &LevelClearScreen::totalCashTxt)
        .Field("completionCashTxt", &LevelClearScreen::completionCashTxt)
        .Field("headshotsCashTxt", &LevelClearScreen::headshotsCashTxt)
        .Field("headshotsTxt", &LevelClearScreen::headshotsTxt)
        .Method("SetTotalCashTxt", &LevelClearScreen::SetTotalCashTxt)
        .Method("HomeBtn_OnClick", &LevelClearScreen::HomeBtn_OnClick)
        .Method("RetryBtn_OnClick", &LevelClearScreen::RetryBtn_OnClick)
        .Method("NextBtn_OnClick", &LevelClearScreen::NextBtn_OnClick);
}

// An empty reference is skipped, so a text missing from the template loses only its own figure
// while the count-up keeps its timing.
void LevelClearScreen::Write(const engine::Ref<ui::Text>& txt, const std::string& value) {
    if (ui::Text* t = txt.Get()) t->text = value;
}

void LevelClearScreen::SetRewards(int completionReward, int headshotsReward, int totalHeadshots,
                                  int totalCash) {
    Write(headshotsTxt, "HEADSHOTS (" + std::to_string(totalHeadshots) + ")");
    StartCoroutine(SetRewardsCo(completionReward, headshotsReward, totalCash));
}

void LevelClearScreen::SetTotalCashTxt(const std::string& txt) {
    Write(totalCashTxt, txt);
}

engine::Co LevelClearScreen::SetRewardsCo(int completionReward, int headshotsReward, int totalCash) {
    // The balance before the mission, in 64 bits: the three figures come from the store unchecked.
    const std::int64_t before = std::int64_t(totalCash) - completionReward - headshotsReward;
    // With a new total of 500, a clear reward of 100 and a headshot bonus of 50, counting starts
    // at 350. The clamp comes before the narrowing, so a result outside the 32-bit range stops at
    // its end.
    const int startingTotal = int(std::clamp<std::int64_t>(before, INT32_MIN, INT32_MAX));
    co_await engine::WaitRealSeconds(0.5);
    co_await IncrementCashCo(completionCashTxt, 0, completionReward, 1.0f);
    co_await engine::WaitRealSeconds(0.5);
    co_await IncrementCashCo(headshotsCashTxt, 0, headshotsReward, 1.0f);
    co_await engine::WaitRealSeconds(0.5);
    co_await IncrementCashCo(totalCashTxt, startingTotal, totalCash, 1.0f);
}

engine::Co LevelClearScreen::IncrementCashCo(engine::Ref<ui::Text> cashTxt, int startingCash, int finalCash,
                                             float duration) {
    if (startingCash == finalCash) co_return;
    float counter = 0.0f;
    float timer = 0.0f;
    // Float rounding may step just past an end; the shown value stays between the two.
    const std::int64_t low = std::min(startingCash, finalCash);
    const std::int64_t high = std::max(startingCash, finalCash);
    while (timer < duration) {
        const float t = std::clamp(timer / duration, 0.0f, 1.0f);
        // From 0 to 5, half way gives 2.5, shown as 2; from 0 to 7 it gives 3.5, shown as 4.
        counter = float(startingCash) + (float(finalCash) - float(startingCash)) * t;
        const std::int64_t shown =
            std::clamp<std::int64_t>(std::int64_t(math::RoundHalfEven(counter)), low, high);
        Write(cashTxt, std::to_string(shown));
        // Scaled time would add nothing while the time scale is 0, and the loop would never end.
        timer += world().time.UnscaledDeltaTime();
        co_await engine::EndOfFrame();
    }
    // The loop stops before the blend reaches its end, and a float holds every whole number
    // exactly only up to 16777216, so the last value is written from the integer itself.
    Write(cashTxt, std::to_string(finalCash));
}

void LevelClearScreen::Update() {
    menus::BackKey::OfferFrom(*this, [this] { HomeBtn_OnClick(); });
}

void LevelClearScreen::HomeBtn_OnClick() {
    menus::PlayBtnSound();
    // Without a loader the press ends after the click sound.
    if (state::LevelLoader* loader = menus::LoaderFor(*this, "LevelClearScreen", "home"))
        loader->GoToMainMenu();
}

void LevelClearScreen::RetryBtn_OnClick() {
    menus::PlayBtnSound();
    if (state::LevelLoader* loader = menus::LoaderFor(*this, "LevelClearScreen", "retry"))
        loader->RestartLevel();
}

void LevelClearScreen::NextBtn_OnClick() {
    menus::PlayBtnSound();
    if (state::LevelLoader* loader = menus::LoaderFor(*this, "LevelClearScreen", "next"))
        loader->GoToLevelSelection();
}

}  // namespace mission
