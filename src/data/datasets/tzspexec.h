#pragma once

#include "data/datasets/tcustomspexec.h"

namespace kiv {

class TDataSet;
class TKIVLocationControl;
class TParams;

// The executor of a select-procedure data set: every change of its name, parameter text or call
// text rebuilds the data set's SQL text for the current server and fills its parameters. It reads
// its data set through the data set's published "ListControl" (a location control bound to a
// list or an alias) and "Params", and writes the text through IQueryControl.
class TZSPExec : public TCustomSPExec
{
    KIV_CLASS(TZSPExec, TCustomSPExec)

public:
    // Nothing while the data set is open, or without a data set, list control, alias or name.
    void Changed(TSPExecChanges what) override;
    // Each parameter the location control's filling rule cannot fill and whose type is still
    // unknown becomes an integer Null, sent untyped so that the server resolves the function.
    void FillParams();

    // The call text for the current server and the list's settings; nullopt where the data set's
    // text stays as it is.
    std::optional<QString> CallText();

    TDataSet *DataSet() const;
    TKIVLocationControl *ListControl() const;
    TParams *DataSetParams() const;

protected:
    explicit TZSPExec(TPersistent *owner)
        : TCustomSPExec(owner)
    { }

private:
    std::optional<QString> execNameText(const QString &execName) const;
    QString cursorText(const QString &name) const;
};

} // namespace kiv
