#pragma once
// Names the instances of a value-parameterised test after their case's `name` field:
// INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ::testing::ValuesIn(cases), ZORVA::Testing::CaseName());

#include <gtest/gtest.h>

#include <string>

namespace ZORVA::Testing {

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& instance) const
    {
        return std::string(instance.param.name);
    }
};

} // namespace ZORVA::Testing
