#pragma once
#include <cstdint>
#include <memory>

namespace engine {

class Object;

/// Shared control block of an engine object. `Ref`s hold it; the world empties `object` the moment
/// the object is destroyed, so every reference to it reads as empty from then on.
struct ObjectHandle {
    Object* object = nullptr;
};

/// Base of everything the world owns and references can point at: game objects, components and
/// assets. Objects are never copied or moved; their address is stable until the world frees them.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Control block shared with every `Ref` to this object.
    const std::shared_ptr<ObjectHandle>& Handle() const { return handle; }
    /// True once the object has been destroyed (it may still be in memory until the end of the frame).
    bool IsDestroyed() const { return handle->object == nullptr; }
    /// A number unique among the objects made on this thread, for diagnostics and stable ordering. Each
    /// thread counts on its own, so worlds played on several threads at once share nothing here.
    std::uint64_t InstanceId() const { return instanceId; }
    /// Starts this thread's count at 1 again, so a world made next numbers its objects as it would in a
    /// fresh process, whatever ran on the thread before. Only while no object made on this thread lives.
    static void RestartInstanceIds();

protected:
    /// Empties every reference to this object. Called by the world when it destroys the object.
    void ReleaseHandle() { handle->object = nullptr; }
    friend class World;

private:
    std::shared_ptr<ObjectHandle> handle;
    std::uint64_t instanceId;
};

}  // namespace engine
