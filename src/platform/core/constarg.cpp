/*
 * Wraps one argument of a variable argument list as a kind code plus its content. The constructors
 * pick the code from the C++ type: numbers, texts, currency, variants and interfaces go into a
 * Variant, while objects, classes and raw pointers are kept as an untyped address. The accessors
 * test the code before they cast that address back, so a wrong guess by the caller gives null.
 */
#include "platform/core/constarg.h"

namespace kiv {

ConstArg::ConstArg(int kind, Variant value)
    : m_kind(kind)
    , m_value(std::move(value))
{ }

ConstArg::ConstArg(int value)
    : ConstArg(vtInteger, Variant(value))
{ }

ConstArg::ConstArg(short value)
    : ConstArg(int(value))
{ }

ConstArg::ConstArg(unsigned short value)
    : ConstArg(int(value))
{ }

ConstArg::ConstArg(signed char value)
    : ConstArg(int(value))
{ }

ConstArg::ConstArg(unsigned char value)
    : ConstArg(int(value))
{ }

// Takes the 64-bit kind because values above 2147483647 do not fit an int: 4000000000 stays
// positive.
ConstArg::ConstArg(unsigned int value)
    : ConstArg(vtInt64, Variant(std::int64_t(value)))
{ }

ConstArg::ConstArg(long value)
    : ConstArg(vtInt64, Variant(value))
{ }

ConstArg::ConstArg(long long value)
    : ConstArg(vtInt64, Variant(value))
{ }

// Unsigned 64-bit values have their own kind, as the upper half of their range does not fit
// vtInt64.
ConstArg::ConstArg(unsigned long value)
    : ConstArg(vtQWord, Variant(value))
{ }

ConstArg::ConstArg(unsigned long long value)
    : ConstArg(vtQWord, Variant(value))
{ }

ConstArg::ConstArg(bool value)
    : ConstArg(vtBoolean, Variant(value))
{ }

ConstArg::ConstArg(char value)
    : ConstArg(vtChar, Variant(QChar(QLatin1Char(value))))
{ }

ConstArg::ConstArg(QChar value)
    : ConstArg(vtWideChar, Variant(value))
{ }

ConstArg::ConstArg(float value)
    : ConstArg(vtExtended, Variant(double(value)))
{ }

ConstArg::ConstArg(double value)
    : ConstArg(vtExtended, Variant(value))
{ }

ConstArg::ConstArg(Currency value)
    : ConstArg(vtCurrency, Variant(value))
{ }

// A null pointer becomes an empty text and keeps the kind vtPChar.
ConstArg::ConstArg(const char *utf8)
    : ConstArg(vtPChar, Variant(QString::fromUtf8(utf8 ? utf8 : "")))
{ }

ConstArg::ConstArg(const char16_t *text)
    : ConstArg(vtPWideChar, Variant(QString::fromUtf16(text ? text : u"")))
{ }

ConstArg::ConstArg(const QString &text)
    : ConstArg(vtUnicodeString, Variant(text))
{ }

ConstArg::ConstArg(const Variant &value)
    : ConstArg(vtVariant, value)
{ }

ConstArg::ConstArg(const IInterfacePtr &value)
    : ConstArg(vtInterface, Variant::fromInterface(value))
{ }

ConstArg::ConstArg(TObject *object)
    : m_kind(vtObject)
    , m_pointer(object)
{ }

ConstArg::ConstArg(const ClassInfo *classInfo)
    : m_kind(vtClass)
    , m_pointer(classInfo)
{ }

ConstArg::ConstArg(const void *pointer)
    : m_kind(vtPointer)
    , m_pointer(pointer)
{ }

// A literal nullptr would otherwise be ambiguous between the pointer overloads; m_pointer keeps
// its null default.
ConstArg::ConstArg(std::nullptr_t)
    : m_kind(vtPointer)
{ }

// Judges by the kind alone, so a vtVariant entry is not text even when its variant holds a string.
bool ConstArg::isText() const
{
    switch (m_kind) {
    case vtChar:
    case vtString:
    case vtPChar:
    case vtWideChar:
    case vtPWideChar:
    case vtAnsiString:
    case vtWideString:
    case vtUnicodeString:
        return true;
    default:
        return false;
    }
}

bool ConstArg::isInteger() const
{
    return m_kind == vtInteger || m_kind == vtInt64 || m_kind == vtQWord;
}

// Currency counts as a float here, though its value is an exact decimal.
bool ConstArg::isFloat() const
{
    return m_kind == vtExtended || m_kind == vtCurrency;
}

TObject *ConstArg::object() const
{
    // The address was stored from a TObject pointer, so casting back to that very type is valid;
    // const is removed because the field is shared with the const kinds.
    return m_kind == vtObject ? static_cast<TObject *>(const_cast<void *>(m_pointer)) : nullptr;
}

const ClassInfo *ConstArg::classInfo() const
{
    return m_kind == vtClass ? static_cast<const ClassInfo *>(m_pointer) : nullptr;
}

} // namespace kiv
