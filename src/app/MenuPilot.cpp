#include "app/MenuPilot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "app/MissionReporter.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/WeaponSelection.h"
#include "mission/GameUI.h"
#include "mission/LevelManager.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "player/PlayerAutoMovement.h"
#include "state/LevelLoader.h"
#include "state/Prefs.h"
#include "state/Weapon.h"
#include "state/WeaponsInfo.h"

namespace app {

namespace {

// Where the widgets are in the shipped scenes and templates.
constexpr const char* kMainPlay = "/Canvas/PlayBtn";

constexpr const char* kSelectionStrip = "/Canvas/LevelsScroll";
constexpr const char* kSelectionTile = "/Canvas/LevelsScroll/Content/Level";  // + level number
constexpr const char* kSelectionPlay = "/Canvas/PlayBtn";
constexpr const char* kSelectionWeapons = "/Canvas/WeaponsBtn";
constexpr const char* kSelectionRecommended = "/Canvas/InfoPanel/RecommendedWeaponName";

constexpr const char* kShopWeaponBtn = "/Canvas/WeaponList/WeaponBtn";  // + weapon number
constexpr const char* kShopCash = "/Canvas/Header/CashPanel/CashTxt";
constexpr const char* kShopPrice = "/Canvas/InfoPanel/PricePanel/WeaponPriceTxt";
constexpr const char* kShopBuy = "/Canvas/InfoPanel/BuyBtn";
constexpr const char* kShopEquip = "/Canvas/InfoPanel/EquipBtn";
constexpr const char* kShopEquipped = "/Canvas/InfoPanel/EquippedImg";
constexpr const char* kShopBack = "/Canvas/Header/BackBtn";

constexpr const char* kPopup = "/Popup";
constexpr const char* kPopupHeading = "/Popup/Panel/HeadingTxt";
constexpr const char* kPopupPositive = "/Popup/Panel/PositiveBtn";
constexpr const char* kPopupNegative = "/Popup/Panel/NegativeBtn";
constexpr const char* kPopupClose = "/Popup/Panel/CloseBtn";

constexpr const char* kClearScreen = "/LevelClearScreen";
constexpr const char* kClearCompletion = "/LevelClearScreen/Panel/CompletionCashTxt";
constexpr const char* kClearHeadshots = "/LevelClearScreen/Panel/HeadshotsTxt";
constexpr const char* kClearHeadshotsCash = "/LevelClearScreen/Panel/HeadshotsCashTxt";
constexpr const char* kClearTotal = "/LevelClearScreen/Panel/TotalCashTxt";
constexpr const char* kClearNext = "/LevelClearScreen/Panel/NextBtn";

constexpr const char* kFailScreen = "/LevelFailScreen";
constexpr const char* kFailReason = "/LevelFailScreen/Panel/ReasonTxt";
constexpr const char* kFailRetry = "/LevelFailScreen/Panel/RetryBtn";
constexpr const char* kFailHome = "/LevelFailScreen/Panel/HomeBtn";

std::optional<long long> ParseInt(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && !(std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-')) ++i;
    if (i == s.size()) return std::nullopt;
    try {
        return std::stoll(s.substr(i));
    } catch (...) {
        return std::nullopt;
    }
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", s);
    return buf;
}

}  // namespace

int MenuPilot::ExitCode() const {
    switch (status) {
        case Status::Running:
            return -1;
        case Status::Done:
            return 0;
        case Status::Stuck:
            return 1;
        case Status::GaveUp:
            return 3;
    }
    return 1;
}

MissionReporter* MenuPilot::Reporter() const {
    return reporter.Get();
}

void MenuPilot::Line(const std::string& text) {
    if (text.empty() || !out) return;
    std::fprintf(out, "%s\n", text.c_str());
    std::fflush(out);
}

void MenuPilot::Stop(Status s, const std::string& why) {
    if (status != Status::Running) return;
    status = s;
    stopReason = why;
    if (!why.empty()) Line("tour: " + why);
}

double MenuPilot::Now() const {
    return world().time.RealtimeSinceStartup();
}

// ---- reading the screen ----

bool MenuPilot::Shown(const std::string& path) const {
    const engine::GameObject* go = world().Find(path);
    return go && go->IsActiveInHierarchy();
}

std::string MenuPilot::TextAt(const std::string& path) const {
    const engine::GameObject* go = world().Find(path);
    const ui::Text* t = go ? go->GetComponent<ui::Text>() : nullptr;
    if (!t) t = go ? go->GetComponentInChildren<ui::Text>() : nullptr;
    return t ? t->text : std::string();
}

int MenuPilot::WeaponCount() const {
    const auto* info = world().resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
    return info ? int(info->weapons.size()) : 0;
}

const state::Weapon* MenuPilot::WeaponRecord(int n) const {
    const auto* info = world().resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
    if (!info || n < 0 || n >= int(info->weapons.size())) return nullptr;
    return info->weapons[std::size_t(n)];
}

std::string MenuPilot::WeaponName(int n) const {
    const state::Weapon* w = WeaponRecord(n);
    return w ? w->weaponName : "weapon " + std::to_string(n);
}

// ---- tapping ----

std::string MenuPilot::Blocked(const std::string& path) const {
    engine::GameObject* go = world().Find(path);
    if (!go || !go->IsActiveInHierarchy()) return "not shown";
    if (const ui::Button* b = go->GetComponent<ui::Button>(); b && !b->interactable) return "not enabled";
    ui::EventSystem& es = ui::EventSystem::Of(world());
    const std::optional<math::Vector2> c = es.ScreenCenterOf(path);
    if (!c) return "not on a canvas";
    if (c->x < 0.0f || c->y < 0.0f || c->x > float(es.ScreenWidth()) || c->y > float(es.ScreenHeight()))
        return "off the screen";
    const engine::GameObject* hit = es.HitTest(*c);
    if (!hit) return "nothing to tap at its centre";
    if (!hit->transform().IsChildOf(go->transform())) return "covered by " + hit->Path();
    return {};
}

MenuPilot::Act MenuPilot::Wait(const std::string& what) {
    waitingFor = what;
    return Act::Waiting;
}

MenuPilot::Act MenuPilot::Tap(const std::string& path, std::function<std::string()> report) {
    const std::string why = Blocked(path);
    if (!why.empty()) return Wait(path + " (" + why + ")");
    if (path == lastTapPath) {
        if (sameTaps >= kMaxSameTaps) {
            Stop(Status::Stuck, "stuck on " + sceneName + ": " + std::to_string(sameTaps) + " taps on " +
                                    path + " did not move the game on");
            return Act::Finished;
        }
        ++sameTaps;
    } else {
        lastTapPath = path;
        sameTaps = 1;
    }
    ui::EventSystem::Of(world()).ClickPath(path);
    ++taps;
    settleUntil = world().time.FrameCount() + kSettleFrames;
    pendingReport = std::move(report);
    waitingSince = Now();
    waitingFor.clear();
    return Act::Pressed;
}

std::optional<MenuPilot::Act> MenuPilot::ScrollTo(const std::string& tile, const std::string& number) {
    engine::GameObject* stripObject = world().Find(kSelectionStrip);
    const ui::ScrollRect* strip = stripObject ? stripObject->GetComponent<ui::ScrollRect>() : nullptr;
    ui::EventSystem& es = ui::EventSystem::Of(world());
    const std::optional<math::Vector2> centre = es.ScreenCenterOf(tile);
    if (!strip || !centre) return std::nullopt;
    const ui::Rect view = strip->ViewRect();
    if (centre->x >= view.x && centre->x <= view.x + view.width) return std::nullopt;

    if (scrollDrags >= kMaxDrags) {
        Stop(Status::Stuck, "stuck on " + sceneName + ": " + std::to_string(scrollDrags) +
                                " drags of the level strip did not bring level " + number + " into view");
        return Act::Finished;
    }
    if (scrollDrags == 0) Line("level selection: scroll to level " + number);
    ++scrollDrags;
    // One stroke from the middle of the strip, at most most of its width: the tile moves towards
    // the middle, and the next frame looks again.
    const math::Vector2 from{view.x + view.width * 0.5f, view.y + view.height * 0.5f};
    const float reach = view.width * 0.4f;
    const float shift = std::clamp(from.x - centre->x, -reach, reach);
    const float threshold = es.DragThreshold() + 1.0f;
    es.PointerDown(from);
    es.PointerMove({from.x + (shift < 0.0f ? -threshold : threshold), from.y});
    es.PointerMove({from.x + shift, from.y});
    es.PointerUp({from.x + shift, from.y});
    settleUntil = world().time.FrameCount() + kSettleFrames;
    waitingSince = Now();
    return Act::Pressed;
}

// ---- one frame ----

void MenuPilot::ObserveScene() {
    // The object carrying the screen's own component marks the scene instance: it goes with its
    // scene, so a reload of the same scene (a retry) is a new instance too.
    engine::GameObject* marker = nullptr;
    if (auto* m = world().FindObjectOfType<mission::LevelManager>())
        marker = &m->gameObject();
    else if (auto* s = world().FindObjectOfType<menus::LevelSelection>())
        marker = &s->gameObject();
    else if (auto* w = world().FindObjectOfType<menus::WeaponSelection>())
        marker = &w->gameObject();
    else if (auto* mm = world().FindObjectOfType<menus::MainMenu>())
        marker = &mm->gameObject();
    if (marker && marker == sceneMarker.Get()) return;
    if (!marker && sceneMarker.IsEmpty() && sceneName == world().ActiveScene().Name()) return;
    sceneMarker = marker;
    sceneName = world().ActiveScene().Name();
    waitingSince = Now();
    waitingFor.clear();
    lastTapPath.clear();
    sameTaps = 0;
    tileTapped = false;
    scrollDrags = 0;
    shopLinePrinted = false;
}

void MenuPilot::Update() {
    if (IsFinished()) return;
    if (world().time.FrameCount() < settleUntil) return;
    if (pendingReport) {
        const std::function<std::string()> report = std::move(pendingReport);
        pendingReport = nullptr;
        Line(report());
        if (IsFinished()) return;
    }
    ObserveScene();

    Act act = Act::Waiting;
    bool inLevel = false;
    if (mission::LevelManager* m = world().FindObjectOfType<mission::LevelManager>()) {
        inLevel = true;
        act = Level(*m);
    } else if (world().FindObjectOfType<menus::LevelSelection>()) {
        act = LevelSelection();
    } else if (world().FindObjectOfType<menus::WeaponSelection>()) {
        act = Shop();
    } else if (world().FindObjectOfType<menus::MainMenu>()) {
        act = MainMenu();
    } else {
        act = Wait("a screen the tour knows (the running scene is \"" + world().ActiveScene().Name() + "\")");
    }
    // A level keeps its own clock (an attempt may take minutes); a menu has nothing to wait for long.
    if (act == Act::Waiting && !inLevel && Now() - waitingSince > plan.menuSeconds)
        Stop(Status::Stuck,
             "stuck on " + sceneName + ": waited " + Seconds(plan.menuSeconds) + " s for " + waitingFor);
}

// ---- the screens ----

MenuPilot::Act MenuPilot::MainMenu() {
    if (givingUp) {
        Stop(Status::GaveUp, "gave up on level " + std::to_string(levelNumber) + " after " +
                                 std::to_string(attempt) + " attempt" + (attempt == 1 ? "" : "s"));
        return Act::Finished;
    }
    if (Shown(kPopup)) return Popup("main menu");
    return Tap(kMainPlay, [] { return std::string("main menu: play"); });
}

MenuPilot::Act MenuPilot::LevelSelection() {
    if (Shown(kPopup)) return Popup("level selection");
    if (shopDue) return Tap(kSelectionWeapons, [] { return std::string("level selection: weapons"); });
    if (levelsCleared >= plan.levels) {
        Stop(Status::Done, "");
        return Act::Finished;
    }
    const state::LevelLoader* loader = state::LevelLoader::Instance();
    const int total = loader ? loader->TotalLevels() : 0;
    // The furthest tile without its lock, as the strip shows it.
    int furthest = -1;
    for (int i = 0; i < total; ++i) {
        const std::string tile = kSelectionTile + std::to_string(i + 1);
        if (world().Find(tile) && !Shown(tile + "/Lock")) furthest = i;
    }
    if (furthest < 0) return Wait("an unlocked level tile");
    const std::string tile = kSelectionTile + std::to_string(furthest + 1);
    const std::string number = std::to_string(furthest + 1);
    if (!tileTapped) {
        if (const std::optional<Act> scrolled = ScrollTo(tile, number)) return *scrolled;
        const Act a = Tap(tile, [this, furthest, number] {
            const auto* screen = world().FindObjectOfType<menus::LevelSelection>();
            if (screen && screen->selectedLvlIdx != furthest) {
                Stop(Status::Stuck, "tapping the tile of level " + number + " did not select it");
                return std::string();
            }
            return "level selection: level " + number + " (furthest)";
        });
        if (a == Act::Pressed) tileTapped = true;
        return a;
    }
    return Tap(kSelectionPlay, [number] { return "level selection: play level " + number; });
}

MenuPilot::Act MenuPilot::Shop() {
    if (Shown(kPopup)) return Popup("shop");
    const state::Prefs* prefs = state::Prefs::Instance();
    const auto* screen = world().FindObjectOfType<menus::WeaponSelection>();
    if (!prefs || !screen) return Wait("the store and the shop screen");

    const auto back = [this] {
        shopDue = false;
        return Tap(kShopBack, [] { return std::string("shop: back"); });
    };
    const int coins = prefs->CurrentCash();
    const int equipped = prefs->SelectedWeapon();
    // The strongest weapon the player has or can pay for; a higher number counts as stronger.
    int best = -1;
    for (int n = 0; n < WeaponCount(); ++n) {
        const state::Weapon* w = WeaponRecord(n);
        if (w && (prefs->HasWeapon(n) || w->price <= coins)) best = n;
    }
    if (best <= equipped) {
        if (!shopLinePrinted) {
            shopLinePrinted = true;
            std::string line = "shop: nothing better than " + WeaponName(equipped) + " for " +
                               std::to_string(coins) + " coins";
            if (const state::Weapon* next = WeaponRecord(equipped + 1))
                line += " (" + next->weaponName + " costs " + std::to_string(next->price) + ")";
            Line(line);
        }
        return back();
    }
    const state::Weapon* target = WeaponRecord(best);
    const std::string name = target->weaponName;
    shopLinePrinted = true;  // this visit buys or equips: no "nothing better" line after it
    if (screen->selectedWeapon != target) {
        return Tap(kShopWeaponBtn + std::to_string(best), [this, name] {
            const std::string price = Shown(kShopPrice) ? TextAt(kShopPrice) : std::string("free");
            return "shop: selected " + name + " (" + price + ")";
        });
    }
    if (!prefs->HasWeapon(best)) {
        const std::string before = TextAt(kShopCash);
        const int price = target->price;
        return Tap(kShopBuy, [this, name, before, price, best] {
            const state::Prefs* p = state::Prefs::Instance();
            if (!p || !p->HasWeapon(best)) {
                Stop(Status::Stuck, "buying " + name + " did not make it owned");
                return std::string();
            }
            return "shop: bought " + name + " for " + std::to_string(price) + " (coins " + before + " -> " +
                   TextAt(kShopCash) + ")";
        });
    }
    if (equipped != best) {
        return Tap(kShopEquip, [this, name] {
            if (!Shown(kShopEquipped)) {
                Stop(Status::Stuck, "equipping " + name + " did not show it equipped");
                return std::string();
            }
            return "shop: equipped " + name;
        });
    }
    return back();
}

MenuPilot::Act MenuPilot::Popup(const std::string& screen) {
    const std::string heading = TextAt(kPopupHeading);
    const std::string positive = Shown(kPopupPositive) ? TextAt(kPopupPositive) : std::string();
    const std::string negative = Shown(kPopupNegative) ? TextAt(kPopupNegative) : std::string();
    if (negative == "START") {
        // The weapon warning: the player goes in with what is equipped.
        const state::Prefs* prefs = state::Prefs::Instance();
        const std::string equipped = WeaponName(prefs ? prefs->SelectedWeapon() : 0);
        const std::string recommended = TextAt(kSelectionRecommended);
        return Tap(kPopupNegative, [equipped, recommended] {
            return "weapon warning: play anyway (" + equipped + " equipped, " + recommended + " recommended)";
        });
    }
    if (positive == "GOT IT" && negative.empty())
        return Tap(kPopupPositive, [heading] { return Lower(heading) + ": got it"; });
    if (Shown(kPopupClose)) return Tap(kPopupClose, [heading] { return Lower(heading) + ": close"; });
    if (positive == "OK" && negative.empty())
        return Tap(kPopupPositive, [screen, heading] { return screen + ": \"" + Lower(heading) + "\" ok"; });
    return Wait("a way past the popup \"" + heading + "\" on the " + screen);
}

MenuPilot::Act MenuPilot::Level(mission::LevelManager& m) {
    if (&m != manager.Get()) {
        // A new attempt: the level scene was (re)loaded.
        const state::LevelLoader* loader = state::LevelLoader::Instance();
        const int n = loader ? world().ActiveSceneIndex() - loader->firstLevelIndex + 1 : 0;
        attempt = (retrying && n == levelNumber) ? attempt + 1 : 1;
        retrying = false;
        levelNumber = n;
        manager = &m;
        attemptStart = Now();
        resultSeenAt = -1.0;
        resultPrinted = false;
        if (MissionReporter* old = reporter.Get()) world().Destroy(old);
        MissionReporter* r = gameObject().AddComponent<MissionReporter>();
        r->out = out;
        reporter = r;
    }
    const std::string level = "level " + std::to_string(levelNumber);
    const bool cleared = Shown(kClearScreen);
    const bool failed = !cleared && Shown(kFailScreen);
    if (!cleared && !failed && Now() - attemptStart > plan.levelSeconds) {
        Stop(Status::Stuck, level + ": no result after " + Seconds(plan.levelSeconds) + " s" +
                                (waitingFor.empty() ? std::string() : "; waiting for " + waitingFor));
        return Act::Finished;
    }
    if (Shown(kPopup)) return Popup(level);
    if (!cleared && !failed) return Wait("the end of the mission");

    if (resultSeenAt < 0.0) resultSeenAt = Now();
    const MissionReporter* r = reporter.Get();
    if ((r && !r->IsDone()) || Now() - resultSeenAt < (cleared ? kResultWatchSeconds : kFailReadSeconds))
        return Wait("the result screen's figures");

    if (cleared) {
        if (!resultPrinted) {
            resultPrinted = true;
            ++levelsCleared;
            // As the screen shows them once counted up.
            const std::string completion = TextAt(kClearCompletion);
            const std::string headshotsCash = TextAt(kClearHeadshotsCash);
            const std::optional<long long> c = ParseInt(completion);
            const std::optional<long long> h = ParseInt(headshotsCash);
            const std::optional<long long> count = ParseInt(TextAt(kClearHeadshots));
            const std::string earned = c && h ? std::to_string(*c + *h) : "?";
            Line(level + ": cleared, +" + earned + " coins (clear " + completion + ", " +
                 (count ? std::to_string(*count) : std::string("?")) + " headshots " + headshotsCash +
                 "), coins " + TextAt(kClearTotal));
        }
        shopDue = plan.visitShop;
        return Tap(kClearNext, [] { return std::string("result: next"); });
    }
    if (!resultPrinted) {
        resultPrinted = true;
        Line(level + ": failed: " + TextAt(kFailReason));
    }
    if (attempt <= plan.retries) {
        const int next = attempt + 1;
        const Act a = Tap(kFailRetry, [next, this] {
            return "result: retry (attempt " + std::to_string(next) + " of " +
                   std::to_string(plan.retries + 1) + ")";
        });
        if (a == Act::Pressed) retrying = true;
        return a;
    }
    const Act a = Tap(kFailHome, [level] { return "result: home (giving up on " + level + ")"; });
    if (a == Act::Pressed) givingUp = true;
    return a;
}

}  // namespace app
