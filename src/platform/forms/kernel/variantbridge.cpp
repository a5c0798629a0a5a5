/*
 * Converts values in both directions by switching on the source's type code and building the other
 * side from a C++ type chosen to match. The two switches mirror each other: the exact type placed
 * in the QVariant on the way out decides which case picks it up on the way back, so a kind added
 * to one needs its partner in the other. Date and time cases go through the small helpers at the
 * top, and every refusal ends in the same cast error.
 */
#include "platform/forms/kernel/variantbridge.h"

#include "platform/core/currency.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/core/valuemessages.h"

#include <QDateTime>

#include <cmath>

namespace kiv {

namespace {

// Being noreturn, it can end the default branch of both switches without a value to return.
[[noreturn]] void castError(const QString &from, const QString &to)
{
    throw EVariantTypeCastError(valueMessage(ValueMessage::VarTypeCast).arg(from, to));
}

// Built from the date and the time of day apart: a local QDateTime would already have moved a
// time inside a daylight-saving gap.
QDateTime utcDateTime(TDateTime value)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    // The decoded fields are labelled UTC, not converted to it: 02:30 stays 02:30 whatever the
    // local zone.
    return QDateTime(toQDate(value), QTime(hour, minute, second, msec), Qt::UTC);
}

// An invalid date raises, while an invalid time just means the day alone; the QDate case relies on
// this by passing an empty QTime.
TDateTime dateTimeOf(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        castError(QStringLiteral("QDate"), QStringLiteral("Date"));
    const TDateTime day = fromQDate(date);
    if (!time.isValid())
        return day;
    return ComposeDateTime(day, EncodeTime(time.hour(), time.minute(), time.second(), time.msec()));
}

} // namespace

QVariant VariantToQVariant(const Variant &value)
{
    const QString target = QStringLiteral("QVariant");
    if (value.isArray())
        castError(VarTypeAsText(value.type()), target);
    // References ride on integer or dispatch type codes; their own kind is what no widget holds.
    if (value.isObject())
        castError(QStringLiteral("Object"), target);
    // These checks must stay ahead of the switch, or a reference riding on an integer code would
    // leave as a plain number.
    if (value.isMethod())
        castError(QStringLiteral("Method"), target);
    if (value.isInterface())
        castError(VarTypeAsText(value.type()), target);
    switch (value.type()) {
    case varEmpty:
        return QVariant();
    case varNull:
        // This QVariant is valid and typed Nullptr, so the way back does not take it for
        // Unassigned.
        return QVariant::fromValue(nullptr);
    case varShortInt:
        // The cast picks the stored meta type. Without it the value would be held as an int and
        // return as a wider kind.
        return QVariant::fromValue(static_cast<signed char>(value.toInt()));
    case varByte:
        return QVariant::fromValue(static_cast<uchar>(value.toInt()));
    case varSmallint:
        return QVariant::fromValue(static_cast<short>(value.toInt()));
    case varWord:
        return QVariant::fromValue(static_cast<ushort>(value.toInt()));
    case varInteger:
        return QVariant(value.toInt());
    case varLongWord:
        // Read through 64 bits because the upper half of the range, such as 4294967295, does not
        // fit an int.
        return QVariant(static_cast<uint>(value.toInt64()));
    case varInt64:
        return QVariant(static_cast<qlonglong>(value.toInt64()));
    case varQWord:
        return QVariant(static_cast<qulonglong>(value.toUInt64()));
    case varSingle:
        return QVariant(static_cast<float>(value.toDouble()));
    case varDouble:
        return QVariant(value.toDouble());
    case varCurrency:
        return QVariant::fromValue(value.toCurrency());
    case varDate:
        return QVariant(utcDateTime(value.toDateTime()));
    case varBoolean:
        return QVariant(value.toBool());
    // Both text codes leave in the same form, so the way back cannot tell which one it was.
    case varString:
    case varOleStr:
        return QVariant(value.textRef());
    default:
        castError(VarTypeAsText(value.type()), target);
    }
}

Variant QVariantToVariant(const QVariant &value)
{
    if (!value.isValid())
        return Variant();
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return Variant::null();
    case QMetaType::SChar:
        return Variant(value.value<signed char>());
    case QMetaType::Char:
        // Whether plain char is signed depends on the platform; the cast makes byte 0xFF come back
        // as -1 everywhere.
        return Variant(static_cast<signed char>(value.value<char>()));
    case QMetaType::UChar:
        return Variant(value.value<uchar>());
    case QMetaType::Short:
        return Variant(value.value<short>());
    case QMetaType::UShort:
        return Variant(value.value<ushort>());
    case QMetaType::Int:
        return Variant(value.toInt());
    case QMetaType::UInt:
        return Variant(value.toUInt());
    // The width of long differs between platforms, so it is always widened to 64 bits.
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Variant(static_cast<long long>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Variant(static_cast<unsigned long long>(value.toULongLong()));
    case QMetaType::Float:
        return Variant(value.toFloat());
    case QMetaType::Double:
        return Variant(value.toDouble());
    case QMetaType::Bool:
        return Variant(value.toBool());
    case QMetaType::QString:
        return Variant(value.toString());
    case QMetaType::QChar:
        return Variant(value.toChar());
    case QMetaType::QDate:
        return Variant::fromDateTime(dateTimeOf(value.toDate(), QTime()));
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        // An invalid QTime reports -1 for its fields, which must not reach EncodeTime.
        if (!time.isValid())
            castError(QStringLiteral("QTime"), QStringLiteral("Date"));
        return Variant::fromDateTime(
            EncodeTime(time.hour(), time.minute(), time.second(), time.msec()));
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid())
            castError(QStringLiteral("QDateTime"), QStringLiteral("Date"));
        // Zone and offset are dropped: 09:00 at UTC+2 becomes 09:00, not 07:00.
        return Variant::fromDateTime(dateTimeOf(dateTime.date(), dateTime.time()));
    }
    default:
        // Currency is no built-in Qt type and has no constant id for a case label, so its meta
        // type is compared here.
        if (value.metaType() == QMetaType::fromType<Currency>())
            return Variant(value.value<Currency>());
        castError(QString::fromLatin1(value.metaType().name()), QStringLiteral("Variant"));
    }
}

} // namespace kiv
