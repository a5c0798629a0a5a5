#pragma once

#include "data/bindings/tlocationcontrol.h"
#include "data/connections/tkivaliaslist.h"

#include <QByteArray>

#include <optional>
#include <variant>
#include <vector>

namespace kiv {

class TField;

KIV_ENUM(TKIVTableOption, toCopyRecord, toSeparateIndex, toDefaultIndex)
KIV_SET(TKIVTableOptions, TKIVTableOption)
KIV_ENUM(TKIVDCOption, dcOnNewRecord, dcOnRefreshParams)
KIV_SET(TKIVDCOptions, TKIVDCOption)

// The saved value of a copied non-blob field.
struct TKIVRegularFieldData
{
    Variant Value;
};
// One field of a copied record: nothing (not copied), a blob's content, or a value.
using TKIVSavedField = std::variant<std::monostate, QByteArray, TKIVRegularFieldData>;

// The location control of the program's list data sets: binds by alias name through its alias
// list, qualifies object names with the alias's prefix and suffix, copies a record into a new one
// and fills defaults and counter keys for new records. It answers IAliasListRef with the list
// reference it was made with and ITransactionControl with its alias's connection descriptor.
class TKIVLocationControl : public TLocationControl, public IAliasListRef
{
    KIV_CLASS(TKIVLocationControl, TLocationControl)

public:
    static void describe(ClassBuilder<TKIVLocationControl> &c);

    TKIVTableOptions TableOptions() const { return m_tableOptions; }
    void SetTableOptions(TKIVTableOptions options) { m_tableOptions = options; }
    bool CopyRecord() const { return m_tableOptions.contains(toCopyRecord); }
    void SetCopyRecord(bool copy) { m_tableOptions.set(toCopyRecord, copy); }
    TKIVDCOptions DCOptions() const { return m_dcOptions; }
    void SetDCOptions(TKIVDCOptions options) { m_dcOptions = options; }
    // The saved fields of the record being copied; nil when none.
    const std::vector<TKIVSavedField> *CopyData() const
    {
        return m_copyData ? &*m_copyData : nullptr;
    }

    // The name of the control's alias; "" without one. Writing it changes nothing.
    QString GetAliasID() const;
    void SetAliasID(const QString &) { }

    // The list of the reference the control was made with; nil once that list is gone.
    TKIVAliasList *GetAliasList() override;
    // The alias, when the control is bound to one of the program's alias descriptors.
    TAliasDesc *GetKIVAliasDesc() const;

    // Looks the name up as an alias of the control's alias list (an unknown name raises once the
    // aliases table was loaded).
    void SetDescByName(const QString &name) override;
    // The alias's ObjectPrefix + name + ObjectSuffix; the name itself when it is empty, without an
    // alias or with dcoFixedDatabaseName.
    QString QualifyObjectName(const QString &name) const;

    virtual bool GetCopyDataInProgress() const { return m_copyData.has_value(); }
    // Data fields only, never read-only ones nor the one named "ID"; the plain types from
    // ftString to ftDateTime and blobs.
    virtual bool CanCopyField(TField *field);
    // A null field takes the next value of counter 0 of the data set's own connection.
    virtual bool FillKeyFromCounter(TField *field);
    // Descendants fill the defaults of the named fields ("*": the list field and every empty one).
    virtual void AssignDefaults(const QString &fieldNames);
    virtual void AfterRecordFilled();
    // Before an insertion: saves the current record when CopyRecord is set, no copy is pending
    // and the record is not entirely null.
    virtual void BeginCopyRecord();
    // For the new record: defaults, then the copied values (when as many as the fields), then the
    // data set's own new-record handler. Not re-entered; every exit ends the fill and drops the
    // copy.
    virtual void NewRecordFill();

    HRESULT QueryInterface(const InterfaceId &id, void **object) override;

protected:
    explicit TKIVLocationControl(TComponent *dataSet);

    // One entry per field: the copy filter's allowed fields' values, blobs as their content.
    std::vector<TKIVSavedField> saveFields();
    // Writes nothing unless there is one entry per field.
    void restoreFields(const std::vector<TKIVSavedField> &saved);

private:
    TKIVTableOptions m_tableOptions;
    TKIVDCOptions m_dcOptions;
    std::optional<std::vector<TKIVSavedField>> m_copyData;
    // The reference's object, held weakly: the list belongs to whoever made it.
    WeakObjectRef m_aliasListRefObject;
    IAliasListRef *m_aliasListRef = nullptr;
};

} // namespace kiv
