/*
 * Publishes a stored search's values by name and ties its cell collection to the item's life: the
 * collection is made when the item is initialised and released when its destruction runs.
 */
#include "data/registry/tkivsearchobject.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TKIVSearchObject::describe(ClassBuilder<TKIVSearchObject> &c)
{
    c.prop(u"Current"_s, &TKIVSearchObject::Current, &TKIVSearchObject::SetCurrent);
    c.prop(u"Fixed"_s, &TKIVSearchObject::Fixed, &TKIVSearchObject::SetFixed);
    c.prop(u"DisplayText"_s, &TKIVSearchObject::DisplayText, &TKIVSearchObject::SetDisplayText);
    c.prop(u"FilterText"_s, &TKIVSearchObject::FilterText, &TKIVSearchObject::SetFilterText);
    // Without a setter, the collection cannot be replaced through this property.
    c.prop(u"Cells"_s, &TKIVSearchObject::Cells);
    c.prop(u"StateMask"_s, &TKIVSearchObject::StateMask, &TKIVSearchObject::SetStateMask);
}

void TKIVSearchObject::Init()
{
    TCollectionItem::Init();
    m_cells.reset(TKIVSearchObjectCells::Create());
}

void TKIVSearchObject::runDestruction()
{
    // The cells go before the base class runs its own part of the destruction.
    m_cells.reset();
    TCollectionItem::runDestruction();
}

} // namespace kiv
