/*
 * Decides which fields a grid shows or locks from their name lists, and completes a partly typed
 * date and time. The list rules depend on their arguments alone, while NormalizeGridDateTime also
 * reads the format settings and today's date. It cuts the text at the separators into six parts,
 * lets partValue turn each into a number or a default, and formats the result only when the date
 * and the time both exist. A part that cannot be read gives no value instead of an exception.
 */
#include "controls/grids/kivdbgridfields.h"

#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/core/datetime.h"
#include "platform/core/formatsettings.h"

namespace kiv {

using namespace Qt::StringLiterals;

bool FieldListReadOnly(const QString &readOnlyList, const QString &fieldName)
{
    // Works as an exclusive or. With "*" and A in the list, A gives true against true and stays
    // editable, while B gives true against false and is read-only.
    return InList(u"*"_s, readOnlyList) != InList(fieldName, readOnlyList);
}

bool FieldShownByLists(const QString &visibleList, const QString &hiddenList,
    const QString &fieldName, bool setupVisible)
{
    const bool visible = visibleList == u"*"_s || InList(fieldName, visibleList);
    const bool hidden = hiddenList == u"*"_s || InList(fieldName, hiddenList);
    // The set-up's visibility counts only for a field that is not hidden; a hidden one needs the
    // visible list to name it or to be "*".
    if (hidden)
        return visible;
    return visible || setupVisible;
}

bool TextHasDigit(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            return true;
    return false;
}

namespace {

// A part without blanks: empty takes the default; digits only (at most nine) give the number.
std::optional<int> partValue(QString part, int fallback)
{
    part.remove(u' ');
    if (part.isEmpty())
        return fallback;
    // Nine digits reach 999999999 at most, which fits an int, so the sum below cannot overflow.
    if (part.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const QChar c : part) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<QString> NormalizeGridDateTime(const QString &text)
{
    const QChar dateSep = formatSettings().DateSeparator;
    const QChar timeSep = formatSettings().TimeSeparator;

    const qsizetype first = text.indexOf(dateSep);
    // Without a date separator the whole text is the day: "7" means the 7th of this month, and
    // "14:30" fails as a day.
    const QString dayText = first < 0 ? text : text.left(first);
    QString monthText;
    QString rest;
    if (first >= 0) {
        const qsizetype second = text.indexOf(dateSep, first + 1);
        monthText = second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1);
        if (second >= 0)
            rest = text.mid(second + 1);
    }
    qsizetype lead = 0;
    while (lead < rest.size() && rest.at(lead) == u' ')
        ++lead;
    rest = rest.mid(lead);

    QString yearText;
    if (!rest.isEmpty() && rest.at(0) != timeSep) {
        const qsizetype blank = rest.indexOf(u' ');
        const qsizetype colon = rest.indexOf(timeSep);
        if (blank < 0 && colon < 0) {
            yearText = rest;
            rest.clear();
        } else if (blank >= 0 && (colon < 0 || blank < colon)) {
            yearText = rest.left(blank);
            rest = rest.mid(blank + 1);
        }
    }

    QString hourText, minuteText, secondText;
    const qsizetype c1 = rest.indexOf(timeSep);
    if (c1 >= 0) {
        hourText = rest.left(c1);
        const qsizetype c2 = rest.indexOf(timeSep, c1 + 1);
        minuteText = c2 < 0 ? rest.mid(c1 + 1) : rest.mid(c1 + 1, c2 - c1 - 1);
        if (c2 >= 0)
            secondText = rest.mid(c2 + 1);
    }

    int todayYear = 0, todayMonth = 0, todayDay = 0;
    DecodeDate(Date(), todayYear, todayMonth, todayDay);
    const auto day = partValue(dayText, todayDay);
    const auto month = partValue(monthText, todayMonth);
    auto year = partValue(yearText, todayYear);
    const auto hour = partValue(hourText, 0);
    const auto minute = partValue(minuteText, 0);
    const auto second = partValue(secondText, 0);
    if (!day || !month || !year || !hour || !minute || !second)
        return std::nullopt;
    // In a year such as 2024, a typed 99 becomes 2099 and not 1999.
    if (*year < 100)
        *year += todayYear / 100 * 100;
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(*year, *month, *day, date)
        || !TryEncodeTime(*hour, *minute, *second, 0, time))
        return std::nullopt;
    return FormatDateTimeLocal(u"DD.mm.yyyy"_s, date) + FormatDateTimeLocal(u" hh:NN:ss"_s, time);
}

} // namespace kiv
