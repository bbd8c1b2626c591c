#pragma once

namespace nav {

/// How one crowd agent moves. Metres, seconds.
struct AgentParams {
    /// Body radius, metres, in (0, CrowdSettings::maxAgentRadius]. Agents keep this far from each
    /// other; from walls they keep the radius the mesh was baked with.
    float radius = 0.5f;
    /// Body height, metres, > 0.
    float height = 2.0f;
    /// Top speed, m/s, >= 0. 0 holds the agent in place while it keeps its path.
    float speed = 3.5f;
    /// Largest change of velocity, m/s², >= 0.
    float acceleration = 8.0f;
    /// How hard the agent keeps clear of its neighbours, >= 0.
    float separationWeight = 2.0f;
    /// When true the agent steers around other agents and keeps clear of them; when false it walks
    /// its path and is only pushed apart on contact.
    bool isAvoidingOthers = true;

    bool operator==(const AgentParams&) const = default;
};

}  // namespace nav
