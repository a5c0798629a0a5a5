/*
 * Checks how Format turns a pattern and a list of mixed-type arguments into text, and how ConstArg
 * tags each argument with a kind code. A row pairs a pattern with a lambda that passes it to
 * Format, because the braced argument list differs in type and length from row to row. One table
 * compares the text produced; the other expects an exception and compares its message. Both tables
 * run under the default settings, so the expected numbers have a decimal comma.
 */
#include "platform/core/exceptions.h"
#include "platform/core/format.h"
#include "platform/core/formatsettings.h"
#include "varianttesting.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The lambda receives the row's own pattern, so the pattern is written once and also labels a
// failure. Rows that expect an exception leave text empty, as the message is built from the
// pattern.
struct FormatRow
{
    QString pattern;
    std::function<QString(const QString &)> format;
    QString text;
};

TEST(Format, patternTable)
{
    // Precision is a minimum digit count for integers, sign excluded (%.4d of -42 gives -0042),
    // but a maximum length for %s. The argument's width decides the unsigned forms: int -1 gives
    // eight F digits under %x and -1LL sixteen. Variants are converted to fit: the text 12
    // satisfies %d, the number 1.5 satisfies %s, and Null becomes empty text under %s.
    const FormatRow rows[] = {
        {u"%d"_s, [](auto &p) { return Format(p, {42}); }, u"42"_s},
        {u"%5d"_s, [](auto &p) { return Format(p, {42}); }, u"   42"_s},
        {u"%-5d|"_s, [](auto &p) { return Format(p, {42}); }, u"42   |"_s},
        {u"%.4d"_s, [](auto &p) { return Format(p, {-42}); }, u"-0042"_s},
        {u"%d"_s, [](auto &p) { return Format(p, {std::numeric_limits<std::int64_t>::min()}); },
            u"-9223372036854775808"_s},
        {u"%u"_s, [](auto &p) { return Format(p, {-1}); }, u"4294967295"_s},
        {u"%x"_s, [](auto &p) { return Format(p, {255}); }, u"FF"_s},
        {u"%.4X"_s, [](auto &p) { return Format(p, {255}); }, u"00FF"_s},
        {u"%x"_s, [](auto &p) { return Format(p, {-1}); }, u"FFFFFFFF"_s},
        {u"%x"_s, [](auto &p) { return Format(p, {-1LL}); }, u"FFFFFFFFFFFFFFFF"_s},
        {u"%s"_s, [](auto &p) { return Format(p, {"abc"}); }, u"abc"_s},
        {u"%.2s"_s, [](auto &p) { return Format(p, {u"абв"_s}); }, u"аб"_s},
        {u"[%4s]"_s, [](auto &p) { return Format(p, {u"ab"}); }, u"[  ab]"_s},
        {u"%s%s"_s,
            [](auto &p) {
                return Format(p, {QChar(u'я'), 'z'});
            },
            u"яz"_s},
        {u"%15.2f"_s, [](auto &p) { return Format(p, {1234.567}); }, u"        1234,57"_s},
        {u"%20.10f"_s, [](auto &p) { return Format(p, {1.0 / 3}); }, u"        0,3333333333"_s},
        {u"%f"_s, [](auto &p) { return Format(p, {2.5}); }, u"2,50"_s},
        {u"%.0f"_s, [](auto &p) { return Format(p, {2.5}); }, u"3"_s},
        {u"%.2f"_s, [](auto &p) { return Format(p, {Currency::fromRaw(12345650)}); }, u"1234,57"_s},
        {u"%n"_s, [](auto &p) { return Format(p, {1234567.891}); }, nb(u"1~234~567,89"_s)},
        {u"%m"_s, [](auto &p) { return Format(p, {1234.5}); }, nb(u"1~234,50 р."_s)},
        {u"%m"_s, [](auto &p) { return Format(p, {Currency::fromRaw(-5)}); }, u"0,00 р."_s},
        {u"%e"_s, [](auto &p) { return Format(p, {1234.5}); }, u"1,23450000000000E+003"_s},
        {u"%.3e"_s, [](auto &p) { return Format(p, {1234.5}); }, u"1,23E+003"_s},
        {u"%g"_s, [](auto &p) { return Format(p, {0.1 + 0.2}); }, u"0,3"_s},
        {u"%g"_s, [](auto &p) { return Format(p, {1e20}); }, u"1E20"_s},
        {u"%1:s %0:s"_s,
            [](auto &p) {
                // The number before the colon is a zero-based argument position, so the two texts
                // come out swapped.
                return Format(p, {"a", "b"});
            },
            u"b a"_s},
        {u"%1:s %s"_s,
            [](auto &p) {
                // An explicit index also moves the running position: after %1:s has taken b, the
                // plain %s goes on to c instead of starting at a.
                return Format(p, {"a", "b", "c"});
            },
            u"b c"_s},
        {u"%0:-3s|"_s, [](auto &p) { return Format(p, {"a"}); }, u"a  |"_s},
        {u"%*d"_s,
            [](auto &p) {
                // The asterisk consumes an argument ahead of the value, so 5 is the width and 42
                // the number printed.
                return Format(p, {5, 42});
            },
            u"   42"_s},
        {u"%-*d|"_s,
            [](auto &p) {
                return Format(p, {4, 7});
            },
            u"7   |"_s},
        {u"%.*f"_s,
            [](auto &p) {
                // Here the consumed argument is the precision. With one decimal, 2.25 lies on a
                // half and goes up to 2,3.
                return Format(p, {1, 2.25});
            },
            u"2,3"_s},
        {u"%d%%"_s, [](auto &p) { return Format(p, {5}); }, u"5%"_s},
        {u"нет"_s, [](auto &p) { return Format(p, {}); }, u"нет"_s},
        {u"%d"_s, [](auto &p) { return Format(p, {Variant(u"12"_s)}); }, u"12"_s},
        {u"%s"_s, [](auto &p) { return Format(p, {Variant(1.5)}); }, u"1,5"_s},
        {u"%s"_s, [](auto &p) { return Format(p, {Null()}); }, u""_s},
        {u"%f"_s, [](auto &p) { return Format(p, {Variant(u"1,5"_s)}); }, u"1,50"_s},
    };
    for (const FormatRow &row : rows) {
        SCOPED_TRACE(row.pattern.toStdString());
        EXPECT_EQ(row.format(row.pattern), row.text);
    }
}

TEST(Format, badArgumentsRaiseNamingThePattern)
{
    // Plain arguments are matched strictly: %d refuses a double, and %f and %s refuse an int. The
    // other rows cover a short argument list, an unknown letter, a percent sign at the end, a text
    // given as width and an index past the list. Null raises under %f although %s accepts it.
    const FormatRow rows[] = {
        {u"%d"_s, [](auto &p) { return Format(p, {}); }, {}},
        {u"%d %d"_s, [](auto &p) { return Format(p, {1}); }, {}},
        {u"%d"_s, [](auto &p) { return Format(p, {"x"}); }, {}},
        {u"%d"_s, [](auto &p) { return Format(p, {1.5}); }, {}},
        {u"%f"_s, [](auto &p) { return Format(p, {1}); }, {}},
        {u"%s"_s, [](auto &p) { return Format(p, {1}); }, {}},
        {u"%q"_s, [](auto &p) { return Format(p, {1}); }, {}},
        {u"abc %"_s, [](auto &p) { return Format(p, {1}); }, {}},
        {u"%*d"_s,
            [](auto &p) {
                return Format(p, {"x", 1});
            },
            {}},
        {u"%5:d"_s, [](auto &p) { return Format(p, {1}); }, {}},
        {u"%d"_s, [](auto &p) { return Format(p, {Variant(u"x"_s)}); }, {}},
        {u"%f"_s, [](auto &p) { return Format(p, {Null()}); }, {}},
    };
    for (const FormatRow &row : rows) {
        SCOPED_TRACE(row.pattern.toStdString());
        // The message quotes the whole pattern rather than the specifier that failed.
        EXPECT_EQ(messageOf<EConvertError>([&] { row.format(row.pattern); }),
            u"Неверный формат \"" + row.pattern + u"\" или несовместимый с ним аргумент");
    }
}

TEST(Format, explicitSettings)
{
    TFormatSettings point;
    point.DecimalSeparator = u'.';
    point.ThousandSeparator = u',';
    EXPECT_EQ(Format(u"%.2f %n"_s, {1.5, 1234.0}, point), u"1.50 1,234.00"_s);
}

TEST(ConstArgs, kindCodes)
{
    // The zeroed storage merely lends an address. No object is constructed in it, so the pointers
    // serve to select a kind and to be compared.
    alignas(8) char storage[8] = {};
    const auto *object = reinterpret_cast<TObject *>(storage);
    const auto *classInfo = reinterpret_cast<const ClassInfo *>(storage);
    // The static type of the argument decides the kind. 5u is reported as vtInt64, as a 32-bit
    // integer could not hold the whole unsigned range, and the object, class and pointer rows
    // share one address yet get three different kinds.
    const struct
    {
        const char *name;
        ConstArg arg;
        int kind;
    } rows[] = {
        {"int", 1, vtInteger},
        {"short", short(1), vtInteger},
        {"bool", true, vtBoolean},
        {"char", 'a', vtChar},
        {"double", 1.5, vtExtended},
        {"utf-8 text", "x", vtPChar},
        {"utf-16 text", u"x", vtPWideChar},
        {"QChar", QChar(u'x'), vtWideChar},
        {"QString", u"x"_s, vtUnicodeString},
        {"currency", Currency(), vtCurrency},
        {"variant", Variant(1), vtVariant},
        {"interface", IInterfacePtr(), vtInterface},
        {"int64", 5LL, vtInt64},
        {"unsigned", 5u, vtInt64},
        {"qword", 5ULL, vtQWord},
        {"nullptr", nullptr, vtPointer},
        {"object", const_cast<TObject *>(object), vtObject},
        {"class", classInfo, vtClass},
        {"pointer", static_cast<const void *>(storage), vtPointer},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.arg.kind(), row.kind);
    }
    // Asking for a kind that the argument does not hold gives null, and an object has an empty
    // value, not an error.
    const ConstArg objectArg(const_cast<TObject *>(object));
    EXPECT_EQ(objectArg.object(), object);
    EXPECT_EQ(objectArg.classInfo(), nullptr);
    EXPECT_TRUE(objectArg.value().isEmpty());
    EXPECT_EQ(ConstArg(u"абв"_s).value().toString(), u"абв"_s);
    // Byte E9 becomes U+00E9, so a single char is read as Latin-1. Windows-1251 would make it a
    // Cyrillic letter.
    EXPECT_EQ(ConstArg('\xE9').value().toString(), u"é"_s);
}

} // namespace
} // namespace kiv
