#pragma once

#include "platform/sql/tzconnection.h"
#include "support/testenv.h"

#include <QString>

namespace kiv::datatest {

// Sets the connection up for the private server from its libpq text ("key=value key=value") and
// connects; false when the tests have no server.
inline bool connectToTestServer(TZConnection *conn)
{
    const std::string text = kivtest::pgConnectionText();
    if (text.empty())
        return false;
    conn->SetProtocol(QStringLiteral("postgresql-8"));
    for (const QString &pair : QString::fromStdString(text).split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0);
        const QString value = pair.section(u'=', 1);
        if (key == u"host")
            conn->SetHostName(value);
        else if (key == u"port")
            conn->SetPort(value.toInt());
        else if (key == u"dbname")
            conn->SetDatabase(value);
        else if (key == u"user")
            conn->SetUser(value);
        else if (key == u"password")
            conn->SetPassword(value);
    }
    conn->Connect();
    return true;
}

} // namespace kiv::datatest
