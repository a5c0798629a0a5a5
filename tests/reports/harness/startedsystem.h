#pragma once

#include "platform/core/environment.h"
#include "scriptharness.h"

#include <memory>

// The system the report harness runs in, started for the life of a test's fixture, with the
// harness's own program name as the only program argument.
namespace kiv::reporttest {

class StartedSystem
{
public:
    StartedSystem()
    {
        setProgramArguments({QStringLiteral("kivreport")});
        m_system = std::make_unique<scriptharness::System>();
    }

private:
    std::unique_ptr<scriptharness::System> m_system;
};

} // namespace kiv::reporttest
