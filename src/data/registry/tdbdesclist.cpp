/*
 * Keeps the first TDBDescList constructed in a static pointer that DBDescList returns; once that
 * list is destroyed, the next one constructed takes its place.
 */
#include "data/registry/tdbdesclist.h"

namespace kiv {

namespace {

TDBDescList *&globalDBDescList()
{
    static TDBDescList *list = nullptr;
    return list;
}

} // namespace

TDBDescList::TDBDescList(const ClassInfo *itemClass)
    : TDataSetDescList(itemClass)
{
    if (!globalDBDescList())
        globalDBDescList() = this;
}

void TDBDescList::runDestruction()
{
    if (globalDBDescList() == this)
        globalDBDescList() = nullptr;
    TDataSetDescList::runDestruction();
}

TDBDescList *DBDescList()
{
    return globalDBDescList();
}

} // namespace kiv
