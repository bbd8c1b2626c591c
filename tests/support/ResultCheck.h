#pragma once
#include <gtest/gtest.h>

#include "platform/engine/Result.h"

namespace testsupport {

/// For ASSERT_TRUE / EXPECT_TRUE on a call that returns engine::Result<void>: a failure prints the
/// call's own message.
inline ::testing::AssertionResult Succeeded(const engine::Result<void>& result) {
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.Error();
}

}  // namespace testsupport
