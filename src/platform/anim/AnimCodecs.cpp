/*
 * Turns JSON scene data into the animation enums and the parts of an animator graph. A struct
 * codec resets its output, then gives ReadMembers a list of Member entries, whose decoders write
 * straight into that output through captured references. ReadMembers checks the keys first and
 * then runs the decoders in list order, stopping at the first failure, so a failed read can leave
 * the output partly filled. The LoadContext is shared by the nested reads and carries the path of
 * the field being read.
 */
#include "platform/anim/AnimCodecs.h"

#include <initializer_list>

#include "platform/anim/AnimationClip.h"

namespace engine {

namespace {

/// One member of a JSON object read by `ReadMembers`.
struct Member {
    // Held as a bare pointer, so the text must outlive the read; the callers here pass literals.
    const char* key;
    bool required;
    // Runs when the key is present; returning false ends the whole read.
    std::function<bool(const nlohmann::json&, LoadContext&)> decode;
};

/// Reads a JSON object member by member, naming each as "<field>.<key>" in messages. Unknown keys and
/// missing required ones fail, naming the keys that belong there.
bool ReadMembers(const nlohmann::json& j, LoadContext& ctx, const std::string& what,
                 std::initializer_list<Member> members) {
    if (!j.is_object()) return ctx.Fail("expected " + what + " (an object), got " + DescribeJson(j));
    std::string known;
    for (const Member& m : members) known += (known.empty() ? "" : ", ") + std::string(m.key);
    // Keys are checked before anything is decoded, so a misspelt optional key fails instead of
    // quietly leaving its default in place.
    for (const auto& [key, value] : j.items()) {
        bool found = false;
        for (const Member& m : members) found = found || key == m.key;
        if (!found) return ctx.Fail("unknown key \"" + key + "\" in " + what + " (keys: " + known + ")");
    }
    // The path grows by one key per nesting level: with a base of "states", the clip is read as
    // "states.clip". It is put back after a success; on a failure it stays on the member that
    // failed.
    const std::string base = ctx.field;
    for (const Member& m : members) {
        if (!j.contains(m.key)) {
            if (m.required) return ctx.Fail(what + " needs \"" + m.key + "\"");
            continue;
        }
        ctx.field = base + "." + m.key;
        if (!m.decode(j[m.key], ctx)) return false;
        ctx.field = base;
    }
    return true;
}

template <class T>
Member Read(const char* key, bool required, T& out) {
    // The lambda holds a reference to `out`, so a Member must be used while that object lives. The
    // codecs below build and consume theirs within one call.
    return Member{key, required, [&out](const nlohmann::json& v, LoadContext& c) {
                      return FieldCodec<T>::Decode(v, out, c);
                  }};
}

/// A non-empty name.
Member ReadName(const char* key, std::string& out) {
    return Member{key, true, [&out](const nlohmann::json& v, LoadContext& c) {
                      if (!FieldCodec<std::string>::Decode(v, out, c)) return false;
                      return out.empty() ? c.Fail("a name may not be empty") : true;
                  }};
}

/// An enum by name (through `parse`) or by its number within [0, count).
template <class E, class Parse>
bool DecodeNamedEnum(const nlohmann::json& j, E& out, LoadContext& ctx, const char* names, int count,
                     Parse parse) {
    // Names go through `parse` and integers through the range check; a number written with a
    // fraction, such as 2.0, is neither and fails at the end.
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (auto v = parse(s)) {
            out = *v;
            return true;
        }
        return ctx.Fail("unknown value \"" + s + "\" (one of " + names + ")");
    }
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        // Tested on the 64-bit value before the cast, because an enum may be one byte wide: 256
        // cast to WrapMode would become 0, which is Default.
        if (v < 0 || v >= count)
            return ctx.Fail("value " + j.dump() + " is out of range (one of " + names + ")");
        out = E(v);
        return true;
    }
    return ctx.Fail(std::string("expected one of ") + names + ", got " + DescribeJson(j));
}

}  // namespace

bool FieldCodec<anim::WrapMode>::Decode(const nlohmann::json& j, anim::WrapMode& out, LoadContext& ctx) {
    // The count and the name list must match the enum and its name array in AnimTypes.cpp. Numbers
    // follow the enum's order, so 2 reads as Loop.
    return DecodeNamedEnum(j, out, ctx, "Default, Once, Loop, PingPong, ClampForever", 5,
                           [](const std::string& s) { return anim::ParseWrapMode(s); });
}

bool FieldCodec<anim::AnimatorUpdateMode>::Decode(const nlohmann::json& j, anim::AnimatorUpdateMode& out,
                                                  LoadContext& ctx) {
    return DecodeNamedEnum(j, out, ctx, "Normal, UnscaledTime", 2,
                           [](const std::string& s) { return anim::ParseUpdateMode(s); });
}

bool FieldCodec<anim::ParameterType>::Decode(const nlohmann::json& j, anim::ParameterType& out,
                                             LoadContext& ctx) {
    // Unlike the two enums above, a parameter type is accepted by name and not by number.
    if (j.is_string() && j.get<std::string>() == "Bool") {
        out = anim::ParameterType::Bool;
        return true;
    }
    if (j.is_string() && j.get<std::string>() == "Trigger") {
        out = anim::ParameterType::Trigger;
        return true;
    }
    return ctx.Fail("expected \"Bool\" or \"Trigger\", got " + DescribeJson(j));
}

bool FieldCodec<anim::AnimatorParameter>::Decode(const nlohmann::json& j, anim::AnimatorParameter& out,
                                                 LoadContext& ctx) {
    // Clears what an earlier read left, so an omitted optional key gives the struct's own default.
    out = {};
    return ReadMembers(
        j, ctx, "a parameter",
        {ReadName("name", out.name), Read("type", true, out.type), Read("default", false, out.defaultValue)});
}

bool FieldCodec<anim::AnimatorStateDef>::Decode(const nlohmann::json& j, anim::AnimatorStateDef& out,
                                                LoadContext& ctx) {
    out = {};
    // Just the name is required; a state without a clip is accepted here.
    return ReadMembers(
        j, ctx, "a state",
        {ReadName("name", out.name), Read("clip", false, out.clip), Read("speed", false, out.speed)});
}

bool FieldCodec<anim::AnimatorCondition>::Decode(const nlohmann::json& j, anim::AnimatorCondition& out,
                                                 LoadContext& ctx) {
    out = {};
    return ReadMembers(j, ctx, "a condition",
                       {ReadName("parameter", out.parameter), Read("equals", false, out.equals)});
}

bool FieldCodec<anim::AnimatorTransition>::Decode(const nlohmann::json& j, anim::AnimatorTransition& out,
                                                  LoadContext& ctx) {
    out = {};
    // exitTime is optional; its presence is what turns it on.
    Member exitTime{"exitTime", false, [&out](const nlohmann::json& v, LoadContext& c) {
                        // Set apart from the value, so an explicit exit time of 0 still differs
                        // from a missing one.
                        out.hasExitTime = true;
                        return FieldCodec<float>::Decode(v, out.exitTime, c);
                    }};
    // Both ends are read as non-empty names; whether states with those names exist is not looked
    // at here.
    return ReadMembers(j, ctx, "a transition",
                       {ReadName("from", out.from), ReadName("to", out.to),
                        Read("conditions", false, out.conditions), Read("duration", false, out.duration),
                        exitTime, Read("canTransitionToSelf", false, out.canTransitionToSelf)});
}

}  // namespace engine
