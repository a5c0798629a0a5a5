#pragma once

#include "data/bindings/tkivzeoscontrol.h"
#include "data/datasets/tinterfacedzquery.h"
#include "platform/classes/event.h"
#include "platform/db/tfield.h"

namespace kiv {

class TListDesc;

// A list event forwarded by a list control: the sender, the event code and its object.
KIV_EVENT(TKIVListEventNotify, void(TObject *, int, TObject *), "Sender", "Event", "Obj")

// The query location: a query bound through its list control (TKIVZeosControl, made with it and
// owned by it) to a list of the registry or an alias. Before each open the binding is refreshed
// and the text remembered; after close that text comes back, so that what a descendant changed
// while opening is undone and every open starts from the same text.
class TKIVZeosQLocation : public TInterfacedZQuery,
                          public ILocationControl,
                          public IrDataParams,
                          public IrParamDataSet
{
    KIV_CLASS(TKIVZeosQLocation, TInterfacedZQuery)

public:
    static void describe(ClassBuilder<TKIVZeosQLocation> &c);

    // Made with the data set and freed with it; nil only while the data set is being freed.
    TKIVZeosControl *ListControl() const { return m_listControl.get(); }
    // Copies the given control's settings into the own one.
    void SetListControl(TKIVZeosControl *control);
    QString ListID() const;
    void SetListID(const QString &listID) override;
    // Stored with the component; nothing reads it.
    bool LoadParams() const { return m_loadParams; }
    void SetLoadParams(bool load) { m_loadParams = load; }
    // The list control's list descriptor; nil without one.
    TListDesc *GetListDesc() const;
    // The text as it stood when the last open finished its before-open step.
    const QString &OpenedSQL() const { return m_openedSQL; }

    // Sets the text only when it differs from the present one (so that the parameters and the
    // prepared statement stay); answers whether it changed.
    static bool SetSQLIfChanged(TZAbstractRODataset *dataSet, const QString &text);

    // Called for a field of an edited row; data fields only.
    TFieldNotifyEvent OnFieldChange;
    TKIVListEventNotify OnListEvent;

    // New operations for descendants.
    virtual void DispatchListEvent(int event, TObject *object);
    virtual bool HasAliasDesc() const;

    // ILocationControl
    QString GetListID() override { return ListID(); }

    // IrDataParams: the list control's parameters.
    int GetCount() override { return ListControl()->GetCount(); }
    IrDataItem *GetItem(int index) override { return ListControl()->GetItem(index); }
    IrDataItem *FindItem(const QString &name) override { return ListControl()->FindItem(name); }
    IrDataItem *ItemByName(const QString &name) override { return ListControl()->ItemByName(name); }
    void Clear() override { ListControl()->Clear(); }
    void ParseSQL(const QString &text) override
    {
        static_cast<IrDataParams *>(ListControl())->ParseSQL(text);
    }
    TObject *GetOwnerObject() override { return ListControl(); }

    // IrParamDataSet
    IrDataParams *GetParams() override { return ListControl(); }
    // Parameters named like a field of the master take its value, while the master is open
    // and not being edited.
    void RefreshParams() override;
    void ParamsHook() override { }

    void DataEvent(TDataEvent event, std::intptr_t info) override;

    // IQueryControl: a closed location first binds its list and connection as opening does, so
    // that a statement runs also on a location that was never opened.
    void Execute() override;

protected:
    explicit TKIVZeosQLocation(TComponent *owner);

    void Init() override;
    void runDestruction() override;
    void DoBeforeOpen() override;
    // The server's refusal names the list it was to read, so that the setup's developer knows
    // which one to mend.
    void InternalOpen() override;
    // Whether a refused open names the list (the setup's own tables name their table instead).
    virtual bool NamesListWhenRefused() const { return true; }
    void DoAfterOpen() override;
    void DoAfterClose() override;
    // The system's own field classes (KIVFieldClass), else the standard ones.
    const ClassInfo *GetFieldClass(TFieldType type) const override;
    // Properties of the stored form that the list control publishes are read into it.
    void DefineProperties(TFiler *filer) override;
    // On an Oracle-type server for the list "KIV": an EXEC text becomes "CALL <table>(...)" of
    // the registry's list of that name, and blob and memo parameters go first into the
    // temporary tables ImagesTemp and TextsTemp.
    void PrepareForExecute() override;

private:
    // The list's alias and connection as the list control has them now; the step before every
    // open and before a statement of a closed location.
    void bindList();
    void fieldChanged(TField *field);
    void moveLargeParams();

    // Bound to a list, the control also sits in the list's controls; a list that goes lets it go.
    OwnedPtr<TKIVZeosControl> m_listControl;
    bool m_loadParams = false;
    QString m_openedSQL;
    bool m_inFieldChange = false;
    bool m_hasOpenedSQL = false;
};

// The settings file's "DB"/"SelectTimeout" (default 300), read once by the first location made;
// kept for the record, statements are not limited by it.
int LocationSelectTimeout();

} // namespace kiv
