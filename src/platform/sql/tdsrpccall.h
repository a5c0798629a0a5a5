#pragma once

#include "platform/sql/sqltypes.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kiv {

// One argument of a db-library RPC call, ready for dbrpcparam.
struct TdsRpcParam
{
    QByteArray name; // empty: positional
    int type = 0; // db-library type code
    QByteArray data; // the bytes dbrpcparam reads (native structs for numbers and dates)
    int length = 0; // dbrpcparam's datalen: 0 for NULL, -1 for fixed-length types

    bool isNull() const { return length == 0; }
};

// A statement with parameters as a call of sp_executesql: the statement text, the declaration
// list built from the parameter types (never from values), then one typed argument per
// placeholder @p1, @p2 ... The values never become part of any text.
//
// db-library sends a zero-length argument as NULL, so an empty text or empty bytes travel as NULL
// and the statement begins by setting that parameter to N'' or 0x.
struct TdsRpcCall
{
    static constexpr const char *kProcedure = "sp_executesql";

    std::vector<TdsRpcParam> params;

    static TdsRpcCall executeSql(const SqlStatement &statement);
};

// The declared type of a parameter: int, bigint, float, money, bit, datetime, varbinary(max) or
// nvarchar(max) (also for Null of unknown type).
QString tdsDeclaredType(const SqlParam &param);

} // namespace kiv
