/*
 * Stands in for the data-access interfaces in tests: the classes answer from public fields that
 * the test fills, or with fixed values. Each describe() names the interfaces its class offers, and
 * bindTo() hangs a fake on a component so that the code under test can reach it there.
 * TFakeListDataSet looks fields up in the TDataSet it is given and hands itself out as its own
 * parameter list, whose items are TFakeParam objects. The test has to set those pointers before
 * making calls that follow them.
 */
#pragma once

#include "foundation/kivdbintf.h"
#include "foundation/tcoobject.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"

#include <QHash>
#include <QStringList>

#include <utility>
#include <vector>

// Fake implementers of the data-access interfaces, bound to components as their COM object the
// way object controls bind descriptors.
namespace kiv::dbfakes {

class TFakeActions : public TCoObject, public IDataActions
{
    KIV_CLASS(TFakeActions, TCoObject)

public:
    static void describe(ClassBuilder<TFakeActions> &c) { c.implements<IDataActions>(); }
    bool canDelete = true;
    bool canEdit = true;
    bool canInsert = true;
    bool CanDelete() override { return canDelete; }
    bool CanEdit() override { return canEdit; }
    bool CanInsert() override { return canInsert; }

protected:
    TFakeActions() = default;
};

// Records the scope calls; EndScope or CancelScope may be made to fail.
class TFakeTransaction : public TCoObject, public ITransactionControl
{
    KIV_CLASS(TFakeTransaction, TCoObject)

public:
    static void describe(ClassBuilder<TFakeTransaction> &c) { c.implements<ITransactionControl>(); }
    QStringList calls;
    bool failEnd = false;
    bool failCancel = false;
    void BeginScope() override { calls << QStringLiteral("begin"); }
    void EndScope() override
    {
        // The call is noted before it can fail, so a failed commit still shows: a scope that ends
        // badly and is then cancelled leaves begin, end, cancel.
        calls << QStringLiteral("end");
        if (failEnd)
            throw EDatabaseError(QStringLiteral("commit failed"));
    }
    void CancelScope() override
    {
        calls << QStringLiteral("cancel");
        if (failCancel)
            throw EDatabaseError(QStringLiteral("rollback failed"));
    }

protected:
    TFakeTransaction() = default;
};

class TFakeParam : public TCoObject, public IrDataItem
{
    KIV_CLASS(TFakeParam, TCoObject)

public:
    static void describe(ClassBuilder<TFakeParam> &c) { c.implements<IrDataItem>(); }
    QString name;
    TFieldType dataType = ftUnknown;
    Variant value;
    TFieldType GetDataType() override { return dataType; }
    Variant GetValue() override { return value; }
    void SetDataType(TFieldType type) override { dataType = type; }
    void SetValue(const Variant &v) override { value = v; }
    // Index and parameter type are fixed: SetIndex and SetParamType drop what they get, so only
    // name, data type and value survive a round trip.
    int GetIndex() override { return 0; }
    QString GetName() override { return name; }
    TParamType GetParamType() override { return ptInput; }
    void LoadFromStream(TStream *) override { }
    void SetIndex(int) override { }
    void SetName(const QString &n) override { name = n; }
    void SetParamType(TParamType) override { }

protected:
    TFakeParam() = default;
};

// What a list data set offers: a list control that knows fields under other names, a parameter
// list and a primary key.
class TFakeListDataSet : public TCoObject,
                         public IrListControl,
                         public IrParamDataSet,
                         public IrDataParams,
                         public IPrimaryKeyControl
{
    KIV_CLASS(TFakeListDataSet, TCoObject)

public:
    static void describe(ClassBuilder<TFakeListDataSet> &c)
    {
        c.implements<IrListControl>();
        c.implements<IrParamDataSet>();
        c.implements<IrDataParams>();
        c.implements<IPrimaryKeyControl>();
    }

    // Must be set before the first field lookup, as FindField calls through it unchecked.
    TDataSet *dataSet = nullptr;
    // Property name -> field name.
    QHash<QString, QString> aliases;
    // Raw pointers that this class does not free; the params must live as long as they are listed.
    std::vector<TFakeParam *> params;
    QString keyFields;
    Variant keyValue;

    TField *FindField(const QString &name) override
    {
        // Keys of aliases must be in upper case, since the name is folded before the lookup. With
        // CODE mapped to ID, both Code and code look for the field ID; a name without an alias
        // goes on in its own spelling.
        return dataSet->FindField(aliases.value(name.toUpper(), name));
    }
    TField *FieldByName(const QString &name) override
    {
        if (TField *field = FindField(name))
            return field;
        // The message carries the name asked for, not the field name an alias led to.
        throw EDatabaseError(QStringLiteral("Поле/свойство '%1' не найдено").arg(name));
    }
    IrListDesc *GetListDesc() override { return nullptr; }
    int GetScrollDistance() override { return 0; }
    void AttachComponent(TComponent *) override { }
    bool HasListDesc() override { return false; }
    void AppendCopy() override { }
    void InsertCopy() override { }
    TObject *GetControl() override { return this; }
    IrListDesc *ChooseListDesc() override { return nullptr; }

    IrDataParams *GetParams() override { return this; }
    void RefreshParams() override { }
    void ParamsHook() override { }
    int GetCount() override { return int(params.size()); }
    // at() raises std::out_of_range for an index past the end; a negative one turns into a huge
    // unsigned value and raises too.
    IrDataItem *GetItem(int index) override { return params.at(std::size_t(index)); }
    IrDataItem *FindItem(const QString &name) override
    {
        // The first match in list order wins when two names differ only in case.
        for (TFakeParam *param : params) {
            if (param->name.compare(name, Qt::CaseInsensitive) == 0)
                return param;
        }
        return nullptr;
    }
    // Unlike FieldByName, an unknown name gives null here and raises nothing.
    IrDataItem *ItemByName(const QString &name) override { return FindItem(name); }
    void Clear() override { }
    void ParseSQL(const QString &) override { }
    TObject *GetOwnerObject() override { return dataSet; }

    TDataSet *GetDataSet() override { return dataSet; }
    void Apply() override { }
    void Requery() override { }
    void RememberKey() override { }
    void ClearCaches() override { }
    QString GetKeyFieldNames() override { return keyFields; }
    Variant GetKeyValue() override { return keyValue; }
    void RefreshPosition() override { }
    void RelinkMaster() override { }
    void KeyControlHook() override { }

protected:
    TFakeListDataSet() = default;
};

// A field descriptor with "name=value" parameters.
class TFakeFieldDesc : public TCoObject, public IrDisplayedFieldDesc
{
    KIV_CLASS(TFakeFieldDesc, TCoObject)

public:
    static void describe(ClassBuilder<TFakeFieldDesc> &c) { c.implements<IrDisplayedFieldDesc>(); }
    OwnedPtr<TStringList> values {TStringList::Create()};
    QString GetName() override { return {}; }
    QString GetCaption() override { return {}; }
    IrCellDesc *GetCellDesc(bool) override { return nullptr; }
    QString GetHint() override { return {}; }
    bool GetImageDisplay() override { return false; }
    TStrings *GetParamValues() override { return values.get(); }

protected:
    TFakeFieldDesc() = default;
};

inline void bindTo(TComponent *component, TCoObject *fake)
{
    // TCoObject is the base that the fakes here share, so one conversion to IInterface serves them
    // all, however many other interfaces a fake inherits.
    component->SetVCLComObject(static_cast<IInterface *>(fake));
}

} // namespace kiv::dbfakes
