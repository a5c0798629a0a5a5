/*
 * Answers whether an action on a control is allowed by searching an ordered list of access
 * records. A control is reduced to a form ID and an access code through the installed hook and the
 * interfaces its objects offer, and the records are then scanned for the first fit. The context
 * questions scan twice: once for the record of the context, then for one lying below it through
 * the ParentID links. No fitting record means allowed. LoadAccessRecords fills the list from a
 * data set.
 */
#include "data/services/tkivaccessobjects.h"

#include "data/datamessages.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"

#include <array>

namespace kiv {

namespace {

// A function-local static is built on first use, so the hook can be installed from another static
// initializer.
TAccessControlHook &hook()
{
    static TAccessControlHook installed;
    return installed;
}

TComponent *formOf(TComponent *control)
{
    return control && hook().formOf ? hook().formOf(control) : nullptr;
}

} // namespace

void SetAccessControlHook(TAccessControlHook installed)
{
    hook() = std::move(installed);
}

const TAccessControlHook &AccessControlHook()
{
    return hook();
}

void TKIVAccessObjects::describe(ClassBuilder<TKIVAccessObjects> &c)
{
    c.implements<IAccessObjects>();
}

TKIVAccessObjects::~TKIVAccessObjects() = default;

TKIVAccessObject *TKIVAccessObjects::AddRecord(std::unique_ptr<TKIVAccessObject> record)
{
    m_records.push_back(std::move(record));
    return m_records.back().get();
}

// Frees the records held so far, so pointers got from earlier searches must not be used
// afterwards.
void TKIVAccessObjects::ReplaceRecords(std::vector<std::unique_ptr<TKIVAccessObject>> records)
{
    m_records = std::move(records);
}

// The earliest record that passes wins, so list order decides between overlapping texts: with "Re"
// held before "Report", asking for "Report" gets the "Re" record.
TKIVAccessObject *TKIVAccessObjects::first(
    const std::function<bool(const TKIVAccessObject &)> &test) const
{
    for (const auto &record : m_records) {
        if (test(*record))
            return record.get();
    }
    return nullptr;
}

TKIVAccessObject *TKIVAccessObjects::FindRecord(TComponent *control, const QString &text, int kind)
{
    TComponent *form = formOf(control);
    if (!form)
        return nullptr;
    // A form without an ID gives 0, which then fits only records whose FormID is 0.
    const int formId = FormIDOf(form);
    const int code = ControlCodeOf(control);
    return first([&](const TKIVAccessObject &r) {
        return r.Matches(text) && r.FormID == formId && r.ControlCode == code && r.Kind == kind;
    });
}

bool TKIVAccessObjects::IsAllowed(TComponent *control, const QString &text, int kind)
{
    const TKIVAccessObject *record = FindRecord(control, text, kind);
    return !record || record->Allowed;
}

// Only direct children fit; neither form nor control code is tested.
TKIVAccessObject *TKIVAccessObjects::FindChild(
    TKIVAccessObject *parent, const QString &text, int kind)
{
    if (!parent)
        return nullptr;
    return first([&](const TKIVAccessObject &r) {
        return r.ParentID == parent->ID && r.Kind == kind && r.Matches(text);
    });
}

bool TKIVAccessObjects::IsAllowedInContext(TComponent *control, const QString &text, int kind)
{
    TComponent *form = formOf(control);
    if (!form || !hook().parentCaptionOf)
        return true;
    const QString context = hook().parentCaptionOf(control);
    if (context.isEmpty())
        return true;
    const int formId = FormIDOf(form);
    const int code = ControlCodeOf(control);
    // Kind is left out here: the context record marks a place in the tree, and the action is
    // tested on the record below it.
    const TKIVAccessObject *contextRecord = first([&](const TKIVAccessObject &r) {
        return r.Matches(context) && r.FormID == formId && r.ControlCode == code;
    });
    if (!contextRecord)
        return true;
    // The control code is not tested at this step; the link to the context record takes its place.
    const TKIVAccessObject *record = first([&](const TKIVAccessObject &r) {
        return r.Matches(text) && r.FormID == formId && r.Kind == kind
            && IsBelow(contextRecord, &r);
    });
    return !record || record->Allowed;
}

// Works like IsAllowedInContext but without a control, so no form is tested and a record of any
// form can fit.
bool TKIVAccessObjects::IsAllowedByText(
    const QString &context, const QString &text, int controlCode, int kind)
{
    if (context.isEmpty())
        return true;
    const TKIVAccessObject *contextRecord = first([&](const TKIVAccessObject &r) {
        return r.Matches(context) && r.ControlCode == controlCode;
    });
    if (!contextRecord)
        return true;
    const TKIVAccessObject *record = first([&](const TKIVAccessObject &r) {
        return r.Matches(text) && r.Kind == kind && IsBelow(contextRecord, &r);
    });
    return !record || record->Allowed;
}

bool TKIVAccessObjects::IsBelow(const TKIVAccessObject *upper, const TKIVAccessObject *lower) const
{
    // A chain without repeats has no more links than there are records, so this budget cuts off no
    // genuine descent.
    return isBelow(upper, lower, RecordCount());
}

// `depth` bounds the walk: records whose parents form a cycle end it instead of recursing forever.
bool TKIVAccessObjects::isBelow(
    const TKIVAccessObject *upper, const TKIVAccessObject *lower, int depth) const
{
    if (!upper || !lower || depth < 0)
        return false;
    if (lower->ParentID == upper->ID)
        return true;
    // Descends through the children of upper. With records 1, 2 (parent 1) and 3 (parent 2),
    // asking whether 3 is below 1 fails the direct test, then goes into 2, whose ID is the parent
    // of 3.
    for (const auto &record : m_records) {
        if (record->ParentID == upper->ID && record.get() != upper
            && isBelow(record.get(), lower, depth - 1))
            return true;
    }
    return false;
}

void LoadAccessRecords(TKIVAccessObjects &registry, TDataSet *rows)
{
    if (!rows)
        return;
    std::array<TField *, std::size(kAccessRecordColumns)> fields {};
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString name = QString::fromUtf16(kAccessRecordColumns[i]);
        fields[i] = rows->FindField(name);
        if (!fields[i])
            throw EDatabaseError(QString::fromUtf16(datamsg::kAccessColumnMissing).arg(name));
    }
    // The names are bound by position, so their order must stay that of kAccessRecordColumns.
    const auto [formId, kind, allowed, id, parentId, controlCode, text] = fields;
    std::vector<std::unique_ptr<TKIVAccessObject>> records;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        auto record = std::make_unique<TKIVAccessObject>();
        record->FormID = FieldAsInt(formId);
        record->Kind = FieldAsInt(kind);
        record->Allowed = FieldAsBool(allowed, false);
        record->ID = FieldAsInt(id);
        record->ParentID = FieldAsInt(parentId);
        record->ControlCode = FieldAsInt(controlCode);
        record->Text = text->IsNull() ? QString() : text->AsString();
        records.push_back(std::move(record));
    }
    // Swapped in only after the last row, so an exception while reading also leaves the old
    // records in place.
    registry.ReplaceRecords(std::move(records));
}

int FormIDOf(TComponent *form)
{
    auto *client = form ? QueryObjectInterface<IXKIVClientForm>(form) : nullptr;
    return client ? client->GetFormID() : 0;
}

// GetAccessKind supplies the value compared with a record's ControlCode, not with its Kind.
int ControlCodeOf(TComponent *control)
{
    auto *access = control ? QueryObjectInterface<IAccessControl>(control) : nullptr;
    return access ? access->GetAccessKind() : 0;
}

std::vector<const ClassInfo *> &AccessContainerClasses()
{
    static std::vector<const ClassInfo *> classes;
    return classes;
}

} // namespace kiv
