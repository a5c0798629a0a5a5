#include "shell/login/logincredentials.h"

#include "env/connectiontext.h"
#include "platform/core/exceptions.h"
#include "shell/shellmessages.h"

#include <vector>

namespace kiv {

namespace logincredentials {

// Where the value of the first empty pair goes: before its closing ";". Only a part written
// exactly so between two ";" counts, never text inside another pair's quoted value.
qsizetype valuePosition(
    const QString &text, const std::vector<ConnectionTextPart> &parts, QStringView emptyPair)
{
    for (const ConnectionTextPart &part : parts) {
        if (part.start > 0 && part.end < text.size()
            && QStringView(text).sliced(part.start, part.end - part.start) == emptyPair)
            return part.end;
    }
    return -1;
}

} // namespace logincredentials

QString FillCredentials(
    const QString &connectionTemplate, const QString &userName, const QString &password)
{
    using namespace logincredentials;
    const std::vector<ConnectionTextPart> parts = ConnectionTextParts(connectionTemplate);
    // Both places are found in the template, so that a typed value is never searched again.
    const qsizetype userAt = valuePosition(connectionTemplate, parts, u"User ID=");
    const qsizetype passwordAt = valuePosition(connectionTemplate, parts, u"Password=");
    if (userAt < 0 || passwordAt < 0)
        return connectionTemplate;
    // A quote left open would end at the first quote typed, and what follows would be read as
    // pairs of the text.
    for (const ConnectionTextPart &part : parts) {
        if (part.quoteLeftOpen)
            throw Exception(
                QString::fromUtf16(shellmsg::kLoginTemplateQuoteOpen).arg(part.pair.first));
    }
    QString filled = connectionTemplate;
    // The later place first, so that the earlier one has not moved.
    if (userAt > passwordAt) {
        filled.insert(userAt, QuoteConnectionTextValue(userName));
        filled.insert(passwordAt, QuoteConnectionTextValue(password));
    } else {
        filled.insert(passwordAt, QuoteConnectionTextValue(password));
        filled.insert(userAt, QuoteConnectionTextValue(userName));
    }
    return filled;
}

} // namespace kiv
