#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace engine {
class TypeRegistry;
}
namespace state {
class LevelsInfo;
class WeaponsInfo;
}  // namespace state

namespace menus {

/// The level selection screen: the coins owned, a sideways strip of level tiles (a lock on locked
/// tiles, the name on unlocked ones; cleared levels look like any unlocked one), the selected tile
/// highlighted and 1.2 times larger, an arrow under the furthest level reached, and the selected
/// level's rewards and recommended weapon. Play starts the selected level through the level loader,
/// after a warning when the equipped weapon comes earlier in the catalogue than the recommended one.
///
/// The three tile lists are indexed by level index and hold at least `TotalLevels` entries; a
/// missing entry is reported and that tile is skipped.
class LevelSelection : public engine::Component {
public:
    engine::Ref<ui::Text> cashTxt;
    engine::Ref<ui::ScrollRect> levelsScrollRect;
    std::vector<engine::Ref<ui::Image>> levelBorderImgs;
    std::vector<engine::Ref<ui::Text>> levelNameTxts;
    std::vector<engine::Ref<ui::Image>> levelLockImgs;
    const ui::Sprite* normalLvlBorderSprite = nullptr;
    const ui::Sprite* selectedLvlBorderSprite = nullptr;
    math::Vector4 normalLvlBorderClr{1.0f, 1.0f, 1.0f, 1.0f};
    math::Vector4 selectedLvlBorderClr{1.0f, 1.0f, 1.0f, 1.0f};
    /// Made once, under the border of the current level's tile, and moved 90 units down.
    const engine::Template* selectedLvlArrowTemplate = nullptr;
    engine::Ref<ui::Text> completionRewardTxt;
    engine::Ref<ui::Text> headshotRewardTxt;
    engine::Ref<ui::Text> recommendedWeaponName;
    engine::Ref<ui::Image> recommendedWeaponImg;
    const engine::Template* popupTemplate = nullptr;
    std::string levelLockedHeading;
    std::string levelLockedMsg;
    std::string weaponWarningHeading;
    std::string weaponWarningMsg;

    /// Loaded at start; owned by the resource loader.
    const state::LevelsInfo* levelsInfo = nullptr;
    /// Level index of the selected tile; -1 for none (at creation, and while level 0 is locked).
    int selectedLvlIdx = -1;
    /// The normal tile border size, read from tile 0 at start (canvas units).
    math::Vector2 levelBGSize{0.0f, 0.0f};
    const state::WeaponsInfo* weaponsInfo = nullptr;

    /// A tile tapped; `levelNumber` is its level index, bound per tile in the scene data.
    void Level_OnClick(int levelNumber);
    void PlayBtn_OnClick();
    void WeaponsBtn_OnClick();
    void BackBtn_OnClick();
    void SetCashTxt(const std::string& txt);

    /// Registers "LevelSelection" with its scene-data fields and the handlers above.
    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;
    /// Keeps the coins text on the stored total: coins can arrive while the screen is up (a
    /// rewarded video started in the shop pays out after the player came back here).
    void Update() override;

private:
    int TotalLevels() const;
    void ShowCash(int cash);
    void UpdateLevelImages();
    void SelectLevel(int levelIdx);
    void UpdateLvlInfo(int levelNumber);
    void ScrollToCurrentLevel();
    void SetCurrentLvlArrow();
    void ScrollTo(ui::ScrollRect* scrollRect, float value);
    void ShowLockedPopup();
    void ShowWeaponWarning();
    void StartSelectedLevel();
    /// Entry `i` of a tile list, or nullptr with an error line naming the list.
    template <class T>
    T* Tile(const std::vector<engine::Ref<T>>& list, const char* name, int i) const;

    std::optional<int> shownCash;  // the total in cashTxt, once written
};

}  // namespace menus
