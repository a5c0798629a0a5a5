#pragma once

#include "foundation/tobjectdesclist.h"

#include <cstdint>

namespace kiv {

class TDataSetDesc;

// The property (field) descriptors of a data-set descriptor, which owns the list.
class TFieldDescList : public TObjectDescList
{
    KIV_CLASS(TFieldDescList, TObjectDescList)

public:
    TDataSetDesc *DataSetDesc() const { return m_dataSetDesc; }
    TPersistent *GetOwner() const override;
    // How far down the line of linked lists the data-set descriptor's class is: 1 for
    // TLinkedListDesc, 2 TViewedListDesc, 3 TMovesListDesc, 4 TListDesc (each descends from the
    // one before); 0 for none or another class. Learnt on first call: the class never changes.
    std::uint8_t ListDepth() const
    {
        return m_listDepth == kUnknownDepth ? learnListDepth() : m_listDepth;
    }

protected:
    TFieldDescList(TDataSetDesc *dataSetDesc, const ClassInfo *itemClass)
        : TObjectDescList(itemClass)
        , m_dataSetDesc(dataSetDesc)
    { }

private:
    static constexpr std::uint8_t kUnknownDepth = 0xff;
    std::uint8_t learnListDepth() const;

    TDataSetDesc *m_dataSetDesc;
    mutable std::uint8_t m_listDepth = kUnknownDepth;
};

} // namespace kiv
