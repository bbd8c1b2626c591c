#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace net {

/// The outcome of one download: either an error text, or the body with its HTTP status.
struct Response {
    /// The address asked for (before redirects).
    std::string url;
    /// Empty on success. Otherwise one line naming the address and the reason, for example
    /// "HTTP GET http://host/file.json: the server answered with status 404".
    std::string error;
    /// The final HTTP status; 0 when no answer arrived.
    long status = 0;
    /// The body on success (at most the download's byte limit); empty on error.
    std::vector<std::uint8_t> bytes;

    bool Ok() const { return error.empty(); }
    /// The body as text, without any check of its encoding.
    std::string_view Text() const {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
};

/// An address fit for a log line: control characters shown as '?', cut to 200 characters. Addresses
/// come from downloaded files, so they are never trusted as text.
std::string PrintableUrl(std::string_view url);

/// "HTTP GET <printable url>: <reason>", the form of every error text of this module.
std::string ErrorText(std::string_view url, std::string_view reason);

}  // namespace net
