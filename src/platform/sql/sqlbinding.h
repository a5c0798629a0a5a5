#pragma once

#include "platform/db/sqlparamparser.h"
#include "platform/sql/sqltypes.h"

#include <QString>

#include <functional>
#include <vector>

namespace kiv {

// The statements of a text with ":name" markers, ready for a driver: on PostgreSQL one per
// statement of the text, on SQL Server the whole text as one batch; each marker becomes the
// dialect's placeholder and `valueOf` gives the value of each distinct name (asked once per name
// and statement, in placeholder order). With TParamCheck::Off the text goes as it is.
std::vector<SqlStatement> bindSqlText(const QString &text, TParamCheck check, SqlDialect dialect,
    const std::function<SqlParam(const QString &name)> &valueOf);

} // namespace kiv
