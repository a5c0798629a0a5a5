#pragma once

#include "platform/sql/tzconnection.h"
#include "support/testenv.h"

#include <QString>

namespace kiv::datatest {

// Sets the connection up from a libpq text ("key=value key=value") and connects; false for an
// empty text.
inline bool connectToServer(TZConnection *conn, const std::string &text)
{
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

// The same for the private server; false when the tests have no server.
inline bool connectToTestServer(TZConnection *conn)
{
    return connectToServer(conn, kivtest::pgConnectionText());
}

} // namespace kiv::datatest
