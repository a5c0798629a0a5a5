/*
 * Builds the parameter list of an sp_executesql call from a statement and its typed parameters.
 * For each parameter, declaredOf chooses an SQL type, which goes into the declaration text, and
 * argument encodes the value as bytes to match. executeSql then puts the statement text and the
 * declarations ahead of the values. A value that cannot be sent as its declared float raises
 * EDatabaseError before any call is returned.
 */
#include "platform/sql/tdsrpccall.h"

#include "platform/core/exceptions.h"
#include "platform/core/fieldtypetraits.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/sqlscalar.h"
#include "platform/sql/sqlvaluetext.h"
#include "platform/sql/tdstypes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <sybdb.h>

namespace kiv {
namespace {

// The enumerators index kDeclared, so both must keep the same order.
enum class Declared { Int, BigInt, Float, Money, Bit, DateTime, NVarChar, VarBinary };

struct DeclaredInfo
{
    const char *name;
    int type;
};

// The name goes into the declaration text; the type is used for null arguments, which have no
// value to take one from.
const DeclaredInfo kDeclared[] = {
    {"int", SYBINT4},
    {"bigint", SYBINT8},
    {"float", SYBFLT8},
    {"money", SYBMONEY},
    {"bit", SYBBIT},
    {"datetime", SYBDATETIME},
    {"nvarchar(max)", tdstype::kXNVarChar},
    {"varbinary(max)", tdstype::kXVarBinary},
};

const DeclaredInfo &info(Declared declared)
{
    return kDeclared[int(declared)];
}

// Used when the parameter has no data type of its own. varLongWord goes to bigint because
// 4294967295 does not fit an int. Strings, nulls and unlisted kinds become nvarchar(max).
Declared declaredByKind(const Variant &value)
{
    switch (value.type()) {
    case varBoolean:
        return Declared::Bit;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
        return Declared::Int;
    case varLongWord:
    case varInt64:
    case varQWord:
        return Declared::BigInt;
    case varSingle:
    case varDouble:
        return Declared::Float;
    case varCurrency:
        return Declared::Money;
    case varDate:
        return Declared::DateTime;
    case varArray | varByte:
        return Declared::VarBinary;
    default:
        return Declared::NVarChar;
    }
}

// A known data type wins over the kind of the value, so a null still gets its proper type.
// Decimals are declared float and therefore pass through asDouble.
Declared declaredOf(const SqlParam &param)
{
    if (param.dataType == ftUnknown)
        return declaredByKind(param.value);
    switch (fieldTypeTraits(param.dataType).category) {
    case TFieldCategory::Integer:
        return param.dataType == ftLargeint ? Declared::BigInt : Declared::Int;
    case TFieldCategory::Float:
    case TFieldCategory::Decimal:
        return Declared::Float;
    case TFieldCategory::Money:
        return Declared::Money;
    case TFieldCategory::Boolean:
        return Declared::Bit;
    case TFieldCategory::DateTime:
        return Declared::DateTime;
    case TFieldCategory::Bytes:
        return Declared::VarBinary;
    default:
        return Declared::NVarChar;
    }
}

// Copies the value's memory in host byte order, so T must be a plain type without pointers.
template<typename T> QByteArray rawBytes(const T &value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), qsizetype(sizeof value));
}

// The length -1 marks a fixed-size type; executeSql relies on it to tell these from text and
// binary, whose length is 0 or more.
TdsRpcParam fixed(int type, const QByteArray &data)
{
    return {{}, type, data, -1};
}

DBDATETIME dbDateTime(TDateTime value)
{
    constexpr int kTicksPerDay = 300 * SecsPerDay; // datetime counts 1/300 s
    const detail::DayAndTime parts = detail::splitDateTime(value);
    DBDATETIME result;
    result.dtdays = DBINT(parts.day - 2); // day 0 of datetime is 1900-01-01
    // Rounds milliseconds to the nearest tick: 2 ms gives (6 + 5) / 10 = 1, and 10 ms gives 35 /
    // 10 = 3.
    result.dttime = DBINT((std::int64_t(parts.msec) * 3 + 5) / 10);
    // Rounding can reach midnight: 86399999 ms becomes 25920000 ticks, a full day, which must
    // carry into the next date because the time part has to stay below that.
    if (result.dttime >= kTicksPerDay) {
        result.dttime -= kTicksPerDay;
        ++result.dtdays;
    }
    return result;
}

DBMONEY dbMoney(Currency value)
{
    DBMONEY result;
    // Splits the 64-bit amount unchanged, so raw() must count ten-thousandths as money does. The
    // sign stays in the high half: -1 gives mnyhigh -1 and mnylow 0xFFFFFFFF.
    result.mnyhigh = DBINT(value.raw() >> 32);
    result.mnylow = DBUINT(std::uint64_t(value.raw()) & 0xFFFFFFFFu);
    return result;
}

// The length counts UTF-8 bytes, not characters.
TdsRpcParam text(const QByteArray &utf8)
{
    return {{}, tdstype::kXNVarChar, utf8, int(utf8.size())};
}

// ftFMTBcd is declared float but keeps the kind of its value (a decimal text, money).
double asDouble(const SqlScalar &value)
{
    switch (value.kind()) {
    case SqlScalar::Kind::Float:
        return value.number();
    case SqlScalar::Kind::Money:
        return value.money().toDouble();
    case SqlScalar::Kind::Integer:
        return double(value.integer());
    case SqlScalar::Kind::Unsigned:
        return double(value.unsignedInteger());
    default:
        break;
    }
    // Other kinds are parsed from their text, and text that is not a number throws instead of
    // being sent as 0.
    double number = 0;
    const QByteArray text = value.canonicalText();
    if (!parseSqlFloat(std::string_view(text.constData(), std::size_t(text.size())), number))
        throw EDatabaseError(QString::fromUtf16(sqlmsg::kNotANumber).arg(QString::fromUtf8(text)));
    return number;
}

// The value in the form of its declared type. The scalar comes from the same declared type, so
// the kinds agree; a text-typed parameter holding a number sends the number's text.
TdsRpcParam argument(const SqlScalar &value, Declared declared)
{
    switch (declared) {
    case Declared::Int:
        // A value beyond 32 bits, such as 3000000000, goes out as a bigint although int is
        // declared. Narrowing it here would silently send a different number; this way the server
        // does the conversion.
        if (value.integer() >= std::numeric_limits<DBINT>::min()
            && value.integer() <= std::numeric_limits<DBINT>::max())
            return fixed(SYBINT4, rawBytes(DBINT(value.integer())));
        return fixed(SYBINT8, rawBytes(DBBIGINT(value.integer())));
    case Declared::BigInt:
        // An unsigned value can exceed the signed 64-bit range: 18446744073709551615 cast to
        // DBBIGINT would become -1. Its digits are sent as text for the server to convert.
        if (value.kind() == SqlScalar::Kind::Unsigned)
            return text(value.canonicalText());
        return fixed(SYBINT8, rawBytes(DBBIGINT(value.integer())));
    case Declared::Float: {
        const double number = asDouble(value);
        // SQL Server's float has no NaN or infinity, so these are refused here.
        if (!std::isfinite(number))
            throw EDatabaseError(QString::fromUtf16(sqlmsg::kNotFinite)
                                     .arg(QString::fromLatin1(sqlFloatText(number))));
        return fixed(SYBFLT8, rawBytes(DBFLT8(number)));
    }
    case Declared::Money:
        return fixed(SYBMONEY, rawBytes(dbMoney(value.money())));
    case Declared::Bit:
        return fixed(SYBBIT, rawBytes(DBBIT(value.boolean() ? 1 : 0)));
    case Declared::DateTime:
        return fixed(SYBDATETIME, rawBytes(dbDateTime(value.dateTime())));
    case Declared::NVarChar:
        return text(value.canonicalText());
    case Declared::VarBinary:
        return {{}, tdstype::kXVarBinary, value.bytes(), int(value.bytes().size())};
    }
    return {};
}

} // namespace

// Shares declaredOf with executeSql, so the type reported is the one the call declares.
QString tdsDeclaredType(const SqlParam &param)
{
    return QString::fromLatin1(info(declaredOf(param)).name);
}

TdsRpcCall TdsRpcCall::executeSql(const SqlStatement &statement)
{
    TdsRpcCall call;
    QString declarations;
    QString prefix;
    // Held back because the statement text and the declarations come first in the call but are
    // complete only after the loop.
    std::vector<TdsRpcParam> arguments;
    for (std::size_t i = 0; i < statement.params.size(); ++i) {
        const SqlParam &param = statement.params[i];
        const Declared declared = declaredOf(param);
        // Names follow position, starting at @p1; the statement text is not rewritten, so it must
        // already use them.
        const QString name = QStringLiteral("@p") + QString::number(i + 1);
        if (!declarations.isEmpty())
            declarations += QStringLiteral(", ");
        declarations += name + u' ' + QString::fromLatin1(info(declared).name);
        const SqlScalar value = SqlScalar::fromParam(param);
        TdsRpcParam arg = value.isNull() ? TdsRpcParam {} : argument(value, declared);
        // A null keeps its declared type and has no data. An empty string or binary would look the
        // same to db-library, which reads length 0 as null, so the batch itself restores it: an
        // empty second text parameter adds "SET @p2 = N'';" before the statement.
        if (value.isNull())
            arg.type = info(declared).type;
        else if (arg.data.isEmpty() && arg.length >= 0)
            prefix += QStringLiteral("SET %1 = %2;\n")
                          .arg(name,
                              declared == Declared::VarBinary ? QStringLiteral("0x")
                                                              : QStringLiteral("N''"));
        if (arg.data.isEmpty())
            arg.length = 0;
        arg.name = name.toLatin1();
        arguments.push_back(std::move(arg));
    }
    // sp_executesql expects the statement, then the declarations, then the values. The first two
    // go unnamed, by position, so they must precede the named arguments.
    call.params.push_back(text((prefix + statement.text).toUtf8()));
    call.params.push_back(text(declarations.toUtf8()));
    for (TdsRpcParam &arg : arguments)
        call.params.push_back(std::move(arg));
    return call;
}

} // namespace kiv
