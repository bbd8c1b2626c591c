#pragma once
#include <functional>
#include <string_view>

namespace nav {

/// Receives one line per failure of a navigation call (a failed bake step, an agent that cannot be
/// placed). Owned by the caller; an empty sink drops the lines. Called on the calling thread, inside the
/// failing call.
using ErrorSink = std::function<void(std::string_view line)>;

}  // namespace nav
