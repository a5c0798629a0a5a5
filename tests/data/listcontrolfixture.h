#pragma once

#include "data/listregistryfixture.h"
#include "data/tkivdesclist.h"
#include "data/tlistcontrol.h"
#include "env/trootenv.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/weakref.h"
#include "platform/db/tmemdataset.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// A list registry read from in-memory LISTS and LISTFLD rows, and data sets that carry a list
// control the way the program's location data sets do.
namespace kiv::listctltest {
using namespace Qt::StringLiterals;
using listtest::Column;

// Hands its events to its list control and lets it make its custom fields and fill new records.
class TListDataSet : public datatest::TProbeDataSet
{
    KIV_CLASS(TListDataSet, datatest::TProbeDataSet)

public:
    static void describe(ClassBuilder<TListDataSet> &c)
    {
        c.prop(u"CopyDataInProgress"_s, &TListDataSet::CopyDataInProgress);
    }

    bool CopyDataInProgress() const
    {
        TListControl *control = listControl.get();
        return control && control->GetCopyDataInProgress();
    }

    WeakRef<TListControl> listControl;
    // The answer of the last CreateCustomFields.
    int customFields = -1;
    bool unidirectional = false;

    bool IsUniDirectional() const override { return unidirectional; }

protected:
    using datatest::TProbeDataSet::TProbeDataSet;

    void CreateFields() override
    {
        datatest::TProbeDataSet::CreateFields();
        if (TListControl *control = listControl.get())
            customFields = control->CreateCustomFields();
    }
    void DataEvent(TDataEvent event, std::intptr_t info) override
    {
        datatest::TProbeDataSet::DataEvent(event, info);
        if (TListControl *control = listControl.get())
            control->DataEvent(event, info);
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
    // Appends and posts one row (an invalid Variant leaves a Null).
    void addRow(TDataSet *dataSet, const std::vector<Variant> &values);
    static TListControl *controlOf(TListDataSet *dataSet) { return dataSet->listControl.get(); }

    std::shared_ptr<LookupFactory> lookups = std::make_shared<LookupFactory>();

private:
    int m_tables = 0;
};

} // namespace kiv::listctltest
