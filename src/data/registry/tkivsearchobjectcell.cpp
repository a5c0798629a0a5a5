/*
 * Publishes the column, row, text and field name of a search grid cell as named read-write
 * properties, each bound to the cell's own getter and setter.
 */
#include "data/registry/tkivsearchobjectcell.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TKIVSearchObjectCell::describe(ClassBuilder<TKIVSearchObjectCell> &c)
{
    c.prop(u"Col"_s, &TKIVSearchObjectCell::Col, &TKIVSearchObjectCell::SetCol);
    c.prop(u"Row"_s, &TKIVSearchObjectCell::Row, &TKIVSearchObjectCell::SetRow);
    c.prop(u"Text"_s, &TKIVSearchObjectCell::Text, &TKIVSearchObjectCell::SetText);
    c.prop(u"FieldName"_s, &TKIVSearchObjectCell::FieldName, &TKIVSearchObjectCell::SetFieldName);
}

} // namespace kiv
