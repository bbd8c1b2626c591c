// Loading assets by resource path: data assets and the assets they name, caching, and the paths and
// files that give nothing.

#include <gtest/gtest.h>

#include "SceneDataSupport.h"

namespace scenetest {
namespace {

using engine::Template;

using ResourcesLoad = ContentTest;

TEST_F(ResourcesLoad, DataAssetsAreNamedAfterTheirFileAndCached) {
    Weapon* pistol = world.resources.Load<Weapon>("Data/Weapons/Pistol");
    Weapon* rifle = world.resources.Load<Weapon>("Data/Weapons/Rifle");
    Ammo* bullet = world.resources.Load<Ammo>("Data/Ammo/Bullet");
    // All three are dereferenced below, so a failed load has to end the test here.
    ASSERT_TRUE(pistol && rifle && bullet);
    EXPECT_EQ(pistol->Name(), "Pistol");
    EXPECT_EQ(pistol->Path(), "Data/Weapons/Pistol");
    EXPECT_EQ(pistol->title, "Sidearm");
    EXPECT_EQ(pistol->damage, 20);
    EXPECT_FLOAT_EQ(pistol->fireRate, 2.5f);
    EXPECT_FLOAT_EQ(rifle->fireRate, 8.0f);
    // An asset field names another asset: both weapons share the one cached bullet.
    EXPECT_EQ(pistol->ammo, bullet);
    // These are pointer comparisons: two separate copies of the bullet with equal contents would
    // fail.
    EXPECT_EQ(rifle->ammo, bullet);
    EXPECT_EQ(bullet->label, "9mm");
    EXPECT_EQ(bullet->perClip, 15);

    LevelInfo* docks = world.resources.Load<LevelInfo>("Data/Levels/Docks");
    ASSERT_TRUE(docks);
    EXPECT_EQ(docks->Name(), "Docks");
    EXPECT_EQ(docks->title, "The docks");
    EXPECT_EQ(docks->waves, 3);
    // The list keeps the order of the file and points at the same cached weapons that were loaded
    // directly above.
    EXPECT_EQ(docks->weapons, (std::vector<const Weapon*>{pistol, rifle}));
    EXPECT_EQ(docks->recommended, rifle);

    EXPECT_EQ(world.resources.Load<Weapon>("Data/Weapons/Pistol"), pistol);
    // LoadAny returns a Result with an untyped asset instead of a typed pointer, yet it must reach
    // the same cached object.
    EXPECT_EQ(world.resources.LoadAny("Data/Weapons/Pistol").ValueOr(nullptr), pistol);
    // Templates go through the same loader: named after their file, and the same pointer on a
    // second request.
    Template* soldier = world.resources.Load<Template>("templates/Soldier");
    ASSERT_TRUE(soldier);
    EXPECT_EQ(soldier->Name(), "Soldier");
    EXPECT_EQ(world.resources.Load<Template>("templates/Soldier"), soldier);
    // The listing gives full resource paths without the file extension, in the form that Load
    // accepts.
    EXPECT_EQ(world.resources.List("Data/Weapons"),
              (std::vector<std::string>{"Data/Weapons/Pistol", "Data/Weapons/Rifle"}));
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST(ResourcesPaths, MissingOtherTypeAndUnsafePathsGiveEmpty) {
    TempContent dir;
    const std::string weapon = R"({"kind": "asset", "type": "Weapon", "damage": 1})";
    // This world is rooted in a subfolder, so the build list that TempContent writes at the top
    // does not serve it and another is needed here.
    dir.Write("content/build-list.json", R"({"scenes": []})");
    dir.Write("content/Data/Knife.json", weapon);
    dir.Write("content/scenes/Field.json", R"({"kind": "scene", "objects": []})");
    dir.Write("outside.json", weapon);  // a real file beside the content folder
    engine::World world;
    world.log.SetEcho(false);
    // The checks read messages back from the log, which keeps no entries unless capture is on.
    world.log.SetCapture(true);
    RegisterSceneTypes(world.types);
    // The root is the inner folder, so outside.json really exists one level up. A refusal of
    // "../outside" thus comes from the path rule and not from a missing file.
    world.SetContentRoot(dir.Root() + "/content");

    struct Case {
        std::string path;
        std::string fragment;  // expected in the error line
    };
    // The first three paths are well formed and fail at the lookup: a missing file, a folder, and
    // a scene where an asset is wanted. The others are refused for their form: parent steps,
    // absolute paths, an empty path, a "." part, a doubled slash and a backslash.
    const Case cases[] = {
        {"Data/Nope", "no such asset"},
        {"Data", "no such asset"},  // a folder
        {"scenes/Field", "scene"},
        {"../outside", "not a resource path"},
        {"Data/../../outside", "not a resource path"},
        {dir.Root() + "/outside", "not a resource path"},
        {"/etc/passwd", "not a resource path"},
        {"", "not a resource path"},
        {"./Data/Knife", "not a resource path"},
        {"Data//Knife", "not a resource path"},
        {"Data\\Knife", "not a resource path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\"");
        // Also sets the error count back to zero, so each case can expect exactly one error.
        world.log.ClearEntries();
        EXPECT_EQ(world.resources.Load<Weapon>(c.path), nullptr);
        ASSERT_EQ(world.log.ErrorCount(), 1);
        EXPECT_TRUE(world.log.Contains(c.fragment, true)) << world.log.Entries().back().text;
        // The path appears in quotes exactly as it was given, with the backslash not doubled; the
        // empty path shows as a pair of quotes.
        EXPECT_NE(world.log.Entries().back().text.find("\"" + c.path + "\""), std::string::npos)
            << world.log.Entries().back().text;
        // The second request fails again but adds no line, so code that asks every frame does not
        // flood the log.
        EXPECT_EQ(world.resources.Load<Weapon>(c.path), nullptr);
        EXPECT_EQ(world.log.ErrorCount(), 1) << "a failure is reported once";
    }

    // An asset of another type gives empty and leaves the asset itself loadable.
    EXPECT_EQ(world.resources.Load<Ammo>("Data/Knife"), nullptr);
    // The request for the wrong type just before must not mark the path as failed, or this load
    // would give nullptr.
    Weapon* knife = world.resources.Load<Weapon>("Data/Knife");
    ASSERT_TRUE(knife);
    EXPECT_EQ(knife->damage, 1);
    EXPECT_EQ(world.resources.Load<Template>("Data/Knife"), nullptr);
    EXPECT_TRUE(world.resources.Exists("Data/Knife"));
    // The file is there on disk, but Exists follows the same path rule as Load and says no.
    EXPECT_FALSE(world.resources.Exists("../outside"));
}

TEST(ResourcesFiles, BrokenAssetFilesGiveEmptyWithOneMessage) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> fragments;
    };
    // Each fragment must occur in the single logged line. Health is a registered name, but for a
    // component, so as an asset type it counts as unknown. The self-reference works because every
    // text is written to Data/Broken, the path that this row lists as a weapon.
    const std::vector<Case> cases = {
        {"unknown type", R"({"kind": "asset", "type": "Gizmo"})", {"unknown asset type \"Gizmo\""}},
        {"component type", R"({"kind": "asset", "type": "Health"})", {"unknown asset type \"Health\""}},
        {"no type", R"({"kind": "asset"})", {"needs a \"type\""}},
        {"unknown kind", R"({"kind": "prefab"})", {"unknown kind \"prefab\""}},
        {"no kind", R"({"type": "Weapon"})", {"\"kind\""}},
        {"unknown field",
         R"({"kind": "asset", "type": "Weapon", "dammage": 3})",
         {"field dammage", "unknown field \"dammage\"", "title, damage, fireRate, ammo"}},
        {"wrong value",
         R"({"kind": "asset", "type": "Weapon", "damage": "lots"})",
         {"field damage", "whole number"}},
        {"missing asset",
         R"({"kind": "asset", "type": "Weapon", "ammo": "Data/Gone"})",
         {"field ammo", "\"Data/Gone\" cannot be loaded"}},
        {"asset of another type",
         R"({"kind": "asset", "type": "Weapon", "ammo": "Data/Spare"})",
         {"field ammo", "\"Data/Spare\" is not a Ammo"}},
        {"refers to itself",
         R"({"kind": "asset", "type": "LevelInfo", "weapons": ["Data/Broken"]})",
         {"refers to itself"}},
        {"malformed", R"({"kind": "asset", "type": "Weapon",)", {"malformed JSON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and world; otherwise the remembered failure of Data/Broken
        // and the error count would carry over.
        TempContent dir;
        dir.Write("Data/Broken.json", c.text);
        // A valid Weapon for the row that names it where an Ammo is expected; the other rows do
        // not use it.
        dir.Write("Data/Spare.json", R"({"kind": "asset", "type": "Weapon"})");
        engine::World world;
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        RegisterSceneTypes(world.types);
        world.SetContentRoot(dir.Root());
        // Asks for the base type, so that the content of the file is the reason for failing and
        // not a mismatch with the requested type.
        EXPECT_EQ(world.resources.Load<engine::Asset>("Data/Broken"), nullptr);
        // One error even when the cause is a nested asset: for "Data/Gone" the inner failure is
        // part of the outer message and gets no line of its own.
        ASSERT_EQ(world.log.ErrorCount(), 1);
        const std::string line = world.log.Entries().back().text;
        EXPECT_NE(line.find("Data/Broken.json"), std::string::npos) << line;
        for (const std::string& f : c.fragments) EXPECT_NE(line.find(f), std::string::npos) << line;
        // Asked again, for the reason this time: the same reason, and no second line.
        const engine::Result<engine::Asset*> again = world.resources.LoadAny("Data/Broken");
        ASSERT_FALSE(again);
        // The search runs this way round because the logged line may hold more than the reason,
        // but must contain it whole.
        EXPECT_NE(line.find(again.Error()), std::string::npos) << again.Error();
        EXPECT_EQ(world.resources.Load<engine::Asset>("Data/Broken"), nullptr);
        EXPECT_EQ(world.log.ErrorCount(), 1);
    }
}

}  // namespace
}  // namespace scenetest
