/*
 * Serves report queries and tables from one database connection. A factory set as a service of the
 * root environment hands out a single query class, which runs either the SQL text it is given or a
 * select over a named table. The connection sits in a file-level pointer that each query reads
 * while it is constructed, so it has to be installed before data sets are created.
 */
#include "reportdatasets.h"

#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/tstrings.h"
#include "platform/db/tfield.h"
#include "platform/sql/tzabstractconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/sql/tzupdatesql.h"

#include <memory>

namespace kiv::reportharness {

namespace {

// Read only by the TReportQuery constructor: a later install leaves queries already created on
// their old connection.
TZAbstractConnection *g_connection = nullptr;

// Each dotted part quoted: the name comes from key text.
QString quotedName(const QString &name)
{
    // A dot always separates parts and inner quotes are doubled, so log.a"b becomes "log"."a""b".
    QStringList parts;
    for (QString part : name.split(u'.')) {
        part.replace(u'"', u"\"\""_qs);
        parts.append(u'"' + part + u'"');
    }
    return parts.join(u'.');
}

class TReportQuery : public TZQuery, public IQueryControl, public IDataSetControl
{
    KIV_CLASS(TReportQuery, TZQuery)

public:
    static void describe(ClassBuilder<TReportQuery> &c)
    {
        c.implements<IQueryControl>();
        c.implements<IDataSetControl>();
    }

    QString GetSQLText() override { return SQL()->Text(); }
    void SetSQLText(const QString &text) override { SQL()->SetText(text); }
    void SetParamCheck(bool check) override { TZQuery::SetParamCheck(check); }
    void SetTimeout(int seconds) override { setStatementTimeout(seconds); }
    void Execute() override { ExecSQL(); }
    void PrepareExecution() override { }
    QString GetObjectName() override { return m_table; }
    void SetObjectName(const QString &name) override
    {
        // The name replaces any SQL text set before, and a non-empty m_table is what makes
        // DoAfterOpen build an INSERT.
        m_table = name;
        SQL()->SetText(u"select * from "_qs + quotedName(name));
    }

protected:
    explicit TReportQuery(TComponent *owner)
        : TZQuery(owner)
    {
        SetConnection(g_connection);
    }

    // A table writes its new rows through one INSERT of every field.
    void DoAfterOpen() override
    {
        // The UpdateObject test keeps a reopened table from getting a second one.
        if (!m_table.isEmpty() && !UpdateObject()) {
            QStringList names;
            QStringList params;
            // For a table t with fields id and name this gives: insert into "t" ("id", "name")
            // values (:id, :name).
            for (int i = 0; i < FieldCount(); ++i) {
                names.append(quotedName(Fields(i)->FieldName()));
                params.append(u':' + Fields(i)->FieldName());
            }
            TZUpdateSQL *update = TZUpdateSQL::Create(this);
            update->InsertSQL()->SetText(u"insert into "_qs + quotedName(m_table) + u" ("_qs
                + names.join(u", "_qs) + u") values ("_qs + params.join(u", "_qs) + u')');
            SetUpdateObject(update);
        }
        // Called last, so the base class finds the update object already set.
        TZQuery::DoAfterOpen();
    }

private:
    QString m_table;
};

class ReportDataSets : public IrDataSets
{
public:
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    TDataSet *CreateDataSet(TDataSetKind kind, TObject *, TComponent *owner) override
    {
        // Tables and queries share one class; any other kind gets nullptr.
        if (kind != dskQLocation && kind != dskTable && kind != dskLocation)
            return nullptr;
        return TReportQuery::Create(owner);
    }
};

} // namespace

void InstallReportDataSets(TZAbstractConnection *connection)
{
    g_connection = connection;
    // A null connection puts an empty pointer in place of the factory; with no root environment
    // only g_connection changes.
    if (RootEnv())
        RootEnv()->setService<IrDataSets>(
            connection ? std::make_shared<ReportDataSets>() : std::shared_ptr<IrDataSets>());
}

} // namespace kiv::reportharness
