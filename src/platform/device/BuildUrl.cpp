/*
 * Joins raw address parts in one pass, with a separator that starts as a question mark and becomes
 * an ampersand after the first pair.
 */
#include "platform/device/BuildUrl.h"

#include "platform/device/PercentEncoding.h"

namespace device {

std::string BuildUrl(std::string_view scheme, std::string_view host, std::string_view path,
                     const QueryParams& query) {
    std::string out;
    out.append(scheme).append("://").append(host);
    // An empty path gets no slash here.
    if (!path.empty() && path.front() != '/') out += '/';
    out += PercentEncodePath(path);
    char separator = '?';
    for (const auto& [key, value] : query) {
        out += separator;
        out += PercentEncode(key);
        out += '=';
        out += PercentEncode(value);
        separator = '&';
    }
    return out;
}

}  // namespace device
