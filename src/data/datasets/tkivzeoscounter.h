#pragma once

#include "data/datasets/tkivcounter.h"

namespace kiv {

class TZAbstractConnection;
class TZQuery;

// The counter of a server's counter procedure, on one connection (it is made owned by that
// connection). The query text follows the server kind known at creation: "EXEC dbo.SP_COUNTER
// :ID" (SQL Server), "SELECT * FROM TABLE(COUNTER.SP(:ID))" (Oracle-type), "SELECT * FROM
// sf_counter(0)" (PostgreSQL, the number written into the text for each value), none before a
// kind is known.
class TKIVZeosCounter : public TKIVCounter
{
    KIV_CLASS(TKIVZeosCounter, TKIVCounter)

public:
    static void describe(ClassBuilder<TKIVZeosCounter> &c);

    TZQuery *CounterQuery() const { return m_query; }
    // The first field of the counter's first row as an integer.
    int NextValue(int counterId) override;

protected:
    explicit TKIVZeosCounter(TComponent *owner);
    void Init() override;

private:
    TZQuery *m_query = nullptr;
};

// A new counter owned by the connection and bound to it.
TKIVZeosCounter *CreateZeosCounter(TZAbstractConnection *connection);

} // namespace kiv
