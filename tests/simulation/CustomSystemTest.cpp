#include <gtest/gtest.h>

#include <cmath>

#include "simulation/CustomSystem.h"

namespace {

TEST(CustomSystem, SplitsTheThreeEquationsInAnyOrder)
{
    const TEquationTexts e = ParseEquations(" dz/dt = x*y ;dx = -y;  dy=x + 0.2*y; ");
    EXPECT_EQ(e, (TEquationTexts{"-y", "x + 0.2*y", "x*y"}));
}

TEST(CustomSystem, RefusesMalformedEquationLists)
{
    const std::pair<const char*, const char*> cases[] = {
        {"dx = 1; dy = 2", "dz/dt is missing"},
        {"dx = 1; dy = 2; dz = 3; dx = 4", "dx/dt is given twice"},
        {"dx = 1; dy = ; dz = 3", "dy/dt has no right-hand side"},
        {"dx = 1; dw = 2; dz = 3", "\"dw = 2\" is not an equation"},
        {"dx = 1; y + 2; dz = 3", "\"y + 2\" is not an equation"},
        {"", "dx/dt is missing"},
    };
    for (auto [text, message] : cases) {
        try {
            ParseEquations(text);
            ADD_FAILURE() << text;
        } catch (const EEquationError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(CustomSystem, EvaluatesWithGreekParametersAndTime)
{
    const TCustomSystem f({"σ*(y - x)", "x*(ρ - z) - y + t", "sin(x)*y - β*z"}, {{"σ", 10}, {"ρ", 28}, {"β", 2.5L}});
    TState d;
    f.Derivative(0.5L, {1, 2, 3}, d);
    EXPECT_EQ(d[0], 10);
    EXPECT_EQ(d[1], 1 * (28 - 3) - 2 + 0.5L);
    EXPECT_DOUBLE_EQ(static_cast<double>(d[2]), std::sin(1.0) * 2 - 7.5);
    const TSystemDescriptor descriptor = f.Descriptor();
    EXPECT_EQ(descriptor.Equations, "dx/dt = σ*(y - x)\ndy/dt = x*(ρ - z) - y + t\ndz/dt = sin(x)*y - β*z");
    ASSERT_EQ(descriptor.Parameters.size(), 3u);
    EXPECT_EQ(descriptor.Parameters[2].DisplayName, "β");
    EXPECT_EQ(descriptor.Parameters[2].Value, 2.5L);
}

// The message names the equation and muparser's position and reason.
TEST(CustomSystem, BadExpressionsSayWhichEquationAndWhere)
{
    const std::pair<TEquationTexts, const char*> cases[] = {
        {{"y", "x*(k - z)", "1"}, "Error in dy/dt = x*(k - z) at position 3: "},
        {{"y", "x", "x*y - "}, "Error in dz/dt = x*y -  at position "},
        {{"(y", "x", "1"}, "Error in dx/dt = (y at position "},
        {{"y", "x", "γ*z"}, "Error in dz/dt = γ*z at position 0: "},
    };
    for (const auto& [equations, message] : cases) {
        try {
            TCustomSystem f(equations, {{"σ", 1}});
            ADD_FAILURE() << message;
        } catch (const EEquationError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
