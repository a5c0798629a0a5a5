/*
 * Turns the values typed into a search form into an SQL condition and a readable text of it.
 * CollectSearchConditions runs TConditionBuilder::build role by role; build joins the values of a
 * vector with "or" and the vectors with "and", and appendValue picks the reading of each value:
 * null test, raw SQL, operator, range, list or plain value. The append methods write both texts
 * side by side through TAlternative and answer false on a value that fails its check, which ends
 * the run with that cell in rejected. ValueConditionText prepares a value so that it is searched
 * for literally.
 */
#include "controls/searchcondition.h"

#include "controls/kivdbnodeobject.h"
#include "platform/core/floattext.h"

#include <algorithm>

namespace kiv {

namespace {

const QString kAnd = QStringLiteral(" и ");
const QString kOr = QStringLiteral(" или ");
const QString kIn = QStringLiteral(" из (");
const QString kStateName = QStringLiteral("STATENAME");
const QString kStateCaption = QStringLiteral("Состояние");
constexpr int kMaskLength = 64;
constexpr int kRawLength = 999;
constexpr int kOperatorValueLength = 1000;

// Longest first, so "<=" is not read as "<".
const QStringList kOperators = {QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral(">="),
    QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("=")};

// An SQL string literal: an apostrophe inside is doubled, so the value stays one literal.
QString sqlQuoted(QString value)
{
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// A LIKE pattern from a typed value: "*" is the search's wildcard, every other character means
// itself. The LIKE signs (and SQL Server's "[") are escaped with a backslash, named in the
// condition, as the servers' default escapes differ.
QString likeCondition(const QString &value)
{
    // a_b* becomes 'a\_b%' escape '\'. Quoting comes last, so an apostrophe inside the pattern is
    // doubled as well. Without a * the pattern has to match the whole value.
    QString pattern;
    pattern.reserve(value.size());
    bool escaped = false;
    for (const QChar c : value) {
        if (c == u'\\' || c == u'%' || c == u'_' || c == u'[') {
            pattern += u'\\';
            escaped = true;
        }
        pattern += c == u'*' ? QChar(u'%') : c;
    }
    return sqlQuoted(pattern) + (escaped ? QStringLiteral(" escape '\\'") : QString());
}

// The readable form shows an apostrophe as a double quote.
QString readableQuoted(QString value)
{
    value.replace(QLatin1Char('\''), QLatin1Char('"'));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

bool hasTimePart(const QString &text)
{
    // Trimmed first, so a blank around a bare date does not pass for the one between date and
    // hour.
    return text.trimmed().contains(QLatin1Char(' '));
}

QString withFirstCommasAsPoints(QString text, int count)
{
    // A replaced comma no longer matches, so the search can go on from the same place. The length
    // does not change, which appendRange relies on: with count 2, 1,5..2,5 becomes 1.5..2.5.
    for (qsizetype at = 0; count > 0; --count) {
        at = text.indexOf(QLatin1Char(','), at);
        if (at < 0)
            break;
        text[at] = QLatin1Char('.');
    }
    return text;
}

// The truth value of a text: one of the format's texts ("Да;Нет", without regard to case) or a
// number, 0 being false. Nullopt after the number check showed its box.
std::optional<bool> truthOf(const QString &format, const QString &text)
{
    const QString value = text.trimmed();
    const qsizetype semicolon = format.indexOf(QLatin1Char(';'));
    // The text before the semicolon means true, the one after it false. A format with no
    // semicolon, or with nothing before it, leaves just the numbers: 2 is true, 0 is false.
    if (semicolon > 0) {
        if (value.compare(format.left(semicolon).trimmed(), Qt::CaseInsensitive) == 0)
            return true;
        if (value.compare(format.mid(semicolon + 1).trimmed(), Qt::CaseInsensitive) == 0)
            return false;
    }
    if (!IsNumberText(value))
        return std::nullopt;
    double number = 0;
    // Tried with the first comma as a point, then as typed, so 0,5 gets through whichever of the
    // two signs the conversion accepts.
    if (!TryStrToFloat(withFirstCommasAsPoints(value, 1), number))
        TryStrToFloat(value, number);
    return number != 0;
}

// Builds the condition of one role per call over the same input, which it holds by reference and
// which therefore has to outlive it. The state condition is made once, in the constructor, and
// every successful build adds it to its result.
class TConditionBuilder
{
public:
    explicit TConditionBuilder(const TSearchConditionInput &input)
        : m_in(input)
    {
        buildStates();
    }

    // Nullopt once a value was rejected.
    std::optional<QString> build(int role, QString &display);
    const QString &stateMask() const { return m_stateMask; }
    bool hasStateCondition() const { return !m_stateSQL.isEmpty(); }
    std::optional<TSearchCellRef> rejected;

private:
    // The value being written. It refers to build's two texts, so the append methods extend them
    // in place; namePos is an offset because the SQL text may be reallocated as it grows.
    struct TAlternative
    {
        const TSearchConditionVector &vector;
        QString &sql;
        QString &display;
        qsizetype namePos; // where " name " starts in the SQL text
    };

    void buildStates();
    bool appendValue(TAlternative &a, const QString &text);
    bool appendRange(TAlternative &a, const QString &text, qsizetype dots);
    bool appendList(TAlternative &a, const QString &text);
    bool appendSingle(TAlternative &a, QString value, bool withOperator);
    QString dayPart(const QString &name) const;
    // PostgreSQL compares a boolean column with true and false only.
    QString truthLiteral(bool value) const
    {
        if (m_in.serverKind == TDatabaseKind::PostgreSQL)
            return value ? QStringLiteral("true") : QStringLiteral("false");
        return value ? QStringLiteral("1") : QStringLiteral("0");
    }
    bool showsHours(const TSearchConditionVector &vector) const
    {
        return vector.displayFormat.contains(QLatin1Char('h'), Qt::CaseInsensitive);
    }
    void dayPartAtName(TAlternative &a) const;

    const TSearchConditionInput &m_in;
    QString m_stateSQL;
    QString m_stateDisplay;
    QString m_stateMask;
};

void TConditionBuilder::buildStates()
{
    if (!m_in.hasStates || m_in.allStatesChecked)
        return;
    // One digit per tag: with boxes 0, 1 and 2 and only 1 checked, the mask ends as 010. A checked
    // tag beyond the starting length extends it, and the cut after the loop drops the digits past
    // the largest tag seen.
    QString mask(kMaskLength, QLatin1Char('0'));
    int largest = -1;
    for (const TSearchStateBox &box : m_in.states) {
        largest = std::max(largest, box.tag);
        if (!box.checked || box.tag < 0)
            continue;
        if (box.tag >= mask.size())
            mask.append(QString(box.tag + 1 - mask.size(), QLatin1Char('0')));
        mask[box.tag] = QLatin1Char('1');
        // Tag 0 is marked in the mask but adds no condition.
        if (box.tag == 0)
            continue;
        if (!m_stateSQL.isEmpty()) {
            m_stateSQL += QStringLiteral(" or ");
            m_stateDisplay += kOr;
        }
        m_stateSQL += kStateName + QLatin1Char('=') + sqlQuoted(box.caption);
        m_stateDisplay += kStateCaption + QStringLiteral("='") + box.caption + QLatin1Char('\'');
    }
    m_stateMask = mask.left(largest + 1);
    // With no box checked, or tag 0 alone, a compare still has to go in: an empty m_stateSQL would
    // read as no state condition at all.
    if (m_stateSQL.isEmpty()) {
        m_stateSQL = kStateName + QStringLiteral("=''");
        m_stateDisplay = kStateCaption + QStringLiteral("=''");
    }
}

std::optional<QString> TConditionBuilder::build(int role, QString &display)
{
    QString sql;
    display.clear();
    // Values 1 and 2 in a numeric vector A and x in a string vector B give, blanks aside, (A = 1
    // or A = 2) and (B like 'x'). Role -1 takes the vectors of every role.
    for (int vi = 0; vi < int(m_in.vectors.size()); ++vi) {
        const TSearchConditionVector &vector = m_in.vectors[vi];
        if (role != -1 && vector.role != role)
            continue;
        bool first = true;
        for (int k = 0; k < vector.values.size(); ++k) {
            const QString &text = vector.values[k];
            if (text.isEmpty())
                continue;
            // The bracket opened here is closed by the next vector that has a value, or after the
            // loop for the last one.
            if (first) {
                if (!sql.isEmpty()) {
                    sql += QStringLiteral(") and ");
                    display += QStringLiteral(")") + kAnd;
                }
                sql += QLatin1Char('(');
                display += QLatin1Char('(');
            } else {
                sql += QStringLiteral(" or ");
                display += kOr;
            }
            // Made before the name is appended, so that namePos marks the blank in front of it.
            TAlternative a {vector, sql, display, sql.size()};
            sql += QLatin1Char(' ') + vector.name + QLatin1Char(' ');
            display += vector.caption;
            if (!appendValue(a, text)) {
                rejected = TSearchCellRef {vi, k};
                return std::nullopt;
            }
            first = false;
        }
    }
    // Without typed values the state condition stands alone and unbracketed; if that is empty too,
    // the empty result means no condition.
    if (sql.isEmpty()) {
        display = m_stateDisplay;
        return m_stateSQL;
    }
    sql += QLatin1Char(')');
    display += QLatin1Char(')');
    if (!m_stateSQL.isEmpty()) {
        sql += QStringLiteral(" and (") + m_stateSQL + QLatin1Char(')');
        display += kAnd + QLatin1Char('(') + m_stateDisplay + QLatin1Char(')');
    }
    return sql;
}

bool TConditionBuilder::appendValue(TAlternative &a, const QString &text)
{
    // The first reading that fits wins, so the order of these checks matters: >=1..5 is an
    // operator with the value 1..5 and no range, and a text with both .. and the list separator is
    // a range.
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QStringLiteral("IS NULL"), Qt::CaseInsensitive) == 0) {
        a.sql += QStringLiteral("IS NULL");
        a.display += QStringLiteral(" IS NULL");
        return true;
    }
    if (text.startsWith(QLatin1Char('\\'))) {
        // The user's own SQL, on purpose: the list's select procedure runs it with the caller's
        // rights.
        const QString raw = text.mid(1, kRawLength);
        a.sql += raw;
        a.display += raw;
        return true;
    }
    if (trimmed.startsWith(QLatin1Char('#'))) {
        a.sql += QStringLiteral(" <> ");
        a.display += QStringLiteral(" <> ");
        return appendSingle(a, trimmed.mid(1, kOperatorValueLength), true);
    }
    // Looked for in the text as typed, so a blank in front of <5 keeps it from being read as an
    // operator, while # and NULL are also found behind blanks.
    for (const QString &op : kOperators) {
        if (!text.startsWith(op))
            continue;
        const QString spaced = QLatin1Char(' ') + op + QLatin1Char(' ');
        a.sql += spaced;
        a.display += spaced;
        return appendSingle(a, text.mid(op.size(), kOperatorValueLength), true);
    }
    // Blanks that group digits are dropped, so 1 000,5 goes on as 1000,5. This is the one place
    // where Float is handled differently from Numeric.
    QString value = text;
    if (a.vector.kind == TSearchFieldKind::Float)
        value.remove(QLatin1Char(' '));
    if (const qsizetype dots = value.indexOf(QStringLiteral("..")); dots >= 0)
        return appendRange(a, value, dots);
    if (!m_in.inSeparator.isEmpty() && value.contains(m_in.inSeparator))
        return appendList(a, value);
    return appendSingle(a, value, false);
}

QString TConditionBuilder::dayPart(const QString &name) const
{
    // Each form cuts the hour off in the server's own terms. The last one goes through float to
    // int, which drops the fraction of the day.
    switch (m_in.serverKind) {
    case TDatabaseKind::PostgreSQL:
        return QStringLiteral("cast(") + name + QStringLiteral(" as date)");
    case TDatabaseKind::Oracle:
        return QStringLiteral("trunc(") + name + QLatin1Char(')');
    case TDatabaseKind::Unknown:
    case TDatabaseKind::Other:
        break;
    }
    return QStringLiteral("cast(cast(cast(") + name
        + QStringLiteral(" as float) as int) as datetime)");
}

// The name of the alternative being built becomes its day-part expression; the blanks stay.
void TConditionBuilder::dayPartAtName(TAlternative &a) const
{
    // The offset skips the leading blank. Text already appended behind the name just moves along,
    // so this may run after the operator is written, but once per alternative: a second call would
    // replace only part of the expression.
    a.sql.replace(a.namePos + 1, a.vector.name.size(), dayPart(a.vector.name));
}

bool TConditionBuilder::appendRange(TAlternative &a, const QString &text, qsizetype dots)
{
    const TSearchConditionVector &v = a.vector;
    QString low = text.left(dots);
    QString high = text.mid(dots + 2);
    switch (v.kind) {
    case TSearchFieldKind::String:
        // Both ends are compared as typed, with no wildcards and no trimming. Under a..c the text
        // cab falls outside, as it sorts after c.
        a.sql += QStringLiteral(" >= ") + sqlQuoted(low) + QStringLiteral(" and ") + v.name
            + QStringLiteral(" <= ") + sqlQuoted(high);
        break;
    case TSearchFieldKind::Date: {
        if (!IsDateTimeText(low))
            return false;
        // An upper end with no point is taken as an hour alone and borrows the date of the lower
        // end: "D 10:00..12:00", with D for a date, gets "D 12:00" as its upper end.
        const QString whole = text.trimmed();
        if (!high.contains(QLatin1Char('.')) && whole.contains(QLatin1Char(' ')))
            high = whole.left(whole.indexOf(QLatin1Char(' ')) + 1) + high.trimmed();
        if (!IsDateTimeText(high))
            return false;
        // When the column shows hours but an end was typed without one, that end is compared by
        // day. Otherwise a row from the afternoon of the last day would lie above the upper end
        // and drop out.
        if (showsHours(v) && !hasTimePart(low))
            dayPartAtName(a);
        const QString highName = showsHours(v) && !hasTimePart(high) ? dayPart(v.name) : v.name;
        a.sql += QStringLiteral(" >= ") + DateTimeLiteral(low, true) + QStringLiteral(" and ")
            + highName + QStringLiteral(" <= ") + DateTimeLiteral(high, true);
        break;
    }
    case TSearchFieldKind::Numeric:
    case TSearchFieldKind::Float: {
        if (!IsNumberText(low) || !IsNumberText(high))
            return false;
        a.display
            += QStringLiteral(" >= ") + low + kAnd + v.caption + QStringLiteral(" <= ") + high;
        // Converted as a whole, which keeps the offset valid: in 1,5..2,5 dots is 3, so left(3)
        // gives 1.5 and mid(5) gives 2.5. The readable text keeps the commas.
        const QString converted = withFirstCommasAsPoints(text, 2);
        a.sql += QStringLiteral(" >= ") + converted.left(dots) + QStringLiteral(" and ") + v.name
            + QStringLiteral(" <= ") + converted.mid(dots + 2);
        return true;
    }
    case TSearchFieldKind::Boolean: {
        const std::optional<bool> lowValue = truthOf(v.displayFormat, low);
        if (!lowValue)
            return false;
        const std::optional<bool> highValue = truthOf(v.displayFormat, high);
        if (!highValue)
            return false;
        a.display += QStringLiteral(" >= ") + low.trimmed() + kAnd + v.caption
            + QStringLiteral(" <= ") + high.trimmed();
        a.sql += QStringLiteral(" >= ") + truthLiteral(*lowValue) + QStringLiteral(" and ") + v.name
            + QStringLiteral(" <= ") + truthLiteral(*highValue);
        return true;
    }
    }
    // Reached by strings and dates only; numbers and booleans have written their unquoted text and
    // returned.
    a.display += QStringLiteral(" >= ") + readableQuoted(low) + kAnd + v.caption
        + QStringLiteral(" <= ") + readableQuoted(high);
    return true;
}

bool TConditionBuilder::appendList(TAlternative &a, const QString &text)
{
    a.sql += QStringLiteral(" IN (");
    a.display += kIn;
    // Items are split without trimming, so a string item keeps the blanks around it. One item that
    // fails its check rejects the whole cell.
    const QStringList items = text.split(m_in.inSeparator);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString &item = items[i];
        if (i > 0) {
            a.sql += QLatin1Char(',');
            a.display += QLatin1Char(',');
        }
        switch (a.vector.kind) {
        case TSearchFieldKind::String:
            a.sql += sqlQuoted(item);
            a.display += readableQuoted(item);
            break;
        case TSearchFieldKind::Date:
            if (!IsDateTimeText(item))
                return false;
            a.sql += DateTimeLiteral(item, true);
            a.display += readableQuoted(item);
            break;
        case TSearchFieldKind::Numeric:
        case TSearchFieldKind::Float:
            if (!IsNumberText(item))
                return false;
            // A decimal comma left in place would split the number into two list entries: with ;
            // as separator, 1,5;2 has to become IN (1.5,2).
            a.sql += withFirstCommasAsPoints(item, 1);
            a.display += item;
            break;
        case TSearchFieldKind::Boolean: {
            const std::optional<bool> value = truthOf(a.vector.displayFormat, item);
            if (!value)
                return false;
            a.sql += truthLiteral(*value);
            a.display += item.trimmed();
            break;
        }
        }
    }
    a.sql += QLatin1Char(')');
    a.display += QLatin1Char(')');
    return true;
}

// With withOperator set the caller has already written the compare sign; otherwise this adds "=",
// or "like" for a string. Checks come before this method's own additions, but an operator written
// by the caller stays in the texts on failure.
bool TConditionBuilder::appendSingle(TAlternative &a, QString value, bool withOperator)
{
    const QString equals = QStringLiteral(" = ");
    switch (a.vector.kind) {
    case TSearchFieldKind::String:
        // The readable text shows the value as typed: a "%" there means itself.
        a.display += withOperator ? readableQuoted(value) : equals + readableQuoted(value);
        if (!withOperator) {
            a.sql += QStringLiteral(" like ") + likeCondition(value);
            return true;
        }
        // A compare is no pattern: its "*" is a star.
        a.sql += sqlQuoted(value);
        return true;
    case TSearchFieldKind::Date:
        if (!IsDateTimeText(value))
            return false;
        value = value.trimmed();
        if (!withOperator) {
            a.sql += equals;
            a.display += equals;
        }
        // A bare day typed for a column that shows hours is compared with the day part, so it
        // finds rows from any hour of that day.
        if (showsHours(a.vector) && !hasTimePart(value))
            dayPartAtName(a);
        a.sql += DateTimeLiteral(value, true);
        a.display += readableQuoted(value);
        return true;
    case TSearchFieldKind::Boolean: {
        const std::optional<bool> truth = truthOf(a.vector.displayFormat, value);
        if (!truth)
            return false;
        if (!withOperator) {
            a.sql += equals;
            a.display += equals;
        }
        a.display += value.trimmed();
        a.sql += truthLiteral(*truth);
        return true;
    }
    case TSearchFieldKind::Numeric:
    case TSearchFieldKind::Float:
        break;
    }
    value = value.trimmed();
    if (!IsNumberText(value))
        return false;
    if (!withOperator) {
        a.sql += equals;
        a.display += equals;
    }
    a.display += value;
    // In appServerMode the number goes on as typed, comma included.
    a.sql += m_in.appServerMode ? value : withFirstCommasAsPoints(value, 1);
    return true;
}

} // namespace

TSearchFieldKind SearchFieldKindOf(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
        return TSearchFieldKind::String;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return TSearchFieldKind::Date;
    case ftFloat:
        return TSearchFieldKind::Float;
    case ftBoolean:
        return TSearchFieldKind::Boolean;
    default:
        // Whatever is not listed above counts as a number, so its values have to pass the number
        // check.
        return TSearchFieldKind::Numeric;
    }
}

TSearchConditionResult CollectSearchConditions(const TSearchConditionInput &input)
{
    TSearchConditionResult result;
    // Without vectors the result stays empty, even when the input has state boxes.
    if (input.vectors.empty())
        return result;
    TConditionBuilder builder(input);
    int maxRole = 0;
    for (const TSearchConditionVector &v : input.vectors)
        maxRole = std::max(maxRole, v.role);
    QString &text = result.filterText;
    const auto append = [&](int role) {
        const std::optional<QString> part = builder.build(role, result.displayText);
        if (!part)
            return false;
        if (!part->isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral(" and ")) + *part;
        return true;
    };
    // Each role's part is followed by a condition that is always true and carries the role's
    // number, also when the part is empty. With P1 for role 1, nothing for role 2 and P0 for role
    // 0 the text is P1 and(1=1) and(2=2) and P0.
    for (int role = 1; role <= maxRole; ++role) {
        if (!append(role))
            break;
        if (!text.isEmpty())
            text += QStringLiteral(" and");
        text += QStringLiteral("(%1=%1)").arg(role);
    }
    // Role 0 comes last and is skipped after a rejection, so the first rejected cell is the one
    // reported. Since build clears the readable text on each call, the roles have overwritten one
    // another's; the extra run with -1 writes it for all vectors, and its SQL is not used.
    if (!builder.rejected && append(0) && maxRole > 0)
        builder.build(-1, result.displayText);
    // On a rejection filterText still holds the parts finished before it, so rejected has to be
    // looked at first.
    result.rejected = builder.rejected;
    result.stateMask = builder.stateMask();
    // Counts the typed values themselves, so it can be true even when one of them was rejected.
    result.hasConditions = builder.hasStateCondition()
        || std::any_of(input.vectors.begin(), input.vectors.end(), [](const auto &v) {
               return std::any_of(v.values.begin(), v.values.end(),
                   [](const QString &value) { return !value.isEmpty(); });
           });
    return result;
}

QString ValueConditionText(const QString &value, const QString &inSeparator)
{
    const QString trimmed = value.trimmed();
    // Mirrors the special readings in appendValue, plus the * of a LIKE pattern, and has to change
    // with them. The leading "=" sends the value down the operator path, which compares the rest
    // literally: a*b becomes =a*b and is searched as = 'a*b', and =5 becomes ==5, whose value is
    // again =5.
    const bool readOtherwise = value.startsWith(QLatin1Char('\\'))
        || trimmed.startsWith(QLatin1Char('#'))
        || std::any_of(kOperators.begin(), kOperators.end(),
            [&](const QString &op) { return value.startsWith(op); })
        || trimmed.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QStringLiteral("IS NULL"), Qt::CaseInsensitive) == 0
        || value.contains(QStringLiteral("..")) || value.contains(QLatin1Char('*'))
        || (!inSeparator.isEmpty() && value.contains(inSeparator));
    return readOtherwise ? QLatin1Char('=') + value : value;
}

} // namespace kiv
