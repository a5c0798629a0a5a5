#pragma once

#include "platform/sql/tzabstractconnection.h"

namespace kiv {

// The connection component stored forms and the system create: TZAbstractConnection with its
// settings and events published.
class TZConnection : public TZAbstractConnection
{
    KIV_CLASS(TZConnection, TZAbstractConnection)

public:
    static void describe(ClassBuilder<TZConnection> &c);

protected:
    using TZAbstractConnection::TZAbstractConnection;
};

} // namespace kiv
