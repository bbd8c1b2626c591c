/*
 * Checks that a library opened at run time yields callable functions, and that a failed open or
 * bind gives an error naming what was asked for.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/SharedLibrary.h"

namespace {

TEST(SharedLibrary, BindsAFunctionThatCallsTheLibrary) {
    auto library = engine::SharedLibrary::Open("libm.so.6");
    ASSERT_TRUE(library) << library.Error();
    double (*cosine)(double) = nullptr;
    // Bind fills the pointer passed to it. A C symbol carries no type, so the pointer's declared
    // signature must match the real function.
    ASSERT_TRUE(library.Value().Bind(cosine, "cos"));
    EXPECT_DOUBLE_EQ(cosine(0.5), std::cos(0.5));
}

TEST(SharedLibrary, FailuresNameTheLibraryAndTheFunction) {
    auto missing = engine::SharedLibrary::Open("libmfps-no-such-library.so.1");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Error().find("cannot load libmfps-no-such-library.so.1"), std::string::npos)
        << missing.Error();

    auto library = engine::SharedLibrary::Open("libm.so.6");
    ASSERT_TRUE(library) << library.Error();
    void (*fn)() = nullptr;
    const engine::Result<void> bound = library.Value().Bind(fn, "mfps_no_such_function");
    ASSERT_FALSE(bound);
    EXPECT_EQ(bound.Error(), "libm.so.6 has no function mfps_no_such_function");
    // A failed Bind must not leave a stray address behind.
    EXPECT_EQ(fn, nullptr);
}

}  // namespace
