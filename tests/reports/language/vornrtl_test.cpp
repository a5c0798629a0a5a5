/*
 * Compares the engine's case, trimming, number and date functions with answers recorded from
 * another run-time library. Each loop takes the rows of one kind from rtlRows, converts the input,
 * calls the function under test and checks the result against the recorded answer. Byte strings
 * travel as hex, so characters outside ASCII and blanks survive the text file. The number and date
 * tests first put default format settings in force. Two inputs on which the platform differs from
 * that library are passed over.
 */
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornvalues.h"
#include "support/testenv.h"

#include <QFile>

#include <cstdlib>
#include <gtest/gtest.h>

using namespace kiv;

namespace {

// One answer of the run-time library (tests/reports/data/rtl/refs.txt, written by makerefs.pas).
struct RtlRow
{
    std::string kind;
    std::string input;
    // "error" stands for input that library refused, and "-" for an empty byte string.
    std::string answer;
};

std::vector<RtlRow> rtlRows(const std::string &kind)
{
    QFile file(kivtest::besideExecutable(KIV_REPORTS_TEST_DATA "/rtl/refs.txt"));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    std::vector<RtlRow> rows;
    while (!file.atEnd()) {
        // Trimming removes the line end but would also remove a last field left empty, leaving two
        // parts and losing the row; this is why empty strings are written as "-".
        const QList<QByteArray> parts = file.readLine().trimmed().split('\t');
        if (parts.size() == 3 && parts[0].toStdString() == kind)
            rows.push_back(
                {parts[0].toStdString(), parts[1].toStdString(), parts[2].toStdString()});
    }
    // Without this check a misspelt kind would let the caller's loop pass without comparing
    // anything.
    EXPECT_FALSE(rows.empty()) << kind;
    return rows;
}

AnsiString fromHex(const std::string &hex)
{
    return hex == "-" ? AnsiString()
                      : QByteArray::fromHex(QByteArray::fromStdString(hex)).toStdString();
}

std::string toHex(const AnsiString &bytes)
{
    // QByteArray writes hex digits in lower case, while the recorded answers use upper case.
    return bytes.empty() ? "-" : QByteArray::fromStdString(bytes).toHex().toUpper().toStdString();
}

// "y-m-d" of a row.
void rowDate(const std::string &text, int &year, int &month, int &day)
{
    // The dashes are matched as separators, so "2024-3-5" gives month 3, not -3. A failed match
    // leaves only this helper; callers therefore start their variables at 0.
    ASSERT_EQ(std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day), 3) << text;
}

} // namespace

TEST(VornLibRtl, CaseTablesAndTrimming)
{
    for (const RtlRow &row : rtlRows("upcase")) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(toHex(StrUpper(fromHex(row.input))), row.answer);
    }
    for (const RtlRow &row : rtlRows("lowercase")) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(toHex(StrLower(fromHex(row.input))), row.answer);
    }
    for (const RtlRow &row : rtlRows("trim")) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(toHex(TrimText(fromHex(row.input))), row.answer);
        // The variant that changes its argument must agree with the one that returns a copy.
        AnsiString s = fromHex(row.input);
        TrimInPlace(s);
        EXPECT_EQ(toHex(s), row.answer);
    }
}

TEST(VornValuesRtl, NumbersWithAFullStop)
{
    const ScopedFormatSettings russian {TFormatSettings()};
    for (const RtlRow &row : rtlRows("floattostr")) {
        SCOPED_TRACE(row.input);
        const double value = std::strtod(row.input.c_str(), nullptr);
        // Below 1E-4 that library writes plain decimals; the platform's general format writes
        // the exponent form there (floattext.h), which the engine follows.
        if (value == 1e-5)
            continue;
        AnsiString text;
        AddFloatPoint(text, value);
        EXPECT_EQ(text, row.answer);
    }
    for (const RtlRow &row : rtlRows("strtofloat")) {
        const AnsiString text = fromHex(row.input);
        SCOPED_TRACE(text);
        if (row.answer == "error") {
            EXPECT_THROW(StrToFloatPoint(text), EConvertError);
        } else {
            // Compared exactly: both readers must arrive at the same double, so a result that is
            // merely close fails.
            EXPECT_EQ(StrToFloatPoint(text), std::strtod(row.answer.c_str(), nullptr));
        }
    }
    for (const RtlRow &row : rtlRows("strtoint")) {
        const AnsiString text = fromHex(row.input);
        SCOPED_TRACE(text);
        // That library's reader wraps one past the largest integer into the negative range; the
        // platform refuses it, which the engine's failure mark of ParseIntRange relies on.
        if (text == "2147483648")
            continue;
        std::int32_t value = 0;
        const bool ok = TryStrToInt(fromAnsi(text), value);
        // A refusal is turned into the word the rows use, so good and bad inputs share one
        // comparison.
        EXPECT_EQ(ok ? std::to_string(value) : std::string("error"), row.answer);
    }
}

TEST(VornValuesRtl, DatesAndTheEngineFormat)
{
    const ScopedFormatSettings russian {TFormatSettings()};
    for (const RtlRow &row : rtlRows("encodedate")) {
        SCOPED_TRACE(row.input);
        int year = 0, month = 0, day = 0;
        rowDate(row.input, year, month, day);
        TDateTime value = -1;
        const bool ok = TryEncodeDate(year, month, day, value);
        // The date is compared as the text of its day number, and a date that cannot exist must be
        // refused, which its row records as "error".
        EXPECT_EQ(ok ? toAnsi(FloatToStrPoint(value)) : AnsiString("error"), row.answer);
    }
    for (const RtlRow &row : rtlRows("dayofweek")) {
        SCOPED_TRACE(row.input);
        int year = 0, month = 0, day = 0;
        rowDate(row.input, year, month, day);
        EXPECT_EQ(std::to_string(DayOfWeek(EncodeDate(year, month, day))), row.answer);
    }
    // Passed on both as the source of the pattern and as the settings to format with.
    const TFormatSettings &engine = EngineDateTimeFormat();
    for (const RtlRow &row : rtlRows("formatdatetime")) {
        SCOPED_TRACE(row.input);
        int year = 0, month = 0, day = 0;
        rowDate(row.input, year, month, day);
        // The date plus the time by plain addition, as that program adds them.
        const TDateTime value = EncodeDate(year, month, day) + EncodeTime(9, 5, 7, 0);
        EXPECT_EQ(toAnsi(FormatDateTime(engine.ShortDateFormat, value, engine)), row.answer);
    }
}
