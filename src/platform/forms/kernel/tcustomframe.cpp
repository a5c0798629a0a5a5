#include "platform/forms/kernel/tcustomframe.h"

#include "platform/forms/kernel/formresources.h"

namespace kiv {

TCustomFrame::TCustomFrame(TComponent *owner)
    : TScrollingWinControl(owner)
{
    SetBounds(0, 0, 320, 240);
}

void TCustomFrame::Init()
{
    const bool readsNothing = CreatingNewScope::take();
    TScrollingWinControl::Init();
    // Made at run time (its owner is not being read): kept inline in its owner's stream, so that
    // the controls it owns are written and read back as its own. A stream says for itself.
    if (Owner() && !Owner()->ComponentState().contains(csReading))
        SetInline(true);
    if (!readsNothing)
        InitInheritedComponent(this, TCustomFrame::classInfo());
}

void TCustomFrame::GetChildren(const TGetChildProc &proc, TComponent *root)
{
    TScrollingWinControl::GetChildren(proc, root);
    if (root == this)
        listComponentsWithoutParent(proc);
}

} // namespace kiv
