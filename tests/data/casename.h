#pragma once

#include <gtest/gtest.h>
#include <string>

namespace kiv::datatest {

// The name of a table case: the row's own name field.
template<class Case> std::string caseName(const testing::TestParamInfo<Case> &info)
{
    return std::string(info.param.name);
}

} // namespace kiv::datatest
