// Feeds arbitrary bytes, as a number, money or date text a user types, to the text readers of
// the value layer and the foundation (under the default settings and under settings with "." and
// "/"), and as a pattern to the formatters; the values read go on to the numbers in words.
//
// Besides crashes and sanitizer reports, a run fails (abort) when
// - a Try reader and its raising twin disagree (one accepts what the other refuses, or they give
//   different values), or a raising reader throws anything but the platform's exceptions;
// - an integer, money or date value read back from its own text is another value; a float's text
//   read back and written again is another text (the text has 15 digits, which a double keeps);
// - TextToFloat answers otherwise than StrToFloat where StrToFloat reads the text;
// - a non-negative amount below 10^12 has no words, or a negative one or one from 10^12 on has
//   some.

#include "foundation/kivlib.h"
#include "foundation/kivlibmore.h"
#include "fuzzcheck.h"
#include "platform/classes/decodetext.h"
#include "platform/core/currency.h"
#include "platform/core/datetime.h"
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/format.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace {

// The value of a raising reader, nullopt when it raised one of the platform's exceptions.
template<class Read> auto raised(Read &&read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const Exception &) {
        return std::nullopt;
    } catch (...) {
        std::abort();
    }
}

bool sameFloat(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

const TFormatSettings &pointSettings()
{
    static const TFormatSettings settings = [] {
        TFormatSettings made;
        made.DecimalSeparator = u'.';
        made.ThousandSeparator = u',';
        made.DateSeparator = u'/';
        made.ShortDateFormat = u"mm/dd/yy"_s;
        made.LongDateFormat = u"mmmm d, yyyy"_s;
        made.ShortTimeFormat = u"h:nn AMPM"_s;
        made.LongTimeFormat = u"h:nn:ss AMPM"_s;
        return made;
    }();
    return settings;
}

void checkIntegers(const QString &text)
{
    std::int32_t value32 = 0;
    const bool ok32 = TryStrToInt(text, value32);
    const std::optional<std::int32_t> raised32 = raised([&] { return StrToInt(text); });
    require(ok32 == raised32.has_value() && (!ok32 || *raised32 == value32));
    require(StrToIntDef(text, 7) == (ok32 ? value32 : 7));
    if (ok32)
        require(StrToInt(IntToStr(value32)) == value32);

    std::int64_t value64 = 0;
    const bool ok64 = TryStrToInt64(text, value64);
    const std::optional<std::int64_t> raised64 = raised([&] { return StrToInt64(text); });
    require(ok64 == raised64.has_value() && (!ok64 || *raised64 == value64));
    require(StrToInt64Def(text, -7) == (ok64 ? value64 : -7));
    if (ok64)
        require(StrToInt64(IntToStr(value64)) == value64);
    // What fits 32 bits reads the same at 64; a full-width hexadecimal value wraps at 32 bits
    // ("$FFFFFFFF" is -1) and not at 64.
    const bool hex = text.contains(u'$') || text.contains(u'x', Qt::CaseInsensitive);
    require(!ok32
        || (ok64
            && (value64 == value32
                || (hex && std::int32_t(std::uint32_t(std::uint64_t(value64))) == value32))));

    int code = 0;
    Val(text, value32, code);
    Val(text, value64, code);
    double real = 0;
    Val(text, real, code);
    require(code >= 0 && code <= text.size() + 1);
}

std::optional<double> checkFloats(const QString &text, const TFormatSettings &settings)
{
    double value = 0;
    const bool ok = TryStrToFloat(text, value, settings);
    const std::optional<double> read = raised([&] { return StrToFloat(text, settings); });
    require(ok == read.has_value() && (!ok || sameFloat(*read, value)));
    if (!ok)
        return std::nullopt;
    if (std::isfinite(value)) {
        const QString once = FloatToStr(value, settings);
        double again = 0;
        require(TryStrToFloat(once, again, settings));
        require(FloatToStr(again, settings) == once);
    }
    return value;
}

void checkFoundationFloats(const QString &text)
{
    const std::optional<double> plain = raised([&] { return StrToFloat(text); });
    const std::optional<double> extended = raised([&] { return TextToFloat(text); });
    if (plain)
        require(extended && sameFloat(*plain, *extended));
    const std::optional<float> single = raised([&] { return TextToSingle(text); });
    if (single && extended && std::isfinite(*extended))
        require(std::isfinite(*single));
    (void)raised([&] { return StrToFloatPoint(text); });
}

void checkMoney(const QString &text, const TFormatSettings &settings)
{
    Currency value;
    const bool ok = TryStrToCurr(text, value, settings);
    const std::optional<Currency> read = raised([&] { return StrToCurr(text, settings); });
    require(ok == read.has_value() && (!ok || *read == value));
    if (ok)
        require(StrToCurr(CurrToStr(value, settings), settings) == value);
}

std::optional<TDateTime> checkDates(const QString &text, const TFormatSettings &settings)
{
    TDateTime date = 0;
    const bool dateOk = TryStrToDate(text, date, settings);
    const std::optional<TDateTime> readDate = raised([&] { return StrToDate(text, settings); });
    require(dateOk == readDate.has_value() && (!dateOk || *readDate == date));
    if (dateOk) {
        const QString written = FormatDateTime(u"dd/mm/yyyy"_s, date, settings);
        require(StrToDate(written, [&] {
            TFormatSettings dayFirst = settings;
            dayFirst.ShortDateFormat = u"dd/mm/yyyy"_s;
            return dayFirst;
        }()) == date);
    }

    TDateTime time = 0;
    const bool timeOk = TryStrToTime(text, time, settings);
    const std::optional<TDateTime> readTime = raised([&] { return StrToTime(text, settings); });
    require(timeOk == readTime.has_value() && (!timeOk || *readTime == time));

    TDateTime both = 0;
    const bool bothOk = TryStrToDateTime(text, both, settings);
    const std::optional<TDateTime> readBoth = raised([&] { return StrToDateTime(text, settings); });
    require(bothOk == readBoth.has_value() && (!bothOk || *readBoth == both));

    TDateTime iso = 0;
    const bool isoOk = TryISOToDateTime(text, iso);
    const std::optional<TDateTime> readIso = raised([&] { return ISOToDateTime(text); });
    require(isoOk == readIso.has_value() && (!isoOk || *readIso == iso));
    if (isoOk) {
        const QString written = DateTimeToISO(iso);
        require(DateTimeToISO(ISOToDateTime(written)) == written);
    }
    if (dateOk)
        return date;
    if (bothOk)
        return both;
    return std::nullopt;
}

void checkWords(double amount)
{
    const QString words
        = NumberToWords({}, {}, u" рубль"_s, u" рубля"_s, u" рублей"_s, false, amount, gkMale);
    if (amount < 0 || amount >= 1e12)
        require(words.isEmpty());
    else if (amount < 999999999999.99)
        require(!words.isEmpty());
    (void)NumberToWords(u"Итого: "_s, u"."_s, {}, {}, {}, true, amount, gkFemale);
    (void)QuantityToWords({}, {}, u" штука"_s, u" штуки"_s, u" штук"_s, false, amount, gkUnknown);
    (void)AmountToWords(true, amount);
    (void)AmountToWords(false, amount);
    (void)AmountToFigures(true, amount);
    (void)AmountToFigures(false, amount);
}

// The text as a pattern of the formatters.
void checkPatterns(const QString &pattern)
{
    for (double value : {0.0, -1234.5678, 1e300, 0.000125}) {
        (void)raised([&] { return FormatFloat(pattern, value); });
        (void)raised([&] { return FormatFloat(pattern, value, pointSettings()); });
    }
    (void)raised([&] { return FormatCurr(pattern, Currency::fromRaw(-123456789)); });
    (void)raised([&] { return FormatDateTime(pattern, EncodeDate(2024, 3, 5) + 0.75); });
    (void)raised([&] { return FormatDateTime(pattern, -700000.5, pointSettings()); });
    (void)raised([&] { return Format(pattern, {42, 2.5, u"text"_s}); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = utf8OrAnsi(QByteArrayView(data, qsizetype(size)));
    checkIntegers(text);
    checkFoundationFloats(text);
    const TFormatSettings defaults;
    for (const TFormatSettings *settings : {&defaults, &pointSettings()}) {
        if (const std::optional<double> value = checkFloats(text, *settings))
            checkWords(*value);
        checkMoney(text, *settings);
        if (const std::optional<TDateTime> date = checkDates(text, *settings)) {
            (void)raised([&] { return DateInWords(*date); });
            (void)raised([&] { return DateInWordsOrdinal(*date); });
            (void)raised([&] { return MonthYearText(*date); });
        }
    }
    checkPatterns(text);
    return 0;
}
