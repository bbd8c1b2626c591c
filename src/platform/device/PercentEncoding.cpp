/*
 * Sorts address characters into classes and escapes text by them. Both encoders run the same loop
 * over IsUnreserved, differing only in whether a slash is kept, and the classes use fixed ASCII
 * ranges, so the locale has no effect.
 */
#include "platform/device/PercentEncoding.h"

namespace device {

namespace {

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void AppendEscape(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    // High half first: '?' is 0x3F, giving %3F.
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

std::string Encode(std::string_view text, bool keepSlash) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Sub-delimiters are escaped too, so & or = inside a query value cannot split it. A
        // percent sign is escaped as well, so encoding twice turns %20 into %2520.
        if (IsUnreserved(c) || (keepSlash && c == '/'))
            out += c;
        else
            AppendEscape(out, static_cast<unsigned char>(c));
    }
    return out;
}

}  // namespace

bool IsUnreserved(char c) {
    return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsSubDelim(char c) {
    switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
    }
}

bool IsPathChar(char c) {
    return IsUnreserved(c) || IsSubDelim(c) || c == ':' || c == '@';
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string PercentEncode(std::string_view text) {
    return Encode(text, false);
}

std::string PercentEncodePath(std::string_view path) {
    return Encode(path, true);
}

}  // namespace device
