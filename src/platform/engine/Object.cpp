/*
 * Gives each object a number and a shared handle, emptied on destruction so that surviving
 * references read null.
 */
#include "platform/engine/Object.h"

namespace engine {

namespace {
thread_local std::uint64_t nextInstanceId = 1;
}

void Object::RestartInstanceIds() {
    nextInstanceId = 1;
}

Object::Object() : handle(std::make_shared<ObjectHandle>()), instanceId(nextInstanceId++) {
    handle->object = this;
}

Object::~Object() {
    handle->object = nullptr;
}

}  // namespace engine
