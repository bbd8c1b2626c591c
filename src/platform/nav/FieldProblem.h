#pragma once
#include <string>

namespace nav {

/// What is wrong with a navigation component's settings: the field at fault and a line saying why.
/// An empty message means nothing is wrong.
struct FieldProblem {
    std::string field;
    std::string message;

    bool IsEmpty() const { return message.empty(); }
};

}  // namespace nav
