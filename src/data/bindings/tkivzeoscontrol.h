#pragma once

#include "data/bindings/tdbparamscontrol.h"

namespace kiv {

class TZAbstractConnection;
class TZAbstractRODataset;

// The list control of the location data sets: the parameters are the data set's, an SQL text is
// parsed by its parameter list, and binding finds the data set's connection through the
// control's connection descriptor or the alias's "CONNSTR" text (GetConnection).
class TKIVZeosControl : public TDBParamsControl
{
    KIV_CLASS(TKIVZeosControl, TDBParamsControl)

public:
    static void describe(ClassBuilder<TKIVZeosControl> &c);

    // The data set's connection; nil without a data set.
    TZAbstractConnection *Conn() const;

    TCollection *GetParams() override;
    using TDBParamsControl::ParseSQL;
    // The data set's parameter list parses the text (creating the parameters it names when
    // asked) and hands the text with its markers back.
    QString ParseSQL(const QString &sql, bool doCreate) override;
    // Without dcoFixedDatabaseName a data set without a connection takes the one the connection
    // descriptor already binds, else the one of the alias's "CONNSTR"; the connection's control
    // (a TZConnectionControl, made when it has none) is then bound to the descriptor.
    void AttachConnection() override;
    // The location data set owns its control; a list that goes only lets it go.
    bool OwnedByComponent() const override { return true; }

protected:
    explicit TKIVZeosControl(TComponent *dataSet)
        : TDBParamsControl(dataSet)
    { }

private:
    TZAbstractRODataset *zeosDataSet() const;
};

} // namespace kiv
