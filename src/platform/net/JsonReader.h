#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"
#include "platform/net/Response.h"

namespace net {

/// Deepest nesting of arrays and objects accepted in a downloaded JSON text.
inline constexpr int k_MaxJsonDepth = 32;

/// Reads `text` as one JSON value, or says why it is not one. The nesting depth is checked by a first
/// event-only pass, before any tree is built, so a text nested thousands deep is refused rather than built
/// (and later walked by recursive code). Never throws. The error names the reason only: "not JSON (parse
/// error at line 1, column 3: ...)", "JSON nested deeper than 32 levels".
engine::Result<nlohmann::json> ParseJson(std::string_view text, int maxDepth = k_MaxJsonDepth);

/// The body of a finished download read as JSON. A failed download passes its own error on; a body
/// that is not acceptable JSON gives an error naming the address, as every error of this module does.
engine::Result<nlohmann::json> ReadJson(const Response& response, int maxDepth = k_MaxJsonDepth);

}  // namespace net
