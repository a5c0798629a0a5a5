/*
 * Opens and closes the data set, ties its fields to columns of the record store and passes data
 * events on to the data sources. Opening runs from SetActive through OpenCursor and prepareStore
 * to bindFields, then builds the visible order, and only then announces the browse state; closing
 * announces the inactive state first and takes the rest down afterwards. DataEvent does the set's
 * own bookkeeping on each event before the sources hear of it, and that part runs even while
 * controls are disabled. Code that changes the sources, the disable count or the calculated
 * columns must call updateScrollQuiet, since navigation takes a shortcut on its result.
 */
#include "platform/db/tdataset.h"

#include "platform/classes/tstrings.h"
#include "platform/db/dbmessages.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/filterexpression.h"
#include "platform/db/tdatalink.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"

#include <QVarLengthArray>

#include <algorithm>

namespace kiv {

const TypeInfo *ValueTraits<EDatabaseError *>::type()
{
    static const TypeInfo info = TypeInfo::forClass(QStringLiteral("EDatabaseError"), nullptr);
    return &info;
}

void TDataSet::describe(ClassBuilder<TDataSet> &c)
{
    c.prop(QStringLiteral("Active"), &TDataSet::Active, &TDataSet::SetActive).defaultValue(false);
    c.prop(
         QStringLiteral("AutoCalcFields"), &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields)
        .defaultValue(true);
    c.prop(QStringLiteral("Filter"), &TDataSet::Filter, &TDataSet::SetFilterText);
    c.prop(QStringLiteral("Filtered"), &TDataSet::Filtered, &TDataSet::SetFiltered)
        .defaultValue(false);
    c.prop(QStringLiteral("FilterOptions"), &TDataSet::FilterOptions, &TDataSet::SetFilterOptions)
        .defaultValue(TFilterOptions {});
    c.prop(QStringLiteral("State"), &TDataSet::State).stored(false);
    c.prop(QStringLiteral("BOF"), &TDataSet::Bof).stored(false);
    c.prop(QStringLiteral("EOF"), &TDataSet::Eof).stored(false);
    c.prop(QStringLiteral("RecNo"), &TDataSet::RecNo, &TDataSet::SetRecNo).stored(false);
    // A closed set answers 0 here without RecordCount being called.
    c.prop(QStringLiteral("RecordCount"), [](TDataSet &dataSet) {
         return dataSet.Active() ? dataSet.RecordCount() : 0;
     }).stored(false);
    c.prop(QStringLiteral("Modified"), &TDataSet::Modified).stored(false);
    c.prop(QStringLiteral("FieldCount"), &TDataSet::FieldCount).stored(false);
    c.prop(QStringLiteral("BeforeOpen"), &TDataSet::BeforeOpen);
    c.prop(QStringLiteral("AfterOpen"), &TDataSet::AfterOpen);
    c.prop(QStringLiteral("BeforeClose"), &TDataSet::BeforeClose);
    c.prop(QStringLiteral("AfterClose"), &TDataSet::AfterClose);
    c.prop(QStringLiteral("BeforeInsert"), &TDataSet::BeforeInsert);
    c.prop(QStringLiteral("AfterInsert"), &TDataSet::AfterInsert);
    c.prop(QStringLiteral("BeforeEdit"), &TDataSet::BeforeEdit);
    c.prop(QStringLiteral("AfterEdit"), &TDataSet::AfterEdit);
    c.prop(QStringLiteral("BeforePost"), &TDataSet::BeforePost);
    c.prop(QStringLiteral("AfterPost"), &TDataSet::AfterPost);
    c.prop(QStringLiteral("BeforeCancel"), &TDataSet::BeforeCancel);
    c.prop(QStringLiteral("AfterCancel"), &TDataSet::AfterCancel);
    c.prop(QStringLiteral("BeforeDelete"), &TDataSet::BeforeDelete);
    c.prop(QStringLiteral("AfterDelete"), &TDataSet::AfterDelete);
    c.prop(QStringLiteral("BeforeScroll"), &TDataSet::BeforeScroll);
    c.prop(QStringLiteral("AfterScroll"), &TDataSet::AfterScroll);
    c.prop(QStringLiteral("BeforeRefresh"), &TDataSet::BeforeRefresh);
    c.prop(QStringLiteral("AfterRefresh"), &TDataSet::AfterRefresh);
    c.prop(QStringLiteral("OnCalcFields"), &TDataSet::OnCalcFields);
    c.prop(QStringLiteral("OnDeleteError"), &TDataSet::OnDeleteError);
    c.prop(QStringLiteral("OnEditError"), &TDataSet::OnEditError);
    // Unlike the other events this one is assigned through a setter, so SetOnFilterRecord runs
    // whenever the handler changes.
    c.prop(
        QStringLiteral("OnFilterRecord"), [](TDataSet &dataSet) { return dataSet.OnFilterRecord; },
        &TDataSet::SetOnFilterRecord);
    c.prop(QStringLiteral("OnNewRecord"), &TDataSet::OnNewRecord);
    c.prop(QStringLiteral("OnPostError"), &TDataSet::OnPostError);
}

TDataSet::TDataSet(TComponent *owner)
    : TComponent(owner)
    , m_fields(std::make_unique<TFields>(this))
    , m_fieldDefs(TFieldDefs::Create(this))
{ }

TDataSet::~TDataSet() = default;

void TDataSet::runDestruction()
{
    Destroying();
    // The state is assigned directly instead of through SetState, so an open set goes down without
    // a deUpdateState event and without the close handlers.
    if (Active()) {
        discardEdit();
        m_state = dsInactive;
        CloseCursor();
    }
    // The loop walks a copy, because a source that detaches is erased from m_dataSources by
    // removeDataSource.
    for (TDataSource *source : std::vector<TDataSource *>(m_dataSources))
        source->SetDataSet(nullptr);
    // Fields the set owns are freed, while those owned elsewhere are only detached. The loop
    // relies on both calls taking the field out of m_fields.
    while (m_fields->Count() > 0) {
        TField *field = m_fields->Fields(m_fields->Count() - 1);
        if (field->Owner() == this)
            field->Free();
        else
            field->SetDataSet(nullptr);
    }
    TComponent::runDestruction();
    m_fieldDefs->Free();
    m_fieldDefs = nullptr;
}

void TDataSet::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component != this) {
        // Lookup fields hold a plain pointer to their lookup data set; clearing it here keeps them
        // from using a component that is going away.
        for (TField *field : *m_fields) {
            if (field->m_lookupDataSet == component)
                field->m_lookupDataSet = nullptr;
        }
    }
}

void TDataSet::GetChildren(const TGetChildProc &proc, TComponent *root)
{
    // The copy keeps the iteration valid if proc changes the field list.
    for (TField *field : std::vector<TField *>(m_fields->begin(), m_fields->end())) {
        if (field->Owner() == root)
            proc(field);
    }
}

// Life ------------------------------------------------------------------------------------------

void TDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active) {
        // The handler runs before anything has changed, so an exception from it leaves the set
        // closed with nothing to undo.
        DoBeforeOpen();
        m_baseScrollHooks = hasBaseScrollHooks();
        updateScrollQuiet();
        // dsOpening is set without an event, so the links hear nothing until the rows are ready.
        // Active() is still false in this state.
        m_state = dsOpening;
        try {
            OpenCursor();
        } catch (...) {
            // A failed open may leave rows and bound fields behind; CloseCursor clears them before
            // the exception goes on.
            m_state = dsInactive;
            CloseCursor();
            throw;
        }
        m_state = dsInactive;
        // Cursor, BOF and EOF must be right before SetState, since its event makes the links
        // active and they place their windows by m_order and m_cursor. Three rows give cursor 0
        // with only BOF true; no rows give cursor -1 with both true.
        setCursor(m_order.empty() ? -1 : 0);
        m_bof = true;
        m_eof = m_order.empty();
        SetState(dsBrowse);
        DoAfterOpen();
        // The current row is calculated once the open's events are through: a list's controls
        // laying out its fields would drop a calculation made before them.
        calcCurrent();
        if (!IsEmpty())
            DoAfterScroll();
    } else {
        DoBeforeClose();
        discardEdit();
        // The links turn inactive while the rows and field bindings still exist; CloseCursor takes
        // those away only afterwards.
        SetState(dsInactive);
        CloseCursor();
        DoAfterClose();
    }
}

bool TDataSet::IsLinkedTo(const TDataSource *source) const
{
    // Climbs from the source's data set to that set's own master and so on, until it meets this
    // set or the chain ends. It relies on the chain above having no circle of its own.
    while (source) {
        const TDataSet *dataSet = source->DataSet();
        if (!dataSet)
            return false;
        if (dataSet == this)
            return true;
        source = dataSet->GetDataSource();
    }
    return false;
}

void TDataSet::OpenCursor()
{
    // InternalOpen may call prepareStore itself and append rows, which sets this flag. Running
    // prepareStore a second time would lay out the store again and drop those rows.
    m_storePrepared = false;
    InternalOpen();
    if (!m_storePrepared)
        prepareStore();
    buildOrder();
}

void TDataSet::CloseCursor()
{
    // The subclass goes first, while the store and the bindings are still in place. This method
    // also runs after a failed open, so InternalClose has to cope with a cursor that was only
    // partly opened.
    InternalClose();
    m_store.clear();
    m_order.clear();
    m_orderLoaded = false;
    invalidatePositions();
    m_cursor = -1;
    m_read.setRow(TRecordStore::kNoRow);
    m_readPosition = -1;
    m_calcCache.clear();
    m_editCalcValid = false;
    m_bof = m_eof = true;
    // Persistent fields survive the close, so they must lose their column and read cursor; the
    // default fields are freed next.
    unbindFields();
    destroyDefaultFields();
    m_filter.reset();
    m_storePrepared = false;
}

void TDataSet::prepareStore()
{
    if (m_fieldDefs->Count() == 0)
        InternalInitFieldDefs();
    // Only fkData fields count. A set whose sole persistent field is a calculated one still gets
    // default fields for its definitions, next to that field.
    const bool persistentData = std::any_of(m_fields->begin(), m_fields->end(),
        [](const TField *field) { return field->FieldKind() == fkData; });
    if (!persistentData) {
        CreateFields();
        m_defaultFields = true;
    }
    if (m_fields->Count() == 0)
        DatabaseError(DbMessage::NoFields, {}, this);
    bindFields();
    m_storePrepared = true;
}

// The index counts definitions from 0. The answer is also -1 for an index out of range, which
// includes any index before the first bindFields.
int TDataSet::storeColumnOfFieldDef(int index) const
{
    return index >= 0 && std::size_t(index) < m_defColumns.size() ? m_defColumns[std::size_t(index)]
                                                                  : -1;
}

void TDataSet::resetRows()
{
    discardEdit();
    // Setting the same layout again is what empties the store. The layout is copied first, because
    // the store's own one is being replaced.
    const TRecordLayout layout = m_store.layout();
    m_store.setLayout(layout);
    m_read.layoutChanged();
    m_order.clear();
    invalidatePositions();
    setCursor(-1);
    m_calcCache.clear();
}

void TDataSet::beginLoadedRows()
{
    m_order.clear();
    m_orderLoaded = true;
}

TDataSet::RowId TDataSet::appendLoadedRow()
{
    const RowId row = m_store.appendRow();
    // Outside a beginLoadedRows load the row goes into the store only, and buildOrder has to bring
    // it into the visible order.
    if (m_orderLoaded)
        m_order.push_back(row);
    return row;
}

void TDataSet::rowsLoaded()
{
    buildOrder();
    setCursor(m_order.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_order.empty();
    // Calculated records are cached by row id, so results from before the load must go before the
    // current row is calculated.
    m_calcCache.clear();
    calcCurrent();
}

void TDataSet::SetState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    // Each real change of state clears Modified, so a caller that wants it set must do so
    // afterwards. Asking for the present state returns above, leaving Modified alone and sending
    // no event.
    m_modified = false;
    DataEvent(deUpdateState, 0);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError(DbMessage::DataSetClosed, {}, this);
}

void TDataSet::CheckInactive() const
{
    if (Active())
        DatabaseError(DbMessage::DataSetOpen, {}, this);
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        DatabaseError(DbMessage::DataSetReadOnly, {}, this);
}

// Fields ----------------------------------------------------------------------------------------

const ClassInfo *TDataSet::GetFieldClass(TFieldType type) const
{
    return defaultFieldClass(type);
}

void TDataSet::CreateFields()
{
    for (int i = 0; i < m_fieldDefs->Count(); ++i) {
        const TFieldDef *def = m_fieldDefs->Items(i);
        if (!FindField(def->Name()))
            def->CreateField(this, this);
    }
}

// Gives every field a column in one of two layouts: data and internally calculated fields live in
// the store, the rest in separate calculated records. The two are numbered independently, so a
// data, a calculated, an internally calculated and a lookup field, in that order, get columns 0,
// 0, 1 and 1.
void TDataSet::bindFields()
{
    std::vector<TStoreKind> kinds;
    std::vector<TStoreKind> calcKinds;
    m_defColumns.assign(std::size_t(m_fieldDefs->Count()), -1);
    for (TField *field : *m_fields) {
        switch (field->FieldKind()) {
        case fkData: {
            field->m_cursor = &m_read;
            const int defIndex = m_fieldDefs->IndexOf(field->FieldName());
            if (defIndex < 0)
                DatabaseError(DbMessage::FieldNotFound, {field->FieldName()}, this);
            // Fields read the stored bytes by their own kind, so the definition's kind must be the
            // same; a type with no store kind is refused with the same error.
            TStoreKind defKind;
            if (!storeKindOf(m_fieldDefs->Items(defIndex)->DataType(), defKind)
                || defKind != field->storeKind())
                DatabaseError(DbMessage::FieldAccess,
                    {FieldTitle(field), fieldTypeName(m_fieldDefs->Items(defIndex)->DataType())},
                    this);
            // Field numbers start at 1, leaving 0 for fields without a definition.
            field->m_fieldNo = defIndex + 1;
            field->m_column = int(kinds.size());
            m_defColumns[std::size_t(defIndex)] = field->m_column;
            kinds.push_back(field->storeKind());
            break;
        }
        case fkInternalCalc:
            field->m_cursor = &m_read;
            field->m_fieldNo = 0;
            field->m_column = int(kinds.size());
            kinds.push_back(field->storeKind());
            break;
        default:
            field->m_fieldNo = 0;
            field->m_column = int(calcKinds.size());
            calcKinds.push_back(field->storeKind());
            break;
        }
    }
    m_store.setLayout(TRecordLayout(std::move(kinds)));
    m_read.layoutChanged();
    m_calcLayout = TRecordLayout(std::move(calcKinds));
    findLookupFields();
    // Offsets need a second pass, because they come from the finished layouts and the first pass
    // only collects the kinds.
    for (TField *field : *m_fields) {
        const bool stored = field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc;
        field->m_offset = (stored ? m_store.layout() : m_calcLayout).offset(field->m_column);
        field->m_nullByte = TRecordLayout::nullByte(field->m_column);
        field->m_nullMask = TRecordLayout::nullMask(field->m_column);
        // The direct read is given only to stored fields of exactly the default class for their
        // type, since a subclass may override how its value is read.
        const bool plain = stored && field->ClassType() == defaultFieldClass(field->DataType());
        field->setPlainRead(plain ? &m_read : nullptr);
    }
    // Cached records were laid out for the previous calculated columns and cannot be read with the
    // new offsets.
    m_calcCache.clear();
    m_editCalcValid = false;
    updateScrollQuiet();
}

void TDataSet::unbindFields()
{
    for (TField *field : *m_fields) {
        field->m_column = -1;
        field->m_cursor = nullptr;
        field->setPlainRead(nullptr);
        if (field->FieldKind() == fkData)
            field->m_fieldNo = 0;
    }
}

void TDataSet::destroyDefaultFields()
{
    if (!m_defaultFields)
        return;
    m_defaultFields = false;
    // Runs backwards because freeing a field shortens the list; the positions still to visit stay
    // the same. Calculated fields and fields with another owner are kept.
    for (int i = m_fields->Count() - 1; i >= 0; --i) {
        TField *field = m_fields->Fields(i);
        if (field->Owner() == this && field->FieldKind() == fkData)
            field->Free();
    }
}

void TDataSet::checkFieldName(const QString &name, const TField *except) const
{
    const TField *other = FindField(name);
    // Empty names may repeat, and except lets a field keep the name it already has.
    if (other && other != except && !name.isEmpty())
        DatabaseError(DbMessage::DuplicateFieldName, {name}, this);
}

void TDataSet::fieldListChanged()
{
    // A parsed filter points at fields; it is parsed again when needed.
    m_filter.reset();
    findLookupFields();
    if (!ComponentState().contains(csDestroying))
        DataEvent(deFieldListChange, 0);
}

void TDataSet::fieldRemoved(TField *field)
{
    m_fields->Remove(field);
    fieldListChanged();
}

TField *TDataSet::Fields(int index) const
{
    return m_fields->Fields(index);
}

int TDataSet::FieldCount() const
{
    return m_fields->Count();
}

TField *TDataSet::FindField(const QString &name) const
{
    return m_fields->FindField(name);
}

TField *TDataSet::FieldByName(const QString &name) const
{
    return m_fields->FieldByName(name);
}

TField *TDataSet::FieldByNumber(int fieldNo) const
{
    return m_fields->FieldByNumber(fieldNo);
}

void TDataSet::GetFieldList(std::vector<TField *> &list, const QString &names) const
{
    // Names are appended to whatever the list holds. Blank parts are skipped, so "A; ;B" adds two
    // fields, and a missing name raises with the earlier ones already added.
    for (const QString &part : names.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            list.push_back(FieldByName(name));
    }
}

void TDataSet::GetFieldNames(TStrings *list) const
{
    list->Clear();
    for (const TField *field : *m_fields)
        list->Add(field->FieldName());
}

Variant TDataSet::FieldValues(const QString &names) const
{
    std::vector<TField *> fields;
    GetFieldList(fields, names);
    // The number of fields found decides the form, so "A;" still gives a plain value and not an
    // array.
    if (fields.size() == 1)
        return fields.front()->Value();
    std::vector<Variant> values;
    values.reserve(fields.size());
    for (const TField *field : fields)
        values.push_back(field->Value());
    return VarArrayOf(values);
}

void TDataSet::SetFieldValues(const QString &names, const Variant &values)
{
    std::vector<TField *> fields;
    GetFieldList(fields, names);
    if (fields.size() == 1) {
        fields.front()->SetValue(values);
        return;
    }
    // Elements are taken from the array's own lower bound: for "A;B" and an array starting at 1, A
    // gets element 1 and B element 2.
    const int low = VarArrayLowBound(values, 1);
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->SetValue(VarArrayGet(values, low + int(i)));
}

// Data events and controls -----------------------------------------------------------------------

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info)
{
    switch (event) {
    case deFieldChange: {
        auto *field = reinterpret_cast<TField *>(info);
        // Calculated and lookup values are not part of the stored record, so a change to one does
        // not mark it modified. A zero info means no particular field.
        if (field && (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc))
            m_modified = true;
        if (m_state != dsSetKey && m_autoCalcFields && hasCalcFields()) {
            // Recalculated before field->Change, so that a change handler already reads calculated
            // values that fit the new input.
            m_editCalcValid = false;
            calcCurrent();
        }
        if (field)
            field->Change();
        break;
    }
    case deDataSetChange:
    case deLayoutChange:
        // The rows themselves may differ now, so every calculated record is dropped; a scroll
        // leaves the rows alone and only prunes the cache.
        m_calcCache.clear();
        m_editCalcValid = false;
        break;
    case deDataSetScroll:
        if (hasCalcFields())
            pruneCalcCache();
        break;
    default:
        break;
    }
    if (ControlsDisabled()) {
        // Events are not queued while controls are disabled. A layout change or a close is
        // remembered by raising the event EnableControls will send from deDataSetChange to
        // deLayoutChange.
        if (event == deLayoutChange || (event == deUpdateState && m_state == dsInactive))
            m_enableEvent = deLayoutChange;
        return;
    }
    if (!m_dataSources.empty())
        notifySources(event, info);
}

// The sources attached when the event began, each told while it is still attached. Every move
// of a scan comes here twice: the usual single source is told directly, a few are copied on the
// stack.
void TDataSet::notifySources(TDataEvent event, std::intptr_t info)
{
    if (m_dataSources.size() == 1) {
        m_dataSources.front()->DataEvent(event, info);
        return;
    }
    const QVarLengthArray<TDataSource *, 8> sources(m_dataSources.begin(), m_dataSources.end());
    for (TDataSource *source : sources) {
        if (std::find(m_dataSources.begin(), m_dataSources.end(), source) != m_dataSources.end())
            source->DataEvent(event, info);
    }
}

void TDataSet::DisableControls()
{
    // Only the outermost call records the state, so nested pairs compare against the state before
    // the first one.
    if (m_disableCount == 0) {
        m_disableState = m_state;
        m_enableEvent = deDataSetChange;
    }
    ++m_disableCount;
    updateScrollQuiet();
}

void TDataSet::EnableControls()
{
    // A call without a matching DisableControls is ignored, so the count cannot fall below zero.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    updateScrollQuiet();
    // The links first catch up on the state, then on the rows if the set was open both before and
    // now. A set closed and reopened in between shows the same state and sends no deUpdateState,
    // but the close left deLayoutChange pending, so the links still lay out again.
    if (m_disableState != m_state)
        DataEvent(deUpdateState, 0);
    if (m_disableState != dsInactive && m_state != dsInactive)
        DataEvent(m_enableEvent, 0);
}

void TDataSet::addDataSource(TDataSource *source)
{
    m_dataSources.push_back(source);
    updateScrollQuiet();
}

void TDataSet::removeDataSource(TDataSource *source)
{
    std::erase(m_dataSources, source);
    // Losing the last source can make scrolls unheard, which lets Next and MoveBy take the short
    // way.
    updateScrollQuiet();
}

std::vector<TDataLink *> TDataSet::allLinks() const
{
    std::vector<TDataLink *> links;
    for (const TDataSource *source : m_dataSources)
        links.insert(links.end(), source->m_links.begin(), source->m_links.end());
    return links;
}

} // namespace kiv
