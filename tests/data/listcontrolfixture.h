#pragma once

#include "data/bindings/tlistcontrol.h"
#include "data/listregistryfixture.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tstringlist.h"
#include "platform/classes/weakref.h"
#include "platform/db/tmemdataset.h"

#include <QScopedValueRollback>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// A list registry read from in-memory LISTS and LISTFLD rows, and data sets that carry a list
// control the way the program's location data sets do.
namespace kiv::listctltest {
using namespace Qt::StringLiterals;
using listtest::Column;

// Named parameters with values, as a database binding keeps them.
class ParamValues : public IrDataParams
{
public:
    class Item : public IrDataItem
    {
    public:
        HRESULT QueryInterface(const InterfaceId &, void **obj) override
        {
            *obj = nullptr;
            return E_NOINTERFACE;
        }
        TFieldType GetDataType() override { return ftUnknown; }
        Variant GetValue() override { return value; }
        void SetDataType(TFieldType) override { }
        void SetValue(const Variant &v) override { value = v; }
        int GetIndex() override { return 0; }
        QString GetName() override { return name; }
        TParamType GetParamType() override { return ptInput; }
        void LoadFromStream(TStream *) override { }
        void SetIndex(int) override { }
        void SetName(const QString &n) override { name = n; }
        void SetParamType(TParamType) override { }

        QString name;
        Variant value;
    };

    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    int GetCount() override { return int(items.size()); }
    IrDataItem *GetItem(int index) override { return &items.at(size_t(index)); }
    IrDataItem *FindItem(const QString &name) override
    {
        for (Item &item : items) {
            if (item.name.compare(name, Qt::CaseInsensitive) == 0)
                return &item;
        }
        return nullptr;
    }
    IrDataItem *ItemByName(const QString &name) override { return FindItem(name); }
    void Clear() override { items.clear(); }
    void ParseSQL(const QString &) override { }
    TObject *GetOwnerObject() override { return nullptr; }

    std::vector<Item> items;
};

// Hands its events to its list control and lets it make its custom fields and fill new records.
class TListDataSet : public datatest::TProbeDataSet, public IrParamDataSet
{
    KIV_CLASS(TListDataSet, datatest::TProbeDataSet)

public:
    static void describe(ClassBuilder<TListDataSet> &c)
    {
        c.prop(u"CopyDataInProgress"_s, &TListDataSet::CopyDataInProgress);
        c.implements<IrParamDataSet>();
    }

    IrDataParams *GetParams() override { return &params; }
    void RefreshParams() override { }
    void ParamsHook() override { }
    ParamValues params;

    bool CopyDataInProgress() const
    {
        TListControl *control = listControl.get();
        return control && control->GetCopyDataInProgress();
    }

    // As a stored form's reading does.
    void setLoading(bool loading) { setState(csLoading, loading); }

    WeakRef<TListControl> listControl;
    // The answer of the last CreateCustomFields.
    int customFields = -1;
    bool unidirectional = false;

    bool IsUniDirectional() const override { return unidirectional; }

private:
    bool m_inFieldChange = false;

protected:
    using datatest::TProbeDataSet::TProbeDataSet;

    void CreateFields() override
    {
        datatest::TProbeDataSet::CreateFields();
        if (TListControl *control = listControl.get())
            customFields = control->CreateCustomFields();
    }
    // A field change of an edited record goes to the list's component first, once: the copies it
    // makes into other fields do not come back to it.
    void DataEvent(TDataEvent event, std::intptr_t info) override
    {
        datatest::TProbeDataSet::DataEvent(event, info);
        TListControl *control = listControl.get();
        if (event == deFieldChange && info && control && !m_inFieldChange
            && (State() == dsEdit || State() == dsInsert)) {
            const QScopedValueRollback inside(m_inFieldChange, true);
            TListDesc *list = control->ListDesc();
            if (auto *component
                = list ? AsClassOrNil<TKIVDataListDesc>(list->itemComponentIfAny()) : nullptr)
                component->DoFieldChange(reinterpret_cast<TField *>(info));
        }
        if ((control = listControl.get()))
            control->DataEvent(event, info);
    }
    void DoOnCalcFields() override
    {
        if (TListControl *control = listControl.get())
            control->CalcFields();
        datatest::TProbeDataSet::DoOnCalcFields();
    }
    void DoOnNewRecord() override
    {
        if (TListControl *control = listControl.get())
            control->NewRecordFill();
        else
            datatest::TProbeDataSet::DoOnNewRecord();
    }
};

// The list control of the tests; its constructor is the descendants' business.
class TTestListControl : public TListControl
{
    KIV_CLASS(TTestListControl, TListControl)

protected:
    using TListControl::TListControl;
};

// A work window: the data sets it owns belong to it, and it answers the master arguments.
class TStubRoot : public TComponent, public IrAppRoot
{
    KIV_CLASS(TStubRoot, TComponent)

public:
    static void describe(ClassBuilder<TStubRoot> &c) { c.implements<IrAppRoot>(); }

    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    TDataSet *GetValuesDataSet() override { return values; }
    QString GetMasterText(int index) override
    {
        return index == kMasterListID  ? masterListID
            : index == kMasterListName ? masterListName
                                       : QString();
    }
    TStrings *GetMasterLists() override { return masterLists.get(); }
    bool GetMasterListActive() override { return masterListActive; }

    TDataSet *values = nullptr;
    QString masterListID;
    QString masterListName;
    OwnedPtr<TStringList> masterLists {TStringList::Create()};
    bool masterListActive = true;

protected:
    using TComponent::TComponent;
};

// The application object: a component's root is the first stub root among its owners.
class StubApp : public IrApp
{
public:
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    IrAppRoot *GetCurrentRoot() override { return nullptr; }
    IrAppRoot *GetComponentRoot(TComponent *component) override
    {
        for (TComponent *owner = component; owner; owner = owner->Owner()) {
            if (auto *root = AsClassOrNil<TStubRoot>(owner))
                return root;
        }
        return nullptr;
    }
};

// Makes the lookup data sets of links as in-memory tables that `fill` prepares.
class LookupFactory : public IrDataSets
{
public:
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    TDataSet *CreateDataSet(TDataSetKind, TObject *list, TComponent *owner) override
    {
        TMemDataSet *dataSet = TMemDataSet::Create(owner);
        if (fill)
            fill(dataSet, list);
        return dataSet;
    }

    std::function<void(TMemDataSet *, TObject *)> fill;
};

// One LISTFLD row: the list, the field and the columns that differ from the defaults.
struct PropRow
{
    QString list;
    QString field;
    std::map<QString, Variant> values;
};

class KivListControls : public listtest::KivListRegistry
{
protected:
    KivListControls();
    ~KivListControls() override;

    // LISTS rows of the alias MAIN: name and caption.
    void loadLists(const std::vector<std::pair<QString, QString>> &names);
    // LISTFLD rows, then the links resolved.
    void loadProps(const std::vector<PropRow> &rows);
    TListDesc *listNamed(const QString &name) { return DescLists()->FindList(name); }

    // A closed data set with those columns and a list control; the control is freed with the
    // test unless a list took it.
    TListDataSet *listDataSet(
        const QString &name, const std::vector<Column> &columns, const QString &suffix = {});
    // Appends and posts one row in the order of the field definitions (an invalid Variant leaves
    // a Null).
    void addRow(TDataSet *dataSet, const std::vector<Variant> &values);
    static TListControl *controlOf(TListDataSet *dataSet) { return dataSet->listControl.get(); }
    // The name of the list the data set's control is bound to; "<none>" when unbound.
    static QString boundName(TListDataSet *dataSet)
    {
        TListDesc *list = controlOf(dataSet)->ListDesc();
        return list ? list->GetName() : u"<none>"_s;
    }

    std::shared_ptr<LookupFactory> lookups = std::make_shared<LookupFactory>();

private:
    int m_tables = 0;
};

} // namespace kiv::listctltest
