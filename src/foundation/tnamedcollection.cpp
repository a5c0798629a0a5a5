#include "foundation/tnamedcollection.h"

namespace kiv {

TNamedCollection::TNamedCollection(const ClassInfo *itemClass)
    : TNamedSubCollection(
        itemClass, std::shared_ptr<TFastStringList>(TFastStringList::Create(), FreeDeleter()))
{ }

void TNamedCollection::runDestruction()
{
    releaseNames();
    TNamedSubCollection::runDestruction();
}

} // namespace kiv
