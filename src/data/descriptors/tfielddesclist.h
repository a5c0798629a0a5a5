#pragma once

#include "foundation/tobjectdesclist.h"

namespace kiv {

class TDataSetDesc;

// The property (field) descriptors of a data-set descriptor, which owns the list.
class TFieldDescList : public TObjectDescList
{
    KIV_CLASS(TFieldDescList, TObjectDescList)

public:
    TDataSetDesc *DataSetDesc() const { return m_dataSetDesc; }
    TPersistent *GetOwner() const override;

protected:
    TFieldDescList(TDataSetDesc *dataSetDesc, const ClassInfo *itemClass)
        : TObjectDescList(itemClass)
        , m_dataSetDesc(dataSetDesc)
    { }

private:
    TDataSetDesc *m_dataSetDesc;
};

} // namespace kiv
