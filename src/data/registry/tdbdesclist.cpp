#include "data/registry/tdbdesclist.h"

namespace kiv {

namespace {

TDBDescList *&tdbdesclist_globalList()
{
    static TDBDescList *list = nullptr;
    return list;
}

} // namespace

TDBDescList::TDBDescList(const ClassInfo *itemClass)
    : TDataSetDescList(itemClass)
{
    if (!tdbdesclist_globalList())
        tdbdesclist_globalList() = this;
}

void TDBDescList::runDestruction()
{
    if (tdbdesclist_globalList() == this)
        tdbdesclist_globalList() = nullptr;
    TDataSetDescList::runDestruction();
}

TDBDescList *DBDescList()
{
    return tdbdesclist_globalList();
}

} // namespace kiv
