#pragma once

#include "platform/forms/kernel/tscrollingwincontrol.h"

namespace kiv {

// A reusable part of a form: created by class (reading its resource like a form), placed into a
// parent, and kept as "inline" in the stream of the form that holds it. It owns the controls it
// reads.
class TCustomFrame : public TScrollingWinControl
{
    KIV_CLASS(TCustomFrame, TScrollingWinControl)

public:
    TComponent *GetChildOwner() override { return this; }
    void GetChildren(const TGetChildProc &proc, TComponent *root) override;

protected:
    explicit TCustomFrame(TComponent *owner);

    void Init() override;
};

class TFrame : public TCustomFrame
{
    KIV_CLASS(TFrame, TCustomFrame)

protected:
    using TCustomFrame::TCustomFrame;
};

} // namespace kiv
