// The address checker: what may reach the system's browser and what is turned away, and why.

#include <gtest/gtest.h>

#include <string>

#include "platform/device/Url.h"

namespace {

using device::Url;

struct Good {
    std::string text;
    std::string expected;  // ToString of the parsed address
    std::string host;
    int port;
    std::string path;
};

TEST(Url, AcceptsPlainWebAddressesAndGivesTheirParts) {
    const Good cases[] = {
        {"http://example.com", "http://example.com", "example.com", 0, ""},
        {"https://example.com/store/apps/details?id=com.example.missionfps",
         "https://example.com/store/apps/details?id=com.example.missionfps", "example.com", 0,
         "/store/apps/details"},
        {"HTTPS://Example.COM:8443/a/b?x=1&y=2#frag", "https://Example.COM:8443/a/b?x=1&y=2#frag",
         "Example.COM", 8443, "/a/b"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/", "127.0.0.1", 8080, "/"},
        {"http://[::1]/x", "http://[::1]/x", "[::1]", 0, "/x"},
        {"https://[2001:db8::1]:65535", "https://[2001:db8::1]:65535", "[2001:db8::1]", 65535, ""},
        {"https://localhost?q", "https://localhost?q", "localhost", 0, ""},
        {"https://example.com/%E2%82%AC?q=%20", "https://example.com/%E2%82%AC?q=%20", "example.com", 0,
         "/%E2%82%AC"},
        // Shell metacharacters that are legal in a path or query pass unchanged: the address is never
        // given to a shell, so they mean nothing.
        {"https://example.com/a;b$c&d'e(f)g*h+i,j=k!l:m@n?x=$(id)&y='1'",
         "https://example.com/a;b$c&d'e(f)g*h+i,j=k!l:m@n?x=$(id)&y='1'", "example.com", 0,
         "/a;b$c&d'e(f)g*h+i,j=k!l:m@n"},
        {"https://" + std::string(63, 'a') + ".com/", "https://" + std::string(63, 'a') + ".com/",
         std::string(63, 'a') + ".com", 0, "/"},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Url::Parse(c.text);
        ASSERT_TRUE(parsed.Ok()) << parsed.Error();
        const Url& url = parsed.Value();
        EXPECT_EQ(url.ToString(), c.expected);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.path, c.path);
    }
}

TEST(Url, KeepsQueryAndFragmentApartFromAnEmptyOne) {
    const auto bare = Url::Parse("https://example.com/p");
    ASSERT_TRUE(bare.Ok());
    EXPECT_FALSE(bare.Value().query.has_value());
    EXPECT_FALSE(bare.Value().fragment.has_value());
    const auto empty = Url::Parse("https://example.com/p?#");
    ASSERT_TRUE(empty.Ok());
    EXPECT_EQ(empty.Value().query, std::string());
    EXPECT_EQ(empty.Value().fragment, std::string());
    EXPECT_EQ(empty.Value().ToString(), "https://example.com/p?#");
}

struct Bad {
    std::string text;
    std::string reasonFragment;
};

TEST(Url, RefusesEverythingElseWithAReason) {
    const Bad cases[] = {
        {"", "empty"},
        {"file:///etc/passwd", "scheme \"file\" is not allowed"},
        {"javascript:alert(1)", "scheme \"javascript\" is not allowed"},
        {"JavaScript://example.com/%0Aalert(1)", "scheme \"javascript\" is not allowed"},
        {"ftp://example.com/x", "scheme \"ftp\" is not allowed"},
        {"mailto:someone@example.com", "scheme \"mailto\""},
        {"intent://scan/#Intent;scheme=zxing;end", "scheme \"intent\""},
        {"example.com", "no scheme"},
        {"//example.com/x", "no scheme"},
        {"-x", "no scheme"},
        {"http:example.com", "no \"//\""},
        {"http:/example.com", "no \"//\""},
        {"http://", "no host"},
        {"https:///path", "no host"},
        {"https://:443/", "no host"},
        {"https://?q=1", "no host"},
        // Spaces and control characters: a second argument, a second header line, a second log line.
        {"https://exa mple.com", "space at byte 11"},
        {"https://example.com/a b", "space"},
        {" https://example.com", "space at byte 0"},
        {"https://example.com/\nrm -rf ~", "control character at byte 20"},
        {"https://example.com/\r\nSet-Cookie: a=b", "control character"},
        {"https://example.com\t", "control character"},
        {std::string("https://example.com/\0evil", 25), "control character"},
        {"https://example.com/\x7F", "control character"},
        {"https://example.com/\xC3\xBC", "non-ASCII"},
        // User information and look-alike hosts.
        {"https://user:pass@example.com/", "user name"},
        {"https://good.example@evil.example/", "user name"},
        {"https://evil.example%2F@good.example", "user name"},
        {"https://good.example\\@evil.example", "user name"},
        {"https://good.example\\evil.example", "only letters, digits, dots and hyphens"},
        {"https://ex_ample.com", "only letters, digits, dots and hyphens"},
        {"https://exa%6Dple.com", "only letters, digits, dots and hyphens"},
        {"https://-bad.com", "hyphen"},
        {"https://bad-.com", "hyphen"},
        {"https://a..b", "empty label"},
        {"https://example.com./", "empty label"},
        {"https://" + std::string(64, 'a') + ".com", "longer than 63"},
        {"https://999.1.1.1/", "not a valid IPv4"},
        {"https://2130706433/", "not a valid IPv4"},
        {"https://0x7f.1/", "not a valid IPv4"},
        {"https://[::1", "no closing ']'"},
        {"https://[fe80::1%25eth0]/", "not a valid IPv6"},
        {"https://[::1]x/", "other than a port"},
        {"https://[]/", "not a valid IPv6"},
        {"https://example.com:/", "no port number"},
        {"https://example.com:0/", "1 to 65535"},
        {"https://example.com:65536/", "1 to 65535"},
        {"https://example.com:8a/", "1 to 65535"},
        {"https://example.com:-1/", "1 to 65535"},
        // Characters a shell or a browser would read specially and that have no literal place here.
        {"https://example.com/`id`", "character '`'"},
        {"https://example.com/x|sh", "character '|'"},
        {"https://example.com/a<b>c", "character '<'"},
        {"https://example.com/\"q\"", "character '\"'"},
        {"https://example.com/${HOME}", "character '{'"},
        {"https://example.com/a\\b", "character '\\'"},
        {"https://example.com/?q=^", "query contains the character '^'"},
        {"https://example.com/#a#b", "more than one '#'"},
        {"https://example.com/%", "'%' not followed by two hex digits"},
        {"https://example.com/%4", "'%' not followed by two hex digits"},
        {"https://example.com/?q=%zz", "'%' not followed by two hex digits"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const auto refused = Url::Parse(c.text);
        EXPECT_FALSE(refused.Ok());
        EXPECT_NE(refused.Error().find(c.reasonFragment), std::string::npos) << "reason: " << refused.Error();
    }
}

TEST(Url, LengthLimitIsExact) {
    const std::string head = "https://example.com/";
    const std::string longest = head + std::string(Url::kMaxLength - head.size(), 'a');
    EXPECT_TRUE(Url::Parse(longest).Ok());
    const auto tooLong = Url::Parse(longest + "a");
    EXPECT_FALSE(tooLong.Ok());
    EXPECT_NE(tooLong.Error().find("2049 characters long"), std::string::npos) << tooLong.Error();
    // Far past the limit, with bytes that would fail other checks, the length is what is reported.
    const auto farTooLong = Url::Parse(head + std::string(1 << 20, '\n'));
    EXPECT_FALSE(farTooLong.Ok());
    EXPECT_NE(farTooLong.Error().find("characters long"), std::string::npos) << farTooLong.Error();
}

}  // namespace
