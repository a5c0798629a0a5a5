#pragma once

#include "platform/classes/typeinfo.h"
#include "script/tframeitem.h"

namespace kiv {

// A parameter of a routine: pfVar for one passed by reference, pfArray for an open array.
class TParamItem : public TFrameItem
{
    KIV_CLASS(TParamItem, TFrameItem)

public:
    TParamFlags Flags() const { return m_flags; }
    void SetFlags(TParamFlags flags) { m_flags = flags; }

protected:
    using TFrameItem::TFrameItem;

private:
    TParamFlags m_flags;
};

} // namespace kiv
