#pragma once

#include "platform/classes/weakref.h"
#include "platform/forms/kernel/tgraphiccontrol.h"

namespace kiv {

// A bar that resizes the control aligned on its side immediately before it, by dragging. The
// control never becomes smaller than MinSize, nor so large that less than MinSize is left for
// the rest; rsUpdate resizes as the bar moves, the other styles when it is released. OnMoved
// follows each resize.
class TSplitter : public TGraphicControl
{
    KIV_CLASS(TSplitter, TGraphicControl)

public:
    static void describe(ClassBuilder<TSplitter> &c);

    int MinSize() const { return m_minSize; }
    void SetMinSize(int size) { m_minSize = std::max(size, 1); }
    TResizeStyle ResizeStyle() const { return m_resizeStyle; }
    void SetResizeStyle(TResizeStyle style) { m_resizeStyle = style; }
    bool Beveled() const { return m_beveled; }
    void SetBeveled(bool beveled);
    void SetAlign(TAlign align) override;
    // The control the splitter resizes now (nil when none touches it).
    TControl *ResizedControl() const;

    TNotifyEvent OnMoved;

protected:
    explicit TSplitter(TComponent *owner);

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint(TCanvas *canvas) override;

private:
    bool horizontal() const { return Align() == alLeft || Align() == alRight; }
    int pointerAlong(int x, int y) const;
    int sizeOf(const TControl *control) const;
    int maxSize() const;
    void resizeTo(int size);

    int m_minSize = 30;
    TResizeStyle m_resizeStyle = rsPattern;
    bool m_beveled = false;
    WeakRef<TControl> m_control;
    int m_startPointer = 0;
    int m_startSize = 0;
    int m_newSize = -1;
};

} // namespace kiv
