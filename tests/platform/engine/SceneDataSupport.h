/*
 * Gives scene-data tests a world whose types can be filled from JSON. RegisterSceneTypes ties
 * members to the names used in the data, and ContentTest calls it in its constructor before
 * setting the content root. A test then loads a scene and fetches the resulting objects with At
 * and Get. Clicker and Beeper write their calls to the world's Journal, so tests of bound actions
 * compare lines of text. Tests that use TempContent without the fixture have to register the types
 * themselves.
 */
#pragma once
// Shared pieces of the scene-data tests: small asset and component types registered the way game
// modules register theirs, a fixture pointed at tests/fixtures/content, and a temporary content
// folder for tests that need broken files.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflect.h"
#include "support/TempDir.h"

namespace scenetest {

// The macro has to expand to a string literal, as the compiler joins it with the path that
// follows. Being inline, the header can be included by several test files without duplicate
// definitions.
inline const std::string kContent = MFPS_SOURCE_DIR "/tests/fixtures/content";

// ---- assets ----

class Ammo : public engine::Asset {
public:
    std::string label;
    int perClip = 0;
};

// Refers to another asset through a plain pointer that it does not own, so several weapons can
// share one cached Ammo.
class Weapon : public engine::Asset {
public:
    std::string title;
    int damage = 0;
    float fireRate = 0.0f;
    const Ammo* ammo = nullptr;
};

// Adds a second level of references, from level to weapon to ammo, and holds them both singly and
// in a list. The recommended weapon may also be in the list, in which case both point at the same
// object.
class LevelInfo : public engine::Asset {
public:
    std::string title;
    int waves = 0;
    std::vector<const Weapon*> weapons;
    const Weapon* recommended = nullptr;
};

// ---- components ----

enum class Mode : std::uint8_t { Idle, Patrol, Attack };

// Base of ArmoredZone, so a reference typed as HitZone can point at either.
class HitZone : public engine::Component {
public:
    float multiplier = 1.0f;
};

// Declares only armor; multiplier reaches the data through the registered base, not through a
// registration of its own.
class ArmoredZone : public HitZone {
public:
    int armor = 0;
};

class Health : public engine::Component {
public:
    float hp = 100.0f;
    int lives = 1;
};

/// One field of every plain kind.
class Tuning : public engine::Component {
public:
    bool flag = false;
    int count = 0;
    // The integer fields differ in width and sign so that each has its own limits: 0 to 255 here,
    // 0 to 4294967295 for big, and the signed 64-bit range for huge.
    std::uint8_t level = 0;
    std::uint32_t big = 0;
    std::int64_t huge = 0;
    float speed = 0.0f;
    double precise = 0.0;
    std::string label;
    Mode mode = Mode::Idle;
    math::Vector2 size{0.0f};
    math::Vector3 offset{0.0f};
    // Starts with alpha 0, so the alpha of 1 that a colour without one receives can be told from a
    // field that was never set.
    math::Vector4 tint{0.0f};
    math::Vector4 shade{0.0f};
    // Starts as no rotation, so a test that expects a turned direction cannot pass on the default.
    math::Quaternion turn = math::kIdentity;
    std::vector<int> numbers;
    std::vector<std::string> names;
};

/// One field of every reference kind.
class Linker : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> hidden;
    engine::Ref<engine::GameObject> none;
    // The three single component references differ in type: ArmoredZone is the narrower one, while
    // a HitZone reference also accepts the derived zone.
    engine::Ref<HitZone> zone;
    engine::Ref<ArmoredZone> armored;
    engine::Ref<HitZone> anyZone;
    std::vector<engine::Ref<engine::GameObject>> route;
    std::vector<engine::Ref<HitZone>> zones;
    // Assets are held as plain const pointers, unlike the Ref used for objects and components in
    // the scene.
    const Weapon* weapon = nullptr;
    std::vector<const Weapon*> loadout;
    const LevelInfo* info = nullptr;
    const engine::Template* spawn = nullptr;
};

/// Bindable methods of every argument kind; each call is written to the journal as
/// "Clicker.<Method>(<arg>)@<object path>".
class Clicker : public engine::Component {
public:
    void Ping() { Note("Ping()"); }
    void SetInt(int v) { Note("SetInt(" + std::to_string(v) + ")"); }
    // std::to_string prints a float with six decimals, so 1.5 is journalled as
    // "SetFloat(1.500000)"; expected lines must be written that way.
    void SetFloat(float v) { Note("SetFloat(" + std::to_string(v) + ")"); }
    void SetBool(bool v) { Note(std::string("SetBool(") + (v ? "true" : "false") + ")"); }
    void SetText(const std::string& v) { Note("SetText(" + v + ")"); }
    // A null weapon is a valid argument and is journalled as "Equip(null)".
    void Equip(const Weapon* w) { Note("Equip(" + (w ? w->Name() : std::string("null")) + ")"); }

private:
    // The prefix is fixed, so a derived type such as a subclass in a test still reports inherited
    // calls as "Clicker.". The world must provide a Journal service before any of these methods is
    // called.
    void Note(const std::string& what) {
        world().GetService<enginetest::Journal>()->Add("Clicker." + what + "@" + gameObject().Path());
    }
};

/// A second component with a method of the same name as one of Clicker's.
class Beeper : public engine::Component {
public:
    // The different prefix shows which Ping ran when an object carries both a Clicker and a
    // Beeper.
    void Ping() { world().GetService<enginetest::Journal>()->Add("Beeper.Ping()@" + gameObject().Path()); }
};

// Has no behaviour of its own: the data fills the action list, and a test fires it by calling
// Invoke on it.
class Button : public engine::Component {
public:
    engine::ActionList onClick;
};

// Combines object references, a component reference, a list of references and an action list in
// one component, so loading it has to resolve all of these together.
class Soldier : public engine::Component {
public:
    int faction = 0;
    engine::Ref<engine::GameObject> head;
    engine::Ref<HitZone> headZone;
    engine::Ref<engine::GameObject> self;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> buddy;
    std::vector<engine::Ref<engine::GameObject>> parts;
    engine::ActionList onDown;
};

// Its references are typed as Soldier, a component defined by these tests, so whatever they point
// at must carry that component.
class Squad : public engine::Component {
public:
    engine::Ref<Soldier> leader;
    std::vector<engine::Ref<Soldier>> members;
    engine::ActionList onWipe;
};

/// Registers the types above, assets first as the game's modules do.
inline void RegisterSceneTypes(engine::TypeRegistry& r) {
    // The strings are the keys used in the JSON, so changing one means changing the fixture files
    // and the expected messages too. Each call returns the registration again, which is what
    // allows the chaining.
    engine::RegisterAsset<Ammo>(r, "Ammo").Field("label", &Ammo::label).Field("perClip", &Ammo::perClip);
    // The order of the fields shows in messages: the error for an unknown field lists "title,
    // damage, fireRate, ammo".
    engine::RegisterAsset<Weapon>(r, "Weapon")
        .Field("title", &Weapon::title)
        .Field("damage", &Weapon::damage)
        .Field("fireRate", &Weapon::fireRate)
        .Field("ammo", &Weapon::ammo);
    // Comes after Weapon and Ammo, so the asset types that its fields point to are already
    // registered.
    engine::RegisterAsset<LevelInfo>(r, "LevelInfo")
        .Field("title", &LevelInfo::title)
        .Field("waves", &LevelInfo::waves)
        .Field("weapons", &LevelInfo::weapons)
        .Field("recommended", &LevelInfo::recommended);

    engine::RegisterComponent<HitZone>(r, "HitZone").Field("multiplier", &HitZone::multiplier);
    // HitZone is registered just above, before it is named as the base here. The link is what
    // makes multiplier settable on an ArmoredZone.
    engine::RegisterComponent<ArmoredZone>(r, "ArmoredZone")
        .Base<HitZone>()
        .Field("armor", &ArmoredZone::armor);
    engine::RegisterComponent<Health>(r, "Health").Field("hp", &Health::hp).Field("lives", &Health::lives);
    engine::RegisterComponent<Tuning>(r, "Tuning")
        .Field("flag", &Tuning::flag)
        .Field("count", &Tuning::count)
        .Field("level", &Tuning::level)
        .Field("big", &Tuning::big)
        .Field("huge", &Tuning::huge)
        .Field("speed", &Tuning::speed)
        .Field("precise", &Tuning::precise)
        .Field("label", &Tuning::label)
        .Field("mode", &Tuning::mode)
        .Field("size", &Tuning::size)
        .Field("offset", &Tuning::offset)
        .Field("tint", &Tuning::tint)
        .Field("shade", &Tuning::shade)
        .Field("turn", &Tuning::turn)
        .Field("numbers", &Tuning::numbers)
        .Field("names", &Tuning::names);
    engine::RegisterComponent<Linker>(r, "Linker")
        .Field("target", &Linker::target)
        .Field("hidden", &Linker::hidden)
        .Field("none", &Linker::none)
        .Field("zone", &Linker::zone)
        .Field("armored", &Linker::armored)
        .Field("anyZone", &Linker::anyZone)
        .Field("route", &Linker::route)
        .Field("zones", &Linker::zones)
        .Field("weapon", &Linker::weapon)
        .Field("loadout", &Linker::loadout)
        .Field("info", &Linker::info)
        .Field("spawn", &Linker::spawn);
    // Only methods listed here can be named by an action in the data. The parameter type of each
    // one decides which kind of "arg" it takes.
    engine::RegisterComponent<Clicker>(r, "Clicker")
        .Method("Ping", &Clicker::Ping)
        .Method("SetInt", &Clicker::SetInt)
        .Method("SetFloat", &Clicker::SetFloat)
        .Method("SetBool", &Clicker::SetBool)
        .Method("SetText", &Clicker::SetText)
        .Method("Equip", &Clicker::Equip);
    // Uses the method name Ping again, so a binding on an object with both components may need a
    // "type" to say which is meant.
    engine::RegisterComponent<Beeper>(r, "Beeper").Method("Ping", &Beeper::Ping);
    engine::RegisterComponent<Button>(r, "Button").Field("onClick", &Button::onClick);
    engine::RegisterComponent<Soldier>(r, "Soldier")
        .Field("faction", &Soldier::faction)
        .Field("head", &Soldier::head)
        .Field("headZone", &Soldier::headZone)
        .Field("self", &Soldier::self)
        .Field("target", &Soldier::target)
        .Field("buddy", &Soldier::buddy)
        .Field("parts", &Soldier::parts)
        .Field("onDown", &Soldier::onDown);
    engine::RegisterComponent<Squad>(r, "Squad")
        .Field("leader", &Squad::leader)
        .Field("members", &Squad::members)
        .Field("onWipe", &Squad::onWipe);
}

/// A fresh world with the probe and the types above registered, reading tests/fixtures/content.
class ContentTest : public enginetest::EngineTest {
protected:
    // The base fixture has already built the world at this point. Fixtures derived from this one
    // can add their own types in their constructors, as these are in place by then.
    ContentTest() {
        RegisterSceneTypes(world.types);
        world.SetContentRoot(kContent);
    }

    /// The object at `path`, inactive ones included, or nullptr.
    engine::GameObject* At(const std::string& path) const {
        engine::GameObject* found = nullptr;
        world.ForEachObject([&](engine::GameObject& go) {
            // The walk is not stopped at a match, so the check on found keeps the first object
            // when several share a path.
            if (!found && go.Path() == path) found = &go;
        });
        return found;
    }
    /// Component T on the object at `path`, or nullptr.
    template <class T>
    T* Get(const std::string& path) const {
        // Goes through At, so components on inactive objects are found as well. The result is
        // nullptr both when the object is missing and when it lacks the component, so a test
        // should check it before use.
        engine::GameObject* go = At(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
};

/// A content folder under the system's temporary folder, removed with this object. It starts with
/// an empty build list so that pointing a world at it logs nothing.
class TempContent : public testsupport::TempDir {
public:
    // The base class is constructed first, so the temporary folder is there by the time the build
    // list is written.
    TempContent() : testsupport::TempDir("scenedata") { Write("build-list.json", R"({"scenes": []})"); }
    // Returned as a string so that tests can append a subfolder to it and pass it to
    // SetContentRoot.
    std::string Root() const { return path.string(); }
};

}  // namespace scenetest
