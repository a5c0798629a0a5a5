#pragma once

#include "platform/forms/kernel/tcustomcontrol.h"

namespace kiv {

// A windowed control whose content may scroll (forms, frames, scroll boxes).
class TScrollingWinControl : public TCustomControl
{
    KIV_CLASS(TScrollingWinControl, TCustomControl)

public:
    static void describe(ClassBuilder<TScrollingWinControl> &c);

    bool AutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool autoScroll) { m_autoScroll = autoScroll; }

protected:
    using TCustomControl::TCustomControl;
    // Forms and frames write their owned components that have no parent (timers, image lists)
    // as children of their own.
    void listComponentsWithoutParent(const TGetChildProc &proc);

private:
    bool m_autoScroll = true;
};

} // namespace kiv
