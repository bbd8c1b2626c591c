// Building addresses from raw parts: whatever a part holds, the result is one address the checker
// accepts, and each query value reads back as exactly what was put in.

#include <gtest/gtest.h>

#include <string>

#include "platform/device/BuildUrl.h"
#include "platform/device/PercentEncoding.h"
#include "platform/device/Url.h"

namespace {

using device::BuildUrl;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // the builder writes upper-case escapes only
}

/// Undoes the builder's escaping; fails the test on anything it would never write.
std::string Decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            EXPECT_TRUE(device::IsUnreserved(text[i])) << "literal '" << text[i] << "' in " << text;
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) {
            ADD_FAILURE() << "cut escape in " << text;
            return out;
        }
        const int hi = HexValue(text[i + 1]);
        const int lo = HexValue(text[i + 2]);
        EXPECT_GE(hi, 0) << text;
        EXPECT_GE(lo, 0) << text;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

TEST(BuildUrl, StorePageQueryCarriesAnyPackageIdentifierWhole) {
    const std::string ids[] = {
        "com.example.missionfps",
        "",
        "a&b=c",
        "x#frag",
        "sp ace",
        "plus+sign",
        "100%",
        "%41%",
        "slash/and?query",
        "'; rm -rf / #",
        "$(reboot)`id`|sh",
        "line\r\nbreak\t",
        std::string("nul\0byte", 8),
        "\xC3\xBCn\xC3\xAF\xE2\x82\xAC",  // UTF-8 text
        "\xFF\xFE",                       // not UTF-8 at all
        "~-._",
    };
    for (const std::string& id : ids) {
        SCOPED_TRACE(testing::PrintToString(id));
        const std::string built = BuildUrl("https", "play.example.com", "/store/apps/details", {{"id", id}});
        const auto parsed = device::Url::Parse(built);
        ASSERT_TRUE(parsed.Ok()) << built << ": " << parsed.Error();
        const device::Url& url = parsed.Value();
        EXPECT_EQ(url.ToString(), built);
        EXPECT_EQ(url.host, "play.example.com");
        EXPECT_EQ(url.path, "/store/apps/details");
        EXPECT_FALSE(url.fragment.has_value());
        ASSERT_TRUE(url.query.has_value());
        const std::string& query = *url.query;
        ASSERT_EQ(query.rfind("id=", 0), 0u) << query;
        const std::string value = query.substr(3);
        EXPECT_EQ(value.find_first_of("&=#?/+"), std::string::npos) << value;
        EXPECT_EQ(Decode(value), id);
    }
}

TEST(BuildUrl, EscapesExactlyAndKeepsOrder) {
    EXPECT_EQ(BuildUrl("https", "example.com", "/store/apps/details", {{"id", "com.example.missionfps"}}),
              "https://example.com/store/apps/details?id=com.example.missionfps");
    // A space is %20, never '+'; a '+' is escaped so it cannot be read as a space.
    EXPECT_EQ(BuildUrl("https", "example.com", "/d", {{"id", "a b+c&d"}}),
              "https://example.com/d?id=a%20b%2Bc%26d");
    // Keys are escaped like values; repeated keys stay, in order.
    EXPECT_EQ(BuildUrl("http", "example.com", "/d", {{"k&=", "1"}, {"k", "2"}, {"k", "3"}}),
              "http://example.com/d?k%26%3D=1&k=2&k=3");
    // The path keeps its slashes, gains a leading one, and has '?', '#', '%' and spaces escaped.
    EXPECT_EQ(BuildUrl("https", "example.com", "a b/c?d#e%f"), "https://example.com/a%20b/c%3Fd%23e%25f");
    EXPECT_EQ(BuildUrl("https", "example.com", ""), "https://example.com");
    EXPECT_EQ(BuildUrl("https", "example.com", "", {{"id", "x"}}), "https://example.com?id=x");
}

TEST(BuildUrl, ABadHostIsWrittenAsGivenAndRefusedByTheChecker) {
    const std::string built = BuildUrl("https", "evil.example@good.example", "/", {{"id", "x"}});
    const auto refused = device::Url::Parse(built);
    EXPECT_FALSE(refused.Ok());
    EXPECT_NE(refused.Error().find("user name"), std::string::npos) << refused.Error();
}

}  // namespace
