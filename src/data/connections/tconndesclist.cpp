#include "data/connections/tconndesclist.h"

namespace kiv {

namespace {

// Not freed by a static destructor: the shut-down frees it in its order.
TConnDescList *&globalConnDescList()
{
    static TConnDescList *list = nullptr;
    return list;
}

} // namespace

TConnDesc *TConnDescList::ForceConn(const QString &name)
{
    return static_cast<TConnDesc *>(ForceItem(name));
}

TConnDescList *ConnDescList()
{
    TConnDescList *&list = globalConnDescList();
    if (!list)
        list = TConnDescList::Create();
    return list;
}

void DoneConnDescList()
{
    FreeAndNil(globalConnDescList());
}

} // namespace kiv
