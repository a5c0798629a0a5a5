/*
 * Publishes the alias's connection as a settable property, held by weak reference so that the
 * alias does not keep it alive.
 */
#include "data/connections/tdbaliasdesc.h"

#include "data/connections/tconnectiondesc.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TDBAliasDesc::describe(ClassBuilder<TDBAliasDesc> &c)
{
    c.prop(u"ConnDesc"_s, &TDBAliasDesc::ConnDesc, &TDBAliasDesc::SetConnDesc);
}

void TDBAliasDesc::SetConnDesc(TConnectionDesc *connDesc)
{
    m_connDesc = connDesc;
}

} // namespace kiv
