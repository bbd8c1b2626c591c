// Bad scene data, one case per row: each load fails with one message naming the file, the object and
// the field, wakes nothing, and leaves the running scene as it was.

#include <gtest/gtest.h>

#include "SceneDataSupport.h"
#include "support/ResultCheck.h"

namespace scenetest {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// One row of the table. The last two members have defaults, so a row that needs no extra files and
// loads Bad can stop after its fragments.
struct Case {
    // Becomes part of the gtest test name, so it must be unique in the table and made of letters
    // and digits.
    std::string name;
    std::string scene;  // text of scenes/Bad.json; empty: none written
    // Each of these must occur somewhere in the one error message. They are searched for
    // separately, so neither their order nor the words between them is fixed.
    std::vector<std::string> fragments;
    Files files = {};
    // The default matches scenes/Bad.json. A row changes it to ask for a scene that was never
    // written.
    std::string load = "Bad";
};

/// A scene whose first object is healthy (so that a wrongly woken scene would show in the journal),
/// followed by `objects`.
std::string Bad(const std::string& objects) {
    // Early's Probe is tagged "bad", which sets its journal lines apart from the running scene's
    // "good" ones. The text before `objects` ends in a comma, so at least one object has to follow
    // or the JSON itself is broken.
    return R"({"kind": "scene", "objects": [{"name": "Early", "components": [{"type": "Probe", "tag": "bad"}]}, )" +
           objects + "]}";
}
/// A scene with an object "/Hero" carrying `components`.
std::string Hero(const std::string& components) {
    // `components` is raw JSON and may hold several components separated by commas.
    return Bad(R"({"name": "Hero", "components": [)" + components + "]}");
}
/// A case where one field of one component on "/Hero" has a bad value.
Case FieldCase(std::string name, const std::string& type, const std::string& field, const std::string& value,
               const std::string& reason, const std::string& extra = "") {
    // The field may carry an index for the expected message. "onClick[0]" is cut to "onClick" for
    // the JSON key, while the fragment keeps "field onClick[0]". Without a bracket, find returns
    // npos and substr takes the whole name.
    const std::string fieldName = field.substr(0, field.find('['));
    // `value` is pasted in as raw JSON, so a string value brings its own quotes. Type Tuning,
    // field numbers[1] and value [1, "two"] give {"type": "Tuning", "numbers": [1, "two"]}.
    // `extra` goes in front of that component and has to end with a comma when it is not empty.
    return {std::move(name),
            Hero(extra + R"({"type": ")" + type + R"(", ")" + fieldName + R"(": )" + value + "}"),
            {"object /Hero", "component " + type, "field " + field, reason}};
}
/// A case where a property of the object "/Hero" itself has a bad value. Not for "name": the object
/// is named already, and of two equal keys in one JSON object only the last is kept.
Case ObjectCase(std::string name, const std::string& key, const std::string& value,
                const std::string& reason) {
    // The value is raw JSON here too. The object is named before the bad key, which is why the
    // message can be expected to say /Hero.
    return {std::move(name),
            Bad(R"({"name": "Hero", ")" + key + R"(": )" + value + "}"),
            {"object /Hero", reason}};
}
/// A case with a template copy "/Copy" of templates/Fine carrying `overrides`.
Case OverrideCase(std::string name, const std::string& overrides, std::vector<std::string> fragments) {
    // `overrides` is raw JSON of whatever kind, so a row can also pass a list to see it refused.
    // No files are listed because the test writes templates/Fine for every row.
    return {std::move(name),
            Bad(R"({"template": "templates/Fine", "name": "Copy", "overrides": )" + overrides + "}"),
            std::move(fragments)};
}
// Wraps an object's JSON in the envelope of a template file. The object is not checked, so rows
// can use it for broken templates, and NotASceneFile uses it to put a template where a scene is
// expected.
std::string Template(const std::string& object) {
    return R"({"kind": "template", "object": )" + object + "}";
}

// Builds the chain from the inside out: N0 is the innermost object and each turn wraps the text so
// far in a new parent. Nested(2) is N2 holding N1 holding N0, so `depth` gives depth + 1 levels,
// and Nested(80) gives 81, well past the limit of 64.
std::string Nested(int depth) {
    std::string s = R"({"name": "N0"})";
    for (int i = 1; i <= depth; ++i)
        s = R"({"name": "N)" + std::to_string(i) + R"(", "children": [)" + s + "]}";
    return s;
}

// The override rows depend on what is absent here as much as on what is present.
// "HitZone.multiplier" fails because the root has no HitZone, and "Part:Health.hp" fails because
// Part has no components. Adding either would make those rows load without an error.
const std::string kFine = Template(R"({"name": "Fine", "components": [{"type": "Linker"}, {"type": "Health"}],
                                      "children": [{"name": "Part"}]})");
// A well-formed asset that is simply not a Weapon. Rows using it must get as far as the type
// check, so it has to load without an error of its own.
const std::string kAmmo = R"({"kind": "asset", "type": "Ammo"})";

// Builds the rows, grouped by the part of the data that is wrong. A row must reach the fault it is
// named for, so it supplies whatever the earlier checks need. BindingIntTooLarge passes the
// Clicker prefix so that SetInt is found and the number is what fails. ListEntryLacksComponent
// gives /Hero a HitZone so that entry 0 resolves and the error falls on entry 1.
// ReferenceIntoTheRunningScene names /Keeper, which does exist in the running scene, to show that
// references are looked up in the scene being loaded alone.
std::vector<Case> Cases() {
    // Passed as `extra` to put a Clicker on /Hero ahead of the Button. Without it, the rows about
    // arguments would stop at the missing method. The trailing comma is needed because the
    // Button's JSON follows directly.
    const std::string click = R"({"type": "Clicker"}, )";
    // The numeric rows lie just past what their types hold: 3000000000 exceeds the int maximum
    // 2147483647, and 1e39 exceeds the float maximum of about 3.4e38. 1e39 still fits a double, so
    // it parses and is refused at its field, whereas 1e400 fits no double and is reported as
    // malformed JSON. In NulByte the scene text fills bytes 0 to 31, which puts the NUL at byte
    // 32. It is added as a std::string of length 1 because a plain C string would end at it.
    return {
        // components and fields
        {"UnknownComponent",
         Hero(R"({"type": "Nope"})"),
         {"object /Hero", "unknown component type \"Nope\""}},
        {"AssetTypeAsComponent",
         Hero(R"({"type": "Weapon"})"),
         {"object /Hero", "unknown component type \"Weapon\""}},
        {"ComponentWithoutType", Hero(R"({"multiplier": 2})"), {"object /Hero", "needs a \"type\""}},
        {"UnknownField",
         Hero(R"({"type": "Health", "hp": 5, "mana": 3})"),
         {"object /Hero", "component Health", "field mana", "unknown field \"mana\" (fields: hp, lives)"}},
        FieldCase("BoolFromNumber", "Tuning", "flag", "1", "expected true or false, got the number 1"),
        FieldCase("EnabledFromString", "Health", "enabled", R"("yes")", "expected true or false"),
        FieldCase("IntFromString", "Tuning", "count", R"("3")",
                  "expected a whole number, got the string \"3\""),
        FieldCase("IntFromFraction", "Tuning", "count", "1.5", "expected a whole number, got the number 1.5"),
        FieldCase("IntTooLarge", "Tuning", "count", "3000000000", "too large"),
        FieldCase("IntTooSmall", "Tuning", "count", "-3000000000", "out of range"),
        FieldCase("ByteTooLarge", "Tuning", "level", "256", "too large"),
        FieldCase("UnsignedNegative", "Tuning", "big", "-1", "at least 0"),
        FieldCase("FloatFromString", "Tuning", "speed", R"("fast")", "expected a number"),
        FieldCase("FloatTooLarge", "Tuning", "speed", "1e39", "number 1e+39 is out of range"),
        FieldCase("DoubleFromList", "Tuning", "precise", "[1]", "expected a number, got a list"),
        FieldCase("StringFromNumber", "Tuning", "label", "5", "expected a string"),
        FieldCase("EnumFromName", "Tuning", "mode", R"("Attack")", "expected a whole number"),
        FieldCase("EnumOutOfRange", "Tuning", "mode", "300", "too large"),
        FieldCase("Vector2TooShort", "Tuning", "size", "[1]", "expected a list of 2 numbers"),
        FieldCase("Vector3BadEntry", "Tuning", "offset", R"([1, "x", 3])", "entry 1 is the string \"x\""),
        FieldCase("ColourBadHex", "Tuning", "tint", R"("#GG0000")", "bad colour \"#GG0000\""),
        FieldCase("ColourName", "Tuning", "tint", R"("orange")", "use #RRGGBB"),
        FieldCase("Vector4TooShort", "Tuning", "shade", "[1, 2]", "expected a list of 4 numbers"),
        FieldCase("RotationTooShort", "Tuning", "turn", "[0, 90]", "expected a list of 3 numbers"),
        FieldCase("ListFromNumber", "Tuning", "numbers", "4", "expected a list"),
        FieldCase("ListBadEntry", "Tuning", "numbers[1]", R"([1, "two"])", "expected a whole number"),
        FieldCase("ReferenceFromNumber", "Linker", "target", "5", "expected an object path"),
        FieldCase("ReferenceObjectWithoutPath", "Linker", "zone", R"({"path": 3})",
                  "expected an object path"),
        FieldCase("ReferenceTypeNotAName", "Linker", "zone", R"({"path": "/Early", "type": 7})",
                  "must be a type name"),
        FieldCase("ReferenceUnknownType", "Linker", "zone", R"({"path": "/Early", "type": "Nope"})",
                  "unknown component type \"Nope\""),
        FieldCase("AssetFromNumber", "Linker", "weapon", "3", "expected a resource path"),
        FieldCase("MissingAsset", "Linker", "weapon", R"("Data/Nope")",
                  "asset \"Data/Nope\" cannot be loaded"),
        FieldCase("AssetListMissingEntry", "Linker", "loadout[1]", R"(["Data/Spare", "Data/Nope"])",
                  "cannot be loaded"),
        {"AssetOfAnotherType",
         Hero(R"({"type": "Linker", "weapon": "Data/Ammo"})"),
         {"field weapon", "asset \"Data/Ammo\" is not a Weapon"},
         {{"Data/Ammo.json", kAmmo}}},
        {"AssetFileUnknownType",
         Hero(R"({"type": "Linker", "weapon": "Data/Odd"})"),
         {"object /Hero", "field weapon", "Data/Odd.json", "unknown asset type \"Gizmo\""},
         {{"Data/Odd.json", R"({"kind": "asset", "type": "Gizmo"})"}}},
        {"AssetFileUnknownField",
         Hero(R"({"type": "Linker", "weapon": "Data/Typo"})"),
         {"field weapon", "Data/Typo.json", "unknown field \"dammage\""},
         {{"Data/Typo.json", R"({"kind": "asset", "type": "Weapon", "dammage": 3})"}}},
        {"SceneAsAsset",
         Hero(R"({"type": "Linker", "weapon": "scenes/Good"})"),
         {"field weapon", "loaded by name through the build list"}},
        // click lists
        FieldCase("ClickListFromObject", "Button", "onClick", "{}", "expected a list of method bindings"),
        FieldCase("BindingWithoutMethod", "Button", "onClick[0]", R"([{"target": "/Hero"}])",
                  "needs \"target\""),
        FieldCase("BindingUnknownKey", "Button", "onClick[0]",
                  R"([{"target": "/Hero", "method": "Ping", "args": 1}])", "unknown key \"args\""),
        FieldCase("BindingNoSuchMethod", "Button", "onClick[1]",
                  R"([{"target": "/Hero", "method": "Ping"}, {"target": "/Hero", "method": "Pong"}])",
                  "no component with a bindable method \"Pong\"", click),
        FieldCase("BindingDanglingTarget", "Button", "onClick[0]",
                  R"([{"target": "/Nowhere", "method": "Ping"}])", "no object at \"/Nowhere\""),
        FieldCase("BindingIntFromString", "Button", "onClick[0]",
                  R"([{"target": "/Hero", "method": "SetInt", "arg": "3"}])", "needs a whole-number \"arg\"",
                  click),
        FieldCase("BindingIntTooLarge", "Button", "onClick[0]",
                  R"([{"target": "/Hero", "method": "SetInt", "arg": 3000000000}])", "too large", click),
        FieldCase("BindingUnknownType", "Button", "onClick[0]",
                  R"([{"target": "/Hero", "method": "Ping", "type": "Nope"}])",
                  "unknown component type \"Nope\"", click),
        FieldCase("BindingBoolFromNumber", "Button", "onClick[0]",
                  R"([{"target": "/Hero", "method": "SetBool", "arg": 1}])", "needs true or false", click),
        FieldCase("BindingArgumentForNone", "Button", "onClick[0]",
                  R"([{"target": "/Hero", "method": "Ping", "arg": 1}])", "takes no argument", click),
        {"BindingAssetOfAnotherType",
         Hero(
             R"({"type": "Clicker"}, {"type": "Button", "onClick": [{"target": "/Hero", "method": "Equip", "arg": "Data/Ammo"}]})"),
         {"field onClick[0]", "asset \"Data/Ammo\" is not a Weapon"},
         {{"Data/Ammo.json", kAmmo}}},
        // object properties
        ObjectCase("LayerTooHigh", "layer", "32", "field layer: layer must be between 0 and 31, got 32"),
        ObjectCase("LayerNegative", "layer", "-1", "between 0 and 31"),
        ObjectCase("LayerFromString", "layer", R"("3")", "field layer: expected a whole number"),
        {"EmptyName",
         Bad(R"({"name": "Hero", "children": [{"name": ""}]})"),
         {"object /Hero/?", "\"name\" must be a non-empty string"}},
        ObjectCase("PositionTooShort", "position", "[0, 0]", "field position"),
        ObjectCase("ActiveFromString", "active", R"("no")", "field active"),
        ObjectCase("UnknownObjectKey", "colour", "1", "unknown key \"colour\""),
        ObjectCase("ComponentsNotAList", "components", "{}", "\"components\" must be a list"),
        ObjectCase("ChildrenNotAList", "children", "5", "\"children\" must be a list"),
        {"ObjectNotAnObject",
         Bad(R"({"name": "Hero", "children": [{"name": "Arm"}, 5]})"),
         {"object /Hero/?", "every object must be a JSON object, got the number 5"}},
        {"NameNotAString", Bad(R"({"name": 5})"), {"object /?", "\"name\" must be a non-empty string"}},
        {"UnknownKeyBesideNumericName",
         Bad(R"({"name": 5, "colour": 1})"),
         {"object /?", "unknown key \"colour\""}},
        {"TooDeep", Bad(Nested(80)), {"deeper than 64 levels"}},
        // references
        FieldCase("DanglingReference", "Linker", "target", R"("/Nowhere/Thing")",
                  "no object at \"/Nowhere/Thing\""),
        FieldCase("RelativePathInScene", "Linker", "target", R"("Early")", "relative path \"Early\""),
        FieldCase("LacksComponent", "Linker", "zone", R"("/Early")",
                  "object \"/Early\" has no component HitZone"),
        FieldCase("ListEntryLacksComponent", "Linker", "zones[1]", R"(["/Hero", "/Early"])",
                  "has no component HitZone", R"({"type": "HitZone"}, )"),
        FieldCase("ReferenceIntoTheRunningScene", "Linker", "target", R"("/Keeper")",
                  "no object at \"/Keeper\""),
        // files
        {"MalformedJson", R"({"kind": "scene", "objects": [)", {"malformed JSON"}},
        // The parser alone would stop at the NUL and load the scene before it.
        {"NulByte",
         std::string(R"({"kind": "scene", "objects": []})") + std::string(1, '\0') + "garbage",
         {"malformed JSON", "NUL byte at byte 32"}},
        {"MissingSceneFile", "", {"scenes/Missing.json", "not found"}, {}, "Missing"},
        {"NumberOverflow",
         Hero(R"({"type": "Tuning", "precise": 1e400})"),
         {"malformed JSON", "number overflow"}},
        {"NotASceneFile", Template("{}"), {"a scene file is"}},
        {"KindNotAString", R"({"kind": 5, "objects": []})", {"a scene file is"}},
        {"UnknownTopLevelKey",
         R"({"kind": "scene", "objects": [], "music": "x"})",
         {"unknown key \"music\""}},
        // templates
        {"MissingTemplate",
         Bad(R"({"template": "templates/Ghost", "name": "Copy"})"),
         {"object /Copy", "template \"templates/Ghost\" cannot be loaded"}},
        {"TemplateNotAPath",
         Bad(R"({"template": 5, "name": "Copy"})"),
         {"object /Copy", "\"template\" must be a resource path"}},
        {"NotATemplate",
         Bad(R"({"template": "Data/Ammo", "name": "Copy"})"),
         {"object /Copy", "is not a template"},
         {{"Data/Ammo.json", kAmmo}}},
        {"CopyNameNotAString",
         Bad(R"({"template": "templates/Fine", "name": 5})"),
         {"object /?", "non-empty string"}},
        {"UnknownCopyKey",
         Bad(R"({"template": "templates/Fine", "name": "Copy", "overides": {}})"),
         {"object /Copy", "unknown key \"overides\""}},
        {"AbsolutePathInTemplate",
         Bad(R"({"template": "templates/Abs", "name": "Copy"})"),
         {"object /Copy", "templates/Abs.json", "object /Abs, component Linker, field target",
          "relative to its root"},
         {{"templates/Abs.json",
           Template(R"({"name": "Abs", "components": [{"type": "Linker", "target": "/Early"}]})")}}},
        {"AbsoluteBindingInTemplate",
         Bad(R"({"template": "templates/AbsClick", "name": "Copy"})"),
         {"templates/AbsClick.json", "field onClick[0]", "relative to its root"},
         {{"templates/AbsClick.json", Template(R"({"name": "AbsClick", "components": [{"type": "Clicker"},
                        {"type": "Button", "onClick": [{"target": "/Early", "method": "Ping"}]}]})")}}},
        {"AbsoluteOverrideInTemplate",
         Bad(R"({"template": "templates/Outer", "name": "Copy"})"),
         {"templates/Outer.json", "field target", "relative to its root"},
         {{"templates/Fine.json", kFine},
          {"templates/Outer.json",
           Template(
               R"({"name": "Outer", "children": [{"template": "templates/Fine", "overrides": {"Linker.target": "/Early"}}]})")}}},
        {"DanglingInTemplate",
         Bad(R"({"template": "templates/Dangling", "name": "Copy"})"),
         {"templates/Dangling.json", "field target", "no object \"Nope\""},
         {{"templates/Dangling.json",
           Template(R"({"name": "Dangling", "components": [{"type": "Linker", "target": "Nope"}]})")}}},
        {"TemplateRefersToItself",
         Bad(R"({"template": "templates/Loop", "name": "Copy"})"),
         {"object /Copy", "templates/Loop.json", "refers to itself"},
         {{"templates/Loop.json",
           Template(R"({"name": "Loop", "children": [{"template": "templates/Loop"}]})")}}},
        {"TemplatesReferToEachOther",
         Bad(R"({"template": "templates/Ping", "name": "Copy"})"),
         {"templates/Ping.json", "templates/Pong.json", "refers to itself"},
         {{"templates/Ping.json",
           Template(R"({"name": "Ping", "children": [{"template": "templates/Pong"}]})")},
          {"templates/Pong.json",
           Template(R"({"name": "Pong", "children": [{"template": "templates/Ping"}]})")}}},
        {"TemplateRootIsACopy",
         Bad(R"({"template": "templates/Wrapper", "name": "Copy"})"),
         {"templates/Wrapper.json", "cannot itself be a template copy"},
         {{"templates/Fine.json", kFine},
          {"templates/Wrapper.json", Template(R"({"template": "templates/Fine"})")}}},
        {"TemplateFileUnknownKey",
         Bad(R"({"template": "templates/Odd", "name": "Copy"})"),
         {"templates/Odd.json", "unknown key \"extra\""},
         {{"templates/Odd.json", R"({"kind": "template", "object": {}, "extra": 1})"}}},
        {"TemplateNumberOverflow",
         Bad(R"({"template": "templates/Huge", "name": "Copy"})"),
         {"templates/Huge.json", "number overflow"},
         {{"templates/Huge.json", Template(R"({"name": "Huge", "position": [0, 1e999, 0]})")}}},
        {"TemplateMalformed",
         Bad(R"({"template": "templates/Broken", "name": "Copy"})"),
         {"templates/Broken.json", "malformed JSON"},
         {{"templates/Broken.json", "{"}}},
        // overrides
        OverrideCase("OverrideSyntax", R"({"Healthhp": 1})",
                     {"object /Copy", "must read [Child/Path:]Type.field"}),
        OverrideCase("OverrideMissingChild", R"({"Nowhere:Health.hp": 1})",
                     {"object /Copy", "no child \"Nowhere\""}),
        OverrideCase("OverrideMissingComponent", R"({"HitZone.multiplier": 2})",
                     {"object /Copy", "has no component HitZone"}),
        OverrideCase("OverrideOnChildMissingComponent", R"({"Part:Health.hp": 1})",
                     {"object /Copy/Part", "has no component Health"}),
        OverrideCase("OverrideUnknownField", R"({"Health.mana": 1})",
                     {"object /Copy", "component Health", "field mana", "unknown field"}),
        OverrideCase("OverrideWrongValue", R"({"Health.hp": "lots"})",
                     {"object /Copy", "field hp", "expected a number"}),
        OverrideCase("OverrideDanglingReference", R"({"Linker.target": "/Nowhere"})",
                     {"object /Copy", "component Linker", "field target", "no object at \"/Nowhere\""}),
        OverrideCase("OverridesNotAnObject", R"(["Health.hp"])",
                     {"object /Copy", "\"overrides\" must be an object"}),
    };
}

// gtest builds a new fixture object for each row, so a row starts with its own world and content
// directory and cannot see files or objects left by another.
class SceneErrors : public enginetest::EngineTest, public ::testing::WithParamInterface<Case> {
protected:
    // The types have to be known before the first load, since the loader looks up component and
    // asset types by name.
    SceneErrors() { RegisterSceneTypes(world.types); }
    // A member, not a local, so it lasts as long as the fixture and its files are there for both
    // loads.
    TempContent dir;
};

// Gets a good scene running, clears the journal and the log, then loads the bad one. Whatever the
// two records hold afterwards was caused by the failed load, and a last Step shows that the old
// scene still runs.
TEST_P(SceneErrors, FailWithOneMessageAndKeepTheRunningScene) {
    const Case& c = GetParam();
    dir.Write(
        "scenes/Good.json",
        R"({"kind": "scene", "objects": [{"name": "Keeper", "components": [{"type": "Probe", "tag": "good"}]}]})");
    // Written for every row. Fine is the template behind the override rows, and Spare is a valid
    // Weapon that lets AssetListMissingEntry pass entry 0 and fail on entry 1.
    dir.Write("templates/Fine.json", kFine);
    dir.Write("Data/Spare.json", R"({"kind": "asset", "type": "Weapon"})");
    // An empty text leaves the file out, as MissingSceneFile needs.
    if (!c.scene.empty()) dir.Write("scenes/Bad.json", c.scene);
    for (const auto& [file, text] : c.files) dir.Write(file, text);
    world.SetContentRoot(dir.Root());
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneNow("Good")));
    // Runs the first frame now, so that one-time start-up calls are recorded before the journal is
    // emptied. Otherwise they would turn up in the exact list compared at the end.
    world.Step();
    // Held across the failed load and checked again after it. A new lookup by name would also
    // accept a rebuilt Keeper.
    engine::Ref<engine::GameObject> keeper = world.Find("Keeper");
    ASSERT_TRUE(keeper);
    journal.Take();
    // Makes the error count and the first entry below speak for the bad load alone.
    world.log.ClearEntries();

    const engine::Result<void> loaded = world.LoadSceneNow(c.load);
    EXPECT_FALSE(loaded);

    // Fatal, because the lines below read the first entry. The streamed text is evaluated only on
    // failure, and that includes a count of zero, so it must test for an empty log before calling
    // front().
    ASSERT_EQ(world.log.ErrorCount(), 1)
        << (world.log.Entries().empty() ? std::string("the load logged nothing")
                                        : world.log.Entries().front().text);
    const std::string& message = world.log.Entries().front().text;
    // The caller's Result and the log have to carry the same text, so either one is enough to find
    // the fault.
    EXPECT_EQ(message, loaded.Error());
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    // Built from the row's load name, so it also holds for the row that asks for Missing.
    EXPECT_NE(message.find("scenes/" + c.load + ".json"), std::string::npos) << message;
    for (const std::string& f : c.fragments) EXPECT_NE(message.find(f), std::string::npos) << message;
    // A line here means that an object of the bad scene was woken or that Keeper was disturbed.
    // front() runs only when the check fails, which is when there is a line to show.
    EXPECT_TRUE(journal.lines.empty()) << "woken: " << journal.lines.front();

    EXPECT_EQ(world.ActiveScene().Name(), "Good");
    EXPECT_TRUE(keeper);
    // Keeper is the only object in Good, so leftovers of the failed load, such as Early, would
    // push the count above 1.
    int objects = 0;
    world.ForEachObject([&](engine::GameObject&) { ++objects; });
    EXPECT_EQ(objects, 1);
    world.Step();
    // Exactly one ordinary frame for Keeper, in this order. A repeated start-up call or a line
    // tagged "bad" would break the match.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"good.Update", "good.LateUpdate", "good.OnGUI"}));
}

// The lambda names each instance after its row, so a failure shows the row's name and not its
// index, and a single row can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Table, SceneErrors, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

using SceneErrorsDeferred = enginetest::EngineTest;

TEST_F(SceneErrorsDeferred, BadSceneRequestedInAFrameKeepsTheRunningScene) {
    // Stated as its own test because the request path goes through the end of the frame.
    TempContent dir;
    // Done by hand because this suite uses EngineTest directly and has no constructor of its own
    // to do it.
    RegisterSceneTypes(world.types);
    // This Probe has no tag, and its journal lines are expected under the object's name, as in
    // "Keeper.LateUpdate" below.
    dir.Write("scenes/Good.json",
              R"({"kind": "scene", "objects": [{"name": "Keeper", "components": [{"type": "Probe"}]}]})");
    // Hero also puts Early in front, whose Probe would record "bad.Awake" if the scene were woken
    // before the bad hp value was noticed.
    dir.Write("scenes/Bad.json", Hero(R"({"type": "Health", "hp": "full"})"));
    world.SetContentRoot(dir.Root());
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneNow("Good")));
    world.Step();
    engine::Ref<engine::GameObject> keeper = world.Find("Keeper");
    // Drops the lines of the first frame, so the counts below cover only the frame in which the
    // request is made.
    journal.Take();
    // Only places the request; the load is attempted during the Step that follows. The reason for
    // the failure is therefore read from LastLoadError, not from a returned Result.
    world.LoadScene("Bad");
    world.Step();
    EXPECT_EQ(world.ActiveScene().Name(), "Good");
    EXPECT_TRUE(keeper);
    // The log is not cleared in this test, so a count of 1 also means that loading Good and
    // running its first frame logged no error.
    EXPECT_EQ(world.log.ErrorCount(), 1);
    EXPECT_NE(world.LastLoadError().find("field hp"), std::string::npos) << world.LastLoadError();
    EXPECT_EQ(journal.Count("bad.Awake"), 0);
    // The old scene must not be shut down before the new one has proved loadable; an OnDisable
    // here would mean it was.
    EXPECT_EQ(journal.Count("Keeper.OnDisable"), 0);
    // The frame that held the request still ran its late phase for Keeper, and did so once.
    EXPECT_EQ(journal.Count("Keeper.LateUpdate"), 1);
}

}  // namespace
}  // namespace scenetest
