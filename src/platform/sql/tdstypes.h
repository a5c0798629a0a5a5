#pragma once

#include "platform/sql/sqltypes.h"

#include <QString>

namespace kiv {

// Type codes of the TDS protocol as db-library reports them (dbcoltype, dbcolinfo's server type).
namespace tdstype {
inline constexpr int kImage = 34;
inline constexpr int kText = 35;
inline constexpr int kUniqueIdentifier = 36;
inline constexpr int kVarBinary = 37;
inline constexpr int kIntN = 38;
inline constexpr int kVarChar = 39;
inline constexpr int kMsDate = 40;
inline constexpr int kMsTime = 41;
inline constexpr int kMsDateTime2 = 42;
inline constexpr int kMsDateTimeOffset = 43;
inline constexpr int kBinary = 45;
inline constexpr int kChar = 47;
inline constexpr int kInt1 = 48;
inline constexpr int kDate = 49;
inline constexpr int kBit = 50;
inline constexpr int kTime = 51;
inline constexpr int kInt2 = 52;
inline constexpr int kInt4 = 56;
inline constexpr int kDateTime4 = 58;
inline constexpr int kReal = 59;
inline constexpr int kMoney = 60;
inline constexpr int kDateTime = 61;
inline constexpr int kFloat8 = 62;
inline constexpr int kNText = 99;
inline constexpr int kNVarChar = 103;
inline constexpr int kBitN = 104;
inline constexpr int kDecimal = 106;
inline constexpr int kNumeric = 108;
inline constexpr int kFloatN = 109;
inline constexpr int kMoneyN = 110;
inline constexpr int kDateTimeN = 111;
inline constexpr int kMoney4 = 122;
inline constexpr int kInt8 = 127;
inline constexpr int kBigDateTime = 187;
inline constexpr int kBigTime = 188;
inline constexpr int kXVarBinary = 165;
inline constexpr int kXVarChar = 167;
inline constexpr int kXBinary = 173;
inline constexpr int kXChar = 175;
inline constexpr int kXNVarChar = 231;
inline constexpr int kXNChar = 239;
inline constexpr int kXml = 241;
} // namespace tdstype

// What dbcolinfo tells of a result column.
struct TdsColumnInfo
{
    QString name;
    int serverType = 0;
    int serverMaxLength = 0; // bytes on the server; <= 0 or above 8000 for the (max) types
    int precision = 0;
    int scale = 0;
    QString declaration; // "nvarchar(20)"
};

// The field type and size of a column. nchar and nvarchar become ftWideString (size in
// characters), the (max) types and text ftMemo or ftBlob, decimal and numeric ftBCD only where
// every value fits a Currency (as on PostgreSQL), otherwise ftFMTBcd.
SqlColumn tdsColumn(const TdsColumnInfo &info);

// The nullable types (INTN, FLTN ...) resolved by the value's length to the fixed type they carry.
int tdsFixedType(int type, int length);

} // namespace kiv
