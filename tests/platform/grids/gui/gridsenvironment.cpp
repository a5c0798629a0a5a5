#include "platform/grids/gridsstartup.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

// The grid layer's start-up step, after the forms layer's that the gui test main runs.
class GridsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InitGridsLayer(); }
    void TearDown() override { DoneGridsLayer(); }
};

const ::testing::Environment *const gridsEnvironment
    = ::testing::AddGlobalTestEnvironment(new GridsEnvironment);

} // namespace
} // namespace kiv
