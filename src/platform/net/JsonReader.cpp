#include "platform/net/JsonReader.h"

namespace net {

namespace {

// An event-only pass that counts depth and keeps the first syntax error; nothing is stored.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit DepthCheck(int limit) : limit(limit) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        // what() starts with "[json.exception.parse_error.101] "; the reader needs only the rest.
        std::string_view text = ex.what();
        if (auto close = text.find("] ");
            text.starts_with("[json.exception.") && close != std::string_view::npos)
            text.remove_prefix(close + 2);
        // "last read" quotes the body, which may be anything: keep the line plain ASCII.
        std::string shown = PrintableUrl(text);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
        error = "not JSON (" + shown + ")";
        return false;
    }

    std::string error;

private:
    bool Enter() {
        if (++depth > limit) {
            error = "JSON nested deeper than " + std::to_string(limit) + " levels";
            return false;
        }
        return true;
    }
    bool Leave() {
        --depth;
        return true;
    }
    int limit;
    int depth = 0;
};

}  // namespace

engine::Result<nlohmann::json> ParseJson(std::string_view text, int maxDepth) {
    using Result = engine::Result<nlohmann::json>;
    // The parser stops at a NUL byte and would take what follows it for the end of the text.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return Result::Fail("not JSON (a NUL byte at byte " + std::to_string(nul) + ")");
    DepthCheck check(maxDepth < 0 ? 0 : maxDepth);
    const bool ok = nlohmann::json::sax_parse(text, &check);
    if (!ok || !check.error.empty())
        return Result::Fail(check.error.empty() ? std::string("not JSON") : check.error);
    nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return Result::Fail("not JSON");
    return value;
}

engine::Result<nlohmann::json> ReadJson(const Response& response, int maxDepth) {
    using Result = engine::Result<nlohmann::json>;
    if (!response.Ok()) return Result::Fail(response.error);
    Result parsed = ParseJson(response.Text(), maxDepth);
    if (!parsed) return Result::Fail(ErrorText(response.url, parsed.Error()));
    return parsed;
}

}  // namespace net
