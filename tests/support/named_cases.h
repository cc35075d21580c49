// Parameterised suites over a table of cases, each case with a `name`: the name is the test's name, and
// what a failure shows for the case instead of its bytes.
#pragma once

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <type_traits>

struct name_of_case {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// Used where the case type is declared (its namespace), so that gtest finds the PrintTo.
#define INSTANTIATE_NAMED_CASES(prefix, suite, cases)                                                         \
    [[maybe_unused]] void PrintTo(const std::remove_cvref_t<decltype(*std::begin(cases))>& named_case,       \
                                  std::ostream* out) {                                                        \
        *out << named_case.name;                                                                              \
    }                                                                                                         \
    INSTANTIATE_TEST_SUITE_P(prefix, suite, ::testing::ValuesIn(cases), name_of_case{})
