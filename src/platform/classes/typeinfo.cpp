/*
 * Builds the descriptions of property types and converts enumeration and set values to and from
 * text. The factories fill in the fields that matter for their kind and return the description by
 * value. Sets have no names of their own: the conversions go through the element type, where a
 * name's position in the list is both its ordinal and its bit number.
 */
#include "platform/classes/typeinfo.h"

#include "platform/classes/classesmessages.h"
#include "platform/core/exceptions.h"
#include "platform/core/interface.h"
#include "platform/core/strutils.h"

namespace kiv {

TypeInfo::TypeInfo(const QString &name, TTypeKind kind)
    : m_name(name)
    , m_kind(kind)
{ }

TypeInfo TypeInfo::ordinal(const QString &name, TTypeKind kind, TOrdType ordType,
    std::int64_t minValue, std::int64_t maxValue)
{
    TypeInfo info(name, kind);
    info.m_ordType = ordType;
    info.m_minValue = minValue;
    info.m_maxValue = maxValue;
    return info;
}

TypeInfo TypeInfo::enumeration(const QString &name, const QString &memberList)
{
    TypeInfo info(name, tkEnumeration);
    // Ordinals follow the order of the list: "False, True" gives False 0, True 1 and a maximum of
    // 1. Empty pieces between commas are skipped and take no ordinal.
    for (const QString &member : memberList.split(u',', Qt::SkipEmptyParts))
        info.m_names.append(member.trimmed());
    info.m_ordType = TOrdType::otUByte;
    info.m_maxValue = info.m_names.size() - 1;
    return info;
}

TypeInfo TypeInfo::boolean()
{
    // Built as an enumeration so that the names False and True are there for lookups; only the
    // kind differs.
    TypeInfo info = enumeration(QStringLiteral("Boolean"), QStringLiteral("False, True"));
    info.m_kind = tkBool;
    return info;
}

TypeInfo TypeInfo::set(const QString &name, const TypeInfo *elementType)
{
    TypeInfo info(name, tkSet);
    // Only the pointer is kept, so the element type must outlive the set type.
    info.m_elementType = elementType;
    info.m_ordType = TOrdType::otUQWord;
    return info;
}

TypeInfo TypeInfo::floating(const QString &name, TFloatType floatType)
{
    TypeInfo info(name, tkFloat);
    info.m_floatType = floatType;
    return info;
}

TypeInfo TypeInfo::string(const QString &name, TTypeKind kind)
{
    return TypeInfo(name, kind);
}

TypeInfo TypeInfo::variant(const QString &name)
{
    return TypeInfo(name, tkVariant);
}

TypeInfo TypeInfo::forClass(const QString &name, const ClassInfo *classType)
{
    TypeInfo info(name, tkClass);
    info.m_classType = classType;
    return info;
}

TypeInfo TypeInfo::interface(const InterfaceId &id)
{
    TypeInfo info(QString::fromLatin1(id.name), tkInterface);
    // Keeps the address of the identifier, which therefore has to outlive this description.
    info.m_interfaceId = &id;
    return info;
}

TypeInfo TypeInfo::method(
    const QString &name, TMethodKind kind, std::vector<Param> params, const TypeInfo *resultType)
{
    TypeInfo info(name, tkMethod);
    info.m_methodKind = kind;
    info.m_params = std::move(params);
    info.m_resultType = resultType;
    return info;
}

// The 64-bit integer kinds are not counted here and give false.
bool TypeInfo::isOrdinal() const
{
    switch (m_kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkBool:
    case tkSet:
    case tkWChar:
    case tkUChar:
        return true;
    default:
        return false;
    }
}

QString GetEnumName(const TypeInfo *type, std::int64_t value)
{
    // Integer kinds have no member names, so their number is the text. For other kinds a value
    // outside the list gives an empty string.
    if (type->kind() == tkInteger || type->kind() == tkInt64)
        return QString::number(value);
    const QStringList &names = type->enumNames();
    return value >= 0 && value < names.size() ? names.at(qsizetype(value)) : QString();
}

// Ignores letter case and returns the position of the first match, or -1 when no name fits.
int GetEnumValue(const TypeInfo *type, const QString &name)
{
    const QStringList &names = type->enumNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (AnsiSameText(names.at(i), name))
            return int(i);
    }
    return -1;
}

// For members A, B and C, bits 5 gives "[A,C]", or "A,C" without brackets. An empty set gives "[]"
// or an empty string.
QString SetToString(const TypeInfo *setType, std::uint64_t bits, bool brackets)
{
    const QStringList &names = setType->elementType()->enumNames();
    QStringList members;
    for (qsizetype i = 0; i < names.size() && i < 64; ++i) {
        if (bits & (std::uint64_t(1) << i))
            members.append(names.at(i));
    }
    const QString list = members.join(u',');
    return brackets ? u'[' + list + u']' : list;
}

// Reverses SetToString, with the brackets optional: "[A, C]" becomes "A C", then ordinals 0 and 2,
// then bits 5. Blank text or "[]" gives 0, and a repeated member changes nothing.
std::uint64_t StringToSet(const TypeInfo *setType, const QString &text)
{
    QString body = text.trimmed();
    if (body.startsWith(u'['))
        body.remove(0, 1);
    if (body.endsWith(u']'))
        body.chop(1);
    std::uint64_t bits = 0;
    // Members are separated by commas or blanks.
    for (const QString &member :
        body.replace(u',', u' ').simplified().split(u' ', Qt::SkipEmptyParts)) {
        const int ordinal = GetEnumValue(setType->elementType(), member);
        // An unknown name comes back as -1, and an ordinal from 64 on has no bit in the result;
        // either one rejects the whole text.
        if (ordinal < 0 || ordinal >= 64)
            throw EPropertyConvertError(
                classesmsg::text(classesmsg::kInvalidPropertyElement).arg(member));
        bits |= std::uint64_t(1) << ordinal;
    }
    return bits;
}

} // namespace kiv
