// Field codecs at their edges, inherited fields and methods, and method bindings whose types are
// registered in any order.

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "SceneDataSupport.h"
#include "support/ResultCheck.h"

namespace scenetest {
namespace {

using engine::GameObject;
using nlohmann::json;

/// A Clicker with one more method, registered with Clicker as its base.
class LoudClicker : public Clicker {
public:
    // Writes its own journal line because Clicker's Note is private and always puts "Clicker." in
    // front.
    void Shout() {
        world().GetService<enginetest::Journal>()->Add("LoudClicker.Shout()@" + gameObject().Path());
    }
};

/// An asset type registered after the component whose method takes it.
class Gadget : public engine::Asset {};

// Its method takes an asset type that is registered only after this component, so the argument
// check cannot rely on Gadget being known when Use is registered.
class Workbench : public engine::Component {
public:
    // Handles a null asset too, and journals it as "Use(null)".
    void Use(const Gadget* g) {
        world().GetService<enginetest::Journal>()->Add(g ? "Use(" + g->Name() + ")"
                                                         : std::string("Use(null)"));
    }
};

class Reflection : public ContentTest {
protected:
    // ContentTest's constructor has already registered Clicker, so LoudClicker can name it as its
    // base. Workbench deliberately comes before Gadget; swapping the two would leave the
    // late-registration case untested.
    Reflection() {
        engine::RegisterComponent<LoudClicker>(world.types, "LoudClicker")
            .Base<Clicker>()
            .Method("Shout", &LoudClicker::Shout);
        engine::RegisterComponent<Workbench>(world.types, "Workbench").Method("Use", &Workbench::Use);
        engine::RegisterAsset<Gadget>(world.types, "Gadget");
    }

    /// Loads one object "/Thing" carrying `components`, or says why not (the loader's message).
    engine::Result<void> LoadThing(json components) {
        // The json library reads a braced list of string-keyed pairs as an object and other lists
        // as arrays. The additional braces after "objects" therefore make an array holding one
        // object, and dropping them would change the shape of the scene.
        json scene = {{"kind", "scene"},
                      {"objects", {{{"name", "Thing"}, {"components", std::move(components)}}}}};
        return world.LoadSceneFromData(scene, "Reflection");
    }
};

TEST_F(Reflection, FieldsAcceptTheEdgesOfTheirRange) {
    // Each row sets one field from JSON and checks the loaded component with its own predicate,
    // since the fields have different C++ types.
    struct Case {
        const char* field;
        json value;
        std::function<bool(const Tuning&)> holds;
    };
    // The alpha byte 0x55 is 85, and 85 / 255 is one third. Being static, it can be used by the
    // lambda below without a capture.
    static constexpr float third = 0x55 / 255.0f;
    // The tint "#ff800055" splits into bytes 255, 128, 0 and 85, each divided by 255. A colour
    // with no alpha, whether "#000000" or three numbers, becomes opaque with alpha 1. The row for
    // speed shows that a float field takes a whole number, and the one for mode that an enum takes
    // its number, 1 being Patrol.
    const std::vector<Case> cases = {
        {"count", std::numeric_limits<int>::min(),
         [](const Tuning& t) { return t.count == std::numeric_limits<int>::min(); }},
        {"count", std::numeric_limits<int>::max(),
         [](const Tuning& t) { return t.count == std::numeric_limits<int>::max(); }},
        {"level", 0, [](const Tuning& t) { return t.level == 0; }},
        {"big", 4294967295u, [](const Tuning& t) { return t.big == 4294967295u; }},
        {"huge", std::numeric_limits<std::int64_t>::min(),
         [](const Tuning& t) { return t.huge == std::numeric_limits<std::int64_t>::min(); }},
        {"speed", 3, [](const Tuning& t) { return t.speed == 3.0f; }},
        {"precise", 1e-9, [](const Tuning& t) { return t.precise == 1e-9; }},
        {"mode", 1, [](const Tuning& t) { return t.mode == Mode::Patrol; }},
        {"label", "", [](const Tuning& t) { return t.label.empty(); }},
        {"tint", "#ff800055",
         [](const Tuning& t) { return t.tint == math::Vector4(1, 128 / 255.0f, 0, third); }},
        {"tint", "#000000", [](const Tuning& t) { return t.tint == math::Vector4(0, 0, 0, 1); }},
        {"tint", json::array({0.5, 0.25, 1}),
         [](const Tuning& t) { return t.tint == math::Vector4(0.5f, 0.25f, 1, 1); }},
        {"turn", json::array({90, 0, 0}),
         [](const Tuning& t) {
             // The three numbers are angles in degrees about x, y and z. A turn of 90 about x
             // points forward straight down; the tolerance absorbs rounding in the rotation.
             return math::Distance(math::Rotate(t.turn, math::kForward), {0, -1, 0}) < 1e-5f;
         }},
        {"turn", json::array({0, 90, 0}),
         [](const Tuning& t) {
             // A turn of 90 about y swings forward round to +x.
             return math::Distance(math::Rotate(t.turn, math::kForward), {1, 0, 0}) < 1e-5f;
         }},
        {"numbers", json::array(), [](const Tuning& t) { return t.numbers.empty(); }},
    };
    for (const Case& c : cases) {
        // Names the field and its JSON value in any failure, as the rows share the same checks.
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        ASSERT_TRUE(testsupport::Succeeded(LoadThing({{{"type", "Tuning"}, {c.field, c.value}}})));
        // The component is looked up anew for each row because each load builds a new "/Thing";
        // the ASSERT guards the dereference that follows.
        ASSERT_TRUE(Get<Tuning>("/Thing"));
        EXPECT_TRUE(c.holds(*Get<Tuning>("/Thing")));
    }
}

TEST_F(Reflection, DerivedTypesInheritFieldsAndMethods) {
    // The three bindings reach LoudClicker in different ways: Shout is its own method, SetInt is
    // inherited, and Ping asks for type Clicker, which the derived component must satisfy. The
    // object has no plain Clicker.
    ASSERT_TRUE(testsupport::Succeeded(
        LoadThing({{{"type", "LoudClicker"}},
                   {{"type", "Button"},
                    {"onClick",
                     {{{"target", "/Thing"}, {"method", "Shout"}},
                      {{"target", "/Thing"}, {"method", "SetInt"}, {"arg", 4}},
                      {{"target", "/Thing"}, {"method", "Ping"}, {"type", "Clicker"}}}}}})));
    // Empties the journal so that the comparison below sees only what the click writes.
    journal.Take();
    Get<Button>("/Thing")->onClick.Invoke();
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"LoudClicker.Shout()@/Thing", "Clicker.SetInt(4)@/Thing",
                                        "Clicker.Ping()@/Thing"}));

    // The list of fields in a message includes the inherited ones.
    const engine::Result<void> loaded = LoadThing({{{"type", "ArmoredZone"}, {"armour", 2}}});
    // The misspelt "armour" must fail the load. The message lists the type's own field armor
    // first, then multiplier from HitZone.
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.Error().find("fields: armor, multiplier"), std::string::npos) << loaded.Error();
}

TEST_F(Reflection, AssetArgumentsAreCheckedWhateverTheRegistrationOrder) {
    // Puts an asset made in code under a path, so no file is needed. Its name is the last part of
    // the path, which is why the journal shows "Use(Wrench)".
    world.resources.Add("Data/Wrench", std::make_unique<Gadget>());
    // Builds a Workbench and a Button on the same object, with the button's action pointing back
    // at "/Thing".
    auto bind = [](const char* arg) {
        return json{
            {{"type", "Workbench"}},
            {{"type", "Button"}, {"onClick", {{{"target", "/Thing"}, {"method", "Use"}, {"arg", arg}}}}}};
    };
    ASSERT_TRUE(testsupport::Succeeded(LoadThing(bind("Data/Wrench"))));
    journal.Take();
    Get<Button>("/Thing")->onClick.Invoke();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"Use(Wrench)"}));

    // The pistol exists in the fixture content but is a Weapon. The mismatch must stop the load
    // itself, before any click, and the message gives the action's index in the list.
    const engine::Result<void> loaded = LoadThing(bind("Data/Weapons/Pistol"));
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.Error().find("is not a Gadget"), std::string::npos) << loaded.Error();
    EXPECT_NE(loaded.Error().find("field onClick[0]"), std::string::npos) << loaded.Error();
}

TEST_F(Reflection, AReferenceObjectAcceptsOnlyPathAndType) {
    // A good scene is loaded first so that the last check can show that a failed load leaves it
    // active.
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneNow("Showcase")));
    // The gate carries both a HitZone and an ArmoredZone, and either fits the zone field. Silently
    // ignoring the misspelt "tpye" would lose the choice between them, so the key has to be an
    // error.
    const json scene = json::parse(R"({"kind": "scene", "objects": [
        {"name": "Gate", "components": [{"type": "HitZone"}, {"type": "ArmoredZone"}]},
        {"name": "Thing", "components": [{"type": "Linker", "zone": {"path": "/Gate", "tpye": "ArmoredZone"}}]}]})");
    const engine::Result<void> loaded = world.LoadSceneFromData(scene, "Typo");
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.Error().find("unknown key \"tpye\""), std::string::npos) << loaded.Error();
    EXPECT_EQ(world.ActiveScene().Name(), "Showcase");
}

TEST_F(Reflection, AMessageQuotingTextThatIsNotUtf8StillComesOut) {
    // Data built in code skips the parser's checks; quoting it in the message must not throw.
    const engine::Result<void> loaded = LoadThing({{{"type", "Tuning"}, {"count", "bad\xff"}}});
    EXPECT_FALSE(loaded);
    // The byte 0xff never occurs in valid UTF-8, and the json library's default dump throws on it.
    // The expected text stops just before that byte, so the test does not fix how it is shown.
    EXPECT_NE(loaded.Error().find("field count: expected a whole number, got the string \"bad"),
              std::string::npos)
        << loaded.Error();
}

TEST_F(Reflection, ANameIsRegisteredOnce) {
    // Offers a second entry under a taken name but with another C++ type. The registry must return
    // the entry it already has and keep it unchanged.
    const engine::TypeInfo& again = world.types.Add([] {
        auto info = std::make_unique<engine::TypeInfo>();
        info->name = "HitZone";
        info->type = std::type_index(typeid(Health));
        return info;
    }());
    EXPECT_EQ(&again, world.types.Find("HitZone"));
    EXPECT_EQ(world.types.Find("HitZone")->type, std::type_index(typeid(HitZone)));
    // The lookup by C++ type must be untouched as well: Health still leads to its own entry, not
    // to the refused one.
    EXPECT_EQ(world.types.Find(std::type_index(typeid(Health)))->name, "Health");
    // The base link is the address of the base type's registered entry, so both sides can be
    // compared as pointers.
    EXPECT_EQ(world.TypeInfoOf<ArmoredZone>()->base, world.TypeInfoOf<HitZone>());
    const std::vector<std::string> names = world.types.Names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::count(names.begin(), names.end(), "HitZone"), 1);
}

}  // namespace
}  // namespace scenetest
