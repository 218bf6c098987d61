/*
 * Pins down what getValue reads from an ActionState, whose string keys lead to std::any values. A
 * missing key gives the type's zero without a log line, while a value of another type, or an empty
 * std::any, gives zero and one warning.
 */
#include "LogCapture.hpp"

#include "Runtime.hpp"
#include "components/ActionState.hpp"

#include <gtest/gtest.h>

using namespace ZORVA::Engine;
using namespace ZORVA::Testing;

TEST(ActionState, GetValueGivesStoredValuesAndZeroSilentlyForMissingKeys)
{
    Runtime runtime;
    LogCapture console("console");
    ActionState state;
    state["active"] = true;
    state["delta_x"] = -12;

    EXPECT_TRUE(getValue<bool>(state, "active"));
    EXPECT_EQ(getValue<int>(state, "delta_x"), -12);
    EXPECT_FALSE(getValue<bool>(state, "grabbed"));
    EXPECT_EQ(getValue<int>(state, "delta_y"), 0);
    EXPECT_TRUE(console.messages().empty());
}

TEST(ActionState, GetValueOfAnotherTypeOrOfAnEmptyValueWarnsBadAnyCastAndGivesZero)
{
    Runtime runtime;
    LogCapture console("console");
    ActionState state;
    state["active"] = true;
    state["delta_x"] = 5;
    state["empty"] = std::any();

    // std::any_cast wants the exact stored type and converts nothing, so a stored true read as int
    // gives 0, not 1.
    EXPECT_EQ(getValue<int>(state, "active"), 0);
    EXPECT_FALSE(getValue<bool>(state, "delta_x"));
    EXPECT_EQ(getValue<int>(state, "empty"), 0);
    ASSERT_EQ(console.texts(), (std::vector<std::string>{"Bad any cast", "Bad any cast", "Bad any cast"}));
    EXPECT_EQ(console.messages()[0].level, spdlog::level::warn);
}
