/*
 * Checks the binary form of streamed components down to single bytes, and its conversion to and
 * from the text form. Some tests write an object as text, turn it into binary with toBinary and
 * compare the result with bytes spelled out by hand; others build the binary by hand, read it into
 * a component and look at its properties. Several of these also send the binary through toText and
 * read it again, so that both forms must carry the same value. Later tests cover data that spans
 * several buffers, the stream position after a read, and the ten-byte float conversions.
 */
#include "platform/classes/componentstreaming.h"
#include "platform/classes/extendedfloat.h"
#include "platform/core/streammemory.h"
#include "streamingtesting.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace streamingfixture;
namespace {

class StreamingBinary : public StreamingTest
{ };

// Takes ints so that value tags, characters and numbers up to 0xFF can stand in one list; the cast
// keeps the low eight bits of each. Zero bytes are kept, whereas a plain string literal added to a
// QByteArray ends at its first zero.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

TEST_F(StreamingBinary, objectLayoutMatchesTheClassLibrarys)
{
    // The literal is split after \x01 because a hex escape swallows every hex digit that follows,
    // and the name A is one. The length 28 is 4 signature bytes, 1 + 12 for the class, 1 + 1 for
    // the name and 1 + 8 for the property. In the value, 3 is the 16-bit tag and 0x2C, 1 is 300,
    // low byte first; the last two zeros close the property list and the child list.
    EXPECT_EQ(toBinary(crlf("object A: TStreamTimer\n  Interval = 300\nend")),
        QByteArray("TPF0\x0CTStreamTimer\x01"
                   "A\x08Interval",
            28)
            + bytes({3, 0x2C, 1, 0, 0}));
    // 0xF3 is 0xF0 plus 1 for inherited and 2 for a position; the position [2] follows as an 8-bit
    // integer, tag 2 and value 2. The inline object below adds 4 instead, and its missing name is
    // a zero length, hence three zeros at its end.
    EXPECT_EQ(toBinary(crlf("inherited A: TStreamTimer [2]\nend")),
        bytes({'T', 'P', 'F', '0', 0xF3, 2, 2, 12}) + "TStreamTimer" + bytes({1, 'A', 0, 0}));
    EXPECT_EQ(toBinary(crlf("inline TStreamTimer\nend")),
        bytes({'T', 'P', 'F', '0', 0xF4, 12}) + "TStreamTimer" + bytes({0, 0, 0}));
}

TEST_F(StreamingBinary, classNameOf240BytesIsNotTakenForAFlagsByte)
{
    // One T and 239 letters x give a length byte of 240, which is 0xF0 and looks like a flags byte
    // without flags. The writer must put a real 0xF0 before it, or the reader would take the
    // length for the flags.
    const QString text = u"object T"_s + QString(239, u'x') + u"\r\nend\r\n"_s;
    const QByteArray binary = toBinary(text);
    EXPECT_EQ(binary.mid(4, 2), bytes({0xF0, 240}));
    EXPECT_EQ(toText(binary), text);
}

// The bytes of "Value = <text>" after the property name.
QByteArray valueBytes(const char *text)
{
    const QByteArray binary
        = toBinary(crlf("object A: TStreamPanel\n  Value = ") + crlf(text) + crlf("\nend"));
    // The slice starts just after the property name and drops the last two bytes, the zeros that
    // end the property list and the child list. For "1" that leaves vaInt8 and 1.
    const qsizetype at = binary.indexOf("Value") + 5;
    return binary.mid(at, binary.size() - at - 2);
}

TEST_F(StreamingBinary, valuesTakeTheirTags)
{
    struct Row
    {
        const char *text;
        QByteArray bytes;
    };
    // Integers take the smallest tag that holds them: -129 is one below the 8-bit range, and the
    // largest unsigned 64-bit number needs vaQWord. The letter c counts ten-thousandths, so 12345c
    // gives the same bytes as 1.2345. A set ends with an empty name and a list with a zero. Each
    // collection item is a list with its own zero, preceded by its index if it has one, and one
    // more zero ends the collection.
    const Row rows[] = {
        {"1", bytes({vaInt8, 1})},
        {"-129", bytes({vaInt16, 0x7F, 0xFF})},
        {"70000", bytes({vaInt32, 0x70, 0x11, 0x01, 0x00})},
        {"5000000000", bytes({vaInt64, 0x00, 0xF2, 0x05, 0x2A, 0x01, 0, 0, 0})},
        {"18446744073709551615", bytes({vaQWord, 255, 255, 255, 255, 255, 255, 255, 255})},
        {"1.5", bytes({vaExtended, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F})},
        // Every float as an extended, whatever its letter: older readers know no other tag.
        {"1.5s", bytes({vaExtended, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F})},
        {"2.5d", bytes({vaExtended, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0x40})},
        {"12345c", bytes({vaExtended, 0x7F, 0x6A, 0xBC, 0x74, 0x93, 0x18, 0x04, 0x9E, 0xFF, 0x3F})},
        {"1.2345", bytes({vaExtended, 0x7F, 0x6A, 0xBC, 0x74, 0x93, 0x18, 0x04, 0x9E, 0xFF, 0x3F})},
        {"'abc'", bytes({vaString, 3, 'a', 'b', 'c'})},
        // Strings as their UTF-8 bytes, as the class library writes them.
        {"#1044", bytes({vaString, 2, 0xD0, 0x94})},
        {"'\u00E9'", bytes({vaString, 2, 0xC3, 0xA9})},
        {"True", bytes({vaTrue})},
        {"false", bytes({vaFalse})},
        {"nil", bytes({vaNil})},
        {"Null", bytes({vaNull})},
        {"Form1.Table1", bytes({vaIdent, 12}) + "Form1.Table1"},
        {"[ssBold]", bytes({vaSet, 6}) + "ssBold" + bytes({0})},
        {"('a' 2)", bytes({vaList, vaString, 1, 'a', vaInt8, 2, 0})},
        {"{0A0B}", bytes({vaBinary, 2, 0, 0, 0, 0x0A, 0x0B})},
        {"<item Title = 'x' end item [7] end>",
            bytes({vaCollection, vaList, 5}) + "Title" + bytes({vaString, 1, 'x', 0})
                + bytes({vaInt8, 7, vaList, 0, 0})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(valueBytes(row.text).toHex(' '), row.bytes.toHex(' '));
    }
    // A vaString length is a single byte, so 300 characters need vaLString with a four-byte
    // length: 0x012C, low byte first. The size is 1 + 4 + 300.
    const QByteArray longText = valueBytes(("'" + std::string(300, 'x') + "'").c_str());
    EXPECT_EQ(longText.left(5), bytes({vaLString, 0x2C, 0x01, 0, 0}));
    EXPECT_EQ(longText.size(), 305);
}

// The cast is unchecked, so the root must be a TStreamPanel. The caption is returned by value and
// outlives a temporary panel passed in.
QString captionOf(const OwnedPtr<TComponent> &panel)
{
    return static_cast<TStreamPanel *>(panel.get())->Caption();
}

// The class library writes a string property as the bytes of its UTF-8 text; older writers wrote
// code page 1251. Bytes that are valid UTF-8 are UTF-8, others 1251.
TEST_F(StreamingBinary, stringBytesAreUtf8WhenValidElseCodePage1251)
{
    // Everything up to the value: 4 + 1 + 12 + 1 + 1 + 1 + 7 = 27 bytes. The literal is split
    // because the C of Caption would be read as part of the hex escape.
    const QByteArray head = QByteArray("TPF0\x0CTStreamPanel\x01P\x07"
                                       "Caption",
        27);
    struct Row
    {
        const char *name;
        QByteArray value;
        QString caption;
    };
    // One bad sequence makes the whole string code page 1251: 0xD0 0x41 lacks a continuation byte,
    // 0xC0 0x80 is a two-byte form of zero, and 0xED 0xA0 0x80 encodes the surrogate U+D800. The
    // UTF-16 tags count characters of two bytes, so a length of 1 covers 0x2F, 0x04, which is
    // U+042F.
    const Row rows[] = {
        {"UTF-8 in a short string", bytes({vaString, 12}) + "Привет", u"Привет"_s},
        {"UTF-8 in a long string", bytes({vaLString, 4, 0, 0, 0}) + "Ёж", u"Ёж"_s},
        {"UTF-8 beside ASCII", bytes({vaString, 10}) + "a «б» c", u"a «б» c"_s},
        {"1251 in a short string", bytes({vaString, 2, 0xCF, 0xF0}), u"Пр"_s},
        {"1251 in a long string", bytes({vaLString, 1, 0, 0, 0, 0xFF}), u"я"_s},
        {"a lead byte without its continuation", bytes({vaString, 2, 0xD0, 0x41}), u"РA"_s},
        {"a sequence cut at the end", bytes({vaString, 2, 0x41, 0xD1}), u"AС"_s},
        {"an overlong form", bytes({vaString, 2, 0xC0, 0x80}), u"АЂ"_s},
        {"an encoded surrogate", bytes({vaString, 3, 0xED, 0xA0, 0x80}), u"н\u00A0Ђ"_s},
        {"the UTF-8 tag", bytes({vaUTF8String, 2, 0, 0, 0, 0xD0, 0xAF}), u"Я"_s},
        {"UTF-16", bytes({vaUString, 1, 0, 0, 0, 0x2F, 0x04}), u"Я"_s},
        {"UTF-16 of the wide tag", bytes({vaWString, 1, 0, 0, 0, 0x2F, 0x04}), u"Я"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray binary = head + row.value + bytes({0, 0});
        EXPECT_EQ(captionOf(readStream(binary)), row.caption);
        // The text form carries the same characters.
        EXPECT_EQ(captionOf(readText(toText(binary))), row.caption);
    }
}

TEST_F(StreamingBinary, namesAreUtf8WhenValidElseCodePage1251)
{
    const QByteArray utf8
        = bytes({'T', 'P', 'F', '0', 12}) + "TStreamPanel" + bytes({12}) + "Панель" + bytes({0, 0});
    EXPECT_EQ(readStream(utf8)->Name(), u"Панель"_s);
    // 0xCF would start a two-byte UTF-8 sequence, but 0xE0 cannot continue one, so both bytes are
    // read as 1251.
    const QByteArray ansi
        = bytes({'T', 'P', 'F', '0', 12}) + "TStreamPanel" + bytes({2, 0xCF, 0xE0, 0, 0});
    EXPECT_EQ(readStream(ansi)->Name(), u"Па"_s);
}

// Older writers' float tags, still read into every float type.
TEST_F(StreamingBinary, everyFloatTagIsReadIntoTheDeclaredType)
{
    struct Row
    {
        const char *name;
        QByteArray property;
        std::function<void(TStreamPanel *)> check;
    };
    const QByteArray amount = bytes({6}) + "Amount";
    const QByteArray scale = bytes({5}) + "Scale";
    const QByteArray stamp = bytes({5}) + "Stamp";
    const auto extended = [](const ExtendedBytes &e) {
        return bytes({vaExtended}) + QByteArray(reinterpret_cast<const char *>(e.data()), 10);
    };
    // Currency is held in ten-thousandths: the integer 0x2710 is 10000 and becomes raw 100000000.
    // The largest currency is about 922337203685477.58, where an extended steps by 2^-14, or
    // 0.00006, fine enough to round back to the exact raw value. A double steps by 0.125 there, so
    // a detour through double would lose digits.
    const Row rows[] = {
        {"currency tag", amount + bytes({vaCurrency, 0x40, 0xE2, 0x01, 0, 0, 0, 0, 0}),
            [](TStreamPanel *p) { EXPECT_EQ(p->Amount, Currency::fromRaw(123456)); }},
        {"extended into currency, every digit kept",
            amount + extended(currencyToExtended(std::numeric_limits<std::int64_t>::max())),
            [](TStreamPanel *p) {
                EXPECT_EQ(p->Amount, Currency::fromRaw(std::numeric_limits<std::int64_t>::max()));
            }},
        {"integer into currency", amount + bytes({vaInt16, 0x10, 0x27}),
            [](TStreamPanel *p) { EXPECT_EQ(p->Amount, Currency::fromRaw(100000000)); }},
        {"single tag", scale + bytes({vaSingle, 0xCD, 0xCC, 0xCC, 0x3D}),
            [](TStreamPanel *p) { EXPECT_EQ(p->Scale, 0.1f); }},
        {"extended into single", scale + extended(doubleToExtended(0.1)),
            [](TStreamPanel *p) { EXPECT_EQ(p->Scale, 0.1f); }},
        {"date tag", stamp + bytes({vaDate, 0, 0, 0, 0, 0, 0, 0xF4, 0xBF}),
            [](TStreamPanel *p) { EXPECT_EQ(p->Stamp, -1.25); }},
        {"extended into date", stamp + extended(doubleToExtended(45000.5)),
            [](TStreamPanel *p) { EXPECT_EQ(p->Stamp, 45000.5); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray binary = bytes({'T', 'P', 'F', '0', 12}) + "TStreamPanel" + bytes({1, 'P'})
            + row.property + bytes({0, 0});
        // The temporary that holds the panel lives until the end of the statement, so the check
        // must not keep the pointer.
        row.check(static_cast<TStreamPanel *>(readStream(binary).get()));
        // Through the text form, which writes them without a type letter.
        const QString text = toText(binary);
        // Looks for a digit, a type letter and the carriage return that ends the line.
        EXPECT_FALSE(text.contains(QRegularExpression(u"\\d[cdfs]\r"_s))) << text.toStdString();
        row.check(static_cast<TStreamPanel *>(readText(text).get()));
    }
}

// Values larger than the reading buffer, and values across its edges.
TEST_F(StreamingBinary, formsLargerThanTheReadingBufferConvertBothWays)
{
    OwnedPtr<TStreamForm> form(TStreamForm::Create(nullptr));
    form->SetName(u"Form1"_s);
    QByteArray data(200 * 1024 + 7, Qt::Uninitialized);
    // The term i / 251 shifts the pattern as it goes. With i * 7 alone it would repeat every 256
    // bytes, and a 64 KB block read twice or out of order would look right.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 251);
    form->Data = data;
    for (int i = 0; i < 3000; ++i)
        form->Lines()->Add(u"Строка %1 «текст»"_s.arg(i));
    form->SetCaption(QString(70000, u'ж'));
    TMemoryStream binary;
    WriteComponent(&binary, form.get());
    ASSERT_GT(binary.Size(), 3 * 64 * 1024);

    const OwnedPtr<TComponent> back = readStream(binary.bytes());
    auto *read = static_cast<TStreamForm *>(back.get());
    EXPECT_EQ(read->Data, data);
    EXPECT_EQ(read->Lines()->Text(), form->Lines()->Text());
    EXPECT_EQ(read->Caption(), form->Caption());
    // Converting the binary must give the same text as writing the form directly, and converting
    // that text back must give the same bytes.
    const QString text = toText(binary.bytes());
    EXPECT_EQ(text, writeText(form.get()));
    EXPECT_EQ(toBinary(text), binary.bytes());
}

// The reader stops right after the form: what follows stays for the next reader.
TEST_F(StreamingBinary, readingLeavesTheStreamJustAfterTheForm)
{
    const QByteArray form = toBinary(crlf("object A: TStreamTimer\n  Interval = 300\nend"));
    // Three bytes in front show that positions count from where the form starts, not from zero. A
    // reader that left the stream at the end of its buffer would be four bytes too far, past
    // "tail".
    TMemoryStream stream(QByteArray(3, 'x') + form + "tail");
    stream.SetPosition(3);
    const OwnedPtr<TComponent> read(ReadComponent(&stream, nullptr));
    EXPECT_EQ(stream.Position(), 3 + form.size());
    stream.SetPosition(3);
    TMemoryStream text;
    ObjectBinaryToText(&stream, &text);
    EXPECT_EQ(stream.Position(), 3 + form.size());
}

TEST_F(StreamingBinary, extendedFloatsKeepEveryDouble)
{
    // Bytes run from low to high: eight of mantissa with its leading 1 stored as the top bit, then
    // exponent and sign. 1.0 has the exponent 0x3FFF; -2.0 has 0x4000 with the sign bit, hence
    // 0xC000.
    EXPECT_EQ(doubleToExtended(1.0), (ExtendedBytes {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    EXPECT_EQ(doubleToExtended(-2.0), (ExtendedBytes {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}));
    EXPECT_EQ(doubleToExtended(0.0), ExtendedBytes {});
    // The subnormal doubles are ordinary numbers in the wider exponent range of an extended, so
    // they must be normalized on the way out and shifted back on the way in.
    const double values[] = {0.1, -123456.789, 1e300, -1e-300, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), 5e-320, -0.0,
        std::numeric_limits<double>::infinity()};
    for (double value : values) {
        SCOPED_TRACE(value);
        const double back = extendedToDouble(doubleToExtended(value));
        EXPECT_EQ(back, value);
        // Needed for -0.0, which compares equal to 0.0.
        EXPECT_EQ(std::signbit(back), std::signbit(value));
    }
    // NaN is unequal even to itself, so it cannot be a row of the table above.
    EXPECT_TRUE(std::isnan(extendedToDouble(doubleToExtended(std::nan("")))));
    // Beyond the range of a double.
    EXPECT_TRUE(std::isinf(extendedToDouble({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F - 1})));
    // Exponent 1 means 2^-16382, far below the smallest double, 2^-1074, so the result is zero.
    EXPECT_EQ(extendedToDouble({0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}), 0.0);
}

} // namespace
} // namespace kiv
