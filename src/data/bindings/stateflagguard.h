#pragma once

#include "data/bindings/tlocationcontrol.h"

namespace kiv {

// Sets a state flag of a location control for one step and takes it back out on every exit, a
// raising one too, but only when this guard set it: a handler re-entered while the flag is up
// neither runs nor clears the outer handler's flag.
class StateFlagGuard
{
public:
    StateFlagGuard(TLocationControl &control, TKIVDataSetFlag flag)
        : m_control(control)
        , m_flag(flag)
        , m_acquired(control.IncludeFlag(flag))
    { }
    ~StateFlagGuard()
    {
        if (m_acquired)
            m_control.ClearStateFlag(m_flag);
    }
    StateFlagGuard(const StateFlagGuard &) = delete;
    StateFlagGuard &operator=(const StateFlagGuard &) = delete;

    // The flag was clear before: the step may run.
    bool acquired() const { return m_acquired; }

private:
    TLocationControl &m_control;
    TKIVDataSetFlag m_flag;
    bool m_acquired;
};

} // namespace kiv
