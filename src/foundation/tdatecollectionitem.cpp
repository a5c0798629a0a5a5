#include "foundation/tdatecollectionitem.h"

#include "foundation/kivsys.h"

namespace kiv {

using namespace Qt::StringLiterals;

QString TDateCollectionItem::GetDisplayName() const
{
    return FormatDateTimeLocal(u"dd.mm.yyyy"_s, TDateTime(Ident()));
}

} // namespace kiv
