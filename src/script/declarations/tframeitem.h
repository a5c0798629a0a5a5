#pragma once

#include "script/declarations/tvalueitem.h"

namespace kiv {

class TValueFrame;

// A value kept in a run-time frame at the item's index: the frame, from the one handed in along
// the enclosing ones, that belongs to the item's master (the variables container, the routine
// class). Without a frame, or with an object that is not a value frame, reading and writing raise
// an Exception naming the item.
class TFrameItem : public TValueItem
{
    KIV_CLASS(TFrameItem, TValueItem)

public:
    int Index() const { return m_index; }
    void SetIndex(int index) { m_index = index; }

    void GetValue(Variant &result, TObject *frame) override;
    void SetValue(TObject *frame, const Variant &value) override;

protected:
    using TValueItem::TValueItem;
    // The value frame of this item's master in the chain starting at `frame`.
    TValueFrame *FindValueFrame(TObject *frame) const;

private:
    int m_index = 0;
};

// A variable of a routine or program.
class TVarItem : public TFrameItem
{
    KIV_CLASS(TVarItem, TFrameItem)

protected:
    using TFrameItem::TFrameItem;
};

// A field of a script class instance.
class TFieldItem : public TFrameItem
{
    KIV_CLASS(TFieldItem, TFrameItem)

protected:
    using TFrameItem::TFrameItem;
};

} // namespace kiv
