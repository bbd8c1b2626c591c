#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace device {

/// A checked web address: `scheme://host[:port][/path][?query][#fragment]`, and nothing looser.
///
/// What the checker accepts, so that an address handed to the system can never be read two ways:
/// - at most `kMaxLength` bytes, every one printable ASCII (no space, no control character, no byte
///   above 0x7E: non-ASCII text must arrive percent-encoded);
/// - the scheme `http` or `https`, in any letter case (schemes are case-insensitive; the checked
///   address carries it in lower case);
/// - `//` and a host: dot-separated labels of letters, digits and hyphens (each 1-63 bytes, no hyphen
///   at either end, 253 bytes in all, no empty label, so no trailing dot), or a dotted IPv4 address
///   when the last label is all digits, or an IPv6 address in brackets without a zone;
/// - no user name or password (`user@host` is how an address pretends to lead somewhere else);
/// - an optional port 1-65535 written with 1-5 digits;
/// - path, query and fragment made of path characters, `/`, `?` (query and fragment only) and
///   well-formed `%XX` escapes; a second `#` is refused.
struct Url {
    /// Longest address accepted, in bytes. Browsers and stores take longer ones, but nothing this game
    /// opens comes near it, and a limit keeps a runaway string from reaching the system.
    static constexpr std::size_t kMaxLength = 2048;

    std::string scheme;                   ///< "http" or "https", lower case
    std::string host;                     ///< as written; an IPv6 host keeps its brackets ("[::1]")
    int port = 0;                         ///< 1-65535, or 0 when the address names none
    std::string path;                     ///< empty or starting with '/', escapes kept as written
    std::optional<std::string> query;     ///< text after '?', without it; absent when there is no '?'
    std::optional<std::string> fragment;  ///< text after '#', without it; absent when there is no '#'

    /// Checks `text`: the parts, or a short reason (such as "the scheme \"file\" is not allowed").
    /// Never throws.
    static engine::Result<Url> Parse(std::string_view text);

    /// The address put back together; equal to the parsed text except that the scheme is lower case.
    std::string ToString() const;
};

}  // namespace device
