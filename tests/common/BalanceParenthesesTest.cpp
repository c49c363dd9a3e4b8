#include "common/expr/RptFunctionParts.h"
#include "tests/support/NamedCases.h"

#include <gtest/gtest.h>

namespace korim {
namespace {

struct BalanceCase {
    const char* name;
    const char* expr;
    const char* balanced;
};

using test::PrintTo;

class BalanceParentheses : public ::testing::TestWithParam<BalanceCase> {};

TEST_P(BalanceParentheses, DropsStrayClosersAndClosesOpenGroups) {
    const BalanceCase& c = GetParam();
    EXPECT_EQ(rptparts::BalanceParentheses(c.expr), c.balanced);
}

const BalanceCase kBalanceCases[] = {
    {"Empty", "", ""},
    {"AlreadyBalanced", "((A:\"x\") AND (B:\"y\"))", "((A:\"x\") AND (B:\"y\"))"},
    {"OneOpenGroup", "(A:\"x\"", "(A:\"x\")"},
    {"SeveralOpenGroups", "((A:\"x\" AND (B", "((A:\"x\" AND (B)))"},
    {"StrayCloserFirst", ")A:\"x\"", "A:\"x\""},
    {"StrayClosersAfterAGroup", "(A) ) OR B))", "(A)  OR B"},
    {"CloserBeforeOpener", ")(", "()"},
    {"BracketsInsideQuotesDoNotCount", "(A:\"x(y\")", "(A:\"x(y\")"},
    {"CloserInsideQuotesStays", "A:\"x)\"", "A:\"x)\""},
    {"OpenerInsideQuotesIsNotClosed", "(A:\"(\"", "(A:\"(\")"},
    {"UnclosedQuoteHidesTheRest", "(A:\"x) AND (", "(A:\"x) AND ()"},
    {"DoubleByteTextKept", "(作者:\"张三\" AND (单位:\"乗乚\"",
     "(作者:\"张三\" AND (单位:\"乗乚\"))"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BalanceParentheses, ::testing::ValuesIn(kBalanceCases),
                         test::CaseName());

} // namespace
} // namespace korim
