#pragma once

#include "data/connections/tconndesc.h"
#include "foundation/tobjectdesclist.h"

namespace kiv {

// The connections the aliases name, by (upper-cased) name.
class TConnDescList : public TObjectDescList
{
    KIV_CLASS(TConnDescList, TObjectDescList)

public:
    // The descriptor of the name, created when missing.
    TConnDesc *ForceConn(const QString &name);
    TConnDesc *ConnAt(int index) const { return static_cast<TConnDesc *>(DescAt(index)); }

protected:
    TConnDescList()
        : TObjectDescList(TConnDesc::classInfo())
    { }
};

// The process-wide list, created on first use; DoneConnDescList (shut-down) frees it, and the
// next use creates a new one.
TConnDescList *ConnDescList();
void DoneConnDescList();

} // namespace kiv
