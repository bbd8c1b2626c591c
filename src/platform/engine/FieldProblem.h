#pragma once
#include <string>

namespace engine {

/// What is wrong with an object's settings read from scene data: the field at fault and a line saying
/// why. An empty message means nothing is wrong. Types whose fields are checked as a whole (see
/// AddCheckedField in Reflect.h) report through it.
struct FieldProblem {
    std::string field;
    std::string message;

    bool IsEmpty() const { return message.empty(); }
};

}  // namespace engine
