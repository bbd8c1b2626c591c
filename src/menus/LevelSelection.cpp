/*
 * Drives the level-selection screen: which tiles are locked, which level is chosen, what it pays,
 * which weapon it recommends, and the way on to the level, the weapon shop or the main menu. Start
 * loads the catalogues, measures a tile and selects the loader's current level; after that a click
 * moves the selection, and Play reads it. Levels count from 0 throughout. Services are looked up
 * when needed, and a missing one leaves out only the part that depends on it.
 */
#include "menus/LevelSelection.h"

#include <algorithm>

#include "menus/MenuSupport.h"
#include "menus/common/AudioManager.h"
#include "menus/common/BackKey.h"
#include "menus/common/PopupHandler.h"
#include "platform/engine/Reflect.h"
#include "platform/ui/RectTransform.h"
#include "services/AdsManager.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/Prefs.h"
#include "state/WeaponsInfo.h"

namespace menus {

namespace {
constexpr const char* kType = "LevelSelection";
constexpr float kSelectedTileGrowth = 1.2f;
constexpr float kArrowDrop = 90.0f;  // canvas units below its place in the template
}  // namespace

// The strings are the names the registry knows these members by, so a member renamed in C++ should
// keep its string, or lookups by the old name will fail.
void LevelSelection::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<LevelSelection>(types, kType)
        .Field("cashTxt", &LevelSelection::cashTxt)
        .Field("levelsScrollRect", &LevelSelection::levelsScrollRect)
        .Field("levelBorderImgs", &LevelSelection::levelBorderImgs)
        .Field("levelNameTxts", &LevelSelection::levelNameTxts)
        .Field("levelLockImgs", &LevelSelection::levelLockImgs)
        .Field("normalLvlBorderSprite", &LevelSelection::normalLvlBorderSprite)
        .Field("selectedLvlBorderSprite", &LevelSelection::selectedLvlBorderSprite)
        .Field("normalLvlBorderClr", &LevelSelection::normalLvlBorderClr)
        .Field("selectedLvlBorderClr", &LevelSelection::selectedLvlBorderClr)
        .Field("selectedLvlArrowTemplate", &LevelSelection::selectedLvlArrowTemplate)
        .Field("completionRewardTxt", &LevelSelection::completionRewardTxt)
        .Field("headshotRewardTxt", &LevelSelection::headshotRewardTxt)
        .Field("recommendedWeaponName", &LevelSelection::recommendedWeaponName)
        .Field("recommendedWeaponImg", &LevelSelection::recommendedWeaponImg)
        .Field("popupTemplate", &LevelSelection::popupTemplate)
        .Field("levelLockedHeading", &LevelSelection::levelLockedHeading)
        .Field("levelLockedMsg", &LevelSelection::levelLockedMsg)
        .Field("weaponWarningHeading", &LevelSelection::weaponWarningHeading)
        .Field("weaponWarningMsg", &LevelSelection::weaponWarningMsg)
        .Method("Level_OnClick", &LevelSelection::Level_OnClick)
        .Method("PlayBtn_OnClick", &LevelSelection::PlayBtn_OnClick)
        .Method("WeaponsBtn_OnClick", &LevelSelection::WeaponsBtn_OnClick)
        .Method("BackBtn_OnClick", &LevelSelection::BackBtn_OnClick)
        .Method("SetCashTxt", &LevelSelection::SetCashTxt);
}

// Covers both a list that is too short and an entry that is not set. Index 5 in a list of 5 logs
// "[5] is not set (5 entries for 6 levels)" after the list's name, which points at a list not
// extended with the levels. Callers get nullptr and must expect it.
template <class T>
T* LevelSelection::Tile(const std::vector<engine::Ref<T>>& list, const char* name, int i) const {
    if (i >= 0 && i < int(list.size()))
        if (T* t = list[std::size_t(i)].Get()) return t;
    world().log.Error(detail::Where(*this, kType) + name + "[" + std::to_string(i) + "] is not set (" +
                      std::to_string(list.size()) + " entries for " + std::to_string(TotalLevels()) +
                      " levels)");
    return nullptr;
}

int LevelSelection::TotalLevels() const {
    const state::LevelLoader* loader = state::LevelLoader::Instance();
    return loader ? loader->TotalLevels() : 0;
}

// The order counts here: the tile is measured before a selection resizes it, and the level is
// selected before the scroll position is worked out from it.
void LevelSelection::Start() {
    world().time.SetTimeScale(1.0f);

    levelsInfo = world().resources.Load<state::LevelsInfo>(state::LevelsInfo::kResourcePath);
    weaponsInfo = world().resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
    if (!levelsInfo || !weaponsInfo)
        world().log.Error(detail::Where(*this, kType) + "the level or weapon catalogue cannot be loaded");

    // The first tile's size serves as the normal size of every tile. It has to be read before
    // SelectLevel enlarges one; measured afterwards, a grown first tile would be enlarged again,
    // to 1.2 x 1.2 = 1.44 times its size.
    if (ui::Image* tile0 = Tile(levelBorderImgs, "levelBorderImgs", 0))
        if (const ui::RectTransform* rt = tile0->GetRectTransform()) levelBGSize = rt->Size();

    if (AudioManager* audio = AudioManager::Instance()) audio->SetBGMusicVolume(1.0f);

    // Without a store shownCash stays empty, and that is what keeps Update from looking for the
    // balance later.
    if (const state::Prefs* prefs = detail::PrefsFor(*this, kType, "the coins"))
        ShowCash(prefs->CurrentCash());

    UpdateLevelImages();
    // If the current level is locked, this shows the locked message and leaves nothing selected.
    if (const state::LevelLoader* loader = detail::LoaderFor(*this, kType, "the current level"))
        SelectLevel(loader->GetCurrentLevel());
    ScrollToCurrentLevel();
    SetCurrentLvlArrow();

    if (services::AdsManager* ads = services::AdsManager::Instance()) ads->ShowBanner();
}

void LevelSelection::Update() {
    // Offered every frame and ahead of the early return below, so the back key works even when the
    // coins could not be read.
    BackKey::OfferFrom(*this, [this] { BackBtn_OnClick(); });
    if (!shownCash) return;  // no store at start: said once then
    if (const state::Prefs* prefs = state::Prefs::Instance(); prefs && prefs->CurrentCash() != *shownCash)
        ShowCash(prefs->CurrentCash());
}

// Text and remembered amount change together. SetCashTxt alone leaves shownCash as it was, so a
// text set that way stays until the balance changes.
void LevelSelection::ShowCash(int cash) {
    SetCashTxt(std::to_string(cash));
    shownCash = cash;
}

void LevelSelection::SetCashTxt(const std::string& txt) {
    if (ui::Text* t = cashTxt.Get()) t->text = txt;
}

// Lock and name are opposites: a tile shows its lock while the level is locked and its name once
// it is open. This runs once, from Start, so a level unlocked later needs another call to show it.
void LevelSelection::UpdateLevelImages() {
    const state::LevelLoader* loader = state::LevelLoader::Instance();
    if (!loader) return;
    for (int i = 0; i < loader->TotalLevels(); ++i) {
        const bool unlocked = loader->IsLevelUnlocked(i);
        detail::SetShown(Tile(levelLockImgs, "levelLockImgs", i), !unlocked);
        detail::SetShown(Tile(levelNameTxts, "levelNameTxts", i), unlocked);
    }
}

// Selecting the same level again does nothing, and a locked level leaves the earlier selection in
// place. The lock test must come before selectedLvlIdx is set, because Play starts whatever that
// holds without asking again.
void LevelSelection::SelectLevel(int levelIdx) {
    if (levelIdx == selectedLvlIdx) return;
    const state::LevelLoader* loader = detail::LoaderFor(*this, kType, "selecting a level");
    if (!loader) return;
    if (!loader->IsLevelUnlocked(levelIdx)) {
        ShowLockedPopup();
        return;
    }
    selectedLvlIdx = levelIdx;
    // Goes over all the tiles, so the one selected before loses its look without having to be
    // remembered. Sizes are worked out from levelBGSize, not from the tile's present size, so
    // repeated clicks do not add up: a 200 by 100 tile is 240 by 120 while selected and 200 by 100
    // again afterwards.
    for (int i = 0; i < loader->TotalLevels(); ++i) {
        ui::Image* border = Tile(levelBorderImgs, "levelBorderImgs", i);
        if (!border) continue;
        const bool selected = i == selectedLvlIdx;
        border->sprite = selected ? selectedLvlBorderSprite : normalLvlBorderSprite;
        border->color = selected ? selectedLvlBorderClr : normalLvlBorderClr;
        if (ui::RectTransform* rt = border->GetRectTransform())
            detail::SetSize(*rt, selected ? levelBGSize * kSelectedTileGrowth : levelBGSize);
    }
    UpdateLvlInfo(selectedLvlIdx);
}

void LevelSelection::ShowLockedPopup() {
    PopupHandler* popup = detail::NewPopup(*this, kType, popupTemplate, "the locked-level message");
    if (!popup) return;
    // The button runs its action later, when the popup may already be gone, so the action holds a
    // reference and checks it instead of keeping the raw pointer.
    const engine::Ref<PopupHandler> self(popup);
    popup->SetupPopup(
        levelLockedHeading, levelLockedMsg,
        [self] {
            detail::PlayBtnSound();
            if (PopupHandler* p = self.Get()) p->DestroyPopup();
        },
        nullptr);
    popup->SetPositiveBtnTxt("OK");
    // With the close button hidden and no second action given, OK is the way out.
    popup->HideCloseBtn();
}

// Fills the reward and weapon panel from the catalogue record. The tests rely on their order: the
// catalogue must exist before its size is read, and the index must be in range before the entry is
// looked at.
void LevelSelection::UpdateLvlInfo(int levelNumber) {
    if (!levelsInfo || levelNumber < 0 || levelNumber >= int(levelsInfo->levels.size()) ||
        !levelsInfo->levels[std::size_t(levelNumber)]) {
        world().log.Error(detail::Where(*this, kType) + "the level catalogue has no record for level " +
                          std::to_string(levelNumber) + "; its information is not shown");
        return;
    }
    const state::Level& level = *levelsInfo->levels[std::size_t(levelNumber)];
    if (ui::Text* t = completionRewardTxt.Get()) t->text = std::to_string(level.clearReward);
    if (ui::Text* t = headshotRewardTxt.Get()) t->text = std::to_string(level.rewardPerHeadshot);
    const state::Weapon* weapon = level.recommendedWeapon;
    if (!weapon) {
        world().log.Error(detail::Where(*this, kType) + "level record " + level.Name() +
                          " names no recommended weapon");
        return;
    }
    if (ui::Text* t = recommendedWeaponName.Get()) t->text = weapon->weaponName;
    if (ui::Image* img = recommendedWeaponImg.Get()) img->sprite = weapon->weaponImage;
}

// The position is the selected index over the last index, so 0 is the first tile and 1 the last:
// with 11 levels, index 5 gives 5 / 10 = 0.5. It reads selectedLvlIdx, so it has to follow
// SelectLevel.
void LevelSelection::ScrollToCurrentLevel() {
    const int last = TotalLevels() - 1;
    // One level (or none) leaves nothing to scroll; a selection of -1 clamps to the first tile.
    const float position = last > 0 ? std::clamp(float(selectedLvlIdx) / float(last), 0.0f, 1.0f) : 0.0f;
    ScrollTo(levelsScrollRect.Get(), position);
}

void LevelSelection::ScrollTo(ui::ScrollRect* scrollRect, float value) {
    if (scrollRect) scrollRect->SetHorizontalNormalizedPosition(value);
}

// The arrow marks the loader's current level, not the selection, so it stays where it is when
// another tile is clicked. Each call makes a new arrow; Start calls it once.
void LevelSelection::SetCurrentLvlArrow() {
    const state::LevelLoader* loader = state::LevelLoader::Instance();
    if (!loader) return;
    if (!selectedLvlArrowTemplate) {
        world().log.Error(detail::Where(*this, kType) +
                          "selectedLvlArrowTemplate is not set; no arrow is shown");
        return;
    }
    ui::Image* border = Tile(levelBorderImgs, "levelBorderImgs", loader->GetCurrentLevel());
    if (!border) return;
    // Made as a child of the tile, so it moves along when the list scrolls.
    engine::GameObject* arrow = world().Instantiate(selectedLvlArrowTemplate, &border->gameObject());
    if (!arrow) return;
    // Only the height changes: a template at y 20 ends up at 20 - 90 = -70.
    if (ui::RectTransform* rt = arrow->GetComponent<ui::RectTransform>())
        rt->anchoredPosition = math::Vector2(rt->anchoredPosition.x, rt->anchoredPosition.y - kArrowDrop);
}

void LevelSelection::Level_OnClick(int levelNumber) {
    detail::PlayBtnSound();
    SelectLevel(levelNumber);
}

// Starts the selected level, or warns first when the selected weapon stands earlier in the
// catalogue than the recommended one. Without a store the weapon is unknown and nothing starts.
void LevelSelection::PlayBtn_OnClick() {
    detail::PlayBtnSound();
    const state::Prefs* prefs = detail::PrefsFor(*this, kType, "play");
    if (!prefs) return;
    if (selectedLvlIdx < 0) {
        // Only when level 0 itself is locked: there is nothing to start.
        world().log.Error(detail::Where(*this, kType) + "no level is selected; nothing starts");
        return;
    }
    const int w = prefs->SelectedWeapon();
    // Stays -1 when a catalogue or the level's record is missing; a selected index of 0 or more
    // then passes without a warning.
    int r = -1;
    if (levelsInfo && weaponsInfo && selectedLvlIdx < int(levelsInfo->levels.size()))
        if (const state::Level* level = levelsInfo->levels[std::size_t(selectedLvlIdx)])
            r = weaponsInfo->IndexOf(level->recommendedWeapon);
    // Indexes are compared, so the order of the weapon catalogue serves as the ranking. With
    // weapon 4 recommended, weapon 2 brings the warning, while 4 and 5 start at once.
    if (w < r) {
        ShowWeaponWarning();
        return;
    }
    StartSelectedLevel();
}

// WEAPONS leads to the shop, START plays anyway, and closing only removes the popup. The first two
// act on the screen and the last on the popup, hence the two references, each checked when its
// button is pressed.
void LevelSelection::ShowWeaponWarning() {
    PopupHandler* popup = detail::NewPopup(*this, kType, popupTemplate, "the weapon warning");
    if (!popup) return;
    const engine::Ref<PopupHandler> self(popup);
    const engine::Ref<LevelSelection> screen(this);
    popup->SetupPopup(
        weaponWarningHeading, weaponWarningMsg,
        [screen] {
            detail::PlayBtnSound();
            if (LevelSelection* s = screen.Get())
                if (state::LevelLoader* loader = detail::LoaderFor(*s, kType, "the weapon shop"))
                    loader->GoToWeaponSelection();
        },
        [screen] {
            detail::PlayBtnSound();
            // Goes straight to the start, since PlayBtn_OnClick would compare the weapons again
            // and bring back the same warning. The level is the one selected when the button is
            // pressed.
            if (LevelSelection* s = screen.Get()) s->StartSelectedLevel();
        });
    popup->SetPositiveBtnTxt("WEAPONS");
    popup->SetNegativeBtnTxt("START");
    popup->SetCloseBtnAction([self] {
        detail::PlayBtnSound();
        if (PopupHandler* p = self.Get()) p->DestroyPopup();
    });
}

// The common end of Play and of the warning's START. It does not check the index; PlayBtn_OnClick
// has already turned away a negative one.
void LevelSelection::StartSelectedLevel() {
    if (state::LevelLoader* loader = detail::LoaderFor(*this, kType, "starting the level"))
        loader->LoadLevel(selectedLvlIdx);
}

void LevelSelection::WeaponsBtn_OnClick() {
    detail::PlayBtnSound();
    if (state::LevelLoader* loader = detail::LoaderFor(*this, kType, "the weapon shop"))
        loader->GoToWeaponSelection();
}

// Update hands this same method to the back key, so button and key make the same sound and lead to
// the same place.
void LevelSelection::BackBtn_OnClick() {
    detail::PlayBtnSound();
    if (state::LevelLoader* loader = detail::LoaderFor(*this, kType, "back")) loader->GoToMainMenu();
}

}  // namespace menus
