// Reading downloaded JSON: good documents, syntax errors, and the nesting limit checked before any
// tree is built.
#include <string>

#include "NetTestSupport.h"

namespace {

using nettest::Reply;

// As many opening as closing brackets: Nested(3) is "[[[]]]", three levels deep.
std::string Nested(int depth) {
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

TEST(ParseJson, ReadsADocument) {
    engine::Result<nlohmann::json> r =
        net::ParseJson(R"({"apps":[{"packageId":"a.b","imageUrl":"http://x/1.png"}],"extra":1.5})");
    ASSERT_TRUE(r.Ok()) << r.Error();
    EXPECT_EQ(r.Value()["apps"][0]["packageId"], "a.b");
    EXPECT_EQ(r.Value()["extra"], 1.5);
}

// Covers empty text, a bare word, cut off and trailing input, a trailing comma, and bytes beyond
// ASCII inside and outside a string. The error must be plain ASCII even where the input is not, so
// bad bytes may not be copied into it.
TEST(ParseJson, RefusesWhatIsNotOneJsonValue) {
    for (const char* text :
         {"", "hello", "{\"a\":", "{} trailing", "{\"a\":1,}", "\"\xff\"", "\xc3\xa9t\xc3\xa9"}) {
        engine::Result<nlohmann::json> r = net::ParseJson(text);
        EXPECT_FALSE(r.Ok()) << text;
        EXPECT_EQ(r.Error().rfind("not JSON", 0), 0u) << text << ": " << r.Error();
        for (char c : r.Error())
            EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "not plain text: " << r.Error();
    }
    EXPECT_NE(net::ParseJson("{\"a\": tru}").Error().find("line 1, column"), std::string::npos);
    // Text after a NUL byte is not silently dropped.
    EXPECT_EQ(net::ParseJson(std::string_view("123\0{}", 6)).Error(), "not JSON (a NUL byte at byte 3)");
}

// Objects and arrays count alike: 31 arrays inside one object make 32 levels and still pass, while
// 33 do not.
TEST(ParseJson, NestingIsLimitedTo32Levels) {
    EXPECT_TRUE(net::ParseJson(Nested(32)).Ok());
    EXPECT_TRUE(net::ParseJson(R"({"a":)" + Nested(31) + "}").Ok());
    for (int depth : {33, 100000}) {
        engine::Result<nlohmann::json> r = net::ParseJson(Nested(depth));
        EXPECT_EQ(r.Error(), "JSON nested deeper than 32 levels") << depth;
        EXPECT_FALSE(r.Ok());
    }
    // Deep and never closed: the depth is what gets reported, long before the missing brackets.
    EXPECT_EQ(net::ParseJson(std::string(50, '[')).Error(), "JSON nested deeper than 32 levels");
}

class ReadJsonTest : public nettest::NetTest {};

// An error of the parser gets the address put in front, while a failed download keeps the error it
// already has, address included.
TEST_F(ReadJsonTest, ErrorsNameTheAddress) {
    server.Route("/good.json", Reply::Ok(R"({"apps":[]})"));
    server.Route("/bad.json", Reply::Ok("<html>not json</html>"));
    // 40 levels, over the limit of 32, so the download succeeds and only the reading fails.
    server.Route("/deep.json", Reply::Ok(Nested(40)));

    engine::Result<nlohmann::json> good = net::ReadJson(Fetch(server.Url("/good.json")));
    ASSERT_TRUE(good.Ok()) << good.Error();
    EXPECT_TRUE(good.Value()["apps"].is_array());

    engine::Result<nlohmann::json> bad = net::ReadJson(Fetch(server.Url("/bad.json")));
    EXPECT_EQ(bad.Error().rfind("HTTP GET " + server.Url("/bad.json") + ": not JSON (", 0), 0u)
        << bad.Error();

    engine::Result<nlohmann::json> deep = net::ReadJson(Fetch(server.Url("/deep.json")));
    EXPECT_EQ(deep.Error(), "HTTP GET " + server.Url("/deep.json") + ": JSON nested deeper than 32 levels");

    // No route has this path, so the server answers 404 and ReadJson must report that instead of
    // trying to parse the body.
    engine::Result<nlohmann::json> missing = net::ReadJson(Fetch(server.Url("/nothing-here.json")));
    EXPECT_EQ(missing.Error(),
              "HTTP GET " + server.Url("/nothing-here.json") + ": the server answered with status 404");
}

}  // namespace
