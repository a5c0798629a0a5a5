#pragma once

#include "script/code/tdataframe.h"
#include "script/code/variantslots.h"

namespace kiv {

// The evaluation stack of a call, sized once: pushes beyond Size raise "Stack overflow", pops
// of an empty stack "Stack underflow". Its Item is the Self object of the call, its Outer the
// variables frame.
class TStackFrame : public TDataFrame
{
    KIV_CLASS(TStackFrame, TDataFrame)

public:
    TStackFrame(TObject *self, int size, TDataFrame *outer)
        : TDataFrame(nullptr, self, outer)
        , m_values(size)
    {
        SetData(m_values.data());
    }

    int Size() const { return m_values.count(); }
    int Top() const { return m_top; }
    void SetTop(int top) { m_top = top; }
    void StackPush(const Variant &value);
    Variant StackPop();

    // The value frame of the owner in the chain above this frame; "TStackFrame.FindValueFrame:
    // Parent = nil" when there is none above.
    TValueFrame *FindValueFrame(TObject *owner) const;

    // "TStackFrame! Stack overflow", "TStackFrame! Stack underflow".
    [[noreturn]] static void RaiseOverflow();
    [[noreturn]] static void RaiseUnderflow();

private:
    TVariantSlots<16> m_values;
    int m_top = 0;
};

} // namespace kiv
