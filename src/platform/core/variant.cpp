/*
 * Implements a small tagged value: scalars sit in the object itself, while text, arrays, objects,
 * methods and interfaces hang off a counted heap block. valueClass folds the type codes into a few
 * groups, and the conversions switch on those groups instead of the codes. Integer conversions
 * build on toInt64Checked, floating ones on numberOf or textToFloat, and VarAsType picks the route
 * for a target code. A conversion without settings calls its twin with formatSettings(). A value
 * of the wrong kind raises a cast error, one out of range an overflow error.
 */
#include "platform/core/variant.h"

#include "platform/core/datetimetext.h"
#include "platform/core/dispatchlike.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "platform/core/valuemessages.h"
#include "platform/core/variantrep.h"

#include <cmath>
#include <limits>

namespace kiv {

using detail::VariantAccess;

static_assert(sizeof(Variant) == 16, "Variant must stay small: the interpreter copies it");

ValueClass valueClass(const Variant &v)
{
    // The tag is asked before the type because heap-held values borrow scalar codes: an object
    // carries varInt64 and a method varString, yet both must come out as Other.
    switch (VariantAccess::tag(v)) {
    case VariantAccess::Tag::Inline:
        break;
    case VariantAccess::Tag::Text:
        return ValueClass::Text;
    default:
        return ValueClass::Other;
    }
    switch (v.type()) {
    case varEmpty:
        return ValueClass::Empty;
    case varNull:
        return ValueClass::Null;
    case varBoolean:
        return ValueClass::Boolean;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return ValueClass::Integer;
    case varQWord:
        // A varQWord up to the int64 maximum counts as Integer, so 5 takes the signed path and
        // only 2^63 and above needs the unsigned one.
        return VariantAccess::data(v).u64 > std::uint64_t(std::numeric_limits<std::int64_t>::max())
            ? ValueClass::BigUnsigned
            : ValueClass::Integer;
    case varSingle:
    case varDouble:
        return ValueClass::Float;
    case varCurrency:
        return ValueClass::Money;
    case varDate:
        return ValueClass::Date;
    // varError is held inline as well and ends here, so its code is not converted as if it were a
    // number.
    default:
        return ValueClass::Other;
    }
}

namespace detail {

VariantRep::~VariantRep() = default;

std::int64_t integerOf(const Variant &v)
{
    const VariantAccess::Data &d = VariantAccess::data(v);
    switch (v.type()) {
    case varBoolean:
        // True is -1 and not 1 as an integer, and numberOf and toCurrency inherit this.
        return d.b ? -1 : 0;
    case varSmallint:
        return d.i16;
    case varInteger:
        return d.i32;
    case varShortInt:
        return d.i8;
    case varByte:
        return d.u8;
    case varWord:
        return d.u16;
    case varLongWord:
        return d.u32;
    case varInt64:
    // Read through the signed member, which gives the right number only up to the int64 maximum;
    // callers sort out larger values as BigUnsigned first.
    case varQWord:
        return d.i64;
    default:
        return 0;
    }
}

double floatOf(const Variant &v)
{
    const VariantAccess::Data &d = VariantAccess::data(v);
    switch (v.type()) {
    case varSingle:
        return d.f;
    case varQWord:
        return double(d.u64);
    // varDouble and varDate share this member. The caller must have checked the class, since
    // another code would have unrelated bits read as a double.
    default:
        return d.d;
    }
}

bool isNumberClass(ValueClass c)
{
    switch (c) {
    case ValueClass::Empty:
    case ValueClass::Boolean:
    case ValueClass::Integer:
    case ValueClass::BigUnsigned:
    case ValueClass::Float:
    case ValueClass::Money:
    case ValueClass::Date:
        return true;
    default:
        return false;
    }
}

double numberOf(const Variant &v)
{
    switch (valueClass(v)) {
    case ValueClass::Empty:
        return 0;
    case ValueClass::Boolean:
    case ValueClass::Integer:
        return double(integerOf(v));
    case ValueClass::Float:
    case ValueClass::Date:
    case ValueClass::BigUnsigned:
        return floatOf(v);
    case ValueClass::Money:
        return Currency::fromRaw(VariantAccess::data(v).i64).toDouble();
    default:
        return v.toDouble();
    }
}

namespace {

QString typeWithCode(const Variant &v)
{
    return QStringLiteral("%1 (%2)").arg(VarTypeAsText(v.type())).arg(v.type());
}

QString typeWithCode(TVarType type)
{
    return QStringLiteral("%1 (%2)").arg(VarTypeAsText(type)).arg(type);
}

} // namespace

// Throws in every case, which lets the conversion functions end with this call and no return
// value.
void raiseCastError(const Variant &v, TVarType target)
{
    throw EVariantTypeCastError(
        valueMessage(ValueMessage::VarTypeCast).arg(typeWithCode(v), typeWithCode(target)));
}

void raiseOverflow(const Variant &v, TVarType target)
{
    throw EVariantOverflowError(
        valueMessage(ValueMessage::VarOverflow).arg(typeWithCode(v), typeWithCode(target)));
}

void raiseInvalidOp(const Variant &a, const Variant &b)
{
    throw EVariantError(
        valueMessage(ValueMessage::VarInvalidOp).arg(typeWithCode(a), typeWithCode(b)));
}

// An integer is tried first so that whole numbers stay exact: "42" gives a varInteger,
// "3000000000" a varInt64, and "2.5", with a point as decimal separator, a varDouble. When neither
// scan succeeds, number keeps its old value.
bool textToNumber(const QString &text, const TFormatSettings &settings, Variant &number)
{
    std::int64_t integer = 0;
    if (scanInteger(text, 64, Blanks::Around, integer).ok) {
        if (integer >= std::numeric_limits<std::int32_t>::min()
            && integer <= std::numeric_limits<std::int32_t>::max())
            number = Variant(std::int32_t(integer));
        else
            number = Variant(integer);
        return true;
    }
    double real = 0;
    if (textToFloat(text, settings, real)) {
        number = Variant(real);
        return true;
    }
    return false;
}

// A point is accepted as a second decimal mark only where the settings give it no other meaning.
// With a comma for decimals and a blank for thousands, both "2,5" and "2.5" are read; with a point
// for thousands, "2.5" gets no second try.
bool pointIsDecimal(const TFormatSettings &settings)
{
    return settings.DecimalSeparator != u'.' && settings.ThousandSeparator != u'.';
}

bool textToFloat(QStringView text, const TFormatSettings &settings, double &value)
{
    return scanFloat(text, settings.DecimalSeparator, Blanks::Around, value).ok
        || (pointIsDecimal(settings) && scanFloat(text, u'.', Blanks::Around, value).ok);
}

Variant VariantAccess::makeText(QString text, TVarType type)
{
    return Variant(type, Tag::Text, new TextRep(std::move(text)));
}

Variant VariantAccess::makeArray(ArrayRep *rep)
{
    return Variant(TVarType(varArray | rep->elementType), Tag::Array, rep);
}

// Copy on write: while other Variants share the block, this one gets its own clone before a
// change, so the others keep their elements. The clone is made before the count drops, so a clone
// that throws leaves v as it was.
ArrayRep &VariantAccess::mutableArray(Variant &v)
{
    if (v.m_tag != Tag::Array)
        throw EVariantError(valueMessage(ValueMessage::VarNotArray));
    if (v.m_data.rep->refs > 1) {
        ArrayRep *copy = static_cast<const ArrayRep *>(v.m_data.rep)->clone();
        --v.m_data.rep->refs;
        v.m_data.rep = copy;
    }
    return *static_cast<ArrayRep *>(v.m_data.rep);
}

} // namespace detail

namespace {

// textRef returns a reference, so values without text need an empty string that outlives the call.
const QString &emptyText()
{
    static const QString text;
    return text;
}

// The integer a value converts to, before the target's range check.
std::int64_t toInt64Checked(const Variant &v, TVarType target, const TFormatSettings &settings)
{
    // The target code only names the wanted type in an error; the switch itself does not depend on
    // it.
    switch (valueClass(v)) {
    case ValueClass::Empty:
        return 0;
    case ValueClass::Boolean:
    case ValueClass::Integer:
        return detail::integerOf(v);
    case ValueClass::Float:
    case ValueClass::Date:
    case ValueClass::BigUnsigned: {
        // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The range is tested
        // before the cast, because casting a double outside int64 is undefined.
        const double rounded = detail::roundHalfEven(detail::floatOf(v));
        if (!detail::fitsInt64(rounded))
            detail::raiseOverflow(v, target);
        return std::int64_t(rounded);
    }
    case ValueClass::Money:
        // The settings are not passed on because a Money value is taken straight from its raw
        // units, with no text to read.
        return v.toCurrency().toInt64();
    case ValueClass::Text: {
        Variant number;
        if (!detail::textToNumber(VariantAccess::text(v), settings, number))
            detail::raiseCastError(v, target);
        // textToNumber yields varInteger, varInt64 or varDouble. The integers bypass the double
        // and stay exact beyond 2^53; a fraction is rounded like a stored double.
        if (number.type() == varDouble) {
            const double rounded = detail::roundHalfEven(number.toDouble());
            if (!detail::fitsInt64(rounded))
                detail::raiseOverflow(v, target);
            return std::int64_t(rounded);
        }
        return detail::integerOf(number);
    }
    case ValueClass::Other:
        // An object converts to its address, and a null pointer to 0.
        if (v.isObject())
            return std::int64_t(reinterpret_cast<std::intptr_t>(v.toObject()));
        break;
    case ValueClass::Null:
        break;
    }
    detail::raiseCastError(v, target);
}

template<typename T>
T toIntegerOf(const Variant &v, TVarType target, const TFormatSettings &settings)
{
    const std::int64_t value = toInt64Checked(v, target, settings);
    // The lower test serves unsigned targets too, whose minimum is 0, so -1 overflows there. The
    // upper one compares unsigned, and only for positive values, because the maximum of a 64-bit
    // unsigned type would not fit int64. For a byte, 255 passes and 300 overflows.
    if (value < std::int64_t(std::numeric_limits<T>::min())
        || (value > 0 && std::uint64_t(value) > std::uint64_t(std::numeric_limits<T>::max())))
        detail::raiseOverflow(v, target);
    return T(value);
}

bool textToBool(const Variant &v, const TFormatSettings &settings)
{
    // The words are tried before the numbers: " TRUE " is true, "0" is false and "2" is true. Text
    // that is neither a word nor a number raises.
    const QString text = VariantAccess::text(v).trimmed();
    if (text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0)
        return false;
    Variant number;
    if (!detail::textToNumber(text, settings, number))
        detail::raiseCastError(v, varBoolean);
    return number.type() == varDouble ? number.toDouble() != 0 : detail::integerOf(number) != 0;
}

} // namespace

// Stores the pointer without touching its count, so a block must arrive already counted for this
// Variant.
Variant::Variant(TVarType type, Tag tag, detail::VariantRep *rep) noexcept
    : m_type(type)
    , m_tag(tag)
{
    m_data.rep = rep;
}

// The whole int64 is zeroed before the narrower member is stored, so a bool or a byte leaves no
// stray bits beside it.
#define KIV_INLINE_CONSTRUCTOR(Type, code, member)                                                 \
    Variant::Variant(Type value) noexcept                                                          \
        : m_type(code)                                                                             \
    {                                                                                              \
        m_data.i64 = 0;                                                                            \
        m_data.member = value;                                                                     \
    }

// long and long long are distinct types in C++ even where both have 64 bits. Each needs its own
// constructor, or such an argument would be ambiguous among the others.
KIV_INLINE_CONSTRUCTOR(bool, varBoolean, b)
KIV_INLINE_CONSTRUCTOR(signed char, varShortInt, i8)
KIV_INLINE_CONSTRUCTOR(unsigned char, varByte, u8)
KIV_INLINE_CONSTRUCTOR(short, varSmallint, i16)
KIV_INLINE_CONSTRUCTOR(unsigned short, varWord, u16)
KIV_INLINE_CONSTRUCTOR(int, varInteger, i32)
KIV_INLINE_CONSTRUCTOR(unsigned int, varLongWord, u32)
KIV_INLINE_CONSTRUCTOR(long, varInt64, i64)
KIV_INLINE_CONSTRUCTOR(unsigned long, varQWord, u64)
KIV_INLINE_CONSTRUCTOR(long long, varInt64, i64)
KIV_INLINE_CONSTRUCTOR(unsigned long long, varQWord, u64)
KIV_INLINE_CONSTRUCTOR(float, varSingle, f)
KIV_INLINE_CONSTRUCTOR(double, varDouble, d)

#undef KIV_INLINE_CONSTRUCTOR

Variant::Variant(Currency value) noexcept
    : m_type(varCurrency)
{
    // The scaled integer is kept as it is, so an amount does not pass through a double and lose
    // digits.
    m_data.i64 = value.raw();
}

Variant::Variant(const QString &text)
    : Variant(varString, Tag::Text, new detail::TextRep(text))
{ }

Variant::Variant(QString &&text)
    : Variant(varString, Tag::Text, new detail::TextRep(std::move(text)))
{ }

Variant::Variant(QChar c)
    : Variant(QString(c))
{ }

// Without this overload and the next, a string literal would choose the bool constructor, because
// pointer to bool is a standard conversion and beats the user-defined one to QString.
Variant::Variant(const char16_t *text)
    : Variant(QString::fromUtf16(text))
{ }

Variant::Variant(const char *utf8)
    : Variant(QString::fromUtf8(utf8))
{ }

// The type code says varInt64 although the block holds an object reference. Only the tag tells it
// from a plain integer, so the tag must be tested before m_data is read.
Variant::Variant(const WeakObjectRef &object)
    : Variant(varInt64, Tag::Object, new detail::ObjectRep(object))
{ }

Variant::Variant(const TMethod &method)
    : Variant(varString, Tag::Method, new detail::MethodRep(method))
{ }

Variant Variant::null() noexcept
{
    Variant v;
    v.m_type = varNull;
    return v;
}

// The value is stored as a double and only the code changes, so floatOf reads a date just as it
// reads a varDouble.
Variant Variant::fromDateTime(TDateTime value) noexcept
{
    Variant v(value);
    v.m_type = varDate;
    return v;
}

Variant Variant::fromOleStr(const QString &text)
{
    return VariantAccess::makeText(text, varOleStr);
}

// The code stays in the int32 member, where errorCode reads it back; only the type differs from a
// varInteger.
Variant Variant::fromError(std::int32_t code) noexcept
{
    Variant v(code);
    v.m_type = varError;
    return v;
}

Variant Variant::fromInterface(IInterfacePtr value)
{
    return Variant(varUnknown, Tag::Interface, new detail::InterfaceRep(std::move(value)));
}

Variant Variant::fromDispatch(std::shared_ptr<IDispatchLike> value)
{
    return Variant(varDispatch, Tag::Interface, new detail::InterfaceRep(std::move(value)));
}

std::int32_t Variant::toInt() const
{
    return toInt(formatSettings());
}

std::int32_t Variant::toInt(const TFormatSettings &settings) const
{
    return toIntegerOf<std::int32_t>(*this, varInteger, settings);
}

std::int64_t Variant::toInt64() const
{
    return toInt64(formatSettings());
}

std::int64_t Variant::toInt64(const TFormatSettings &settings) const
{
    return toInt64Checked(*this, varInt64, settings);
}

std::uint64_t Variant::toUInt64() const
{
    return toUInt64(formatSettings());
}

std::uint64_t Variant::toUInt64(const TFormatSettings &settings) const
{
    // Returned at once, since the signed path below would overflow for such a value.
    if (valueClass(*this) == ValueClass::BigUnsigned)
        return m_data.u64;
    const double real = valueClass(*this) == ValueClass::Float ? m_data.d : 0;
    if (real >= 9223372036854775808.0 && real < 18446744073709551616.0)
        return std::uint64_t(detail::roundHalfEven(real));
    const std::int64_t value = toInt64Checked(*this, varQWord, settings);
    // A negative number overflows instead of wrapping round to a huge unsigned one.
    if (value < 0)
        detail::raiseOverflow(*this, varQWord);
    return std::uint64_t(value);
}

double Variant::toDouble() const
{
    return toDouble(formatSettings());
}

double Variant::toDouble(const TFormatSettings &settings) const
{
    const ValueClass c = valueClass(*this);
    if (detail::isNumberClass(c))
        return detail::numberOf(*this);
    double value = 0;
    // Null and Other stop at the class test, so text() is not asked of a value that holds none.
    if (c != ValueClass::Text || !detail::textToFloat(VariantAccess::text(*this), settings, value))
        detail::raiseCastError(*this, varDouble);
    return value;
}

Currency Variant::toCurrency() const
{
    return toCurrency(formatSettings());
}

Currency Variant::toCurrency(const TFormatSettings &settings) const
{
    Currency value;
    switch (valueClass(*this)) {
    case ValueClass::Empty:
        return value;
    case ValueClass::Boolean:
    case ValueClass::Integer: {
        const std::int64_t units = detail::integerOf(*this);
        // The units are compared with the limits divided by the scale, because the product could
        // itself overflow before any test on it.
        if (units > std::numeric_limits<std::int64_t>::max() / Currency::kScale
            || units < std::numeric_limits<std::int64_t>::min() / Currency::kScale)
            detail::raiseOverflow(*this, varCurrency);
        return Currency::fromRaw(units * Currency::kScale);
    }
    case ValueClass::Float:
    case ValueClass::Date:
    case ValueClass::BigUnsigned:
        if (!Currency::tryFromDouble(detail::floatOf(*this), value))
            detail::raiseOverflow(*this, varCurrency);
        return value;
    case ValueClass::Money:
        return Currency::fromRaw(m_data.i64);
    case ValueClass::Text:
        if (TryStrToCurr(VariantAccess::text(*this), value, settings))
            return value;
        if (detail::pointIsDecimal(settings)) {
            TFormatSettings point = settings;
            point.DecimalSeparator = u'.';
            if (TryStrToCurr(VariantAccess::text(*this), value, point))
                return value;
        }
        if (!Currency::tryFromDouble(toDouble(settings), value))
            detail::raiseOverflow(*this, varCurrency);
        return value;
    case ValueClass::Null:
    case ValueClass::Other:
        break;
    }
    detail::raiseCastError(*this, varCurrency);
}

bool Variant::toBool() const
{
    return toBool(formatSettings());
}

bool Variant::toBool(const TFormatSettings &settings) const
{
    switch (valueClass(*this)) {
    case ValueClass::Empty:
        return false;
    case ValueClass::Boolean:
        return m_data.b;
    case ValueClass::Integer:
        return detail::integerOf(*this) != 0;
    case ValueClass::Float:
    case ValueClass::BigUnsigned:
        return detail::floatOf(*this) != 0;
    case ValueClass::Money:
        // The raw units are tested, so even the smallest fraction of an amount counts as true.
        return m_data.i64 != 0;
    case ValueClass::Text:
        return textToBool(*this, settings);
    case ValueClass::Date:
    case ValueClass::Null:
    case ValueClass::Other:
        break;
    }
    detail::raiseCastError(*this, varBoolean);
}

TDateTime Variant::toDateTime() const
{
    return toDateTime(formatSettings());
}

TDateTime Variant::toDateTime(const TFormatSettings &settings) const
{
    const ValueClass c = valueClass(*this);
    // Boolean is a number class but makes no date, so it is kept out and raises below. An empty
    // value becomes 0, and a number is taken over unchanged as the date.
    if (c != ValueClass::Boolean && detail::isNumberClass(c))
        return detail::numberOf(*this);
    TDateTime value = 0;
    if (c != ValueClass::Text || !TryStrToDateTime(VariantAccess::text(*this), value, settings))
        detail::raiseCastError(*this, varDate);
    return value;
}

QString Variant::toString() const
{
    return toString(formatSettings());
}

QString Variant::toString(const TFormatSettings &settings) const
{
    switch (valueClass(*this)) {
    case ValueClass::Empty:
    case ValueClass::Null:
        return QString();
    case ValueClass::Boolean:
        return m_data.b ? QStringLiteral("True") : QStringLiteral("False");
    case ValueClass::Integer:
        return QString::number(detail::integerOf(*this));
    case ValueClass::BigUnsigned:
        return QString::number(m_data.u64);
    case ValueClass::Float:
        // A single is good for about seven significant digits; more would show the noise of its
        // binary form, as 0.1 held in a float is 0.10000000149 as a double.
        if (m_type == varSingle)
            return FloatToStrF(m_data.f, ffGeneral, 7, 0, settings);
        return FloatToStr(m_data.d, settings);
    case ValueClass::Money:
        return CurrToStr(Currency::fromRaw(m_data.i64), settings);
    case ValueClass::Date:
        return DateTimeToStr(m_data.d, settings);
    case ValueClass::Text:
        return VariantAccess::text(*this);
    case ValueClass::Other:
        if (isObject())
            return QString::number(toInt64Checked(*this, varString, settings));
        break;
    }
    detail::raiseCastError(*this, varString);
}

WeakObjectRef Variant::toObjectRef() const
{
    // Another kind of value gives an empty reference and does not raise, unlike toMethod and
    // toInterface.
    if (m_tag == Tag::Object)
        return static_cast<const detail::ObjectRep *>(m_data.rep)->object;
    return {};
}

TObject *Variant::toObject() const
{
    return m_tag == Tag::Object ? static_cast<const detail::ObjectRep *>(m_data.rep)->object.get()
                                : nullptr;
}

TMethod Variant::toMethod() const
{
    if (m_tag == Tag::Method)
        return static_cast<const detail::MethodRep *>(m_data.rep)->method;
    // Empty and null stand for no method and give an empty one. The error names varString because
    // a method is stored under that code.
    if (m_type != varEmpty && m_type != varNull)
        detail::raiseCastError(*this, varString);
    return {};
}

IInterfacePtr Variant::toInterface() const
{
    if (m_tag == Tag::Interface)
        return static_cast<const detail::InterfaceRep *>(m_data.rep)->intf;
    if (m_type != varEmpty && m_type != varNull)
        detail::raiseCastError(*this, varUnknown);
    return {};
}

std::shared_ptr<IDispatchLike> Variant::toDispatch() const
{
    // Raises for a value that is no interface; empty and null come back as a null pointer and end
    // in an empty result.
    const IInterfacePtr intf = toInterface();
    if (!intf)
        return {};
    // fromDispatch stores an IDispatchLike under this code, so the static cast needs no query.
    if (m_type == varDispatch)
        return std::static_pointer_cast<IDispatchLike>(intf);
    void *raw = nullptr;
    if (intf->QueryInterface(IDispatchLike::iid(), &raw) != S_OK || !raw)
        detail::raiseCastError(*this, varDispatch);
    // The aliasing constructor points the result at raw but shares the ownership of intf, which
    // keeps the object alive as long as the result.
    return std::shared_ptr<IDispatchLike>(intf, static_cast<IDispatchLike *>(raw));
}

const QString &Variant::textRef() const
{
    // The reference leads into the counted text block and must not be kept beyond the Variants
    // that hold it.
    return m_tag == Tag::Text ? VariantAccess::text(*this) : emptyText();
}

std::int32_t Variant::errorCode() const
{
    // 0 is also the answer for a value that is no error, so test the type where the difference
    // matters.
    return m_type == varError ? m_data.i32 : 0;
}

TVarType VarType(const Variant &v)
{
    return v.type();
}

QString VarTypeAsText(TVarType type)
{
    static const struct
    {
        TVarType type;
        const char *name;
    } names[] = {{varEmpty, "Empty"}, {varNull, "Null"}, {varSmallint, "Smallint"},
        {varInteger, "Integer"}, {varSingle, "Single"}, {varDouble, "Double"},
        {varCurrency, "Currency"}, {varDate, "Date"}, {varOleStr, "OleStr"},
        {varDispatch, "Dispatch"}, {varError, "Error"}, {varBoolean, "Boolean"},
        {varVariant, "Variant"}, {varUnknown, "Unknown"}, {varShortInt, "ShortInt"},
        {varByte, "Byte"}, {varWord, "Word"}, {varLongWord, "LongWord"}, {varInt64, "Int64"},
        {varQWord, "QWord"}, {varString, "String"}, {varUString, "UnicodeString"}};
    QString text;
    for (const auto &entry : names) {
        if (entry.type == (type & varTypeMask))
            text = QString::fromLatin1(entry.name);
    }
    // An unlisted code is shown in hex with at least four digits, so 0x1F gives "$001f". The flags
    // are put in front one after the other, which makes a reference to an integer array "Ref Array
    // Integer".
    if (text.isEmpty())
        text = QStringLiteral("$%1").arg(type & varTypeMask, 4, 16, QLatin1Char('0'));
    if (type & varArray)
        text = QStringLiteral("Array ") + text;
    if (type & varByRef)
        text = QStringLiteral("Ref ") + text;
    return text;
}

bool VarIsEmpty(const Variant &v)
{
    return v.isEmpty();
}

bool VarIsNull(const Variant &v)
{
    return v.isNull();
}

bool VarIsClear(const Variant &v)
{
    // Null does not count as clear, though VarIsBlank accepts it. isInterface has to come first,
    // because toInterface raises for a value such as an integer.
    return v.isEmpty() || (v.isInterface() && !v.toInterface());
}

bool VarIsArray(const Variant &v)
{
    return v.isArray();
}

bool VarIsStr(const Variant &v)
{
    // The mask strips the array flag, so an array of varOleStr would pass for text without the
    // separate isArray test.
    const TVarType type = v.type() & varTypeMask;
    return !v.isArray() && (type == varString || type == varOleStr || type == varUString);
}

bool VarIsOrdinal(const Variant &v)
{
    if (v.isArray())
        return false;
    switch (v.type()) {
    case varSmallint:
    case varInteger:
    // Boolean counts as an ordinal and thereby as numeric in VarIsNumeric.
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varQWord:
        return true;
    default:
        return false;
    }
}

bool VarIsFloat(const Variant &v)
{
    // Currency counts as a float although it is held as a scaled integer. varDate does not, so
    // VarIsNumeric refuses dates.
    return !v.isArray()
        && (v.type() == varSingle || v.type() == varDouble || v.type() == varCurrency);
}

bool VarIsNumeric(const Variant &v)
{
    return VarIsOrdinal(v) || VarIsFloat(v);
}

bool VarIsBlank(const Variant &v)
{
    return v.isEmpty() || v.isNull() || (v.isInterface() && !v.toInterface());
}

Variant VarAsType(const Variant &v, TVarType type)
{
    return VarAsType(v, type, formatSettings());
}

Variant VarAsType(const Variant &v, TVarType type, const TFormatSettings &settings)
{
    // Arrays are not converted element by element: one passes only if its type code is exactly the
    // one asked for.
    if (type & varArray) {
        if (v.type() == type)
            return v;
        detail::raiseCastError(v, type);
    }
    // varEmpty, varNull and varVariant are answered whatever v holds; the first two drop its
    // value.
    switch (type & varTypeMask) {
    case varEmpty:
        return Variant();
    case varNull:
        return Variant::null();
    case varSmallint:
        return Variant(toIntegerOf<std::int16_t>(v, varSmallint, settings));
    case varInteger:
        return Variant(toIntegerOf<std::int32_t>(v, varInteger, settings));
    case varShortInt:
        return Variant(toIntegerOf<std::int8_t>(v, varShortInt, settings));
    case varByte:
        return Variant(toIntegerOf<std::uint8_t>(v, varByte, settings));
    case varWord:
        return Variant(toIntegerOf<std::uint16_t>(v, varWord, settings));
    case varLongWord:
        return Variant(toIntegerOf<std::uint32_t>(v, varLongWord, settings));
    case varInt64:
        return Variant(toInt64Checked(v, varInt64, settings));
    case varQWord:
        // toIntegerOf is not used here because it goes through int64 and would refuse values from
        // 2^63 up.
        return Variant(v.toUInt64(settings));
    case varSingle: {
        const double value = v.toDouble(settings);
        // Infinity and NaN exist in a float as well and pass. A finite value beyond the float
        // maximum, such as 1e39, raises, because casting it would be undefined.
        if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
            detail::raiseOverflow(v, varSingle);
        return Variant(float(value));
    }
    case varDouble:
        return Variant(v.toDouble(settings));
    case varCurrency:
        return Variant(v.toCurrency(settings));
    case varDate:
        return Variant::fromDateTime(v.toDateTime(settings));
    case varBoolean:
        return Variant(v.toBool(settings));
    case varOleStr:
        return Variant::fromOleStr(v.toString(settings));
    case varString:
    case varUString:
        // Both codes yield a varString, and a value that already is one is returned with no
        // conversion. The isText test matters because a method carries the code varString too.
        return v.isText() && v.type() == varString ? v : Variant(v.toString(settings));
    case varVariant:
        return v;
    case varDispatch:
        if (v.type() == varDispatch)
            return v;
        return Variant::fromDispatch(v.toDispatch());
    case varUnknown:
        // A dispatch value keeps its pointer but becomes varUnknown. Empty and null raise here,
        // whereas varDispatch above turns them into a null pointer.
        if (v.isInterface())
            return Variant::fromInterface(v.toInterface());
        break;
    case varError:
        if (v.type() == varError)
            return v;
        break;
    default:
        break;
    }
    detail::raiseCastError(v, type);
}

QString VarToStr(const Variant &v)
{
    return v.toString();
}

QString VarToStr(const Variant &v, const TFormatSettings &settings)
{
    return v.toString(settings);
}

QString VarToStrDef(const Variant &v, const QString &defaultText)
{
    // The default replaces Null alone; an empty Variant still gives an empty text.
    return v.isNull() ? defaultText : v.toString();
}

TDateTime VarToDateTime(const Variant &v)
{
    return v.toDateTime();
}

TDateTime VarToDateTime(const Variant &v, const TFormatSettings &settings)
{
    return v.toDateTime(settings);
}

} // namespace kiv
