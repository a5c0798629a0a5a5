#include "platform/forms/controls/editmask.h"

#include <QList>

namespace kiv {

namespace {

// The class library's character classes and the Qt characters that mean the same.
struct MaskClass
{
    QChar ours;
    QChar qt;
};
constexpr MaskClass kClasses[] = {
    {u'L', u'A'}, // letter, required
    {u'l', u'a'}, // letter, optional
    {u'A', u'N'}, // letter or digit, required
    {u'a', u'n'}, // letter or digit, optional
    {u'C', u'X'}, // any character, required
    {u'c', u'x'}, // any character, optional
    {u'0', u'9'}, // digit, required
    {u'9', u'0'}, // digit, optional
    {u'#', u'#'}, // digit or sign, optional
};

// Characters with a meaning in Qt's mask syntax: as literals of ours they are escaped.
const QString kQtSpecial = QStringLiteral("AaNnXx90DdHhBb#><!;[]{}\\");

// The fields of the mask text: the mask, then the save-literals and blank fields after the
// unescaped ";" that end it.
QList<QString> splitFields(const QString &mask)
{
    QList<QString> fields {QString()};
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'\\' && i + 1 < mask.size() && fields.size() == 1) {
            fields.last() += c;
            fields.last() += mask.at(++i);
        } else if (c == u';' && fields.size() < 3) {
            fields.append(QString());
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

QString literal(QChar c)
{
    return kQtSpecial.contains(c) ? QString(u'\\') + c : QString(c);
}

QString convertBody(const QString &body, const TFormatSettings &settings)
{
    QString out;
    qsizetype i = 0;
    if (body.startsWith(u'!'))
        ++i;
    for (; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'\\') {
            if (i + 1 < body.size())
                out += literal(body.at(++i));
            continue;
        }
        if (c == u'<' && i + 1 < body.size() && body.at(i + 1) == u'>') {
            out += u'!';
            ++i;
            continue;
        }
        if (c == u'>' || c == u'<') {
            out += c;
            continue;
        }
        if (c == u':') {
            out += literal(settings.TimeSeparator);
            continue;
        }
        if (c == u'/') {
            out += literal(settings.DateSeparator);
            continue;
        }
        bool classChar = false;
        for (const MaskClass &cls : kClasses) {
            if (cls.ours == c) {
                out += cls.qt;
                classChar = true;
                break;
            }
        }
        if (!classChar)
            out += literal(c);
    }
    return out;
}

} // namespace

QtEditMask ConvertEditMask(const QString &mask, const TFormatSettings &settings)
{
    QtEditMask result;
    if (mask.isEmpty())
        return result;
    const QList<QString> fields = splitFields(mask);
    if (fields.size() > 1 && !fields.at(1).isEmpty())
        result.saveLiterals = fields.at(1).front() != u'0';
    if (fields.size() > 2 && !fields.at(2).isEmpty())
        result.blank = fields.at(2).front();
    const QString body = convertBody(fields.first(), settings);
    if (!body.isEmpty())
        result.inputMask = body + u';' + result.blank;
    return result;
}

QtEditMask ConvertEditMask(const QString &mask)
{
    return ConvertEditMask(mask, formatSettings());
}

QString StripMaskLiterals(const QString &text, const QString &inputMask)
{
    // Which positions of the edit text are input positions: the mask up to its ";blank".
    QList<bool> input;
    const qsizetype end = inputMask.lastIndexOf(u';');
    const QString body = end >= 0 ? inputMask.left(end) : inputMask;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'\\') {
            ++i;
            input.append(false);
        } else if (c == u'>' || c == u'<' || c == u'!') {
            continue;
        } else {
            input.append(QStringLiteral("AaNnXx90DdHhBb#").contains(c));
        }
    }
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i >= input.size() || input.at(i))
            value += text.at(i);
    }
    return value;
}

} // namespace kiv
