/*
 * Checks that a Result carries either a value or an error message, for a plain, a move-only and an
 * empty value type.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Result.h"

TEST(ResultTest, AValueOrAMessageNeverBoth) {
    const engine::Result<int> ok = 3;
    EXPECT_TRUE(ok.Ok());
    EXPECT_TRUE(ok.Error().empty());
    EXPECT_EQ(ok.Value(), 3);

    const auto bad = engine::Result<int>::Fail("Data/x.json: not a number");
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.Error(), "Data/x.json: not a number");
    // The fallback is returned because there is no value to give.
    EXPECT_EQ(bad.ValueOr(7), 7);
    EXPECT_FALSE(engine::Result<int>::Fail("").Ok()) << "a failure with no words is still a failure";

    // A value that only moves comes out whole.
    engine::Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    // The Result is cast to an rvalue because a unique_ptr cannot be copied, only moved out.
    std::unique_ptr<int> taken = std::move(owned).Value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 5);

    EXPECT_TRUE(engine::Result<void>().Ok());
    const auto failed = engine::Result<void>::Fail("settings.db: locked");
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Error(), "settings.db: locked");
}
