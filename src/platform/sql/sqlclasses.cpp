/*
 * Makes the SQL components known to the class registry, which must happen before anything looks
 * them up there.
 */
#include "platform/sql/sqlclasses.h"

#include "platform/classes/classregistry.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/sql/tzreadonlyquery.h"
#include "platform/sql/tzupdatesql.h"

namespace kiv {

void RegisterSqlClasses()
{
    RegisterClasses<TZConnection, TZQuery, TZReadOnlyQuery, TZUpdateSQL>();
}

} // namespace kiv
