/*
 * Joins the address into a semicolon-separated text: "localhost" gives "Data
 * Source=localhost;Initial Catalog=kiv" at its end.
 */
#include "shell/shellsettings.h"

namespace kiv {

QString BuiltInConnectionText(const QString &serverAddress)
{
    return QStringLiteral("Provider=MSDASQL.1;Password=;Persist Security Info=True;User ID=;"
                          "Data Source=")
        + serverAddress + QStringLiteral(";Initial Catalog=kiv");
}

} // namespace kiv
