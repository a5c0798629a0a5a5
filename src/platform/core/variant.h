#pragma once

#include "platform/core/currency.h"
#include "platform/core/datetime.h"
#include "platform/core/interface.h"
#include "platform/core/objectref.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

namespace kiv {

class IDispatchLike;
struct TFormatSettings;

// Type codes, as scripts read them through VarType.
using TVarType = std::uint16_t;
inline constexpr TVarType varEmpty = 0x0000; // Unassigned: never set
inline constexpr TVarType varNull = 0x0001; // the data layer's "no value"
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C; // element type of variant arrays only
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varQWord = 0x0015;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varUString = 0x0102; // accepted as a target, never produced
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;
inline constexpr TVarType varByRef = 0x4000;

namespace detail {
// Shared payload of the kinds that do not fit in eight bytes. Counted without atomics: values
// live on the one GUI thread.
class VariantRep
{
public:
    VariantRep() = default;
    VariantRep(const VariantRep &) = delete;
    VariantRep &operator=(const VariantRep &) = delete;
    virtual ~VariantRep();

    int refs = 1;
};
struct VariantAccess;
} // namespace detail

// The value every layer passes around and the script interpreter runs on. Sixteen bytes:
// scalars live inline, texts, arrays and references in a shared payload (copying is a count).
// Assignment copies; arrays are copy-on-write.
//
// Beyond the type codes, three tagged kinds cannot be forged from numbers or texts: an object
// reference (VarType 20; a weak reference that converts to nil once the object is freed), a
// method reference (VarType 256; code and receiver) and interface references (9 and 13).
class Variant
{
public:
    Variant() noexcept { m_data.i64 = 0; }
    Variant(bool value) noexcept;
    Variant(signed char value) noexcept;
    Variant(unsigned char value) noexcept;
    Variant(short value) noexcept;
    Variant(unsigned short value) noexcept;
    Variant(int value) noexcept;
    Variant(unsigned int value) noexcept;
    Variant(long value) noexcept;
    Variant(unsigned long value) noexcept;
    Variant(long long value) noexcept;
    Variant(unsigned long long value) noexcept;
    Variant(float value) noexcept;
    Variant(double value) noexcept;
    Variant(Currency value) noexcept;
    Variant(const QString &text);
    Variant(QString &&text);
    Variant(QChar c);
    Variant(const char16_t *text);
    Variant(const char *utf8);
    Variant(const WeakObjectRef &object);
    Variant(const TMethod &method);
    // Pointers are never values: objects go in as WeakObjectRef, interfaces through fromInterface.
    template<typename T> Variant(T *) = delete;
    Variant(std::nullptr_t) = delete;
    Variant(char) = delete;

    static Variant null() noexcept;
    static Variant fromDateTime(TDateTime value) noexcept;
    static Variant fromOleStr(const QString &text);
    static Variant fromError(std::int32_t code) noexcept;
    static Variant fromInterface(IInterfacePtr value); // varUnknown
    static Variant fromDispatch(std::shared_ptr<IDispatchLike> value); // varDispatch

    Variant(const Variant &other) noexcept
        : m_data(other.m_data)
        , m_type(other.m_type)
        , m_tag(other.m_tag)
    {
        if (m_tag != Tag::Inline)
            ++m_data.rep->refs;
    }
    Variant(Variant &&other) noexcept
        : m_data(other.m_data)
        , m_type(other.m_type)
        , m_tag(other.m_tag)
    {
        other.m_type = varEmpty;
        other.m_tag = Tag::Inline;
    }
    Variant &operator=(const Variant &other) noexcept
    {
        Variant(other).swap(*this);
        return *this;
    }
    Variant &operator=(Variant &&other) noexcept
    {
        Variant(std::move(other)).swap(*this);
        return *this;
    }
    ~Variant()
    {
        if (m_tag != Tag::Inline && --m_data.rep->refs == 0)
            delete m_data.rep;
    }
    void swap(Variant &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_type, other.m_type);
        std::swap(m_tag, other.m_tag);
    }

    // The type code (with varArray for arrays).
    TVarType type() const { return m_type; }
    bool isEmpty() const { return m_type == varEmpty; }
    bool isNull() const { return m_type == varNull; }
    bool isArray() const { return m_tag == Tag::Array; }
    // Texts (8 and 256), not method references.
    bool isText() const { return m_tag == Tag::Text; }
    bool isObject() const { return m_tag == Tag::Object; }
    bool isMethod() const { return m_tag == Tag::Method; }
    bool isInterface() const { return m_tag == Tag::Interface; }
    void clear() noexcept { Variant().swap(*this); }

    // Conversions (the same rules as VarAsType). Failures raise EVariantTypeCastError, values
    // out of the target's range EVariantOverflowError. Null raises for every target but text.
    // Texts read numbers and dates under the given (or the process-wide) format settings.
    std::int32_t toInt() const;
    std::int32_t toInt(const TFormatSettings &settings) const;
    std::int64_t toInt64() const;
    std::int64_t toInt64(const TFormatSettings &settings) const;
    std::uint64_t toUInt64() const;
    std::uint64_t toUInt64(const TFormatSettings &settings) const;
    double toDouble() const;
    double toDouble(const TFormatSettings &settings) const;
    Currency toCurrency() const;
    Currency toCurrency(const TFormatSettings &settings) const;
    bool toBool() const;
    bool toBool(const TFormatSettings &settings) const;
    TDateTime toDateTime() const;
    TDateTime toDateTime(const TFormatSettings &settings) const;
    QString toString() const;
    QString toString(const TFormatSettings &settings) const;

    // The reference kinds. Any other value gives nil (objects) or raises unless Unassigned or Null
    // (methods and interfaces, which then give an empty method or nullptr).
    WeakObjectRef toObjectRef() const;
    TObject *toObject() const;
    TMethod toMethod() const;
    IInterfacePtr toInterface() const;
    // A varDispatch value, or a varUnknown one that answers the late-binding interface.
    std::shared_ptr<IDispatchLike> toDispatch() const;

    // The held text without a copy; an empty text for any other kind.
    const QString &textRef() const;
    // The error code of a varError value.
    std::int32_t errorCode() const;

private:
    friend struct detail::VariantAccess;

    enum class Tag : std::uint8_t { Inline, Text, Array, Object, Method, Interface };

    union Data {
        bool b;
        std::int8_t i8;
        std::uint8_t u8;
        std::int16_t i16;
        std::uint16_t u16;
        std::int32_t i32;
        std::uint32_t u32;
        std::int64_t i64;
        std::uint64_t u64;
        float f;
        double d;
        detail::VariantRep *rep;
    };

    Variant(TVarType type, Tag tag, detail::VariantRep *rep) noexcept;

    Data m_data;
    TVarType m_type = varEmpty;
    Tag m_tag = Tag::Inline;
};

inline Variant Null() noexcept
{
    return Variant::null();
}
inline Variant Unassigned() noexcept
{
    return Variant();
}

// Type tests. The basic type masks off varArray and varByRef.
TVarType VarType(const Variant &v);
QString VarTypeAsText(TVarType type);
bool VarIsEmpty(const Variant &v);
bool VarIsNull(const Variant &v);
// Unassigned, or an interface reference holding nullptr.
bool VarIsClear(const Variant &v);
bool VarIsArray(const Variant &v);
bool VarIsStr(const Variant &v);
// Integer kinds and Boolean.
bool VarIsOrdinal(const Variant &v);
// Single, double and currency.
bool VarIsFloat(const Variant &v);
bool VarIsNumeric(const Variant &v);
// Unassigned, Null, or an interface reference holding nullptr (an empty text is not blank).
bool VarIsBlank(const Variant &v);

// Converts to the given type code (a basic type; varVariant answers the value itself).
Variant VarAsType(const Variant &v, TVarType type);
Variant VarAsType(const Variant &v, TVarType type, const TFormatSettings &settings);
// Null gives "".
QString VarToStr(const Variant &v);
QString VarToStr(const Variant &v, const TFormatSettings &settings);
// Null gives the default; everything else converts as VarToStr.
QString VarToStrDef(const Variant &v, const QString &defaultText);
TDateTime VarToDateTime(const Variant &v);
TDateTime VarToDateTime(const Variant &v, const TFormatSettings &settings);

// Arrays. Bounds come in pairs (low, high) per dimension; high may be low - 1 (no elements).
// Elements of a typed array hold the element type; puts convert to it. Dimensions count from 1.
// Access outside the bounds raises EVariantBadIndexError; array routines on a value that is not
// an array raise EVariantError.
Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType);
Variant VarArrayCreate(std::span<const int> bounds, TVarType elementType);
// A 0-based array of varVariant elements.
Variant VarArrayOf(std::initializer_list<Variant> values);
Variant VarArrayOf(std::span<const Variant> values);
int VarArrayDimCount(const Variant &v); // 0 for a value that is not an array
int VarArrayLowBound(const Variant &v, int dim);
int VarArrayHighBound(const Variant &v, int dim);
// Changes the high bound of the last dimension; new elements are empty.
void VarArrayRedim(Variant &v, int highBound);
Variant VarArrayGet(const Variant &v, int index);
Variant VarArrayGet(const Variant &v, std::initializer_list<int> indices);
void VarArrayPut(Variant &v, const Variant &value, int index);
void VarArrayPut(Variant &v, const Variant &value, std::initializer_list<int> indices);
// Bytes as a 0-based varByte array ($2011: blob contents and bookmarks), and back.
Variant VarArrayFromBytes(const QByteArray &bytes);
QByteArray VarArrayToBytes(const Variant &v);

// Operators, one per operation code of the script engine. Null in any operand gives Null;
// Unassigned counts as 0 (or "" beside a text). "+" concatenates two texts; a text beside a
// number converts to a number (raising EVariantTypeCastError when it is none). Numbers combine in
// the wider kind: 32-bit results that overflow become int64, int64 overflow becomes double;
// date + number gives a date, date - date a double; "/" always gives a double. Division by zero
// raises EDivByZero (div, mod) or EZeroDivide ("/"); a float overflow raises EOverflow.
// and/or/xor/not are logical on Booleans and bitwise on integers otherwise. Arrays and references
// raise EVariantError.
enum class VarOp {
    Add,
    Subtract,
    Multiply,
    Divide,
    IntDivide,
    Modulus,
    ShiftLeft,
    ShiftRight,
    And,
    Or,
    Xor,
};

Variant VarBinaryOp(const Variant &a, const Variant &b, VarOp op);
Variant VarBinaryOp(const Variant &a, const Variant &b, VarOp op, const TFormatSettings &settings);
Variant VarNeg(const Variant &v);
Variant VarNot(const Variant &v);
// a := a + b. A text that no other value shares takes a text b in place, growing its block by
// more than it needs, so that building a text piece by piece costs linear time.
void VarAddTo(Variant &a, const Variant &b);
// v := v + step in v's own kind (widened on overflow).
void VarInc(Variant &v, int step = 1);
void VarDec(Variant &v, int step = 1);

Variant operator+(const Variant &a, const Variant &b);
Variant operator-(const Variant &a, const Variant &b);
Variant operator*(const Variant &a, const Variant &b);
Variant operator/(const Variant &a, const Variant &b);
Variant operator%(const Variant &a, const Variant &b); // mod
Variant operator&(const Variant &a, const Variant &b);
Variant operator|(const Variant &a, const Variant &b);
Variant operator^(const Variant &a, const Variant &b);
Variant operator<<(const Variant &a, const Variant &b);
Variant operator>>(const Variant &a, const Variant &b);
Variant operator-(const Variant &v);
Variant operator~(const Variant &v); // not
Variant VarIntDiv(const Variant &a, const Variant &b);

// Comparison. Numbers (every integer kind, single, double, currency, Boolean) by value (1 = 1.0);
// texts case-sensitively by Unicode code point ('10' < '9'); a text beside a number converts to a
// number ('10' > 9, raising when it is none), beside a date to a date, beside a Boolean to a
// Boolean. Null equals only Null and orders before every value; Unassigned compares as the other
// side's empty value (0 or ""). Arrays are equal when bounds and elements are; references when
// they refer to the same thing; otherwise such values are only not equal.
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

TVariantRelationship VarCompareValue(const Variant &a, const Variant &b);
TVariantRelationship VarCompareValue(
    const Variant &a, const Variant &b, const TFormatSettings &settings);
bool VarSameValue(const Variant &a, const Variant &b);
// VarSameValue: may raise like VarCompareValue ("a" = 1).
bool operator==(const Variant &a, const Variant &b);

} // namespace kiv
