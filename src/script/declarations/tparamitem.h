#pragma once

#include "platform/classes/typeinfo.h"
#include "script/code/callshape.h"
#include "script/declarations/tframeitem.h"

namespace kiv {

class TConstItem;

// A parameter of a routine: pfVar for one passed by reference, pfArray for an open array.
//
// Read and written in its frame like any frame item, but a by-reference parameter found in a call
// instruction's window (an internal parameters frame) holds the caller's variable item there: the
// value is then read and written through that item, in the frames enclosing the window.
class TParamItem : public TFrameItem
{
    KIV_CLASS(TParamItem, TFrameItem)

public:
    TParamFlags Flags() const { return m_flags; }
    void SetFlags(TParamFlags flags)
    {
        m_flags = flags;
        CallShapeChanged();
    }

    void GetValue(Variant &result, TObject *frame) override;
    void SetValue(TObject *frame, const Variant &value) override;

protected:
    using TFrameItem::TFrameItem;

private:
    // The caller's variable item in the window's slot; raises "<name>! TValueFrame(VF)[<index>]
    // = nil" when the slot holds none.
    TConstItem *holderIn(const TValueFrame *frame) const;
    bool isHeldByReference(const TValueFrame *frame) const;

    TParamFlags m_flags;
};

} // namespace kiv
