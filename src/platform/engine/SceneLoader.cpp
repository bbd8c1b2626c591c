/*
 * Builds object trees, templates and data assets from parsed JSON. One pass creates objects, adds
 * components and sets fields; method bindings are only queued as fix-ups, which run once the whole
 * tree exists. A LoadContext travels through each build with the current place for messages, the
 * queue and the first error, and the build stops when that error is set. Templates use the same
 * builder twice over: for a trial copy when their file is loaded, and again for each real copy. A
 * new way to build something has to run the fix-ups last, or its bindings stay unconnected.
 */
#include "platform/engine/SceneLoader.h"

#include <fstream>
#include <set>
#include <sstream>

#include "platform/engine/Reflect.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"

namespace engine {

// ---------------------------------------------------------------- LoadContext

std::string LoadContext::Where() const {
    // Empty parts are left out, so the text grows with what is known, for example "a.json: object
    // /Tank/Gun, component Weapon, field ammo".
    std::string w = file;
    if (!objectPath.empty()) w += ": object " + objectPath;
    if (!component.empty()) w += ", component " + component;
    if (!field.empty()) w += ", field " + field;
    return w;
}

// Keeps the first error only, since later ones tend to follow from it. The place is read at the
// moment of the call, so callers set objectPath, component and field beforehand. The result is
// false so that a decoder can write `return ctx.Fail(...)`.
bool LoadContext::Fail(const std::string& what) {
    if (error.empty()) error = Where() + ": " + what;
    return false;
}

// Knows three forms of path: empty or "." is the root of the current template copy, a path without
// a leading slash is searched below that root, and one with a slash starts at the scene roots.
// Each null result comes with a recorded error, so callers need not add their own.
GameObject* LoadContext::Resolve(const std::string& path) {
    if (path.empty() || path == ".") {
        if (localRoot) return localRoot;
        Fail("empty object path");
        return nullptr;
    }
    if (path[0] != '/') {
        if (!localRoot) {
            Fail("relative path \"" + path +
                 "\" outside a template copy; start it with / from the scene root");
            return nullptr;
        }
        Transform* t = localRoot->transform().Find(path);
        if (!t) {
            Fail("no object \"" + path + "\" under " + localRoot->Path());
            return nullptr;
        }
        return &t->gameObject();
    }
    // For "/Enemies/Boss/Gun" `first` is "Enemies" and Find gets "Boss/Gun". For "/Enemies" there
    // is no second slash, `first` takes the whole rest and the root itself is the answer.
    const std::string rest = path.substr(1);
    const std::size_t slash = rest.find('/');
    const std::string first = rest.substr(0, slash);
    // The scene being built goes first, so its objects win over persistent ones of the same path.
    for (Scene* s : {scene, &world.PersistentScene()}) {
        if (!s) continue;
        for (GameObject* root : s->Roots()) {
            // Roots may share a name: when one of them lacks the rest of the path, the search goes
            // on to the next.
            if (root->Name() != first) continue;
            Transform* t = slash == std::string::npos ? &root->transform()
                                                      : root->transform().Find(rest.substr(slash + 1));
            if (t) return &t->gameObject();
        }
    }
    Fail("no object at \"" + path + "\"");
    return nullptr;
}

// Picks the first component, in the object's own order, whose type has the method. When an object
// has several that fit, a type name narrows the choice. On failure an error is recorded, and
// `component` and `method` must not be used.
bool LoadContext::ResolveBinding(const std::string& path, const std::string& typeName,
                                 const std::string& methodName, Component*& component,
                                 const MethodInfo*& method) {
    GameObject* go = Resolve(path);
    if (!go) return false;
    // "type" names the component's registered type or a base of it.
    const TypeInfo* wanted = nullptr;
    if (!typeName.empty()) {
        wanted = world.types.Find(typeName);
        if (!wanted || wanted->kind != TypeInfo::Kind::Component)
            return Fail("unknown component type \"" + typeName + "\"");
    }
    component = nullptr;
    method = nullptr;
    for (const auto& candidate : go->Components()) {
        const TypeInfo* ti = candidate->GetTypeInfo();
        if (!ti || (wanted && !ti->IsA(*wanted))) continue;
        if (const MethodInfo* m = ti->FindMethod(methodName)) {
            component = candidate.get();
            method = m;
            return true;
        }
    }
    return Fail("object \"" + path + "\" has no component" + (typeName.empty() ? "" : " " + typeName) +
                " with a bindable method \"" + methodName + "\"");
}

// Ties the fix-ups queued from index `from` onwards to one field of one target, through a flag
// they share. Claiming the same field again turns the older flag off, and its wrappers then report
// success without doing anything. For example, a template's value queues entry 0 and a copy's
// override queues entry 1: the second claim, with `from` = 1, silences entry 0, and only entry 1
// binds.
void LoadContext::ClaimFixups(const void* target, const std::string& fieldName, std::size_t from) {
    std::shared_ptr<bool>& current = fieldFixups[{target, fieldName}];
    if (current) *current = false;  // the earlier value's fix-ups never run
    current = std::make_shared<bool>(true);
    for (std::size_t i = from; i < fixups.size(); ++i) {
        // Moved out first, because the wrapper that takes it over is stored back into the same
        // slot.
        std::function<bool(LoadContext&)> inner = std::move(fixups[i]);
        fixups[i] = [alive = current, inner = std::move(inner)](LoadContext& c) {
            return !*alive || inner(c);
        };
    }
}

// A null result means the error is already recorded at the current place, so callers only test the
// pointer.
Asset* LoadContext::LoadAsset(const std::string& path) {
    Result<Asset*> a = world.resources.LoadAny(path);
    if (!a) Fail("asset \"" + path + "\" cannot be loaded: " + a.Error());
    return a.ValueOr(nullptr);
}

std::string DumpForMessage(const nlohmann::json& v) {
    // Data built in code may hold strings that are not UTF-8; a message about them must not throw.
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Strings and numbers are quoted in the message, while lists and objects are only named by kind,
// which keeps it short however large they are.
std::string DescribeJson(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::string:
            return "the string " + DumpForMessage(v);
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "the number " + DumpForMessage(v);
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "an unreadable value";
    }
}

namespace detail {

// Needs room for `n` floats at `out` and takes a list of exactly that length. Entries are written
// as they are read, so a failure can leave `out` partly changed: [1, 2, "x"] with n = 3 stores 1
// and 2, then fails on entry 2.
bool DecodeFloats(const nlohmann::json& j, float* out, int n, LoadContext& ctx) {
    if (!j.is_array() || int(j.size()) != n)
        return ctx.Fail("expected a list of " + std::to_string(n) + " numbers, got " + DescribeJson(j));
    for (int i = 0; i < n; ++i) {
        if (!j[std::size_t(i)].is_number())
            return ctx.Fail("expected a list of " + std::to_string(n) + " numbers, entry " +
                            std::to_string(i) + " is " + DescribeJson(j[std::size_t(i)]));
        out[i] = j[std::size_t(i)].get<float>();
    }
    return true;
}

// Takes "#RRGGBB", "#RRGGBBAA", or a list of three or four numbers. Alpha is 1 where the data
// gives none. Numbers in a list are stored as they stand, without the division by 255 that the hex
// digits get.
bool DecodeColor(const nlohmann::json& j, math::Vector4& out, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {0, 0, 0, 1};
            // Each round reads the two digits after index `i`, which steps by 2 past the "#". For
            // "#FF8000" `i` is 0, 2 and 4: "FF" gives 15 * 16 + 15 = 255, so 1.0, "80" gives 128 /
            // 255, about 0.502, and "00" gives 0. With nine characters a fourth round replaces the
            // default alpha.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
                if (hi < 0 || lo < 0) return ctx.Fail("bad colour \"" + s + "\": use #RRGGBB or #RRGGBBAA");
                c[i / 2] = float(hi * 16 + lo) / 255.0f;
            }
            out = {c[0], c[1], c[2], c[3]};
            return true;
        }
        return ctx.Fail("bad colour \"" + s + "\": use #RRGGBB or #RRGGBBAA");
    }
    if (j.is_array() && j.size() == 3) {
        // The numbers are written through the address of `x`, which relies on the vector's members
        // lying next to each other in the order x, y, z, w.
        if (!DecodeFloats(j, &out.x, 3, ctx)) return false;
        out.w = 1.0f;
        return true;
    }
    // Other shapes end up here as well, so a list of two numbers or an object is reported as not
    // being a list of 4 numbers.
    return DecodeFloats(j, &out.x, 4, ctx);
}

// Checks the shape of the binding at once but leaves the target, the method and the argument to a
// fix-up, because the target object may not have been built yet. The fix-up keeps the address of
// `list`, which therefore must not move or die before the fix-ups have run.
bool DecodeBinding(const nlohmann::json& j, ActionList& list, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("target") || !j["target"].is_string() || !j.contains("method") ||
        !j["method"].is_string())
        return ctx.Fail("a method binding needs \"target\" (an object path) and \"method\" (a name)");
    // A misspelt optional key would otherwise pass unnoticed, and the binding would run without
    // its argument or its type.
    for (const auto& [key, value] : j.items())
        if (key != "target" && key != "method" && key != "type" && key != "arg")
            return ctx.Fail("unknown key \"" + key + "\" in a method binding");
    const std::string path = j["target"].get<std::string>();
    const std::string methodName = j["method"].get<std::string>();
    std::string typeName;
    if (j.contains("type")) {
        if (!j["type"].is_string()) return ctx.Fail("\"type\" of a binding must be a type name");
        typeName = j["type"].get<std::string>();
    }
    // A path from the scene root would depend on the scene each copy is put in, so the template
    // could not stand on its own.
    if (ctx.inTemplate && !path.empty() && path[0] == '/')
        return ctx.Fail("a template may only refer inside itself: use a path relative to its root, not \"" +
                        path + "\"");
    // A missing argument becomes null, so for a method without parameters leaving "arg" out and
    // writing null mean the same.
    const nlohmann::json arg = j.contains("arg") ? j["arg"] : nlohmann::json();
    ActionList* target = &list;
    // By the time the fix-up runs the context has moved on to other objects, so the present place
    // is saved here and restored there.
    const LoadContext::Location where = ctx.Save();
    ctx.fixups.push_back([target, path, methodName, typeName, arg, where](LoadContext& c) {
        c.Restore(where);
        Component* comp = nullptr;
        const MethodInfo* method = nullptr;
        if (!c.ResolveBinding(path, typeName, methodName, comp, method)) return false;
        BoundArg bound;
        bound.kind = method->arg;
        // The kind the method declares decides what the data may hold, and nothing is converted
        // from one kind to another except a whole number given for a float.
        switch (method->arg) {
            case BoundArg::Kind::None:
                if (!arg.is_null()) return c.Fail("method \"" + methodName + "\" takes no argument");
                break;
            case BoundArg::Kind::Int:
                // The test looks at how the number is written: 3 passes, 3.0 is a floating-point
                // value to the JSON library and is refused.
                if (!arg.is_number_integer())
                    return c.Fail("method \"" + methodName + "\" needs a whole-number \"arg\"");
                if (!FieldCodec<int>::Decode(arg, bound.intValue, c)) return false;  // range
                break;
            case BoundArg::Kind::Float:
                if (!arg.is_number()) return c.Fail("method \"" + methodName + "\" needs a number \"arg\"");
                if (!FieldCodec<float>::Decode(arg, bound.floatValue, c)) return false;  // range
                break;
            case BoundArg::Kind::Bool:
                if (!arg.is_boolean())
                    return c.Fail("method \"" + methodName + "\" needs true or false as \"arg\"");
                bound.boolValue = arg.get<bool>();
                break;
            case BoundArg::Kind::String:
                if (!arg.is_string()) return c.Fail("method \"" + methodName + "\" needs a string \"arg\"");
                bound.stringValue = arg.get<std::string>();
                break;
            case BoundArg::Kind::Asset: {
                if (!arg.is_string())
                    return c.Fail("method \"" + methodName + "\" needs a resource path as \"arg\"");
                bound.asset = c.LoadAsset(arg.get<std::string>());
                if (!bound.asset) return false;
                // A method without this check takes an asset of whatever type.
                if (method->acceptsAsset && !method->acceptsAsset(*bound.asset)) {
                    // The asset type may have been registered after the method: look its name up now.
                    const TypeInfo* want = c.world.types.Find(method->assetTypeId);
                    const std::string wantName =
                        want ? want->name : (method->assetType.empty() ? "fitting asset" : method->assetType);
                    return c.Fail("asset \"" + arg.get<std::string>() + "\" is not a " + wantName);
                }
                break;
            }
        }
        // The listener keeps a Ref instead of the bare pointer and asks it at each call; when the
        // Ref gives null, the call does nothing. The argument is captured by value, so it does not
        // depend on the JSON data staying around.
        Ref<Component> ref(comp);
        target->AddListener([ref, method, bound] {
            if (Component* p = ref.Get()) method->invoke(*p, bound);
        });
        return true;
    });
    return true;
}

}  // namespace detail

// ---------------------------------------------------------------- building

namespace scene_loader {

namespace {

const std::set<std::string> kObjectKeys = {"name",     "active", "layer",      "position",
                                           "rotation", "scale",  "components", "children"};
// The presence of "template" selects this set instead of the one above. Only a copy can have
// "overrides", as they change components that the template brought along.
const std::set<std::string> kInstanceKeys = {"template", "name",  "active",    "layer",      "position",
                                             "rotation", "scale", "overrides", "components", "children"};

/// The name an object's data gives, for messages before the object exists: "?" when it has no
/// usable name (missing, empty or not a string), so that a bad name never stops the message itself.
std::string NameForMessage(const nlohmann::json& data) {
    if (data.is_object())
        if (auto it = data.find("name");
            it != data.end() && it->is_string() && !it->get<std::string>().empty())
            return it->get<std::string>();
    return "?";
}

// Walks the JSON data and creates the objects it describes, reporting through the shared context.
// A non-null object does not mean success: once an object exists it is returned even when a later
// step fails, so callers have to test `ctx.error` as well.
class Builder {
public:
    Builder(World& w, LoadContext& c) : world(w), ctx(c) {}

    GameObject* BuildObject(const nlohmann::json& data, Scene* scene, GameObject* parent, int depth);
    GameObject* BuildTemplateRoot(const Template& tpl, Scene* scene, GameObject* parent, int depth);

private:
    GameObject* BuildInstance(const nlohmann::json& data, Scene* scene, GameObject* parent, int depth);
    bool ApplyObjectProperties(GameObject& go, const nlohmann::json& data);
    bool AddComponents(GameObject& go, const nlohmann::json& list);
    bool AddChildren(GameObject& go, const nlohmann::json& list, Scene* scene, int depth);
    bool ApplyOverrides(GameObject& root, const nlohmann::json& overrides);
    bool SetField(Component& c, const std::string& name, const nlohmann::json& value);
    // Gives the path an object would have before it is created: "/Gun" without a parent,
    // "/Tank/Gun" under one at "/Tank".
    std::string ChildPath(GameObject* parent, const std::string& name) const {
        return (parent ? parent->Path() : std::string()) + "/" + name;
    }

    World& world;
    LoadContext& ctx;
};

// Checks the data first and creates the object after, so that null means nothing was made.
// Properties come before components and components before children; each child repeats the same
// steps one level deeper.
GameObject* Builder::BuildObject(const nlohmann::json& data, Scene* scene, GameObject* parent, int depth) {
    // Bounds the recursion. Top-level objects have depth 0, so a depth equal to the limit is still
    // accepted. A template copy uses up one level more, as its root is built at depth + 1.
    if (depth > kMaxDepth) {
        ctx.Fail("objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return nullptr;
    }
    if (!data.is_object()) {
        ctx.objectPath = ChildPath(parent, "?");
        ctx.component.clear();
        ctx.field.clear();
        ctx.Fail("every object must be a JSON object, got " + DescribeJson(data));
        return nullptr;
    }
    // Has to come before the key check below, because a copy allows keys that a plain object does
    // not.
    if (data.contains("template")) return BuildInstance(data, scene, parent, depth);
    for (const auto& [key, value] : data.items())
        if (!kObjectKeys.count(key)) {
            ctx.objectPath = ChildPath(parent, NameForMessage(data));
            ctx.component.clear();
            ctx.field.clear();
            ctx.Fail("unknown key \"" + key +
                     "\" (an object has name, active, layer, position, rotation, scale, "
                     "components, children, or template for a template copy)");
            return nullptr;
        }
    std::string name = "GameObject";
    if (data.contains("name")) {
        if (!data["name"].is_string() || data["name"].get<std::string>().empty()) {
            ctx.objectPath = ChildPath(parent, "?");
            ctx.Fail("\"name\" must be a non-empty string");
            return nullptr;
        }
        name = data["name"].get<std::string>();
    }
    GameObject* go = world.NewObject(name, scene, parent);
    ctx.objectPath = go->Path();
    ctx.component.clear();
    ctx.field.clear();
    // From here on a failure returns the half-built object, since the caller still has to list it
    // among the scene's roots or destroy it.
    if (!ApplyObjectProperties(*go, data)) return go;
    if (data.contains("components") && !AddComponents(*go, data["components"])) return go;
    if (data.contains("children") && !AddChildren(*go, data["children"], scene, depth)) return go;
    return go;
}

// Overwrites the file, the template flag and the local root in the context without putting them
// back. A caller that goes on using the context saves its place before and restores it after, as
// BuildInstance does.
GameObject* Builder::BuildTemplateRoot(const Template& tpl, Scene* scene, GameObject* parent, int depth) {
    // The root is built on its own first so that the relative references of every field in the
    // template, the root's own included, resolve against this copy.
    ctx.file = tpl.File();
    ctx.inTemplate = true;
    // Cleared so that nothing can resolve against an enclosing copy while this one's root does not
    // exist yet.
    ctx.localRoot = nullptr;
    const nlohmann::json& data = tpl.Data();
    if (!data.is_object()) {
        ctx.Fail("a template's \"object\" must be a JSON object");
        return nullptr;
    }
    if (data.contains("template")) {
        ctx.Fail("a template's root cannot itself be a template copy; put the copy under a root object");
        return nullptr;
    }
    // Works on a copy of the data, because the template's own is needed whole for the components
    // and children below and for later copies.
    nlohmann::json rootData = data;
    rootData.erase("children");
    rootData.erase("components");
    GameObject* root = BuildObject(rootData, scene, parent, depth);
    if (!root || !ctx.error.empty()) return root;
    ctx.localRoot = root;
    if (data.contains("components") && !AddComponents(*root, data["components"])) return root;
    // The result needs no test: a failure is recorded in the context, and the root is returned
    // either way.
    if (data.contains("children")) AddChildren(*root, data["children"], scene, depth);
    return root;
}

// Builds the template's content first and then lays the copy's own entries over it, so the copy
// has the last word. For a template with layer 3 and a copy that says layer 5 the object ends up
// with 5; a copy that says nothing keeps 3.
GameObject* Builder::BuildInstance(const nlohmann::json& data, Scene* scene, GameObject* parent, int depth) {
    ctx.objectPath = ChildPath(parent, NameForMessage(data));
    ctx.component.clear();
    ctx.field.clear();
    for (const auto& [key, value] : data.items())
        if (!kInstanceKeys.count(key)) {
            ctx.Fail("unknown key \"" + key +
                     "\" in a template copy (it has template, name, active, layer, "
                     "position, rotation, scale, overrides, components, children)");
            return nullptr;
        }
    if (!data["template"].is_string()) {
        ctx.Fail("\"template\" must be a resource path such as \"templates/Soldier\"");
        return nullptr;
    }
    const std::string path = data["template"].get<std::string>();
    // This call also ends cycles. While a template's file is loading, its trial copy gets here for
    // each nested template; one that leads back to the first file finds that path marked as in
    // progress and fails with "refers to itself".
    Result<Asset*> asset = world.resources.LoadAny(path);
    // Gives null both for a failed load and for an asset of another type; the message below tells
    // the two apart by testing `asset`.
    auto* tpl = dynamic_cast<Template*>(asset.ValueOr(nullptr));
    if (!tpl) {
        ctx.Fail(asset ? "\"" + path + "\" is not a template"
                       : "template \"" + path + "\" cannot be loaded: " + asset.Error());
        return nullptr;
    }
    // Taken before the template is built, which moves the context into the template's file.
    const LoadContext::Location outer = ctx.Save();
    GameObject* root = BuildTemplateRoot(*tpl, scene, parent, depth + 1);
    if (!root || !ctx.error.empty()) return root;
    // What the copy itself says is read in the outer document; relative paths there start at the copy.
    ctx.Restore(outer);
    ctx.localRoot = root;
    if (data.contains("name")) {
        if (!data["name"].is_string() || data["name"].get<std::string>().empty()) {
            ctx.Fail("\"name\" must be a non-empty string");
            return root;
        }
        // Renamed before the path is read below, so later messages show the copy's name and not
        // the template's.
        root->SetName(data["name"].get<std::string>());
    }
    ctx.objectPath = root->Path();
    if (!ApplyObjectProperties(*root, data)) return root;
    // Overrides come before the copy's own components and children, so they reach only what the
    // template supplied.
    if (data.contains("overrides") && !ApplyOverrides(*root, data["overrides"])) return root;
    if (data.contains("components") && !AddComponents(*root, data["components"])) return root;
    if (data.contains("children") && !AddChildren(*root, data["children"], scene, depth)) return root;
    // The next object of the outer document must start from the outer place again. The failing
    // returns above can skip this, as the build goes no further after an error.
    ctx.Restore(outer);
    return root;
}

// Touches only what the data names, which is why it serves new objects and template copies alike.
// `ctx.field` is set ahead of each decode so that a decoder's message names the right key. Values
// decoded before a failure stay applied.
bool Builder::ApplyObjectProperties(GameObject& go, const nlohmann::json& data) {
    ctx.component.clear();
    ctx.field.clear();
    if (data.contains("active")) {
        ctx.field = "active";
        bool active = true;
        if (!FieldCodec<bool>::Decode(data["active"], active, ctx)) return false;
        go.SetActive(active);  // the scene is not live yet: only the flag changes
    }
    if (data.contains("layer")) {
        ctx.field = "layer";
        int layer = 0;
        if (!FieldCodec<int>::Decode(data["layer"], layer, ctx)) return false;
        if (layer < 0 || layer > 31)
            return ctx.Fail("layer must be between 0 and 31, got " + std::to_string(layer));
        go.SetLayer(layer);
    }
    if (data.contains("position")) {
        ctx.field = "position";
        math::Vector3 p{};
        if (!FieldCodec<math::Vector3>::Decode(data["position"], p, ctx)) return false;
        go.transform().SetLocalPosition(p);
    }
    if (data.contains("rotation")) {
        ctx.field = "rotation";
        math::Quaternion q{};
        if (!FieldCodec<math::Quaternion>::Decode(data["rotation"], q, ctx)) return false;
        go.transform().SetLocalRotation(q);
    }
    if (data.contains("scale")) {
        ctx.field = "scale";
        math::Vector3 s{};
        if (!FieldCodec<math::Vector3>::Decode(data["scale"], s, ctx)) return false;
        go.transform().SetLocalScale(s);
    }
    ctx.field.clear();
    return true;
}

// Adds the components in list order and fills each one before the next is added. Their fields may
// not count on that for references, which are bound only when the fix-ups run.
bool Builder::AddComponents(GameObject& go, const nlohmann::json& list) {
    ctx.objectPath = go.Path();
    ctx.component.clear();
    ctx.field.clear();
    if (!list.is_array()) return ctx.Fail("\"components\" must be a list, got " + DescribeJson(list));
    for (const auto& entry : list) {
        ctx.component.clear();
        ctx.field.clear();
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            return ctx.Fail("every component needs a \"type\" naming a registered component");
        const std::string typeName = entry["type"].get<std::string>();
        ctx.component = typeName;
        const TypeInfo* info = world.types.Find(typeName);
        if (!info || info->kind != TypeInfo::Kind::Component)
            return ctx.Fail("unknown component type \"" + typeName + "\"");
        Component* c = info->addTo(go);
        // The JSON library keeps an object's keys sorted, so fields are set in alphabetical order
        // and not as the file lists them; a setter must not depend on another field having been
        // set first. "type" and "enabled" are handled here and never reach SetField.
        for (const auto& [key, value] : entry.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                ctx.field = "enabled";
                bool on = true;
                if (!FieldCodec<bool>::Decode(value, on, ctx)) return false;
                c->SetEnabled(on);  // not live yet: only the flag changes
                continue;
            }
            if (!SetField(*c, key, value)) return false;
        }
    }
    ctx.component.clear();
    ctx.field.clear();
    return true;
}

// The one way in for component fields, used for component entries and for overrides alike, so that
// both get the same checks and the same handling of replaced references.
bool Builder::SetField(Component& c, const std::string& name, const nlohmann::json& value) {
    ctx.field = name;
    const TypeInfo* info = c.GetTypeInfo();
    const FieldInfo* f = info ? info->FindField(name) : nullptr;
    if (!f) {
        std::string known;
        // Starts at the component's own type and goes up through its bases, so the message lists
        // inherited fields last.
        for (const TypeInfo* t = info; t; t = t->base)
            for (const FieldInfo& fi : t->fields) known += (known.empty() ? "" : ", ") + fi.name;
        return ctx.Fail("unknown field \"" + name + "\"" +
                        (known.empty() ? " (this type has no fields)" : " (fields: " + known + ")"));
    }
    // A field set twice (a template's value, then a copy's override) keeps only the last value's
    // reference fix-ups.
    const std::size_t firstFixup = ctx.fixups.size();
    // The setter may queue fix-ups. Those from `firstFixup` onwards are its own; counting after
    // the call would miss them, and a replaced value would still be bound.
    const bool ok = f->set(c, value, ctx);
    ctx.ClaimFixups(&c, name, firstFixup);
    return ok;
}

bool Builder::AddChildren(GameObject& go, const nlohmann::json& list, Scene* scene, int depth) {
    if (!list.is_array()) {
        ctx.objectPath = go.Path();
        ctx.component.clear();
        ctx.field.clear();
        return ctx.Fail("\"children\" must be a list, got " + DescribeJson(list));
    }
    for (const auto& child : list) {
        GameObject* c = BuildObject(child, scene, &go, depth + 1);
        // Both tests are needed, because a child that failed after it was created comes back
        // non-null with the error set.
        if (!c || !ctx.error.empty()) return false;
    }
    return true;
}

// Changes fields on components that already exist below the copy's root. A key such as
// "Body/Gun:Weapon.ammo" splits into the child path "Body/Gun", the type "Weapon" and the field
// "ammo"; without a colon the root itself is meant.
bool Builder::ApplyOverrides(GameObject& root, const nlohmann::json& overrides) {
    if (!overrides.is_object())
        return ctx.Fail("\"overrides\" must be an object of \"[Child/Path:]Type.field\": value entries");
    for (const auto& [key, value] : overrides.items()) {
        ctx.objectPath = root.Path();
        ctx.component.clear();
        ctx.field.clear();
        std::string childPath, rest = key;
        if (const std::size_t colon = key.find(':'); colon != std::string::npos) {
            childPath = key.substr(0, colon);
            rest = key.substr(colon + 1);
        }
        // The first dot separates type and field, so a type name here cannot contain one: "A.b.c"
        // means the field "b.c" of "A". Keys such as ".ammo" and "Weapon." are refused because one
        // half is empty.
        const std::size_t dot = rest.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size())
            return ctx.Fail("override \"" + key + "\" must read [Child/Path:]Type.field");
        const std::string typeName = rest.substr(0, dot), fieldName = rest.substr(dot + 1);
        GameObject* target = &root;
        if (!childPath.empty()) {
            Transform* t = root.transform().Find(childPath);
            if (!t)
                return ctx.Fail("override \"" + key + "\": no child \"" + childPath + "\" in the template");
            target = &t->gameObject();
        }
        // Moved on to the child before the component is looked up, so that a missing component is
        // reported at the object that lacks it.
        ctx.objectPath = target->Path();
        ctx.component = typeName;
        Component* c = target->GetComponentByType(typeName);
        if (!c) return ctx.Fail("override \"" + key + "\": the object has no component " + typeName);
        if (fieldName == "enabled") {
            bool on = true;
            ctx.field = "enabled";
            if (!FieldCodec<bool>::Decode(value, on, ctx)) return false;
            c->SetEnabled(on);  // not live yet, so this only records the flag
            continue;
        }
        if (!SetField(*c, fieldName, value)) return false;
    }
    return true;
}

// Runs the fix-ups in the order they were queued and stops at the first that fails. The final test
// catches an error recorded by a fix-up that returned true all the same.
bool RunFixups(LoadContext& ctx) {
    for (std::size_t i = 0; i < ctx.fixups.size(); ++i)
        if (!ctx.fixups[i](ctx)) return false;
    return ctx.error.empty();
}

}  // namespace

Result<nlohmann::json> ReadJsonFile(const std::string& file) {
    // Opened in binary mode so that the byte positions in parse errors match the file on platforms
    // that would translate line ends.
    std::ifstream in(file, std::ios::binary);
    if (!in) return Result<nlohmann::json>::Fail(file + ": file not found or not readable");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return ParseJsonText(buffer.str(), file);
}

Result<nlohmann::json> ParseJsonText(const std::string& text, const std::string& file) {
    using Parsed = Result<nlohmann::json>;
    // The parser stops at a NUL byte and would take what follows it for the end of the file.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        return Parsed::Fail(file + ": malformed JSON: a NUL byte at byte " + std::to_string(nul));
    // The parse error derives from the library's general exception, so its handler stands first;
    // the other way round the byte position would be lost.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return Parsed::Fail(file + ": malformed JSON at byte " + std::to_string(e.byte) + ": " + e.what());
    } catch (const nlohmann::json::exception& e) {
        // The parser reports some problems (a number too large for a double) with other exceptions.
        return Parsed::Fail(file + ": malformed JSON: " + e.what());
    }
}

// Checks the outline of the file, builds the objects in list order and connects them at the end. A
// failure does not undo what was built: the objects made so far remain in the scene, for the
// caller to deal with.
Result<void> BuildScene(World& world, Scene& scene, const nlohmann::json& data, const std::string& file) {
    LoadContext ctx(world);
    ctx.file = file;
    ctx.scene = &scene;
    const auto kind = data.is_object() ? data.find("kind") : data.end();
    if (!data.is_object() || kind == data.end() || !kind->is_string() ||
        kind->get<std::string>() != "scene" || !data.contains("objects") || !data["objects"].is_array())
        return Result<void>::Fail(file + ": a scene file is {\"kind\": \"scene\", \"objects\": [...]}");
    for (const auto& [key, value] : data.items())
        if (key != "kind" && key != "objects")
            return Result<void>::Fail(file + ": unknown key \"" + key + "\" in a scene file");
    Builder b(world, ctx);
    for (const auto& obj : data["objects"]) {
        GameObject* go = b.BuildObject(obj, &scene, nullptr, 0);
        // Listed before the error test, so that a half-built root is not missing from the scene's
        // roots when the build fails.
        if (go) scene.AddRoot(go);
        if (!go || !ctx.error.empty()) return Result<void>::Fail(ctx.error);
    }
    // Runs after the loop because a binding may name a later object: the first entry can refer to
    // "/Door" even when Door is the last in the list.
    if (!RunFixups(ctx)) return Result<void>::Fail(ctx.error);
    return {};
}

// Builds one copy with a context of its own and runs its fix-ups before returning, so the caller
// gets a copy with its bindings connected or none at all.
Result<GameObject*> BuildTemplateInstance(World& world, const Template& tpl, Scene* scene,
                                          GameObject* parent) {
    LoadContext ctx(world);
    ctx.scene = scene;
    Builder b(world, ctx);
    GameObject* root = b.BuildTemplateRoot(tpl, scene, parent, 0);
    if (root && ctx.error.empty() && RunFixups(ctx)) return root;
    // The root can exist although the build or a fix-up failed; destroying it takes the partial
    // copy out of the world.
    if (root) world.DestroyImmediate(root);  // never woken: no component code runs
    return Result<GameObject*>::Fail(ctx.error.empty() ? tpl.File() + ": the template cannot be built"
                                                       : ctx.error);
}

// Chooses by "kind". A template is kept as data after a trial copy has been built from it, a data
// asset is created and filled field by field, and a scene is refused with a message of its own.
Result<std::unique_ptr<Asset>> LoadJsonAsset(World& world, const nlohmann::json& data,
                                             const std::string& file) {
    using Loaded = Result<std::unique_ptr<Asset>>;
    if (!data.is_object() || !data.contains("kind") || !data["kind"].is_string())
        return Loaded::Fail(file +
                            ": expected a JSON object with \"kind\": \"asset\", \"template\" or \"scene\"");
    const std::string kind = data["kind"].get<std::string>();
    if (kind == "template") {
        for (const auto& [key, value] : data.items())
            if (key != "kind" && key != "object")
                return Loaded::Fail(file + ": unknown key \"" + key +
                                    "\" in a template file (it has kind and object)");
        if (!data.contains("object"))
            return Loaded::Fail(file + ": a template file is {\"kind\": \"template\", \"object\": {...}}");
        auto tpl = std::make_unique<Template>();
        tpl->SetData(data["object"], file);
        // Checked now, in a scene that never goes live, so that a later Instantiate cannot fail on it.
        Scene scratch("<template check>", -1);
        const Result<GameObject*> root = BuildTemplateInstance(world, *tpl, &scratch, nullptr);
        if (!root) return Loaded::Fail(root.Error());
        // The trial copy has done its work and must go before `scratch` does, since it was built
        // in that scene.
        world.DestroyImmediate(root.Value());
        return std::unique_ptr<Asset>(std::move(tpl));
    }
    if (kind == "asset") {
        if (!data.contains("type") || !data["type"].is_string())
            return Loaded::Fail(file + ": a data asset needs a \"type\" naming a registered asset type");
        const std::string typeName = data["type"].get<std::string>();
        const TypeInfo* info = world.types.Find(typeName);
        if (!info || info->kind != TypeInfo::Kind::Asset)
            return Loaded::Fail(file + ": unknown asset type \"" + typeName + "\"");
        std::unique_ptr<Asset> asset = info->create();
        LoadContext ctx(world);
        ctx.file = file;
        // The asset's type stands in the component part of the place, so a message reads like
        // "a.json, component LevelInfo, field count: ...".
        ctx.component = typeName;
        // A key occurs once in a parsed object, so no field is set twice here and the fix-ups need
        // no claiming as in SetField.
        for (const auto& [key, value] : data.items()) {
            if (key == "kind" || key == "type") continue;
            ctx.field = key;
            const FieldInfo* f = info->FindField(key);
            if (!f) {
                std::string known;
                for (const TypeInfo* t = info; t; t = t->base)
                    for (const FieldInfo& fi : t->fields) known += (known.empty() ? "" : ", ") + fi.name;
                ctx.Fail("unknown field \"" + key + "\"" + (known.empty() ? "" : " (fields: " + known + ")"));
                // Leaves the loop instead of returning; the test of `ctx.error` below turns this
                // and the other failures into the result.
                break;
            }
            if (!f->set(*asset, value, ctx)) break;
        }
        // The return value can be dropped, because a failing fix-up leaves its message in the
        // context, which the next line tests.
        if (ctx.error.empty()) RunFixups(ctx);
        if (!ctx.error.empty()) return Loaded::Fail(ctx.error);
        return asset;
    }
    if (kind == "scene")
        return Loaded::Fail(file + ": a scene is loaded by name through the build list, not as an asset");
    return Loaded::Fail(file + ": unknown kind \"" + kind + "\" (asset, template or scene)");
}

// The loader keeps a pointer to the world, which therefore must not move while the loader is
// registered. Nested assets come back through this same loader, as the build asks the world's
// resources for them.
void RegisterJsonLoader(World& world) {
    World* w = &world;
    world.resources.RegisterLoader(".json", [w](const std::string& file) -> Result<std::unique_ptr<Asset>> {
        const Result<nlohmann::json> data = ReadJsonFile(file);
        if (!data) return Result<std::unique_ptr<Asset>>::Fail(data.Error());
        return LoadJsonAsset(*w, data.Value(), file);
    });
}

}  // namespace scene_loader
}  // namespace engine
