/*
 * Rewords a script compiler fault in Russian and joins it to the formula it came from. A table
 * pairs compiler texts with Russian ones; on first use it becomes a list of regular expressions,
 * which is then kept. A fault is tried against them in table order, the first match gives the
 * wording, and a fault that none matches passes through unchanged. The message for the report
 * writer is then put together from that wording, the line number if there is one, and the
 * shortened formula.
 */
#include "reports/language/kivvornformulaerrors.h"

#include "script/compiler/ecompilererror.h"
#include "script/scriptmessages.h"

#include <QRegularExpression>

#include <vector>

namespace kiv {

namespace {

// The compiler's faults and what a report writer reads for them; "%1" is the name or word the
// fault quotes.
struct FaultText
{
    const char16_t *compiler;
    const char16_t *writer;
};

// The first row that matches wins, so a text whose "%1" could also swallow another row's text has
// to stand after that narrower row.
constexpr FaultText kFaultTexts[] = {
    {scriptmsg::kEofInComment, u"комментарий не закрыт до конца формулы"},
    {scriptmsg::kEofInString, u"строка в кавычках не закрыта до конца формулы"},
    {scriptmsg::kBadIdentifier, u"недопустимый идентификатор <%1>"},
    {scriptmsg::kBadIdentifierName, u"недопустимое имя <%1>"},
    {scriptmsg::kBadCharacter, u"недопустимый символ с кодом %1"},
    {scriptmsg::kDelimiterExpected, u"ожидается конец выражения или «;»"},
    {scriptmsg::kColonExpected, u"ожидается «:»"},
    {scriptmsg::kCommaExpected, u"ожидается «,»"},
    {scriptmsg::kCommaOrDelimiterExpected, u"ожидается «,» или «;»"},
    {scriptmsg::kOpenBracketExpected, u"ожидается «(»"},
    {scriptmsg::kCloseBracketExpected, u"ожидается «)»"},
    {scriptmsg::kOpenSquareExpected, u"ожидается «[»"},
    {scriptmsg::kCloseSquareExpected, u"ожидается «]»"},
    {scriptmsg::kAssignExpected, u"ожидается «:=»"},
    {scriptmsg::kEqualExpected, u"ожидается «=»"},
    {scriptmsg::kBeginExpected, u"ожидается BEGIN"},
    {scriptmsg::kEndExpected, u"ожидается END"},
    {scriptmsg::kThenExpected, u"ожидается THEN"},
    {scriptmsg::kElseExpected, u"ожидается ELSE"},
    {scriptmsg::kDoExpected, u"ожидается DO"},
    {scriptmsg::kUntilExpected, u"ожидается UNTIL"},
    {scriptmsg::kToOrDowntoExpected, u"ожидается TO или DOWNTO"},
    {scriptmsg::kIdentifierExpected, u"ожидается имя (%1)"},
    {scriptmsg::kLabelNameExpected, u"ожидается имя метки"},
    {scriptmsg::kVariableNameExpected, u"ожидается имя переменной"},
    {scriptmsg::kHexConstantError, u"ошибка в шестнадцатеричной константе"},
    {scriptmsg::kStringConstantError, u"ошибка в строковой константе"},
    {scriptmsg::kRealConstantError, u"ошибка в вещественной константе"},
    {scriptmsg::kIntegerConstantError, u"ошибка в целой константе"},
    {scriptmsg::kDeclarationBlockError, u"ошибка в разделе описаний"},
    {scriptmsg::kLabelDefinedTwice, u"метка <%1> уже определена"},
    {scriptmsg::kItemDefinedTwice, u"имя <%1> уже определено"},
    {scriptmsg::kClassNotFound, u"класс не найден"},
    {scriptmsg::kUnknownIdentifier, u"неизвестное имя %1"},
    {scriptmsg::kNameNotFound, u"не найдено имя %1"},
    {scriptmsg::kLabelNotDefined, u"метка <%1> не определена"},
    {scriptmsg::kVariableNotDefined, u"переменная <%1> не определена"},
    {scriptmsg::kBadLoopVariable, u"переменная цикла <%1> должна быть простой локальной"},
    {scriptmsg::kNotSelectableBeforeDot,
        u"%1 перед точкой должно быть константой, функцией или массивом"},
    {scriptmsg::kNotSelectable, u"%1 должно быть константой, функцией или массивом"},
    {scriptmsg::kNotAssignable, u"%1 должно быть значением или массивом"},
    {scriptmsg::kNotCallable, u"%1 должно быть процедурой или функцией"},
};

struct FaultPattern
{
    QRegularExpression pattern;
    QString writer;
};

// Each compiler text as a whole-text pattern, its "%1" taking any text.
std::vector<FaultPattern> makePatterns()
{
    std::vector<FaultPattern> patterns;
    for (const FaultText &row : kFaultTexts) {
        // The text is split at "%1" before escaping, so that the placeholder itself is not escaped
        // and can become a group. With escapes left out, "name <%1> bad" gives the parts "name <"
        // and "> bad" and then the pattern "^name <(.*)> bad$".
        QStringList parts = QString::fromUtf16(row.compiler).split(QStringLiteral("%1"));
        for (QString &part : parts)
            part = QRegularExpression::escape(part);
        const QString expression = parts.join(QStringLiteral("(.*)"));
        // Without this option "." stops at a line break, and a fault quoting text that spans lines
        // would not match.
        patterns.push_back({QRegularExpression(u'^' + expression + u'$',
                                QRegularExpression::DotMatchesEverythingOption),
            QString::fromUtf16(row.writer)});
    }
    return patterns;
}

// The formula as one line of at most kShownLength characters.
QString shownFormula(std::string_view formula)
{
    constexpr qsizetype kShownLength = 60;
    // Line breaks and runs of spaces become single spaces before the length is measured. A result
    // of 61 characters is cut to 59 plus the ellipsis, which makes 60; one of exactly 60 stays
    // whole.
    QString shown = fromAnsi(formula).simplified();
    if (shown.size() > kShownLength)
        shown = shown.left(kShownLength - 1) + u'…';
    return shown;
}

} // namespace

QString FormulaFaultText(const QString &fault)
{
    static const std::vector<FaultPattern> patterns = makePatterns();
    for (const FaultPattern &row : patterns) {
        const QRegularExpressionMatch match = row.pattern.match(fault);
        // A compiler text without "%1" has no group, so its Russian text is returned without
        // calling arg.
        if (match.hasMatch())
            return match.lastCapturedIndex() >= 1 ? row.writer.arg(match.captured(1).trimmed())
                                                  : row.writer;
    }
    // The compiler's Russian faults (nesting, types outside modules) are kept as they are.
    return fault;
}

AnsiString FormulaCompileErrorText(const ECompilerError &error, std::string_view formula)
{
    // An error that carries no separate fault text is looked up by its full message instead.
    const QString fault
        = FormulaFaultText(error.fault().isEmpty() ? error.message() : error.fault());
    // A line of 0 or less counts as no known position, and the message leaves the line out.
    if (error.line() <= 0)
        return toAnsi(QStringLiteral("%1 (формула «%2»)").arg(fault, shownFormula(formula)));
    // All values go into one arg call because chained calls would also replace a "%1" or "%2" that
    // stands inside the fault or the formula.
    return toAnsi(QStringLiteral("%1 (строка %2 формулы «%3»)")
                      .arg(fault, QString::number(error.line()), shownFormula(formula)));
}

} // namespace kiv
