#include "foundation/tintcollectionitem.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TIntCollectionItem::describe(ClassBuilder<TIntCollectionItem> &c)
{
    c.prop(u"Ident"_s, &TIntCollectionItem::Ident, &TIntCollectionItem::SetIdent).defaultValue(0);
}

} // namespace kiv
