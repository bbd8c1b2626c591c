/*
 * Splits a web address into its parts and accepts it only if each part passes its own check.
 * ParseParts first limits the length and the bytes, then works from left to right through scheme,
 * host and port, and takes the remainder apart from the right: fragment, query, path. A failed
 * check writes its reason through a shared pointer, and the first failure ends the parse, so
 * Url::Parse returns either a complete Url or one reason. ToString joins the parts again.
 */
#include "platform/device/Url.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

#include "platform/device/PercentEncoding.h"

namespace device {

namespace {

constexpr std::size_t kMaxHostLength = 253;
constexpr std::size_t kMaxLabelLength = 63;

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char Lower(char c) {
    return char(std::tolower(static_cast<unsigned char>(c)));
}

// Returns false so that a check can store its reason and leave in one statement; a null pointer
// drops the text.
bool Fail(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
    return false;
}

/// Every byte printable ASCII; the reason says which kind of byte broke the rule and where, which is
/// what someone fixing a link in scene data needs.
bool CheckBytes(std::string_view text, std::string* reason) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::string at = " at byte " + std::to_string(i);
        if (b == ' ') return Fail(reason, "the address contains a space" + at + " (write it as %20)");
        if (b < 0x20 || b == 0x7F) return Fail(reason, "the address contains a control character" + at);
        if (b > 0x7F)
            return Fail(reason, "the address contains a non-ASCII byte" + at + " (percent-encode it)");
    }
    return true;
}

// Looks at one label per round, so "a..b" is refused at its second, empty label. The last label
// decides whether the host must be an address: "1.2.3" ends in digits and is refused, while
// "10.example" is judged as a name.
bool CheckHostName(std::string_view host, std::string* reason) {
    if (host.size() > kMaxHostLength) return Fail(reason, "the host name is longer than 253 characters");
    std::size_t start = 0;
    std::string_view last;
    while (true) {
        const std::size_t dot = host.find('.', start);
        const std::string_view label =
            host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        if (label.empty()) return Fail(reason, "the host \"" + std::string(host) + "\" has an empty label");
        if (label.size() > kMaxLabelLength)
            return Fail(reason, "the host has a label longer than 63 characters");
        for (char c : label)
            if (!IsAlpha(c) && !IsDigit(c) && c != '-')
                return Fail(reason, "the host \"" + std::string(host) +
                                        "\" may hold only letters, digits, dots and hyphens");
        if (label.front() == '-' || label.back() == '-')
            return Fail(reason, "the host \"" + std::string(host) +
                                    "\" has a label starting or ending with a hyphen");
        last = label;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // No top-level domain is all digits, so such a host must be an IPv4 address, and a valid one:
    // "999.1.1.1" or "1.2.3" would otherwise be guessed at differently by different resolvers.
    if (std::all_of(last.begin(), last.end(), IsDigit)) {
        in_addr v4{};
        if (inet_pton(AF_INET, std::string(host).c_str(), &v4) != 1)
            return Fail(reason, "the host \"" + std::string(host) + "\" is not a valid IPv4 address");
    }
    return true;
}

bool CheckIpv6(std::string_view inner, std::string* reason) {
    // inet_pton refuses zones ("%eth0") and anything but hex digits, colons and an embedded IPv4 tail.
    in6_addr v6{};
    if (inner.empty() || inet_pton(AF_INET6, std::string(inner).c_str(), &v6) != 1)
        return Fail(reason, "the host \"[" + std::string(inner) + "]\" is not a valid IPv6 address");
    return true;
}

bool CheckPort(std::string_view digits, int& port, std::string* reason) {
    if (digits.empty()) return Fail(reason, "the address has a ':' but no port number");
    // Allowing at most five digits keeps the value below at 99999 or less, so it cannot overflow a
    // 32-bit int.
    if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), IsDigit))
        return Fail(reason, "the port \"" + std::string(digits) + "\" is not a number from 1 to 65535");
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    if (value < 1 || value > 65535)
        return Fail(reason, "the port \"" + std::string(digits) + "\" is not a number from 1 to 65535");
    port = value;
    return true;
}

/// Path, query or fragment: path characters and `%XX` escapes, plus the extra literals the part allows.
bool CheckPart(std::string_view part, std::string_view extra, const char* what, std::string* reason) {
    for (std::size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '%') {
            // The length test comes first, so neither digit is read past the end: "%2F" at the end
            // of a part passes, "%2" does not.
            if (i + 2 >= part.size() || !IsHexDigit(part[i + 1]) || !IsHexDigit(part[i + 2]))
                return Fail(reason, "the " + std::string(what) + " has a '%' not followed by two hex digits");
            i += 2;
            continue;
        }
        if (IsPathChar(c) || extra.find(c) != std::string_view::npos) continue;
        return Fail(reason,
                    "the " + std::string(what) + " contains the character '" + std::string(1, c) + "'");
    }
    return true;
}

// The parts of `text`, or nothing with the reason in `reason`.
std::optional<Url> ParseParts(std::string_view text, std::string* reason) {
    const auto refuse = [reason](std::string why) {
        Fail(reason, std::move(why));
        return std::nullopt;
    };
    if (text.empty()) return refuse("the address is empty");
    if (text.size() > Url::kMaxLength)
        return refuse("the address is " + std::to_string(text.size()) + " characters long (at most 2048)");
    // This has to run before the rest: later reasons quote pieces of the text, and the host copies
    // given to inet_pton would end early at a null byte.
    if (!CheckBytes(text, reason)) return std::nullopt;

    Url url;
    const std::size_t colon = text.find(':');
    // Without a colon this is the whole text, and the test below refuses it. "example.com:80" is
    // well formed here, with scheme "example.com", and fails on the allowed schemes instead.
    const std::string_view scheme = text.substr(0, colon);
    const bool schemeWellFormed =
        colon != std::string_view::npos && !scheme.empty() && IsAlpha(scheme.front()) &&
        std::all_of(scheme.begin(), scheme.end(),
                    [](char c) { return IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.'; });
    if (!schemeWellFormed) return refuse("the address has no scheme (expected http:// or https://)");
    for (char c : scheme) url.scheme += Lower(c);
    if (url.scheme != "http" && url.scheme != "https")
        return refuse("the scheme \"" + url.scheme + "\" is not allowed (only http and https)");

    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return refuse("the address has no \"//\" after the scheme");
    rest.remove_prefix(2);

    // The host part ends at the first of these, so "host?x=1" leaves an empty path. The @ test
    // below looks at this part alone, and an @ in the path stays legal.
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authorityEnd);
    rest = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);

    if (authority.find('@') != std::string_view::npos)
        return refuse("a user name before the host is not allowed");
    if (authority.empty()) return refuse("the address has no host");

    std::string_view portText;
    bool hasPort = false;
    // Brackets are handled first because an IPv6 address holds colons of its own, which the port
    // search in the other branch would split on.
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return refuse("the IPv6 host has no closing ']'");
        // For "[::1]:80" close is 4, so "::1" is checked, "[::1]" is kept as the host and ":80" is
        // left for the port.
        if (!CheckIpv6(authority.substr(1, close - 1), reason)) return std::nullopt;
        url.host = std::string(authority.substr(0, close + 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return refuse("the IPv6 host is followed by something other than a port");
            hasPort = true;
            portText = after.substr(1);
        }
    } else {
        const std::size_t portColon = authority.find(':');
        const std::string_view host = authority.substr(0, portColon);
        if (host.empty()) return refuse("the address has no host");
        if (!CheckHostName(host, reason)) return std::nullopt;
        url.host = std::string(host);
        // hasPort is kept apart from the text so that "host:" reaches CheckPort and is refused
        // instead of passing as no port. "host:1:2" fails there too, its port text being "1:2".
        if (portColon != std::string_view::npos) {
            hasPort = true;
            portText = authority.substr(portColon + 1);
        }
    }
    if (hasPort && !CheckPort(portText, url.port, reason)) return std::nullopt;

    // The fragment comes off before the query because it may contain a question mark: "/p#a?b" has
    // the fragment "a?b" and no query.
    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        const std::string_view fragment = rest.substr(hash + 1);
        if (fragment.find('#') != std::string_view::npos) return refuse("the address has more than one '#'");
        if (!CheckPart(fragment, "/?", "fragment", reason)) return std::nullopt;
        url.fragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        const std::string_view query = rest.substr(question + 1);
        if (!CheckPart(query, "/?", "query", reason)) return std::nullopt;
        // An empty query is stored as an empty string, not left absent, so ToString writes the
        // lone question mark back.
        url.query = std::string(query);
        rest = rest.substr(0, question);
    }
    // What remains is empty or starts with a slash, as the host part stopped at a slash, question
    // mark or hash and the last two are now cut off.
    if (!CheckPart(rest, "/", "path", reason)) return std::nullopt;
    url.path = std::string(rest);
    return url;
}

}  // namespace

engine::Result<Url> Url::Parse(std::string_view text) {
    std::string reason;
    std::optional<Url> url = ParseParts(text, &reason);
    if (!url) return engine::Result<Url>::Fail(reason);
    return *std::move(url);
}

std::string Url::ToString() const {
    std::string out = scheme + "://" + host;
    // CheckPort refuses 0, so 0 can stand for no port.
    if (port != 0) out += ":" + std::to_string(port);
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

}  // namespace device
