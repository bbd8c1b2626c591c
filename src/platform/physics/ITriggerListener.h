#pragma once

namespace physics {

class Collider;

/// Implemented by components that want to hear about colliders entering and leaving a trigger
/// collider on their own object:
///
///   class SpawnTrigger : public engine::Component, public physics::ITriggerListener {
///       void OnTriggerEnter(physics::Collider& other) override;
///   };
///
/// Physics calls these on every active and enabled component of the trigger's object that implements
/// this interface, in component order. Enter comes once when `other` starts to overlap the trigger
/// and Exit once when it stops, or when either collider leaves the queries (switched off, its object
/// deactivated, destroyed). Such an exit is delivered from inside that collider's OnDisable, which
/// also runs while a scene is torn down: treat OnTriggerExit like OnDisable and create nothing in it.
/// `other` is valid for the call only; keep an engine::Ref to hold on to it.
class ITriggerListener {
public:
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}

protected:
    ~ITriggerListener() = default;
};

}  // namespace physics
