/*
 * Ties a data set to a list description: it finds the description, adds the calculated and lookup
 * fields that the data set lacks, and carries formats, order and titles over to the fields.
 * DataEvent drives the later stages: a changed field list binds a property control to each named
 * field, and a property change applies the properties again. Both stages get their controls from
 * PropControlOfField, which makes one when a field has none. Field creation and the opening of
 * lookup data sets share lookupLinkOf and linksNowhere, so they judge a lookup by the same rules.
 */
#include "data/bindings/tclslistcontrol.h"

#include "data/bindings/stateflagguard.h"
#include "data/bindings/tpropcontrol.h"
#include "data/connections/appservermode.h"
#include "data/datamessages.h"
#include "data/datasets/paramfilling.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tlinkdesc.h"
#include "data/descriptors/tlinkedlistdesc.h"
#include "data/descriptors/tlinklist.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivmsg.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/rtti.h"
#include "platform/classes/weakref.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"

#include <QScopeGuard>

#include <algorithm>
#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// Text order against one blank: neither empty nor " " (nor anything sorting before a blank).
bool isFormatSet(const QString &format)
{
    return format.compare(u" "_s) > 0;
}

// The first of the published string properties the field has.
void writeFormatProp(
    TField *field, const QString &first, const QString &fallback, const QString &value)
{
    // At most one property is written, and a field that publishes neither is left as it is.
    if (IsPublishedProp(field, first))
        SetStrProp(field, first, value);
    else if (IsPublishedProp(field, fallback))
        SetStrProp(field, fallback, value);
}

// A field of the data set made from a passing definition: a calculated or lookup field needs no
// definition, and one left behind would come back as a data column at the next open.
TField *createDefinedField(TDataSet *dataSet, const QString &name, TFieldType type, int size)
{
    TFieldDef *def = dataSet->FieldDefs()->Add(name, type, size);
    // Runs once CreateField has built the field, and also when it raises, so the definition does
    // not outlive this call.
    const auto dropDef = qScopeGuard([def] { def->Free(); });
    return def->CreateField(dataSet, dataSet);
}

} // namespace

// Shows the property's default value as the text of a calculated field; owned by the field.
class TCustomFieldText : public TComponent
{
    KIV_CLASS(TCustomFieldText, TComponent)

public:
    QString text;

    // Ignores the field and the flag, so the same text is shown for every record.
    void GetText(TField *, QString &result, bool) { result = text; }

protected:
    using TComponent::TComponent;
};

void TClsListControl::describe(ClassBuilder<TClsListControl> &c)
{
    c.prop(u"AssignTitles"_s, &TClsListControl::AssignTitles, &TClsListControl::SetAssignTitles)
        .defaultValue(true);
    // The list's ID and key are derived from the description, so they have no setter and are not
    // stored.
    c.prop(u"ListID"_s, &TClsListControl::ListID).stored(false);
    c.prop(u"ListKey"_s, &TClsListControl::ListKey).stored(false);
    c.prop(u"SubList"_s, &TClsListControl::SubList, &TClsListControl::SetSubList)
        .defaultValue(false);
    c.prop(u"SubListField"_s, &TClsListControl::SubListField).stored(false);
}

// The data set's owner may supply a registry of its own. The plain interface pointer is kept
// beside a weak reference to the same object, and Registry() follows the pointer only while that
// reference is alive.
TClsListControl::TClsListControl(TComponent *dataSet)
    : TKIVLocationControl(dataSet)
{
    TComponent *owner = dataSet ? dataSet->Owner() : nullptr;
    auto *ref = owner ? QueryObjectInterface<IDescListRef>(owner) : nullptr;
    // Only an interface whose object is a TObject can be watched for destruction; for any other,
    // both members stay unset and the global registry is used.
    if (auto *object = dynamic_cast<TObject *>(ref)) {
        m_registryRef = ref;
        m_registryRefObject = object->weakRef();
    }
}

void TClsListControl::runDestruction()
{
    // The member is emptied before the first control is freed, so code that runs during the
    // freeing finds no half-processed list. Controls that have already gone answer nil and are
    // skipped.
    for (const WeakRef<TPropControl> &control : std::exchange(m_propControls, {})) {
        if (TPropControl *alive = control.get())
            alive->Free();
    }
    TKIVLocationControl::runDestruction();
}

TListDesc *TClsListControl::ListDesc() const
{
    return AsClassOrNil<TListDesc>(Desc());
}

TKIVDescList *TClsListControl::Registry() const
{
    // Falls back to the global registry when the owner supplied none or has since been destroyed.
    if (m_registryRefObject.get())
        return m_registryRef->GetDescList();
    return DescLists();
}

QString TClsListControl::ListID() const
{
    TListDesc *list = ListDesc();
    // Without a list the answer is one blank, not an empty string, so isEmpty() does not detect
    // that case. GetListName does the same.
    return list ? list->GetName() : u" "_s;
}

int TClsListControl::ListKey() const
{
    TListDesc *list = ListDesc();
    return list ? list->ListKey() : 0;
}

QString TClsListControl::GetListName() const
{
    TListDesc *list = ListDesc();
    return list ? list->GetDisplayName() : u" "_s;
}

TField *TClsListControl::SubListField() const
{
    return m_subListField.get();
}

void TClsListControl::SetDescByName(const QString &name)
{
    TKIVDescList *registry = Registry();
    SetDesc(registry ? registry->FindList(name) : nullptr);
}

// The argument is compared with each list's ListKey and is not a position. The first match wins,
// and an unknown key clears the description.
void TClsListControl::SetDescByIndex(int key)
{
    TKIVDescList *registry = Registry();
    TDescList *lists = registry ? registry->Lists() : nullptr;
    for (int i = 0; lists && i < lists->Count(); ++i) {
        if (lists->ListAt(i)->ListKey() == key) {
            SetDesc(lists->ListAt(i));
            return;
        }
    }
    SetDesc(nullptr);
}

// Accepts a list description, a list component or a field whose value identifies a list. A string
// field holding " ORDERS " looks up "ORDERS", and an integer field holding 7 looks up key 7. A
// field of another type clears the description, while an object of an unrelated class leaves it
// unchanged.
void TClsListControl::SetDescObject(TObject *object)
{
    if (auto *list = AsClassOrNil<TListDesc>(object)) {
        SetDesc(list);
    } else if (auto *component = AsClassOrNil<TKIVDataListDesc>(object)) {
        SetDesc(component->GetListDesc());
    } else if (auto *field = AsClassOrNil<TField>(object)) {
        if (field->DataType() == ftString)
            SetDescByName(field->AsString().trimmed());
        else if (field->DataType() == ftInteger)
            SetDescByIndex(field->AsInteger());
        else
            SetDesc(nullptr);
    }
}

void TClsListControl::DataEvent(TDataEvent event, std::intptr_t info)
{
    TKIVLocationControl::DataEvent(event, info);
    if (event == dePropertyChange) {
        // The event carries the address of what changed, so only changes to this data set or its
        // own description lead to new formatting.
        TListDesc *list = ListDesc();
        const bool ours = info == reinterpret_cast<std::intptr_t>(GetDataSet())
            || (list && info == reinterpret_cast<std::intptr_t>(list));
        if (!ours)
            return;
        // Applying the properties may itself raise a property change; the nested event then fails
        // to acquire the flag and does not start a second pass.
        const StateFlagGuard formatting(*this, dfFormatEvent);
        if (formatting.acquired())
            ApplyPropsToFields();
    } else if (event == deFieldListChange) {
        BindPropControls();
    }
}

void TClsListControl::notifyLayoutChange()
{
    SendDataEvent(GetDataSet(), deLayoutChange, 0);
}

bool IsHiddenLookupDataSet(TDataSet *dataSet)
{
    return dataSet && QueryObjectInterface<IHidenDataSet>(dataSet) != nullptr;
}

// Goes through the list's properties and answers how many fields it added. A property that already
// has a field can only make that field required. With three properties missing and one of them an
// unusable lookup, the answer is 2.
int TClsListControl::CreateCustomFields()
{
    TListDesc *list = ListDesc();
    TDataSet *dataSet = GetDataSet();
    if (!list || !dataSet)
        return 0;
    const IInterfacePtr controlsOff = DisableControlsGuard(dataSet, true);
    int created = 0;
    TPropDescList *props = list->Props();
    for (int i = 0; i < props->Count(); ++i) {
        TPropDesc *prop = props->PropAt(i);
        if (TField *field = dataSet->FindField(prop->GetName())) {
            if (prop->Required())
                field->SetRequired(true);
            continue;
        }
        // Checked only after the existing fields were handled, so a lookup data set still gets its
        // required flags but no added fields.
        if (isLookupDataSet())
            continue;
        // An unknown field type marks a property to be resolved through a lookup; any known type
        // gives a calculated field.
        if (prop->FieldType() != ftUnknown ? createCalculatedField(prop) : createLookupField(prop))
            ++created;
    }
    return created;
}

bool TClsListControl::isLookupDataSet() const
{
    TDataSet *dataSet = GetDataSet();
    if (IsHiddenLookupDataSet(dataSet))
        return true;
    // A list's own lookup data set shows no lookups of its own: two lists that look each other
    // up would otherwise open each other's lookup data sets without end.
    TListDesc *list = ListDesc();
    TLinkList *links = list ? list->Links() : nullptr;
    return links && links->HasLookupDataSet() && links->GetLookupDataSet() == dataSet;
}

// Splits the property's own field name at its first dot: "CUSTOMER.NAME" gives the key "CUSTOMER"
// and the result "NAME". The link comes from the key's property and must have a list description.
// Both names may be filled even when the answer is nil, so callers have to test the link.
TLinkDesc *TClsListControl::lookupLinkOf(
    TPropDesc *prop, QString &keyName, QString &resultName) const
{
    if (prop->FieldType() != ftUnknown)
        return nullptr;
    const QString self = prop->SelfFieldName();
    const qsizetype dot = self.indexOf(u'.');
    if (dot < 0)
        return nullptr;
    keyName = self.left(dot);
    resultName = self.mid(dot + 1);
    TPropDesc *keyProp = ListDesc()->Props()->PropByName(keyName);
    TLinkDesc *link = keyProp ? keyProp->Link() : nullptr;
    return link && link->ListDesc() ? link : nullptr;
}

void TClsListControl::OpenLookupDataSets()
{
    TListDesc *list = ListDesc();
    TDataSet *dataSet = GetDataSet();
    if (!list || !dataSet || isLookupDataSet())
        return;
    // Fields of the form's own come without the list's custom fields.
    const TFields *fields = dataSet->Fields();
    if (std::any_of(fields->begin(), fields->end(),
            [](const TField *field) { return field->FieldKind() == fkData; }))
        return;
    TPropDescList *props = list->Props();
    for (int i = 0; i < props->Count(); ++i) {
        QString keyName;
        QString resultName;
        TPropDesc *prop = props->PropAt(i);
        TLinkDesc *link = lookupLinkOf(prop, keyName, resultName);
        // Tested before LookupDataSet() is called, so a list without a table is passed over and
        // not opened.
        if (link && linksNowhere(prop, link, keyName))
            continue;
        TDataSet *lookup = link ? link->LookupDataSet() : nullptr;
        // A link that leads back to this data set is skipped, since it must not open itself from
        // here.
        if (lookup && lookup != dataSet && !lookup->Active())
            lookup->Open();
    }
}

bool TClsListControl::createCalculatedField(TPropDesc *prop)
{
    if (AppServerActive())
        return false;
    TField *field
        = createDefinedField(GetDataSet(), prop->GetName(), prop->FieldType(), prop->DataSize());
    // The kind is changed after creation, because a field made from a definition starts as a data
    // field.
    field->SetFieldKind(fkCalculated);
    if (!prop->DefaultValue().isEmpty()) {
        TCustomFieldText *text = TCustomFieldText::Create(field);
        text->text = prop->DefaultValue();
        field->OnGetText = MakeMethod<&TCustomFieldText::GetText>(text);
    }
    return true;
}

// A linked list that names no object of the database (a name no list row describes makes such
// a list) has no rows to look up: opening its data set would fail the whole list. The column is
// left out, and the setup's developer is told once for each property.
bool TClsListControl::linksNowhere(TPropDesc *prop, TLinkDesc *link, const QString &keyName)
{
    // Answers true only outside application-server mode and for a target whose table name is
    // empty. The answer stays true on later calls, although the message is not repeated.
    TLinkedListDesc *target = link->ListDesc();
    if (AppServerActive() || !target || !target->TableName().isEmpty())
        return false;
    // Shared by all controls, so two data sets on the same list do not both report a property.
    // Dropping dead references keeps the list short and lets a property created later be reported
    // in its turn.
    static std::vector<WeakRef<TPropDesc>> told;
    std::erase_if(told, [](const WeakRef<TPropDesc> &each) { return !each.get(); });
    if (std::none_of(told.begin(), told.end(),
            [prop](const WeakRef<TPropDesc> &each) { return each.get() == prop; })) {
        // Recorded before the message is shown, so a call that arrives while it is on screen does
        // not report the property again.
        told.emplace_back(prop);
        TListDesc *list = ListDesc();
        const QString listName
            = list ? datamsg::QuotedCaption(list->GetDisplayName(), list->GetName()) : QString();
        ShowAttention(
            QString::fromUtf16(datamsg::kLookupListMissing)
                .arg(listName, datamsg::QuotedCaption(prop->GetDisplayName(), prop->GetName()),
                    keyName, target->GetName()));
    }
    return true;
}

bool TClsListControl::createLookupField(TPropDesc *prop)
{
    QString keyName;
    QString resultName;
    TLinkDesc *link = lookupLinkOf(prop, keyName, resultName);
    TDataSet *dataSet = GetDataSet();
    // The key field must be in the data set before the link is judged, so a missing key field
    // omits the lookup without a message.
    if (link && dataSet->FindField(keyName) && linksNowhere(prop, link, keyName))
        return false;
    TDataSet *lookup = link && dataSet->FindField(keyName) ? link->LookupDataSet() : nullptr;
    if (!lookup)
        return false;
    // The data set must be open before its result field is searched for, because that field
    // supplies the type and size of the new one.
    if (!lookup->Active())
        lookup->Open();
    TField *result = lookup->FindField(resultName);
    if (!result)
        return false;
    // The property's own type is unknown here, so type and size come from the result field: a
    // string field of size 40 gives a lookup field of the same type and size.
    TField *field
        = createDefinedField(dataSet, prop->GetName(), result->DataType(), result->Size());
    field->SetFieldKind(fkLookup);
    field->SetLookupDataSet(lookup);
    field->SetLookupResultField(resultName);
    field->SetLookupKeyFields(link->LookupKeyField());
    // Without key fields of its own the link's key is the property the lookup starts from.
    field->SetKeyFields(link->KeyFields().isEmpty() ? keyName : link->KeyFields());
    return true;
}

// Needs an active data set. The first pass sets tags and order from the properties, the second
// visits every field, including those no property describes.
void TClsListControl::ApplyPropsToFields()
{
    TListDesc *list = ListDesc();
    TDataSet *dataSet = GetDataSet();
    if (!list || !dataSet || !dataSet->Active())
        return;
    {
        const IInterfacePtr controlsOff = DisableControlsGuard(dataSet, true);
        TPropDescList *props = list->Props();
        // Loops over the properties and not the fields, because setting a field's index reorders
        // the data set's field list.
        for (int i = 0; i < props->Count(); ++i) {
            TPropDesc *prop = props->PropAt(i);
            TField *field = dataSet->FindField(prop->GetName());
            if (!field)
                continue;
            if (TComponent *owner = prop->Owner())
                field->SetTag(owner->Tag());
            if (m_assignTitles)
                SetFieldIndexClamped(field, prop->GetField()->GetIndex());
        }
        // A copy of the list keeps the loop valid if the fields are reordered or changed while
        // they are being treated.
        const std::vector<TField *> fields(dataSet->Fields()->begin(), dataSet->Fields()->end());
        for (TField *field : fields)
            applyPropToField(field, props->PropByName(field->FieldName()));
    }
    // Sent after the inner block, so this method's hold on the controls has been released when the
    // layout event goes out.
    notifyLayoutChange();
}

// Applies one property to one field. A nil property is passed on to the field's control too, and
// with title assignment on it hides the field.
void TClsListControl::applyPropToField(TField *field, TPropDesc *prop)
{
    TPropControl *control = PropControlOfField(field);
    if (control)
        control->SetDesc(prop);
    if (prop) {
        if (isFormatSet(prop->DisplayFormat()))
            writeFormatProp(field, u"DisplayFormat"_s, u"DisplayValues"_s, prop->DisplayFormat());
        // The edit format is held back when the display format is exactly "dd.mm.yyyy": an edit
        // format of "dd.mm.yy" is then not written, whereas with a display format of "dd.mm.yy" it
        // is.
        if (isFormatSet(prop->EditFormat()) && prop->DisplayFormat() != u"dd.mm.yyyy"_s)
            writeFormatProp(field, u"EditFormat"_s, u"EditMask"_s, prop->EditFormat());
        // The flag is only ever raised here, so a field that is already required stays so when its
        // property is not.
        if (prop->Required())
            field->SetRequired(true);
    }
    // Formats and the required flag above apply regardless; visibility, width and label are left
    // alone when titles are not assigned.
    if (!m_assignTitles)
        return;
    field->SetVisible(prop && prop->GetField()->Visible());
    if (prop) {
        field->SetDisplayWidth(prop->GetField()->DisplayWidth());
        field->SetDisplayLabel(prop->DisplayLabel());
    }
}

void TClsListControl::BindPropControls()
{
    TListDesc *list = ListDesc();
    TDataSet *dataSet = GetDataSet();
    if (!list || !dataSet)
        return;
    const std::vector<TField *> fields(dataSet->Fields()->begin(), dataSet->Fields()->end());
    for (TField *field : fields) {
        // A field without a name cannot be matched to a property, so it gets no control here.
        if (!field->FieldName().isEmpty())
            bindPropControl(field);
    }
    notifyLayoutChange();
}

// The caller has checked that a list description and a data set exist. Controls of related fields
// are made on demand, so the order in which fields are bound does not matter.
void TClsListControl::bindPropControl(TField *field)
{
    TPropDesc *prop = ListDesc()->Props()->PropByName(field->FieldName());
    TPropControl *control = PropControlOfField(field);
    control->SetDesc(prop);
    if (!prop)
        return;
    // Reached only when the field has a property. The first such field is kept until the reference
    // becomes empty, and the name is compared without regard to case.
    if (!m_subListField && field->FieldName().compare(u"-LISTID-"_s, Qt::CaseInsensitive) == 0)
        m_subListField = field;
    TDataSet *dataSet = GetDataSet();
    const QString self = prop->SelfFieldName();
    // With the own name "CUSTOMER.NAME" and the parent "CUSTOMER", the control of CUSTOMER becomes
    // the parent and takes this control as its source. A parent that is already set is kept.
    // Otherwise a name such as "CODE" makes the control of CODE the source, unless there is one
    // already.
    if (self.contains(u'.') && !prop->ParentFieldName().isEmpty()) {
        if (!control->ParentControl())
            control->SetParentControl(
                PropControlOfField(dataSet->FindField(prop->ParentFieldName())));
        if (TPropControl *parent = control->ParentControl())
            parent->SetSourceControl(control);
    } else if (!self.isEmpty() && !control->SourceControl()) {
        control->SetSourceControl(PropControlOfField(dataSet->FindField(self)));
    }
}

// Answers the field's control, making it on first request. Nil in gives nil out, so callers can
// pass a FindField result without testing it.
TPropControl *TClsListControl::PropControlOfField(TField *field)
{
    if (!field)
        return nullptr;
    if (TPropControl *existing = PropControlOf(field))
        return existing;
    TPropControl *control = TPropControl::Create(field);
    AddFieldControl(control);
    // Entries of controls that have gone are removed before each addition, so the list does not
    // keep growing as fields are made anew.
    std::erase_if(m_propControls, [](const WeakRef<TPropControl> &made) { return !made.get(); });
    m_propControls.emplace_back(control);
    return control;
}

} // namespace kiv
