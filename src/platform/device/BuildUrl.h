#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace device {

/// Query keys and values in the order they are written; the same key may repeat.
using QueryParams = std::vector<std::pair<std::string, std::string>>;

/// Writes `scheme://host<path>?k1=v1&k2=v2` from raw (unescaped) parts: every key and value is
/// percent-encoded whole, so `&`, `=`, `#`, spaces and UTF-8 text inside them cannot change the
/// address's shape; the path keeps its `/` but has everything else outside the path characters
/// escaped, and gets a leading `/` when it lacks one. No `?` is written when `query` is empty.
/// `scheme` and `host` are written as given: the result is checked like any other address when it
/// is opened, so a bad host is refused there rather than silently altered here.
std::string BuildUrl(std::string_view scheme, std::string_view host, std::string_view path,
                     const QueryParams& query = {});

}  // namespace device
