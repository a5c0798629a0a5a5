#pragma once

#include "data/descriptors/tlistdesc.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/classes/event.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kiv {

class TKIVPropDesc;
class TList;

// The columns a LISTS row is read from, looked up once per row set: for each value the first of
// its alternative columns that the data set has.
class TKIVListColumns
{
public:
    enum Value {
        Spec,
        Alias,
        Key,
        Caption,
        ComponentName,
        ClsName,
        ClsParentName,
        CustomFields,
        Params,
        PrimaryFields,
        InsertSQL,
        ModifySQL,
        DeleteSQL,
        ParentID,
        Count
    };

    explicit TKIVListColumns(TDataSet *dataSet);
    // Empty when the data set has none of the value's columns.
    QString text(Value value) const;
    TField *field(Value value) const { return m_fields[value]; }

private:
    std::array<TField *, Count> m_fields {};
};

KIV_EVENT(TLoadMasterKeysEvent, void(TDataSet *, TList *), "Sender", "Keys")

// The component of one list descriptor; the registry owns it whatever owner it was made with.
class TKIVDataListDesc : public TCoItemComponent
{
    KIV_CLASS(TKIVDataListDesc, TCoItemComponent)

public:
    static void describe(ClassBuilder<TKIVDataListDesc> &c);

    TListDesc *GetListDesc() const;

    TDataSetNotifyEvent OnCalcFields;
    TFieldNotifyEvent OnFieldChange;
    TLoadMasterKeysEvent OnLoadMasterKeys;

    virtual void DoCalcFields(TDataSet *dataSet);
    // An "INC" property's number goes up by one while its data set copies a row; a data field
    // or a field with a value is then copied into the fields whose property controls depend on
    // its control; then OnFieldChange.
    virtual void DoFieldChange(TField *field);
    virtual void DoLoadMasterKeys(TDataSet *dataSet, TList *keys);

    // Applies the LISTS row the data set stands on.
    void ReadListRow(TDataSet *dataSet);
    void ReadListRow(const TKIVListColumns &columns);
    void SetupList(const QString &caption, const QString &componentName, const QString &clsName,
        const QString &clsParentName, const QString &entryKey, const QString &customFields,
        int parentID, const QString &alias, const QString &tableSpec, const QString &params,
        const QString &primaryFields, const QString &insertSQL, const QString &modifySQL,
        const QString &deleteSQL);
    // The property of that name, made with its component when absent.
    TPropDesc *PropByName(const QString &name);

    // Only the registry's list collection takes list components.
    TCoCollection *GetParentCollection(TComponent *parent) override;
    // An inserted component that is no registry changes nothing for the component: one of the
    // registry's own list classes, owning nothing, its list (if any) a plain list descriptor.
    static bool DeafToInsertions(const TComponent *component);
    // A property component to which another property component joining is no news: of the
    // plain class, owning nothing, its property a plain property descriptor.
    static bool DeafPropComponent(const TComponent *component);
    // An owned property component that may act on news of a property component joining.
    void PropHears(TComponent *prop);
    void Loaded() override;
    // A component joining this one is also news to the registry: the list may now hear others.
    void Notification(TComponent *component, TOperation operation) override;

protected:
    // The descriptor is assigned to the destination.
    void AssignTo(TPersistent *dest) override;

    explicit TKIVDataListDesc(TComponent *owner)
        : TCoItemComponent(owner)
    { }

    void Init() override;

private:
    // The owned components that may hear a property component joining; while none, none is
    // told.
    std::vector<TComponent *> m_hearing;
    // The registry this was last put among the hearing of, and TKIVDescList::HearingDrops then.
    const TComponent *m_toldRegistry = nullptr;
    std::uint64_t m_toldAt = 0;
    // A "FILEPATH..." text loads its file, compressed, into the blob its property names.
    void loadFilePath(TField *field);
    void copyToDependants(TField *field);
    // ReadListRow's steps from the column values (an empty component name gives the MD5 one).
    void applyRow(const QString &caption, const QString &componentName, const QString &clsName,
        const QString &clsParentName, const QString &entryKey, const QString &customFields,
        int parentID, const QString &alias, const QString &tableSpec, const QString &params,
        const QString &primaryFields, const QString &insertSQL, const QString &modifySQL,
        const QString &deleteSQL);
};

class TKIVDBListDesc : public TKIVDataListDesc
{
    KIV_CLASS(TKIVDBListDesc, TKIVDataListDesc)

protected:
    using TKIVDataListDesc::TKIVDataListDesc;
};

// The component made for every list: its stored form may set any published property of its
// descriptor or of the descriptor's entries.
class TKIVListDesc : public TKIVDBListDesc
{
    KIV_CLASS(TKIVListDesc, TKIVDBListDesc)

public:
    void DefineProperties(TFiler *filer) override;

protected:
    using TKIVDBListDesc::TKIVDBListDesc;
};

} // namespace kiv
