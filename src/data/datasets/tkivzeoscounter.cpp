/*
 * Draws the next number of a counter kept by the database server, through a query the object makes
 * for itself. Init binds the query to the owning connection and picks a statement for the server
 * kind; NextValue puts the counter id in, opens the query and reads the first field of the result.
 */
#include "data/datasets/tkivzeoscounter.h"

#include "env/databasekind.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tstrings.h"
#include "platform/db/tfield.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/sql/tzabstractconnection.h"
#include "platform/sql/tzquery.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TKIVZeosCounter::describe(ClassBuilder<TKIVZeosCounter> &c)
{
    c.prop(u"CounterQuery"_s, &TKIVZeosCounter::CounterQuery, nullptr);
}

TKIVZeosCounter::TKIVZeosCounter(TComponent *owner)
    : TKIVCounter(owner)
{ }

void TKIVZeosCounter::Init()
{
    inherited::Init();
    m_query = TZQuery::Create(this);
    // An owner of another class leaves the query without a connection.
    m_query->SetConnection(AsClassOrNil<TZAbstractConnection>(Owner()));
    switch (DatabaseKind().Kind) {
    case TDatabaseKind::Other:
        m_query->SQL()->SetText(u"EXEC dbo.SP_COUNTER :ID"_s);
        break;
    case TDatabaseKind::Oracle:
        m_query->SQL()->SetText(u"SELECT * FROM TABLE(COUNTER.SP(:ID))"_s);
        break;
    case TDatabaseKind::PostgreSQL:
        m_query->SQL()->SetText(u"SELECT * FROM sf_counter(0)"_s);
        break;
    case TDatabaseKind::Unknown:
        break;
    }
}

int TKIVZeosCounter::NextValue(int counterId)
{
    // Closed first, so that the id changes on a closed query and Open runs the statement anew.
    m_query->Close();
    switch (DatabaseKind().Kind) {
    case TDatabaseKind::Other:
    case TDatabaseKind::Oracle:
        if (m_query->Params()->Count() > 0)
            m_query->Params()->Items(0)->SetAsInteger(counterId);
        break;
    // Id 42 makes the text SELECT * FROM sf_counter(42); the 0 that Init wrote is replaced on each
    // call.
    case TDatabaseKind::PostgreSQL:
        // An integer only: nothing but digits and a sign reaches the text.
        m_query->SQL()->SetText(u"SELECT * FROM sf_counter(%1)"_s.arg(counterId));
        break;
    case TDatabaseKind::Unknown:
        break;
    }
    m_query->Open();
    const int value = m_query->Fields(0)->AsInteger();
    // Closed at once: a rollback refreshes the connection's open data sets, which would run the
    // counter again and spend a value.
    m_query->Close();
    return value;
}

TKIVZeosCounter *CreateZeosCounter(TZAbstractConnection *connection)
{
    return TKIVZeosCounter::Create(connection);
}

} // namespace kiv
