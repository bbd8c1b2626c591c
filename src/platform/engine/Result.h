#pragma once
#include <optional>
#include <string>
#include <utility>

namespace engine {

/// The one shape of a call that can fail: a value, or a message saying what was wrong (naming the file,
/// object or field, as every message of the game does). Marked [[nodiscard]], so a caller cannot drop a
/// failure without saying so. `Result<void>` carries no value.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value(std::move(value)) {}
    static Result Fail(std::string message) { return Result(Failure{std::move(message)}); }

    bool Ok() const { return value.has_value(); }
    explicit operator bool() const { return Ok(); }
    /// Empty on success.
    const std::string& Error() const { return error; }

    /// The value; only on success.
    T& Value() & { return *value; }
    const T& Value() const& { return *value; }
    T&& Value() && { return std::move(*value); }
    T ValueOr(T fallback) const& { return value ? *value : std::move(fallback); }
    T ValueOr(T fallback) && { return value ? std::move(*value) : std::move(fallback); }

private:
    struct Failure {
        std::string message;
    };
    explicit Result(Failure f) : error(std::move(f.message)) {}
    std::optional<T> value;
    std::string error;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    static Result Fail(std::string message) {
        Result r;
        r.failed = true;
        r.error = std::move(message);
        return r;
    }

    bool Ok() const { return !failed; }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return error; }

private:
    bool failed = false;
    std::string error;
};

}  // namespace engine
