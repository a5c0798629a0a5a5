#pragma once

#include "platform/sql/sqltypes.h"

#include <QString>

namespace kiv {

// PostgreSQL's built-in type OIDs that the layer treats specially.
namespace pgoid {
inline constexpr unsigned kBool = 16;
inline constexpr unsigned kBytea = 17;
inline constexpr unsigned kChar = 18;
inline constexpr unsigned kName = 19;
inline constexpr unsigned kInt8 = 20;
inline constexpr unsigned kInt2 = 21;
inline constexpr unsigned kInt4 = 23;
inline constexpr unsigned kText = 25;
inline constexpr unsigned kOid = 26;
inline constexpr unsigned kFloat4 = 700;
inline constexpr unsigned kFloat8 = 701;
inline constexpr unsigned kMoney = 790;
inline constexpr unsigned kBpchar = 1042;
inline constexpr unsigned kVarchar = 1043;
inline constexpr unsigned kDate = 1082;
inline constexpr unsigned kTime = 1083;
inline constexpr unsigned kTimestamp = 1114;
inline constexpr unsigned kTimestamptz = 1184;
inline constexpr unsigned kTimetz = 1266;
inline constexpr unsigned kBit = 1560;
inline constexpr unsigned kVarbit = 1562;
inline constexpr unsigned kNumeric = 1700;
inline constexpr unsigned kUuid = 2950;
} // namespace pgoid

// A result column from its type OID and type modifier (-1 when none): the field type, the
// declared length, precision and scale, and the type's name.
// Unconstrained numeric is ftFMTBcd; numeric(p,s) see numericFieldType.
SqlColumn pgColumn(const QString &name, unsigned oid, int typeModifier);

} // namespace kiv
