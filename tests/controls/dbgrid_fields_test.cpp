// The vectors' field-list rules and the masked date-time texts, without a window.
#include "controls/grids/kivdbgridfields.h"
#include "platform/core/clock.h"
#include "platform/core/datetime.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

using namespace Qt::StringLiterals;

// With a star the list names the fields that stay editable, so QTY is read-only under
// "*;CODE;PRICE"; without one it names the read-only fields. Names match whole and in any case:
// "QT" does not match "QTY". An empty list makes nothing read-only.
TEST(DBGridFieldLists, ReadOnlyListWithAndWithoutStar)
{
    struct Case
    {
        const char *list, *field;
        bool readOnly;
    };
    const Case cases[] = {
        {"*;CODE;PRICE", "CODE", false},
        {"*;CODE;PRICE", "price", false},
        {"*;CODE;PRICE", "QTY", true},
        {"*;CODE;PRICE", "NOTE", true},
        {"QTY", "QTY", true},
        {"QTY", "qty", true},
        {"QTY", "CODE", false},
        {"QTY", "QT", false},
        {"", "CODE", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            FieldListReadOnly(QString::fromUtf8(c.list), QString::fromUtf8(c.field)), c.readOnly)
            << c.list << " " << c.field;
}

// A name or star in the visible list shows the field whatever else is said, so PRICE appears even
// when "*" hides the rest. Next the hidden list applies, and a field in neither, such as CODE
// beside "QTY;NOTE", follows the setup flag.
TEST(DBGridFieldLists, VisibleOverridesHiddenAndTheSetUpDecidesTheRest)
{
    struct Case
    {
        const char *visible, *hidden, *field;
        bool setup, shown;
    };
    const Case cases[] = {
        {"PRICE", "*", "PRICE", false, true},
        {"PRICE", "*", "CODE", true, false},
        {"NOTE", "QTY;NOTE", "NOTE", false, true},
        {"NOTE", "QTY;NOTE", "QTY", true, false},
        {"NOTE", "QTY;NOTE", "CODE", true, true},
        {"NOTE", "QTY;NOTE", "CODE", false, false},
        {"*", "", "CODE", false, true},
        {"", "", "CODE", false, false},
        {"", "", "CODE", true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FieldShownByLists(QString::fromUtf8(c.visible), QString::fromUtf8(c.hidden),
                      QString::fromUtf8(c.field), c.setup),
            c.shown)
            << c.visible << " | " << c.hidden << " | " << c.field;
}

TEST(DBGridDates, MaskedTextsCompleteWithTodayAndThisCentury)
{
    // Fixes today as 15.06.2026, which supplies the missing year in "7.3" and the whole date for a
    // blank mask. It is declared before the guard that refers to it, so it outlives it.
    const FixedClock clock(EncodeDateTime(2026, 6, 15, 10, 20, 30, 0));
    const ScopedClock frozen(clock);
    struct Case
    {
        const char *text, *expected;
    };
    // Blanks inside the day and month are dropped, so "1 2" reads as 12 and "0 3" as 03.
    const Case cases[] = {
        {"7.3", "07.03.2026 00:00:00"},
        {"7.3.99", "07.03.2099 00:00:00"},
        {"7.3.2024 9:5", "07.03.2024 09:05:00"},
        {"7.3. 14:30", "07.03.2026 14:30:00"},
        {"07.03.2024 09:05:07", "07.03.2024 09:05:07"},
        {"  .  .    ", "15.06.2026 00:00:00"},
        {"1 2.0 3.20 24", "12.03.2020 00:00:00"}, // a blank ends the year
        {"29.02.2028", "29.02.2028 00:00:00"},
    };
    for (const Case &c : cases) {
        const auto result = NormalizeGridDateTime(QString::fromUtf8(c.text));
        // Stops the test here, since the next line would read an empty optional.
        ASSERT_TRUE(result.has_value()) << c.text;
        EXPECT_EQ(*result, QString::fromUtf8(c.expected)) << c.text;
    }
}

// Out-of-range parts are refused, not rolled over: 29.02.2027 does not become 1 March, though the
// leap day of 2028 passes above. The eleven-digit day does not fit a 32-bit integer and must not
// wrap into a valid one.
TEST(DBGridDates, ImpossibleOrLetteredTextsAreRefused)
{
    const FixedClock clock(EncodeDateTime(2026, 6, 15, 0, 0, 0, 0));
    const ScopedClock frozen(clock);
    for (const char *text : {"29.02.2027", "32.01.2026", "1.13.2026", "7.3.2024 25:00",
             "7.3.2024 10:61", "7a.3.2024", "7.3.20x4", "7.3.2024 9:5:7x", "99999999999.1.2026"})
        EXPECT_FALSE(NormalizeGridDateTime(QString::fromUtf8(text)).has_value()) << text;
    // Normalizing a blank mask yields today, so this check is what tells an unfilled mask from a
    // typed date; a single digit is enough.
    EXPECT_FALSE(TextHasDigit(u"  .  .       :  "_s));
    EXPECT_TRUE(TextHasDigit(u"  .1 .    "_s));
}

} // namespace
} // namespace kiv
