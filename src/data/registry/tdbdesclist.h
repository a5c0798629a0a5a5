#pragma once

#include "data/descriptors/tdatasetdesclist.h"
#include "data/descriptors/tdblistdesc.h"

namespace kiv {

// A list of list descriptors. The first one made is the program's (DBDescList) until it is freed.
class TDBDescList : public TDataSetDescList
{
    KIV_CLASS(TDBDescList, TDataSetDescList)

public:
    TDBListDesc *FindList(const QString &name) const
    {
        return static_cast<TDBListDesc *>(FindDesc(name));
    }

protected:
    explicit TDBDescList(const ClassInfo *itemClass = TDBListDesc::classInfo());

    void runDestruction() override;
};

// The program's list of list descriptors; nil while there is none.
TDBDescList *DBDescList();

} // namespace kiv
