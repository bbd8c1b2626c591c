/*
 * Builds the error texts of downloads. ErrorText sends the address through PrintableUrl, so a line
 * break in it cannot split the log line, and appends the reason unchanged.
 */
#include "platform/net/Response.h"

namespace net {

std::string PrintableUrl(std::string_view url) {
    constexpr std::size_t k_Limit = 200;
    std::string out;
    // Room for the three dots: 250 characters become 203, exactly 200 stay whole.
    out.reserve(url.size() < k_Limit ? url.size() : k_Limit + 3);
    for (std::size_t i = 0; i < url.size() && i < k_Limit; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : char(c);
    }
    if (url.size() > k_Limit) out += "...";
    return out;
}

std::string ErrorText(std::string_view url, std::string_view reason) {
    std::string text = "HTTP GET ";
    text += url.empty() ? std::string("(empty address)") : PrintableUrl(url);
    text += ": ";
    text += reason;
    return text;
}

}  // namespace net
