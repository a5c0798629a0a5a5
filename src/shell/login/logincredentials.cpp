#include "shell/login/logincredentials.h"

#include "env/connectiontext.h"

namespace kiv {

namespace logincredentials {

constexpr QStringView kEmptyUser = u";User ID=;";
constexpr QStringView kEmptyPassword = u";Password=;";

// Where the value of the first empty pair goes: before its closing ";".
qsizetype valuePosition(const QString &text, QStringView emptyPair)
{
    const qsizetype at = text.indexOf(emptyPair);
    return at < 0 ? -1 : at + emptyPair.size() - 1;
}

} // namespace logincredentials

QString FillCredentials(
    const QString &connectionTemplate, const QString &userName, const QString &password)
{
    using namespace logincredentials;
    // Both places are found in the template, so that a typed value is never searched again.
    const qsizetype userAt = valuePosition(connectionTemplate, kEmptyUser);
    const qsizetype passwordAt = valuePosition(connectionTemplate, kEmptyPassword);
    if (userAt < 0 || passwordAt < 0)
        return connectionTemplate;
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
