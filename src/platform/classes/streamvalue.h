#pragma once

#include "platform/classes/extendedfloat.h"
#include "platform/classes/typeinfo.h"
#include "platform/core/currency.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kiv {

// The value tags of the binary component stream, with their byte values.
enum TValueType : std::uint8_t {
    vaNull, // end of a list
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended, // 10-byte float: every float property
    vaString, // length byte, UTF-8 (or, from older writers, code page 1251)
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString, // 32-bit length, as vaString
    vaNil,
    vaCollection,
    vaSingle, // vaSingle, vaCurrency, vaDate: read, never written (older readers refuse them)
    vaCurrency,
    vaDate,
    vaWString, // 32-bit length in UTF-16 units
    vaInt64,
    vaUTF8String,
    vaUString, // 32-bit length in UTF-16 units
    vaQWord
};

// Flags of an object head: bit 1 inherited, 2 a child position follows, 4 inline.
KIV_ENUM(TFilerFlag, ffInherited, ffChildPos, ffInline)
KIV_SET(TFilerFlags, TFilerFlag)

struct StreamProperty;
struct StreamItem;

// One property value of a component stream, whichever form it came from: a number, a text, an
// identifier, a set, binary data, or a list or collection of further values. The text and
// binary readers produce it, the text and binary writers consume it.
struct StreamValue
{
    TValueType type = vaNull;
    std::int64_t integer = 0; // vaInt8 … vaInt64, vaQWord (its bits), vaCurrency (raw)
    double number = 0; // vaExtended (its nearest double), vaSingle, vaDate
    ExtendedBytes extended {}; // vaExtended
    QString text; // strings and identifiers
    QByteArray bytes; // vaBinary
    QStringList names; // vaSet
    std::vector<StreamValue> items; // vaList
    std::vector<StreamItem> collection; // vaCollection

    static StreamValue ofType(TValueType type);
    // The smallest integer tag that holds the value.
    static StreamValue fromInteger(std::int64_t value);
    static StreamValue fromUnsigned(std::uint64_t value);
    static StreamValue fromFloat(TValueType type, double value);
    static StreamValue fromExtended(const ExtendedBytes &bytes);
    // A float of the text form: the double nearest to the text, and the extended nearest to it
    // where that reads back as the same double (so that a currency amount keeps every digit).
    static StreamValue fromDecimal(const QString &text, double value);
    static StreamValue fromCurrency(Currency value);
    static StreamValue fromString(const QString &text);
    static StreamValue fromIdent(const QString &name);
    static StreamValue fromBoolean(bool value);
    static StreamValue fromBytes(const QByteArray &bytes);
    static StreamValue fromSet(const QStringList &names);

    bool isInteger() const;
    bool isString() const;
    // Integers and every float tag.
    bool isNumber() const;
    // The value of a number tag as a double (currency by its amount).
    double toDouble() const;
    // The value of a number tag as a currency amount, exact for an extended; false when it is
    // out of range.
    bool toCurrency(Currency &value) const;
    // False for an infinity or NaN in a float tag, and for a single beyond the range of one:
    // neither form of the stream can carry them.
    bool isFiniteNumber() const;
};

// "Name = value"; the name may be a path ("Font.Style"). line is the line of the text form the
// entry starts on (0 inside a binary collection item: the enclosing entry's line counts).
struct StreamProperty
{
    QString name;
    StreamValue value;
    int line = 0;
};

// An item of a collection value; an order value may precede it.
struct StreamItem
{
    bool hasOrder = false;
    std::int64_t order = 0;
    std::vector<StreamProperty> properties;
    int line = 0;
};

// The head of an object: "object Name: TClass", "inherited …", "inline …", with an optional
// child position "[n]".
struct StreamObjectHead
{
    TFilerFlags flags;
    std::int64_t childPos = 0;
    QString className;
    QString name;
    int line = 0;
};

} // namespace kiv
