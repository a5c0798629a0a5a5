/*
 * Holds the TypeInfo instances behind the value traits, each built on the first call and kept as a
 * function-local static, so that a type can be recognised by comparing addresses. The object
 * helpers are kept here because they call members of TObject, which the traits header itself only
 * declares. The three date types are described as doubles, differ from each other only in name and
 * address, and are told apart from a plain double by IsDateTimeType().
 */
#include "platform/classes/typetraits.h"

#include "platform/classes/tobject.h"

namespace kiv::detail {

bool objectInheritsFrom(const TObject *object, const ClassInfo *cls)
{
    return object->InheritsFrom(cls);
}

QString objectClassName(const TObject *object)
{
    return object->ClassName();
}

void raiseRange(std::int64_t value, const QString &property)
{
    // The value is filled in first and the property second, so the message text must number its
    // markers in that order.
    throw ERangeError(classesmsg::text(classesmsg::kPropertyRange).arg(value).arg(property));
}

const TypeInfo *booleanType()
{
    static const TypeInfo info = TypeInfo::boolean();
    return &info;
}

const TypeInfo *charType()
{
    // The bounds are those of an unsigned byte, whatever the sign of char on the platform;
    // ValueTraits<char>::store keeps to them.
    static const TypeInfo info
        = TypeInfo::ordinal(QStringLiteral("AnsiChar"), tkChar, TOrdType::otUByte, 0, 255);
    return &info;
}

const TypeInfo *wideCharType()
{
    static const TypeInfo info
        = TypeInfo::ordinal(QStringLiteral("WideChar"), tkWChar, TOrdType::otUWord, 0, 0xFFFF);
    return &info;
}

const TypeInfo *singleType()
{
    static const TypeInfo info = TypeInfo::floating(QStringLiteral("Single"), TFloatType::ftSingle);
    return &info;
}

const TypeInfo *doubleType()
{
    static const TypeInfo info = TypeInfo::floating(QStringLiteral("Double"), TFloatType::ftDouble);
    return &info;
}

const TypeInfo *stringType()
{
    static const TypeInfo info = TypeInfo::string(QStringLiteral("string"), tkUString);
    return &info;
}

const TypeInfo *methodType()
{
    static const TypeInfo info
        = TypeInfo::method(QStringLiteral("TMethod"), mkProcedure, {}, nullptr);
    return &info;
}

const TypeInfo *currencyType()
{
    static const TypeInfo info = TypeInfo::floating(QStringLiteral("Currency"), TFloatType::ftCurr);
    return &info;
}

const TypeInfo *variantType()
{
    static const TypeInfo info = TypeInfo::variant(QStringLiteral("Variant"));
    return &info;
}

} // namespace kiv::detail

namespace kiv {

const TypeInfo *TypeInfoOfDateTime()
{
    static const TypeInfo info
        = TypeInfo::floating(QStringLiteral("TDateTime"), TFloatType::ftDouble);
    return &info;
}

const TypeInfo *TypeInfoOfDate()
{
    static const TypeInfo info = TypeInfo::floating(QStringLiteral("TDate"), TFloatType::ftDouble);
    return &info;
}

const TypeInfo *TypeInfoOfTime()
{
    static const TypeInfo info = TypeInfo::floating(QStringLiteral("TTime"), TFloatType::ftDouble);
    return &info;
}

bool IsDateTimeType(const TypeInfo *type)
{
    // Compares addresses, so doubleType() does not count although its float type is the same, and
    // null answers false.
    return type == TypeInfoOfDateTime() || type == TypeInfoOfDate() || type == TypeInfoOfTime();
}

} // namespace kiv
