// Feeds arbitrary bytes, as the cells a person types into the search dialog's grid, to the
// builder of the list's SQL condition (CollectSearchConditions). The first byte picks the
// server kind, the application server mode, the state boxes and the list separator; the rest
// is the cells, one a line, dealt in turn to a text, a date, a date-time, a whole number, a
// float and a flag property (roles 0 to 2).
//
// Besides crashes and sanitizer reports, a run fails (abort) when
// - a rejected cell showed no attention box, or a built condition showed one;
// - unless a cell starts with "\" (the user's own SQL, on purpose), the condition holds
//   anything outside its apostrophe literals but the properties' names, the builder's own words
//   and role markers, numbers, operators, commas, blanks and tabs (a number keeps those it was
//   typed with) and balanced parentheses: no ";", no comment, no double quote, no word the
//   person typed.

#include "controls/searchcondition.h"
#include "foundation/kivlog.h"
#include "fuzzcheck.h"
#include "platform/classes/decodetext.h"
#include "platform/ui/messagebox.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace {

// Counts the boxes and answers them as closed.
class CountingPresenter : public UnattendedMessagePresenter
{
public:
    int messageBox(const QString &, const QString &, int) override
    {
        ++boxes;
        return 2;
    }
    int boxes = 0;
};

// Words the builder writes itself; any other word is a property's name or came from the person.
const QStringList kWords = {u"and"_s, u"or"_s, u"IN"_s, u"IS"_s, u"NULL"_s, u"like"_s, u"escape"_s,
    u"cast"_s, u"as"_s, u"date"_s, u"trunc"_s, u"float"_s, u"int"_s, u"datetime"_s, u"true"_s,
    u"false"_s, u"STATENAME"_s};
const QStringList kNames = {u"S_COL"_s, u"D_COL"_s, u"T_COL"_s, u"N_COL"_s, u"F_COL"_s, u"B_COL"_s};

bool isLatinLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Walks the condition as the server's lexer would and checks each token.
void checkSqlTokens(const QString &sql, bool appServer)
{
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c == u' ' || c == u'\t') {
            ++i;
        } else if (c == u'\'') {
            // A literal runs to the apostrophe not doubled; it must be closed.
            ++i;
            for (;;) {
                require(i < n);
                if (sql[i] == u'\'' && (i + 1 >= n || sql[i + 1] != u'\''))
                    break;
                i += sql[i] == u'\'' ? 2 : 1;
            }
            ++i;
        } else if (isLatinLetter(c)) {
            const qsizetype start = i;
            while (i < n && (isLatinLetter(sql[i]) || isDigit(sql[i])))
                ++i;
            const QString word = sql.mid(start, i - start);
            require(kWords.contains(word) || kNames.contains(word));
        } else if (isDigit(c) || c == u'.') {
            // The application server takes a number with its decimal comma.
            while (i < n
                && (isDigit(sql[i]) || sql[i] == u'.' || sql[i] == u'e' || sql[i] == u'E'
                    || (appServer && sql[i] == u',')))
                i += (sql[i] == u'e' || sql[i] == u'E') && i + 1 < n
                        && (sql[i + 1] == u'+' || sql[i + 1] == u'-')
                    ? 2
                    : 1;
        } else if (c == u'(' || c == u')') {
            depth += c == u'(' ? 1 : -1;
            require(depth >= 0);
            ++i;
        } else if (c == u'-') {
            require(i + 1 >= n || sql[i + 1] != u'-');
            ++i;
        } else {
            require(QStringView(u"<>=,+").contains(c));
            ++i;
        }
    }
    require(depth == 0);
}

TSearchConditionInput inputOf(std::uint8_t flags, const QStringList &cells)
{
    static const TDatabaseKind kinds[] = {TDatabaseKind::PostgreSQL, TDatabaseKind::Other,
        TDatabaseKind::Oracle, TDatabaseKind::Unknown};
    static const QString separators[] = {u";"_s, u","_s, u"|"_s, QString()};
    TSearchConditionInput input;
    input.serverKind = kinds[flags & 3];
    input.appServerMode = (flags & 4) != 0;
    input.hasStates = (flags & 8) != 0;
    input.allStatesChecked = (flags & 16) != 0;
    input.inSeparator = separators[(flags >> 5) & 3];
    input.states = {{u"Открыт"_s, 1, (flags & 128) != 0}, {u"it's"_s, 2, true}, {u"x"_s, 0, true}};
    input.vectors = {
        {kNames[0], u"Текст"_s, 0, {}, TSearchFieldKind::String, {}},
        {kNames[1], u"Дата"_s, 1, u"dd.mm.yyyy"_s, TSearchFieldKind::Date, {}},
        {kNames[2], u"Время"_s, 0, u"dd.mm.yyyy hh:nn"_s, TSearchFieldKind::Date, {}},
        {kNames[3], u"Номер"_s, 2, {}, TSearchFieldKind::Numeric, {}},
        {kNames[4], u"Сумма"_s, 0, {}, TSearchFieldKind::Float, {}},
        {kNames[5], u"Флаг"_s, 1, u"Да;Нет"_s, TSearchFieldKind::Boolean, {}},
    };
    for (qsizetype i = 0; i < cells.size(); ++i)
        input.vectors[std::size_t(i % 6)].values << cells[i];
    return input;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static DiagnosticLog none([] { return QString(); });
    DiagnosticLog::setCurrent(&none);
    if (size == 0)
        return 0;
    const QStringList cells
        = utf8OrAnsi(QByteArrayView(data + 1, qsizetype(size - 1))).split(u'\n');
    CountingPresenter presenter;
    const ScopedMessagePresenter scoped(presenter);
    const TSearchConditionResult result = CollectSearchConditions(inputOf(data[0], cells));
    require(result.rejected ? presenter.boxes > 0 : presenter.boxes == 0);
    const bool raw = std::any_of(
        cells.begin(), cells.end(), [](const QString &cell) { return cell.startsWith(u'\\'); });
    if (!result.rejected && !raw)
        checkSqlTokens(result.filterText, (data[0] & 4) != 0);
    return 0;
}
