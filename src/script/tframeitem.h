#pragma once

#include "script/tvalueitem.h"

namespace kiv {

// A value kept in a run-time frame at the item's index. The value is reached through the frame
// the interpreter hands in; without one (or with an object that is not a value frame) reading
// and writing raise an Exception naming the item.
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
    TObject *FindValueFrame(TObject *frame) const;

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
