#pragma once
// Names for the cases of parameterised tests, so that test lists and failures
// show "Cases/Suite.Test/EmptyReply" and "where GetParam() = EmptyReply"
// instead of the parameter's bytes.
//
//   struct Case { const char* name; ... };
//   INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::ValuesIn(kCases), test::CaseName());
//
// and, in the namespace of Case, for failure messages:
//   using test::PrintTo;
#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace korim::test {

// A case type with a `name` member that reads as text.
template <typename T>
concept NamedCase = requires(const T& c) {
    {std::string_view(c.name)};
};

// GoogleTest takes letters, digits and "_" in a name: every other byte becomes
// "_". A case without a name is called by its index.
inline std::string CaseNameText(std::string_view name, size_t index) {
    std::string out;
    for (const char c : name) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        out += plain ? c : '_';
    }
    return out.empty() ? "Case" + std::to_string(index) : out;
}

// The name generator of INSTANTIATE_TEST_SUITE_P.
struct CaseName {
    template <NamedCase T> std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return CaseNameText(std::string_view(info.param.name), info.index);
    }
};

// Prints a case as its name.
template <NamedCase T> void PrintTo(const T& c, std::ostream* os) {
    *os << std::string_view(c.name);
}

} // namespace korim::test
