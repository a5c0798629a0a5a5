/*
 * Builds the variable parts of streaming messages: quoted names and the line suffix.
 */
#include "platform/classes/streamingmessages.h"

#include <QRegularExpression>

namespace kiv::streamingmsg {

QString cited(const QString &name)
{
    if (name.isEmpty())
        return QString();
    // One foreign character, such as a blank, drops the whole name.
    for (QChar c : name) {
        if (!c.isLetterOrNumber() && c != u'_' && c != u'.')
            return QString();
    }
    return QStringLiteral(" '%1'").arg(name);
}

QString onLine(const QString &message, int line)
{
    // A single arg call fills both places, so a "%2" inside the message stays as it is.
    return text(kOnLine).arg(message, QString::number(line));
}

bool hasLine(const QString &message)
{
    static const QRegularExpression suffix(QStringLiteral(" on line \\d+$"));
    return suffix.match(message).hasMatch();
}

} // namespace kiv::streamingmsg
