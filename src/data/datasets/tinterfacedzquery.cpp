/*
 * Runs and refreshes a query for callers that hold one of its interfaces. Requery may rewrite the
 * statement before it closes and opens the data set, while Apply posts and filters again instead
 * of reopening. Execute is for statements that return no rows, and it times them for the debug
 * hook.
 */
#include "data/datasets/tinterfacedzquery.h"

#include "env/databasekind.h"
#include "foundation/kivlog.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tstrings.h"
#include "platform/core/floattext.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/sql/tzabstractconnection.h"

#include <QElapsedTimer>

namespace kiv {

using namespace Qt::StringLiterals;

void TInterfacedZQuery::describe(ClassBuilder<TInterfacedZQuery> &c)
{
    c.implements<IConnectionRef>();
    c.implements<IrDataSet>();
    c.implements<IQueryControl>();
}

TComponent *TInterfacedZQuery::GetConnection()
{
    return Connection();
}

void TInterfacedZQuery::Apply()
{
    if (State() == dsEdit || State() == dsInsert)
        Post();
    if (Active())
        refilter(RefilterMode::KeepRow);
}

void TInterfacedZQuery::Requery()
{
    if (IsOracle()) {
        if (const TParam *filter = Params()->FindParam(u"FILTER"_s)) {
            QString text = SQL()->Text().trimmed();
            // Cutting here replaces the tail of the previous run: "select * from T where A=1" with
            // the filter "B=2" becomes "select * from T where B=2". The search is case-sensitive
            // and takes the first match.
            const qsizetype where = text.indexOf(u" where "_s);
            if (where >= 0)
                text.truncate(where);
            if (!filter->IsNull() && !filter->AsString().isEmpty())
                text += u" where "_s + filter->AsString();
            if (text != SQL()->Text())
                SQL()->SetText(text);
        }
    }
    // Open does nothing on an active data set, so without this the statement would not run again.
    if (Active())
        Close();
    Open();
}

QString TInterfacedZQuery::GetSQLText()
{
    return SQL()->Text();
}

void TInterfacedZQuery::SetSQLText(const QString &text)
{
    SQL()->SetText(text);
}

void TInterfacedZQuery::Execute()
{
    QElapsedTimer timer;
    timer.start();
    const QString line = u"before "_s + Name() + u".ExecSQL: "_s + SQL()->Text();
    DebugHook(line);
    ExecSQL();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    DebugHook(line + u"( duration = "_s + FormatFloat(u"0.000"_s, seconds) + u"s)"_s);
}

} // namespace kiv
