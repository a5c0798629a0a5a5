#pragma once

#include "platform/core/valueclass.h"
#include "platform/core/variant.h"

#include <span>
#include <vector>

namespace kiv::detail {

class TextRep : public VariantRep
{
public:
    explicit TextRep(QString value)
        : text(std::move(value))
    { }
    QString text;
};

struct ArrayBound
{
    int low = 0;
    int count = 0;
};

// Elements in row order (the last index varies fastest). Byte arrays keep their bytes packed.
class ArrayRep : public VariantRep
{
public:
    TVarType elementType = varVariant;
    std::vector<ArrayBound> bounds;
    std::vector<Variant> items;
    QByteArray bytes;

    bool isBytes() const { return elementType == varByte; }
    qsizetype size() const;
    // The position of an element; raises EVariantBadIndexError outside the bounds.
    qsizetype offsetOf(std::span<const int> indices) const;
    Variant at(qsizetype offset) const;
    void put(qsizetype offset, const Variant &value);
    ArrayRep *clone() const;
};

class ObjectRep : public VariantRep
{
public:
    explicit ObjectRep(const WeakObjectRef &value)
        : object(value)
    { }
    WeakObjectRef object;
};

class MethodRep : public VariantRep
{
public:
    explicit MethodRep(const TMethod &value)
        : method(value)
    { }
    TMethod method;
};

class InterfaceRep : public VariantRep
{
public:
    explicit InterfaceRep(IInterfacePtr value)
        : intf(std::move(value))
    { }
    IInterfacePtr intf;
};

// The inside of a Variant for the routines of the value layer.
struct VariantAccess
{
    using Tag = Variant::Tag;
    using Data = Variant::Data;

    static Tag tag(const Variant &v) { return v.m_tag; }
    static const Data &data(const Variant &v) { return v.m_data; }
    static const QString &text(const Variant &v)
    {
        return static_cast<const TextRep *>(v.m_data.rep)->text;
    }
    static const ArrayRep &array(const Variant &v)
    {
        return *static_cast<const ArrayRep *>(v.m_data.rep);
    }
    // The array payload, detached from other holders first.
    static ArrayRep &mutableArray(Variant &v);
    // The text of a text value whose block no other value shares; nil for anything else.
    static QString *unsharedText(Variant &v)
    {
        if (v.m_tag != Tag::Text || v.m_data.rep->refs != 1)
            return nullptr;
        return &static_cast<TextRep *>(v.m_data.rep)->text;
    }
    static void setTextType(Variant &v, TVarType type) { v.m_type = type; }

    // Values held inline (no payload): they copy and change without counting, the interpreter's
    // commonest case.
    static bool isInline(const Variant &v) { return v.m_tag == Tag::Inline; }
    // Both inline.
    static void copyInline(Variant &to, const Variant &from)
    {
        to.m_data = from.m_data;
        to.m_type = from.m_type;
    }
    // An inline value becomes another inline one.
    static void setInline(Variant &v, TVarType type, Data data)
    {
        v.m_data = data;
        v.m_type = type;
    }
    static Variant makeArray(ArrayRep *rep);
    static Variant makeText(QString text, TVarType type);
};

} // namespace kiv::detail

namespace kiv::detail {

// The value of the Boolean and Integer classes.
std::int64_t integerOf(const Variant &v);
// The value of the Float, Date and BigUnsigned classes.
double floatOf(const Variant &v);
// Empty, Boolean, integers, floats, dates and money: the classes that read as a number as they are.
bool isNumberClass(ValueClass c);
// A value of a number class as a double (Empty is 0); other classes convert as Variant::toDouble.
double numberOf(const Variant &v);

// The interpreter's commonest operands, read without the general dispatch.
inline bool isIntegerOrDouble(const Variant &v)
{
    return v.type() == varInteger || v.type() == varDouble;
}
inline double integerOrDoubleOf(const Variant &v)
{
    return v.type() == varInteger ? double(VariantAccess::data(v).i32) : VariantAccess::data(v).d;
}

[[noreturn]] void raiseCastError(const Variant &v, TVarType target);
[[noreturn]] void raiseOverflow(const Variant &v, TVarType target);
[[noreturn]] void raiseInvalidOp(const Variant &a, const Variant &b);

// A text read as a number: an integer if it is one, else a float; false when it is neither.
bool textToNumber(const QString &text, const TFormatSettings &settings, Variant &number);
// A float text with the settings' decimal separator, or with "." where "." cannot be a thousand
// separator under them: scripts and stored values write numbers with a point ('2.5' + 1 = 3.5
// under ",").
bool textToFloat(QStringView text, const TFormatSettings &settings, double &value);
bool pointIsDecimal(const TFormatSettings &settings);

} // namespace kiv::detail
