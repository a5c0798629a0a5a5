/*
 * Connects a list descriptor to its component: it fills the descriptor from a row of column
 * values, reacts to changes of its data set's fields, and passes on news of joining components.
 * Both ReadListRow and SetupList end in applyRow, which sets the descriptor's values in a fixed
 * order. DoFieldChange counts up, loads a file, copies to dependent fields and only then raises
 * OnFieldChange. Notification and the two Deaf tests work with TKIVDescList to avoid telling
 * components that cannot react; they rely on m_hearing holding every owned component that might.
 */
#include "data/registry/tkivdatalistdesc.h"

#include "data/bindings/tpropcontrol.h"
#include "data/datasets/kivdshelpers.h"
#include "data/registry/tkivdesclist.h"
#include "data/registry/tkivpropdesc.h"
#include "data/services/settingsstore.h"
#include "foundation/kivco.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/propinfo.h"
#include "platform/classes/treader.h"
#include "platform/core/md5.h"
#include "platform/db/tblobfield.h"

#include <QFileInfo>

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

bool isIntegerColumn(TField *field)
{
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBCD:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

bool isCopyingData(TDataSet *dataSet)
{
    // Looked up by its published name, so any data set class can take part; one without a readable
    // 64-bit property of this name counts as not copying.
    const PropInfo *copying
        = dataSet ? dataSet->ClassType()->findProperty(u"CopyDataInProgress"_s) : nullptr;
    return copying && copying->isReadable() && copying->holds<std::int64_t>()
        && copying->get<std::int64_t>(dataSet) != 0;
}

// The steps after the "INC" count run for a data field or a field with a value: the file a
// "FILEPATH" field names, then the copies into dependent fields.
bool holdsData(TField *field)
{
    return field->FieldKind() == fkData || !field->IsNull();
}

} // namespace

void TKIVDataListDesc::describe(ClassBuilder<TKIVDataListDesc> &c)
{
    c.prop(u"OnCalcFields"_s, &TKIVDataListDesc::OnCalcFields);
    c.prop(u"OnFieldChange"_s, &TKIVDataListDesc::OnFieldChange);
    c.prop(u"OnLoadMasterKeys"_s, &TKIVDataListDesc::OnLoadMasterKeys);
}

// Made on its own (a stored form, AddListDesc), the component goes to the registry, which then
// makes its descriptor; made for a descriptor, it has the owner its collection gave.
void TKIVDataListDesc::Init()
{
    if (!Item()) {
        // DescLists makes the registry when there is none, so a component made on its own can be
        // the first to need it.
        TKIVDescList *registry = DescLists();
        if (Owner() != registry) {
            if (Owner())
                Owner()->RemoveComponent(this);
            registry->InsertComponent(this);
        }
    }
    TCoItemComponent::Init();
}

TListDesc *TKIVDataListDesc::GetListDesc() const
{
    return static_cast<TListDesc *>(Item());
}

TCoCollection *TKIVDataListDesc::GetParentCollection(TComponent *parent)
{
    auto *registry = AsClassOrNil<TKIVDescList>(parent);
    return registry ? registry->Lists() : nullptr;
}

bool TKIVDataListDesc::DeafToInsertions(const TComponent *component)
{
    if (component->ComponentCount() != 0)
        return false;
    const ClassInfo *kind = component->ClassType();
    // Exact classes are compared, not ancestry: a derived class may react to an insertion in its
    // own way and so must not be passed over.
    if (kind != TKIVListDesc::classInfo() && kind != TKIVDBListDesc::classInfo()
        && kind != classInfo())
        return false;
    const TCoCollectionItem *list = static_cast<const TKIVDataListDesc *>(component)->Item();
    return !list || list->ClassType() == TListDesc::classInfo();
}

bool TKIVDataListDesc::DeafPropComponent(const TComponent *component)
{
    if (component->ClassType() != TKIVPropDesc::classInfo() || component->ComponentCount() != 0)
        return false;
    const TCoCollectionItem *prop = static_cast<const TKIVPropDesc *>(component)->Item();
    // A component without a property yet is not deaf, unlike a list component without its list in
    // DeafToInsertions.
    return prop && prop->ClassType() == TPropDesc::classInfo();
}

void TKIVDataListDesc::PropHears(TComponent *prop)
{
    // The search keeps each component in m_hearing once, however often it is reported.
    if (prop && prop->Owner() == this
        && std::find(m_hearing.begin(), m_hearing.end(), prop) == m_hearing.end())
        m_hearing.push_back(prop);
}

void TKIVDataListDesc::Notification(TComponent *component, TOperation operation)
{
    const bool ownInsertion = operation == opInsert && component && component->Owner() == this;
    // A plain property component joining (every one while a setup loads): one class test.
    const bool plainProp = ownInsertion && DeafPropComponent(component);
    if (component && component->Owner() == this) {
        if (operation == opRemove)
            m_hearing.erase(
                std::remove(m_hearing.begin(), m_hearing.end(), component), m_hearing.end());
        else if (ownInsertion && !plainProp)
            PropHears(component);
    }
    // Each property joining was told to every property before it, n² calls for a list of n,
    // none of them heard: while no owned component may hear a property component joining,
    // not one of them is told. (A property component of the plain class that may hear has just
    // joined m_hearing.)
    if (plainProp && m_hearing.empty()) {
#ifndef NDEBUG
        for (int i = 0; i < ComponentCount(); ++i)
            Q_ASSERT(DeafPropComponent(Components(i)));
#endif
        // The inherited call is skipped on this path, so the component's own item is told here
        // directly.
        if (Item())
            Item()->Notification(component, operation);
    } else
        TCoItemComponent::Notification(component, operation);
    if (!ownInsertion || !Owner())
        return;
    // The exact class test settles the usual owner cheaply; AsClassOrNil is the fallback for
    // derived registries and other owners.
    TComponent *owner = Owner();
    auto *registry = owner->ClassType() == TKIVDescList::classInfo()
        ? static_cast<TKIVDescList *>(owner)
        : AsClassOrNil<TKIVDescList>(owner);
    // Told once while nothing left the registry's hearing since: each of its properties joining
    // is not a look into the registry's set.
    if (registry && (registry != m_toldRegistry || m_toldAt != TKIVDescList::HearingDrops())) {
        // With HearingDrops at 5, the first of 100 joining properties calls this and stores 5, and
        // the other 99 skip it; once a drop makes it 6, the next one joining calls it again, since
        // this list may have left the set.
        registry->HearsInsertions(this);
        m_toldRegistry = registry;
        m_toldAt = TKIVDescList::HearingDrops();
    }
}

void TKIVDataListDesc::AssignTo(TPersistent *dest)
{
    if (TListDesc *list = GetListDesc()) {
        dest->Assign(list);
        return;
    }
    TCoItemComponent::AssignTo(dest);
}

void TKIVDataListDesc::Loaded()
{
    TCoItemComponent::Loaded();
    // DescListsIfAny, not DescLists: loading a component must not create a registry only to reset
    // its link state.
    if (TKIVDescList *registry = DescListsIfAny())
        registry->ClearLinksUpdated();
}

void TKIVDataListDesc::DoCalcFields(TDataSet *dataSet)
{
    if (OnCalcFields)
        OnCalcFields(dataSet);
}

void TKIVDataListDesc::DoFieldChange(TField *field)
{
    TPropDesc *prop = PropDescOf(field);
    // The parameter name must be exactly "INC", in upper case; outside a copy the number is left
    // alone.
    if (prop && prop->ParamName() == u"INC"_s && isCopyingData(field->DataSet())) {
        if (field->DataType() == ftString || field->DataType() == ftWideString) {
            // Only a text that is a whole number counts up; any other stays as it is.
            bool whole = false;
            // An empty text, "A-12" or a number too large for 64 bits fails the conversion and is
            // kept.
            field->AsString().trimmed().toLongLong(&whole);
            if (whole)
                field->SetAsString(IncNumberText(field->AsString()));
        } else if (isIntegerColumn(field))
            field->SetAsLargeInt(field->AsLargeInt() + 1);
    }
    // Comes after the count, so dependent fields and OnFieldChange see the new number: an integer
    // 41 becomes 42 and 42 is what gets copied.
    if (holdsData(field)) {
        loadFilePath(field);
        copyToDependants(field);
    }
    if (OnFieldChange)
        OnFieldChange(field);
}

void TKIVDataListDesc::loadFilePath(TField *field)
{
    // A prefix test without regard to case, so "FilePath2" qualifies as well as "FILEPATH".
    if ((field->DataType() != ftString && field->DataType() != ftWideString)
        || !field->FieldName().startsWith(u"FILEPATH"_s, Qt::CaseInsensitive))
        return;
    TPropControl *control = PropControlOf(field);
    if (!control || control->ParentFieldName().isEmpty())
        return;
    TDataSet *dataSet = field->DataSet();
    auto *blob = dataSet
        ? dynamic_cast<TBlobField *>(dataSet->FindField(control->ParentFieldName()))
        : nullptr;
    if (!blob)
        return;
    const QString path = field->AsString();
    // An empty path empties the blob, while a path that names no existing file leaves its content
    // untouched.
    if (path.isEmpty())
        blob->Clear();
    else if (QFileInfo(path).isFile())
        LoadBlobFromFile(path, blob);
}

void TKIVDataListDesc::copyToDependants(TField *field)
{
    TPropControl *control = PropControlOf(field);
    if (!control)
        return;
    for (TPropControl *dependant : control->DependentControls()) {
        // A dependent control bound to the same field is skipped, as the field would otherwise be
        // copied onto itself.
        if (TField *target = dependant->GetField(); target && target != field)
            CopyFieldValue(target, field);
    }
}

void TKIVDataListDesc::DoLoadMasterKeys(TDataSet *dataSet, TList *keys)
{
    if (OnLoadMasterKeys)
        OnLoadMasterKeys(dataSet, keys);
}

TKIVListColumns::TKIVListColumns(TDataSet *dataSet)
{
    // The order of the names is their priority, and presence decides, not content: with both TABLE
    // and MOVESTABLE in the data set, Spec reads TABLE even in rows where it is empty. The
    // pointers stay owned by the data set, so this object must not be used after its fields are
    // gone.
    const auto first = [dataSet](std::initializer_list<const char16_t *> names) -> TField * {
        for (const char16_t *name : names)
            if (TField *field = dataSet->FindField(QString::fromUtf16(name)))
                return field;
        return nullptr;
    };
    m_fields[Spec] = first({u"OBJECTNAME", u"TABLE", u"TABLENAME", u"MOVESTABLE"});
    m_fields[Alias] = first({u"MOVESALIAS", u"ALIASID"});
    m_fields[Key] = first({u"KEY", u"SCRIPTID"});
    m_fields[Caption] = first({u"NAME"});
    m_fields[ComponentName] = first({u"COMPONENTNAME"});
    m_fields[ClsName] = first({u"CLSNAME"});
    m_fields[ClsParentName] = first({u"CLSPARENTNAME"});
    m_fields[CustomFields] = first({u"CUSTOMFIELDS"});
    m_fields[Params] = first({u"TTLALIASES"});
    m_fields[PrimaryFields] = first({u"PRIMARYFIELDS"});
    m_fields[InsertSQL] = first({u"INSERTSQL"});
    m_fields[ModifySQL] = first({u"MODIFYSQL"});
    m_fields[DeleteSQL] = first({u"DELETESQL"});
    m_fields[ParentID] = first({u"PARENTID"});
}

QString TKIVListColumns::text(Value value) const
{
    TField *field = m_fields[value];
    return field ? field->AsString() : QString();
}

void TKIVDataListDesc::ReadListRow(TDataSet *dataSet)
{
    // Looks the columns up anew on each call; a loop over many rows should build TKIVListColumns
    // once and use the other overload, as LoadListsFrom does.
    ReadListRow(TKIVListColumns(dataSet));
}

void TKIVDataListDesc::ReadListRow(const TKIVListColumns &columns)
{
    using C = TKIVListColumns;
    TField *parentID = columns.field(C::ParentID);
    applyRow(columns.text(C::Caption), columns.text(C::ComponentName), columns.text(C::ClsName),
        columns.text(C::ClsParentName), columns.text(C::Key), columns.text(C::CustomFields),
        parentID && !parentID->IsNull() ? parentID->AsInteger() : 0, columns.text(C::Alias),
        columns.text(C::Spec), columns.text(C::Params), columns.text(C::PrimaryFields),
        columns.text(C::InsertSQL), columns.text(C::ModifySQL), columns.text(C::DeleteSQL));
}

void TKIVDataListDesc::SetupList(const QString &caption, const QString &componentName,
    const QString &clsName, const QString &clsParentName, const QString &entryKey,
    const QString &customFields, int parentID, const QString &alias, const QString &tableSpec,
    const QString &params, const QString &primaryFields, const QString &insertSQL,
    const QString &modifySQL, const QString &deleteSQL)
{
    applyRow(caption, componentName, clsName, clsParentName, entryKey, customFields, parentID,
        alias, tableSpec, params, primaryFields, insertSQL, modifySQL, deleteSQL);
}

void TKIVDataListDesc::applyRow(const QString &caption, const QString &componentName,
    const QString &clsName, const QString &clsParentName, const QString &entryKey,
    const QString &customFields, int parentID, const QString &alias, const QString &tableSpec,
    const QString &params, const QString &primaryFields, const QString &insertSQL,
    const QString &modifySQL, const QString &deleteSQL)
{
    // Without a descriptor there is nothing to fill, and the row is dropped silently.
    TListDesc *list = GetListDesc();
    if (!list)
        return;
    const QString trimmed = componentName.trimmed();
    // Set without the name check: stored names may hold blanks and Cyrillic letters.
    ForceComponentName(this, trimmed.isEmpty() ? u"MD5_"_s + md5Hex(list->GetName()) : trimmed);
    // Tests the untrimmed name, since the leading blank is the mark: " Orders" gives a template
    // named "Orders", "Orders" an ordinary list. A name of blanks only gives a template with the
    // MD5 name.
    list->SetIsTemplate(componentName.startsWith(u' '));
    // The default is used for both the stored parent name and ResolveClass, so the two agree.
    const QString parentName = clsParentName.isEmpty() ? u"TDataSet"_s : clsParentName;
    list->SetClsParentName(parentName);
    list->SetClsName(clsName);
    list->ResolveClass(parentName, clsName);
    list->SetDisplayName(caption);
    list->EntryDesc()->SetKey(entryKey);
    list->SetCustomFields(customFields);
    list->SetParentID(parentID);
    list->SetAliasID(alias);
    // The order differs from this method's own parameters: the three SQL texts come before params.
    // All are strings, so a mix-up would still compile.
    list->SetupFromSpec(tableSpec, insertSQL, modifySQL, deleteSQL, params);
    list->SetPrimaryFields(primaryFields);
}

TPropDesc *TKIVDataListDesc::PropByName(const QString &name)
{
    TListDesc *list = GetListDesc();
    if (!list)
        return nullptr;
    // Found, or added: one name lookup.
    return list->Props()->AddProp(name);
}

void TKIVListDesc::DefineProperties(TFiler *filer)
{
    TKIVDBListDesc::DefineProperties(filer);
    // The cast gives null for a filer that is not a reader, so the delegation below applies to
    // loading only.
    auto *reader = dynamic_cast<TReader *>(filer);
    TListDesc *list = GetListDesc();
    if (!reader || !list)
        return;
    // The list is tried first, so it takes a property that its entries publish under the same
    // name; the entries are asked only when the list did not read it.
    if (!ReadDelegatedProperty(reader, list))
        ReadDelegatedProperty(reader, list->EntryDesc());
}

} // namespace kiv
