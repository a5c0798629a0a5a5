/*
 * Binds a list data set to an alias and prepares its new records. The alias comes from the list
 * reference found at construction, and names, connection and transaction control are then derived
 * from that alias. For a copied record, BeginCopyRecord saves the current fields while they can
 * still be read, and NewRecordFill later takes that copy, fills defaults, writes the copy back and
 * calls the data set's handler. The pending copy and the dfNewRecord flag are the state these two
 * steps share.
 */
#include "data/bindings/tkivlocationcontrol.h"

#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/datasets/tkivcounter.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/classes/rtti.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"

#include <QScopeGuard>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

bool isCopiedType(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return true;
    default:
        return false;
    }
}

// Unassigned and a nil interface are no values to write back.
bool isWritable(const Variant &value)
{
    return !value.isEmpty() && !(value.isInterface() && !value.toInterface());
}

} // namespace

void TKIVLocationControl::describe(ClassBuilder<TKIVLocationControl> &c)
{
    c.implements<IAliasListRef>();
    c.prop(u"TableOptions"_s, &TKIVLocationControl::TableOptions,
         &TKIVLocationControl::SetTableOptions)
        .defaultValue(TKIVTableOptions());
    // Not stored, because it is one member of TableOptions, which is described as a property of
    // its own.
    c.prop(u"CopyRecord"_s, &TKIVLocationControl::CopyRecord, &TKIVLocationControl::SetCopyRecord)
        .stored(false);
    c.prop(u"DCOptions"_s, &TKIVLocationControl::DCOptions, &TKIVLocationControl::SetDCOptions)
        .defaultValue(TKIVDCOptions());
    c.prop(u"AliasID"_s, &TKIVLocationControl::GetAliasID, &TKIVLocationControl::SetAliasID)
        .stored([](TKIVLocationControl &control) {
            return control.Options().contains(dcoFixedDatabaseName);
        });
}

TKIVLocationControl::TKIVLocationControl(TComponent *dataSet)
    : TLocationControl(dataSet)
{
    // The reference is sought at the data set's owner and kept only when its object is a TObject,
    // since the weak reference to that object is what later tells whether the raw interface
    // pointer may still be used.
    IAliasListRef *ref = AliasListRefOf(dataSet ? dataSet->Owner() : nullptr);
    if (auto *object = dynamic_cast<TObject *>(ref)) {
        m_aliasListRef = ref;
        m_aliasListRefObject = object->weakRef();
    }
}

QString TKIVLocationControl::GetAliasID() const
{
    TDBAliasDesc *alias = GetAliasDesc();
    return alias ? alias->GetName() : QString();
}

TKIVAliasList *TKIVLocationControl::GetAliasList()
{
    // The weak reference is tested before the raw pointer is touched; once the object is gone,
    // m_aliasListRef dangles.
    return m_aliasListRefObject.get() ? m_aliasListRef->GetAliasList() : nullptr;
}

TAliasDesc *TKIVLocationControl::GetKIVAliasDesc() const
{
    return AsClassOrNil<TAliasDesc>(GetAliasDesc());
}

void TKIVLocationControl::SetDescByName(const QString &name)
{
    // The control's own list goes first; the one found from the component serves only when there
    // is none.
    TKIVAliasList *list = GetAliasList();
    if (!list)
        list = AliasListOf(Component());
    SetDesc(list->FindAlias(name));
}

QString TKIVLocationControl::QualifyObjectName(const QString &name) const
{
    TAliasDesc *alias = GetKIVAliasDesc();
    if (name.isEmpty() || !alias || Options().contains(dcoFixedDatabaseName))
        return name;
    // With prefix "a." and suffix "_x", the name "T" becomes "a.T_x".
    return alias->ObjectPrefix() + name + alias->ObjectSuffix();
}

bool TKIVLocationControl::CanCopyField(TField *field)
{
    // The name is compared without regard to case, so "id" and "Id" are left out as well.
    if (!field || field->FieldKind() != fkData || field->ReadOnly()
        || field->FieldName().compare(u"ID"_s, Qt::CaseInsensitive) == 0)
        return false;
    return isCopiedType(field->DataType()) || field->IsBlob();
}

bool TKIVLocationControl::FillKeyFromCounter(TField *field)
{
    // The data set's own connection serves the key, never whichever counter came last.
    TKIVCounter *counter = CounterOfDataSet(GetDataSet());
    // The tests run left to right, so a field that already has a value never reaches the counter.
    return counter && field && field->IsNull() && counter->FillField(0, field);
}

void TKIVLocationControl::AssignDefaults(const QString &) { }

void TKIVLocationControl::AfterRecordFilled() { }

void TKIVLocationControl::BeginCopyRecord()
{
    TDataSet *dataSet = GetDataSet();
    // A copy that is already pending is kept, so a second call before the fill does not replace
    // it.
    if (m_copyData || !CopyRecord() || !dataSet || AllFieldsNull(dataSet))
        return;
    m_copyData = saveFields();
}

std::vector<TKIVSavedField> TKIVLocationControl::saveFields()
{
    // The caller must have made sure of the data set. A refused field still gets an empty entry,
    // because restoreFields pairs entries with fields by index.
    std::vector<TKIVSavedField> saved;
    TFields *fields = GetDataSet()->Fields();
    for (int i = 0; i < fields->Count(); ++i) {
        TField *field = fields->Fields(i);
        if (!CanCopyField(field))
            saved.emplace_back();
        else if (auto *blob = AsClassOrNil<TBlobField>(field))
            saved.emplace_back(blob->bytesValue());
        else
            saved.emplace_back(TKIVRegularFieldData {field->GetAsVariant()});
    }
    return saved;
}

void TKIVLocationControl::restoreFields(const std::vector<TKIVSavedField> &saved)
{
    TFields *fields = GetDataSet()->Fields();
    // With a different number of fields the indexes no longer match, and values would land in the
    // wrong fields.
    if (int(saved.size()) != fields->Count())
        return;
    for (int i = 0; i < fields->Count(); ++i) {
        TField *field = fields->Fields(i);
        // An empty entry matches neither branch, so that field keeps what the defaults gave it.
        if (const auto *content = std::get_if<QByteArray>(&saved[size_t(i)])) {
            if (auto *blob = AsClassOrNil<TBlobField>(field))
                blob->setBytesValue(*content);
        } else if (const auto *data = std::get_if<TKIVRegularFieldData>(&saved[size_t(i)])) {
            if (isWritable(data->Value))
                field->SetValue(data->Value);
        }
    }
}

void TKIVLocationControl::NewRecordFill()
{
    TDataSet *dataSet = GetDataSet();
    if (!dataSet || !IncludeFlag(dfNewRecord))
        return;
    // Every exit ends the fill, a failed one too: otherwise no later record would get defaults.
    const auto endFill = qScopeGuard([this] { ClearStateFlag(dfNewRecord); });
    // Moving the copy out first empties m_copyData, so it is used for this record only, even if a
    // later step throws.
    std::optional<std::vector<TKIVSavedField>> copied = std::exchange(m_copyData, std::nullopt);
    // Declared after endFill and so released before it: the controls come back while dfNewRecord
    // is still set.
    const IInterfacePtr controlsOff
        = DisableControlsGuard(dataSet, m_dcOptions.contains(dcOnNewRecord));
    // With CopyRecord set, defaults are filled only while the record is still entirely null;
    // values already present stop them.
    if (!CopyRecord() || AllFieldsNull(dataSet))
        AssignDefaults(u"*"_s);
    if (CopyRecord() && copied)
        restoreFields(*copied);
    if (dataSet->OnNewRecord)
        dataSet->OnNewRecord(dataSet);
}

HRESULT TKIVLocationControl::QueryInterface(const InterfaceId &id, void **object)
{
    // Ids are compared by address, so the caller must pass the object iid() returns. An alias
    // without a connection descriptor ends the query here; without an alias the inherited answer
    // applies.
    if (&id == &ITransactionControl::iid()) {
        if (TAliasDesc *alias = GetKIVAliasDesc()) {
            TConnDesc *conn = alias->GetConnDesc();
            *object = conn ? static_cast<ITransactionControl *>(conn) : nullptr;
            return conn ? S_OK : E_NOINTERFACE;
        }
    }
    return inherited::QueryInterface(id, object);
}

} // namespace kiv
