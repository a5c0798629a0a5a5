#pragma once

#include "foundation/kivdbintf.h"
#include "platform/sql/tzquery.h"

namespace kiv {

// The query of the data layer: answers the data-access interfaces for itself and writes every
// statement it executes to the debug text hook, before and after with its duration.
class TInterfacedZQuery : public TZQuery,
                          public IConnectionRef,
                          public virtual IrDataSet,
                          public IQueryControl
{
    KIV_CLASS(TInterfacedZQuery, TZQuery)

public:
    static void describe(ClassBuilder<TInterfacedZQuery> &c);

    // IConnectionRef
    TComponent *GetConnection() override;

    // IDataSetRef, IrDataSet
    TDataSet *GetDataSet() override { return this; }
    // Posts a pending edit or insert; an open data set then builds its rows again under the
    // present filter and order, keeping the current row.
    void Apply() override;
    // On an Oracle-type server the parameter FILTER becomes the " where " tail of the text
    // (a null or empty one removes it); then closes and opens again, or opens.
    void Requery() override;
    void RememberKey() override { RememberCurrentKey(); }
    void ClearCaches() override { ClearDataCaches(); }

    // IQueryControl
    QString GetSQLText() override;
    void SetSQLText(const QString &text) override;
    void SetParamCheck(bool check) override { TZQuery::SetParamCheck(check); }
    // Taken and ignored, as the system's own queries do.
    void SetTimeout(int) override { }
    // Executes the text: "before <name>.ExecSQL: <text>" to the debug text hook, the
    // statement, then the same line with "( duration = <seconds>s)" behind it. A statement
    // that fails raises and leaves the first line only.
    void Execute() override;
    void PrepareExecution() override { PrepareForExecute(); }

protected:
    explicit TInterfacedZQuery(TComponent *owner)
        : TZQuery(owner)
    { }

    // Hooks for descendants: the text is about to be executed; remember the current key; drop
    // cached data. Nothing here.
    virtual void PrepareForExecute() { }
    virtual void RememberCurrentKey() { }
    virtual void ClearDataCaches() { }
};

} // namespace kiv
