#pragma once

#include "foundation/kivdbintf.h"
#include "platform/forms/kernel/tcustomform.h"
#include "shell/dialogs/kivresf.h"

namespace kiv {

class IrAppRoot;
class TDataSet;
class TGridFrame;
class TKIVDataSource;
class TPropControl;

// The dialog that picks one row of a linked list for a field: opened for a root whose master
// field is a list property, it shows the linked list on the field's current value and hands the
// chosen key back in the pending dialog arguments ([form, sender, key]).
class TSelectForm : public TResultForm, public IXKIVClientForm
{
    KIV_CLASS(TSelectForm, TResultForm)

public:
    static void describe(ClassBuilder<TSelectForm> &c);

    TDataSet *ObjTable() const { return m_objTable; }
    // Set while a failed save keeps the form open.
    bool KeepOpen() const { return m_keepOpen; }

    void FormShow(TObject *sender) override;
    // Saves an edited row first: a failure is shown and keeps the form open, choosing nothing.
    void OkBtnClick(TObject *sender) override;
    // Chooses the current row.
    void DBGridDblClick(TObject *sender);
    void FormClose(TObject *sender, TCloseAction &action);
    void WizNextMIClick(TObject *sender);
    void WizCancelMIClick(TObject *sender);

    // IXKIVClientForm: the client form of the window that asked for the choice.
    int GetFormID() override;
    int GetCurrentObjectID() override;
    void GetCurrentListName(QString &listName) override;
    void GetFormScriptName(QString &scriptName) override;

    TGridFrame *DBGrid = nullptr;
    TKIVDataSource *ObjDS = nullptr;

protected:
    using TResultForm::TResultForm;

    void Init() override;

private:
    IrAppRoot *root();
    // The root's master field when it is a list property control with a link; nil otherwise.
    TPropControl *listPropControl();
    IXKIVClientForm *callerClient();

    TDataSet *m_objTable = nullptr;
    bool m_keepOpen = false;
};

} // namespace kiv
