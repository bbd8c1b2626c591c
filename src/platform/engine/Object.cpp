#include "platform/engine/Object.h"

namespace engine {

namespace {
std::uint64_t nextInstanceId = 1;
}

Object::Object() : handle(std::make_shared<ObjectHandle>()), instanceId(nextInstanceId++) {
    handle->object = this;
}

Object::~Object() {
    handle->object = nullptr;
}

}  // namespace engine
