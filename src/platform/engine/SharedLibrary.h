#pragma once
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/engine/Result.h"

namespace engine {

/// A shared library opened when it is first needed instead of being mapped at process start, so a
/// command that never touches it never pays for loading it and everything it depends on. Opened
/// libraries stay mapped until the process ends (their function pointers live that long).
class SharedLibrary {
public:
    /// Opens `name` (a file name the dynamic loader searches for, e.g. "libcurl.so.4"). Fails naming
    /// the library and the loader's reason when it cannot be found or loaded.
    static Result<SharedLibrary> Open(const std::string& name);

    /// Points `fn` at the library's function `symbol`; fails naming the library and the symbol when it
    /// has none. `F` is the function's own type, e.g. `decltype(::curl_easy_init)`.
    template <class F>
    Result<void> Bind(F*& fn, const char* symbol) const {
        void* address = Find(symbol);
        if (!address) return Result<void>::Fail(name + " has no function " + symbol);
        fn = reinterpret_cast<F*>(address);
        return {};
    }

    const std::string& Name() const { return name; }

    /// The first failure among `bound` (a table of `Bind` calls), or success when every one bound.
    static Result<void> AllBound(std::initializer_list<Result<void>> bound) {
        for (const Result<void>& b : bound)
            if (!b) return b;
        return {};
    }

private:
    SharedLibrary(std::string name, void* handle) : name(std::move(name)), handle(handle) {}
    void* Find(const char* symbol) const;

    std::string name;
    void* handle = nullptr;
};

}  // namespace engine
