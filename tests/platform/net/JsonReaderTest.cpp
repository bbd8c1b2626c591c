// Reading downloaded JSON: good documents, syntax errors, and the nesting limit checked before any
// tree is built.
#include <string>

#include "NetTestSupport.h"

namespace {

using nettest::Reply;

std::string Nested(int depth) {
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

TEST(ParseJson, ReadsADocument) {
    net::JsonResult r =
        net::ParseJson(R"({"apps":[{"packageId":"a.b","imageUrl":"http://x/1.png"}],"extra":1.5})");
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.value["apps"][0]["packageId"], "a.b");
    EXPECT_EQ(r.value["extra"], 1.5);
}

TEST(ParseJson, RefusesWhatIsNotOneJsonValue) {
    for (const char* text :
         {"", "hello", "{\"a\":", "{} trailing", "{\"a\":1,}", "\"\xff\"", "\xc3\xa9t\xc3\xa9"}) {
        net::JsonResult r = net::ParseJson(text);
        EXPECT_FALSE(r.Ok()) << text;
        EXPECT_EQ(r.error.rfind("not JSON", 0), 0u) << text << ": " << r.error;
        EXPECT_TRUE(r.value.is_null()) << text;
        for (char c : r.error)
            EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "not plain text: " << r.error;
    }
    EXPECT_NE(net::ParseJson("{\"a\": tru}").error.find("line 1, column"), std::string::npos);
    // Text after a NUL byte is not silently dropped.
    EXPECT_EQ(net::ParseJson(std::string_view("123\0{}", 6)).error, "not JSON (a NUL byte at byte 3)");
}

TEST(ParseJson, NestingIsLimitedTo32Levels) {
    EXPECT_TRUE(net::ParseJson(Nested(32)).Ok());
    EXPECT_TRUE(net::ParseJson(R"({"a":)" + Nested(31) + "}").Ok());
    for (int depth : {33, 100000}) {
        net::JsonResult r = net::ParseJson(Nested(depth));
        EXPECT_EQ(r.error, "JSON nested deeper than 32 levels") << depth;
        EXPECT_TRUE(r.value.is_null());
    }
    // Deep and never closed: the depth is what gets reported, long before the missing brackets.
    EXPECT_EQ(net::ParseJson(std::string(50, '[')).error, "JSON nested deeper than 32 levels");
}

class ReadJsonTest : public nettest::NetTest {};

TEST_F(ReadJsonTest, ErrorsNameTheAddress) {
    server.Route("/good.json", Reply::Ok(R"({"apps":[]})"));
    server.Route("/bad.json", Reply::Ok("<html>not json</html>"));
    server.Route("/deep.json", Reply::Ok(Nested(40)));

    net::JsonResult good = net::ReadJson(Fetch(server.Url("/good.json")));
    ASSERT_TRUE(good.Ok()) << good.error;
    EXPECT_TRUE(good.value["apps"].is_array());

    net::JsonResult bad = net::ReadJson(Fetch(server.Url("/bad.json")));
    EXPECT_EQ(bad.error.rfind("HTTP GET " + server.Url("/bad.json") + ": not JSON (", 0), 0u) << bad.error;

    net::JsonResult deep = net::ReadJson(Fetch(server.Url("/deep.json")));
    EXPECT_EQ(deep.error, "HTTP GET " + server.Url("/deep.json") + ": JSON nested deeper than 32 levels");

    net::JsonResult missing = net::ReadJson(Fetch(server.Url("/nothing-here.json")));
    EXPECT_EQ(missing.error,
              "HTTP GET " + server.Url("/nothing-here.json") + ": the server answered with status 404");
}

}  // namespace
