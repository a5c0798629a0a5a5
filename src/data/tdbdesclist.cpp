/*
 * Keeps a process-wide pointer to the first list constructed; later lists do not replace it, and
 * once that list is destroyed the next one constructed takes its place.
 */
#include "data/tdbdesclist.h"

namespace kiv {

namespace {

TDBDescList *&globalList()
{
    static TDBDescList *list = nullptr;
    return list;
}

} // namespace

TDBDescList::TDBDescList(const ClassInfo *itemClass)
    : TDataSetDescList(itemClass)
{
    if (!globalList())
        globalList() = this;
}

void TDBDescList::runDestruction()
{
    if (globalList() == this)
        globalList() = nullptr;
    TDataSetDescList::runDestruction();
}

TDBDescList *DBDescList()
{
    return globalList();
}

} // namespace kiv
