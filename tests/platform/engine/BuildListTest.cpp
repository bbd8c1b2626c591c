// The build list, loading scenes by name and number, loads requested inside a frame, and the objects
// that survive a scene change.

#include <gtest/gtest.h>

#include "SceneDataSupport.h"
#include "support/ResultCheck.h"

namespace scenetest {
namespace {

using engine::GameObject;
using engine::Ref;

using BuildList = ContentTest;

// Drives a world through scene changes and reads the outcome back from scene names, the log and
// the probes' journal. LoadSceneNow and LoadSceneFromData act within the call, while LoadScene
// leaves a request that the next Step carries out, so tests using it step the world before
// checking the new scene. The order checks look for the first matching journal line, so the
// journal is emptied right before the frame under test. The last test builds its own World over a
// temporary content directory, because there the list itself is the input.
TEST_F(BuildList, NumbersScenesAndLoadsThemByNameOrNumber) {
    EXPECT_EQ(world.BuildList(), (std::vector<std::string>{"Menu", "Showcase", "Arena"}));
    EXPECT_EQ(world.BuildIndexOf("Arena"), 2);
    EXPECT_EQ(world.BuildIndexOf("Barracks"), -1);

    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneNow(2)));
    EXPECT_EQ(world.ActiveScene().Name(), "Arena");
    EXPECT_EQ(world.ActiveSceneIndex(), 2);
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneNow("Menu")));
    EXPECT_EQ(world.ActiveSceneIndex(), 0);
    EXPECT_NE(world.Find("Menu"), nullptr);

    // The three scenes have numbers 0 to 2, so 3 is the first number past the end, and -1 is what
    // BuildIndexOf gives for an unknown name.
    for (int bad : {3, -1}) {
        world.log.ClearEntries();
        const engine::Result<void> loaded = world.LoadSceneNow(bad);
        EXPECT_FALSE(loaded);
        EXPECT_NE(loaded.Error().find("no scene number " + std::to_string(bad)), std::string::npos)
            << loaded.Error();
        EXPECT_EQ(world.log.ErrorCount(), 1);
        EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    }
}

TEST_F(BuildList, LoadRequestedInAFrameHappensAtItsEndAndSurvivorsStay) {
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneNow("Menu")));
    world.Step();
    Ref<GameObject> managers = world.Find("Managers");
    Ref<GameObject> audio = world.Find("Audio");
    Ref<GameObject> menu = world.Find("Menu");
    ASSERT_TRUE(managers && audio && menu);
    world.DontDestroyOnLoad(audio.Get());  // keeps the root it belongs to
    // Audio is a child of Managers, so passing the child has to move the whole tree; checking both
    // objects shows that neither was split off.
    EXPECT_EQ(managers->GetScene(), &world.PersistentScene());
    EXPECT_EQ(audio->GetScene(), &world.PersistentScene());

    auto* menuProbe = menu->GetComponent<enginetest::Probe>();
    // The action may erase itself from the map because Probe::Call runs a copy of it.
    menuProbe->on["Update"] = [](enginetest::Probe& p) {
        p.world().LoadScene("Arena");
        p.Note(p.world().IsSceneLoadPending() ? "requested" : "not pending");
        p.on.erase("Update");
    };
    // Drops the lines of the first frame; otherwise IndexOf would find its menu.LateUpdate instead
    // of the one from the frame of the request.
    journal.Take();
    world.Step();

    EXPECT_EQ(world.ActiveScene().Name(), "Arena");
    EXPECT_EQ(world.ActiveSceneIndex(), 2);
    EXPECT_FALSE(world.IsSceneLoadPending());
    const int requested = journal.IndexOf("menu.requested");
    // A missing line has index -1, which would pass the first comparison below. Once this one is
    // known to be found, each link of the chain also proves that its right-hand line exists.
    ASSERT_GE(requested, 0);
    // The rest of the frame still runs in the old scene; then it goes, and the new one wakes.
    EXPECT_LT(requested, journal.IndexOf("menu.LateUpdate"));
    EXPECT_LT(journal.IndexOf("menu.LateUpdate"), journal.IndexOf("menu.OnGUI"));
    EXPECT_LT(journal.IndexOf("menu.OnGUI"), journal.IndexOf("menu.OnDisable"));
    EXPECT_LT(journal.IndexOf("menu.OnDisable"), journal.IndexOf("menu.OnDestroy"));
    EXPECT_LT(journal.IndexOf("menu.OnDestroy"), journal.IndexOf("arena.Awake"));
    EXPECT_LT(journal.IndexOf("arena.Awake"), journal.IndexOf("arena.OnEnable"));
    EXPECT_GE(journal.IndexOf("Enemy.OnEnable"), 0);
    EXPECT_EQ(journal.IndexOf("arena.Start"), -1) << "the new scene starts on the next frame";
    for (const char* gone :
         {"managers.OnDisable", "managers.OnDestroy", "audio.OnDisable", "audio.OnDestroy"})
        EXPECT_EQ(journal.Count(gone), 0) << gone;

    EXPECT_FALSE(menu);
    ASSERT_TRUE(managers && audio);
    // Comparing pointers shows that the survivors are the same objects, not copies made for the
    // new scene.
    EXPECT_EQ(world.Find("Managers"), managers.Get());
    EXPECT_EQ(world.Find("/Managers/Audio"), audio.Get());
    EXPECT_EQ(world.Find("Menu"), nullptr);
    std::vector<std::string> tags;
    for (enginetest::Probe* p : world.FindObjectsOfType<enginetest::Probe>()) tags.push_back(p->Tag());
    // Probes of the active scene come first, those of the persistent scene after them.
    EXPECT_EQ(tags, (std::vector<std::string>{"arena", "Enemy", "managers", "audio"}));

    journal.Take();
    world.Step();
    EXPECT_EQ(journal.Count("arena.Start"), 1);
    EXPECT_EQ(journal.Count("managers.Update"), 1);
    // Start and Awake ran before the scene change, and surviving it must not run them again.
    EXPECT_EQ(journal.Count("managers.Start"), 0);
    EXPECT_EQ(journal.Count("managers.Awake"), 0);
}

TEST_F(BuildList, LastRequestOfAFrameWinsAndABadOneKeepsTheScene) {
    world.LoadScene("Arena");
    // Number 0 is Menu, which replaces the pending request for Arena; neither takes effect before
    // the step.
    world.LoadScene(0);
    EXPECT_TRUE(world.IsSceneLoadPending());
    EXPECT_EQ(world.ActiveScene().Name(), "Untitled");
    world.Step();
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    Ref<GameObject> menu = world.Find("Menu");

    world.log.ClearEntries();
    world.LoadScene(7);
    world.Step();
    EXPECT_EQ(world.log.ErrorCount(), 1);
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    // The Ref still holds, so the refused load did not unload Menu and build it again.
    EXPECT_TRUE(menu);
    EXPECT_FALSE(world.IsSceneLoadPending());
}

TEST_F(BuildList, ANewSceneMayReferToSurvivorsByPath) {
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneNow("Menu")));
    GameObject* audio = world.Find("Audio");
    world.DontDestroyOnLoad(world.Find("Managers"));
    const nlohmann::json hud = nlohmann::json::parse(R"({"kind": "scene", "objects": [
        {"name": "Hud", "components": [{"type": "Linker", "target": "/Managers/Audio"}]}]})");
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(hud, "Hud")));
    ASSERT_TRUE(Get<Linker>("/Hud"));
    EXPECT_EQ(Get<Linker>("/Hud")->target.Get(), audio);
}

TEST(BuildListFile, BadListsAreReportedAndLeaveNoScenes) {
    struct Case {
        const char* text;  // nullptr: no build list at all
        const char* fragment;
    };
    const Case cases[] = {
        {nullptr, "not found"},
        {R"({"scenes": ["Menu", 3]})", "must be a scene name"},
        {R"({"levels": ["Menu"]})", "\"scenes\""},
        {R"(["Menu"])", "\"scenes\""},
        {R"({"scenes": ["Menu")", "malformed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        TempContent dir;
        // The missing case deletes the file explicitly, so it holds whether or not the directory
        // came with a list.
        if (c.text)
            dir.Write("build-list.json", c.text);
        else
            std::filesystem::remove(dir.Root() + "/build-list.json");
        engine::World world;
        // Capture is on before the content root is set, so the error is recorded whichever later
        // call reads the list.
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        world.SetContentRoot(dir.Root());
        EXPECT_TRUE(world.BuildList().empty());
        ASSERT_EQ(world.log.ErrorCount(), 1);
        EXPECT_TRUE(world.log.Contains("build-list.json", true));
        EXPECT_TRUE(world.log.Contains(c.fragment, true)) << world.log.Entries().back().text;
    }
}

}  // namespace
}  // namespace scenetest
