#pragma once
#include <string>
#include <string_view>

// Character classes of web addresses and the escaping that builds them. The address checker and the
// address builder share these so that whatever the builder writes, the checker accepts.
namespace device {

/// Letters, digits and `-._~`: the bytes an address carries as they are.
bool IsUnreserved(char c);
/// `!$&'()*+,;=`: separators an address may carry literally inside a path or query.
bool IsSubDelim(char c);
/// A byte allowed literally in a path segment: unreserved, sub-delimiter, `:` or `@`. `%` is not
/// included: it is only valid as the start of a `%XX` escape, which callers check separately.
bool IsPathChar(char c);
/// A hexadecimal digit, either case.
bool IsHexDigit(char c);

/// `text` with every byte that is not unreserved written as `%XX` (upper-case hex), one escape per
/// byte, so UTF-8 text becomes one escape per code unit and a space becomes `%20` (never `+`, which
/// some servers read as a plus sign). Safe for query keys, query values and single path segments.
std::string PercentEncode(std::string_view text);

/// Like PercentEncode but keeps `/`, so a whole path such as "/store/apps/details" stays readable
/// while spaces, `?`, `#` and `%` inside it are escaped.
std::string PercentEncodePath(std::string_view path);

}  // namespace device
