/*
 * Runs a data set whose rows live in memory and, when tied to a master, shows only the rows that
 * match the master's current values. The data link reports changes to masterChanged, which has
 * updateMasterValues take a new snapshot and filters again only if it differs. AcceptRecord tests
 * rows against that snapshot, whose detail fields and values are paired by index and replaced
 * together. Inserted rows get their auto-increment numbers on posting.
 */
#include "platform/db/tmemdataset.h"

#include "platform/db/dbmessages.h"
#include "platform/db/tdatalink.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"

#include <algorithm>

namespace kiv {

// Follows the master's current row.
class TMemDataSet::MasterLink : public TDataLink
{
public:
    explicit MasterLink(TMemDataSet *detail)
        : m_detail(detail)
    { }

protected:
    void ActiveChanged() override { m_detail->masterChanged(); }
    void DataSetChanged() override { m_detail->masterChanged(); }
    void RecordChanged(TField *field) override
    {
        // A null field names no particular column, so it is treated as a possible change of the
        // link values. A change to a named field outside the master list is ignored.
        if (!field
            || std::find(
                   m_detail->m_masterFieldList.begin(), m_detail->m_masterFieldList.end(), field)
                != m_detail->m_masterFieldList.end())
            m_detail->masterChanged();
    }

private:
    TMemDataSet *m_detail;
};

void TMemDataSet::describe(ClassBuilder<TMemDataSet> &c)
{
    c.prop(QStringLiteral("FieldDefs"), &TMemDataSet::FieldDefs);
    c.prop(QStringLiteral("IndexFieldNames"), &TMemDataSet::IndexFieldNames,
        &TMemDataSet::SetIndexFieldNames);
    c.prop(
        QStringLiteral("MasterFields"), &TMemDataSet::MasterFields, &TMemDataSet::SetMasterFields);
    c.prop(
        QStringLiteral("MasterSource"), &TMemDataSet::MasterSource, &TMemDataSet::SetMasterSource);
    c.prop(QStringLiteral("ReadOnly"), &TMemDataSet::ReadOnly, &TMemDataSet::SetReadOnly)
        .defaultValue(false);
}

TMemDataSet::TMemDataSet(TComponent *owner)
    : TDataSet(owner)
    , m_masterLink(std::make_unique<MasterLink>(this))
{ }

// Defined here, where MasterLink is complete, as the unique_ptr needs the full type to delete it.
TMemDataSet::~TMemDataSet() = default;

void TMemDataSet::runDestruction()
{
    // Detached first, so that no master event reaches this set while the base class takes it down.
    m_masterLink->SetDataSource(nullptr);
    TDataSet::runDestruction();
}

void TMemDataSet::Notification(TComponent *component, TOperation operation)
{
    TDataSet::Notification(component, operation);
    // The master source is going away, so both this set's pointer and the link's are dropped.
    if (operation == opRemove && component == m_masterSource) {
        m_masterSource = nullptr;
        m_masterLink->SetDataSource(nullptr);
    }
}

void TMemDataSet::SetMasterSource(TDataSource *source)
{
    if (source == m_masterSource)
        return;
    // Checked before anything is changed, so a refused source leaves the present link as it was.
    if (IsLinkedTo(source))
        DatabaseError(DbMessage::CircularLink, {}, this);
    if (m_masterSource)
        m_masterSource->RemoveFreeNotification(this);
    // Set before the link is switched, because an event raised by the switch runs masterChanged,
    // which reads this pointer.
    m_masterSource = source;
    if (m_masterSource)
        m_masterSource->FreeNotification(this);
    m_masterLink->SetDataSource(source);
    // If the link has already reported the switch, this call finds an equal snapshot and does
    // nothing more.
    masterChanged();
}

void TMemDataSet::SetMasterFields(const QString &names)
{
    if (names == m_masterFields)
        return;
    m_masterFields = names;
    masterChanged();
}

void TMemDataSet::InternalInitFieldDefs()
{
    for (const TField *field : *Fields()) {
        if (field->FieldKind() == fkData)
            FieldDefs()->Add(
                field->FieldName(), field->DataType(), field->Size(), field->Required());
    }
}

void TMemDataSet::InternalOpen()
{
    prepareStore();
    // Numbering starts again with each opening, so the first generated number is 1.
    m_lastAutoInc = 0;
    // Needed here because masterChanged takes no snapshot while the set is closed.
    updateMasterValues();
}

bool TMemDataSet::updateMasterValues()
{
    std::vector<TField *> detailFields;
    std::vector<Variant> values;
    std::vector<TField *> masterFields;
    TDataSet *master = m_masterSource ? m_masterSource->DataSet() : nullptr;
    const bool active = master && master->Active() && !m_masterFields.trimmed().isEmpty();
    if (active) {
        master->GetFieldList(masterFields, m_masterFields);
        std::vector<TField *> indexFields;
        GetFieldList(indexFields, IndexFieldNames());
        // With IndexFieldNames "X;Y;Z" and MasterFields "A;B", A is paired with X and B with Y. If
        // the index names too few fields it is passed over entirely and the pairs are made by
        // name.
        if (indexFields.size() >= masterFields.size()) {
            detailFields.assign(indexFields.begin(), indexFields.begin() + masterFields.size());
        } else {
            for (const TField *field : masterFields)
                detailFields.push_back(FieldByName(field->FieldName()));
        }
        // An empty master gives Null values, which AcceptRecord never matches, so the detail shows
        // no rows.
        for (const TField *field : masterFields)
            values.push_back(master->IsEmpty() ? Null() : field->Value());
    }
    bool changed = active != m_rangeActive || detailFields != m_detailFields
        || values.size() != m_masterValues.size();
    // Runs only while nothing differs yet, which means the sizes are equal and the index is valid
    // in both lists.
    for (std::size_t i = 0; !changed && i < values.size(); ++i) {
        // The Null states are compared first, so VarCompareValue is given two non-null values.
        changed = values[i].isNull() != m_masterValues[i].isNull()
            || (!values[i].isNull() && VarCompareValue(values[i], m_masterValues[i]) != vrEqual);
    }
    m_rangeActive = active;
    m_detailFields = std::move(detailFields);
    m_masterValues = std::move(values);
    m_masterFieldList = std::move(masterFields);
    return changed;
}

void TMemDataSet::masterChanged()
{
    if (!Active()) {
        m_rangeActive = false;
        return;
    }
    if (!updateMasterValues())
        return;
    // Comes before refiltering, which moves the set away from a row that may still be under edit.
    CheckBrowseMode();
    refilter(RefilterMode::First);
}

bool TMemDataSet::HasRecordCondition() const
{
    // A master range is a condition by itself, even when the base class has none.
    return m_rangeActive || TDataSet::HasRecordCondition();
}

bool TMemDataSet::AcceptRecord()
{
    if (m_rangeActive) {
        for (std::size_t i = 0; i < m_detailFields.size(); ++i) {
            const Variant value = m_detailFields[i]->Value();
            // Null on either side rejects the row, so detail rows with an empty link field stay
            // hidden while a range is active.
            if (value.isNull() || m_masterValues[i].isNull()
                || VarCompareValue(value, m_masterValues[i]) != vrEqual)
                return false;
        }
    }
    return TDataSet::AcceptRecord();
}

void TMemDataSet::InternalPost()
{
    if (State() == dsInsert) {
        for (TField *field : *Fields()) {
            if (field->DataType() != ftAutoInc || field->FieldKind() != fkData)
                continue;
            // A Null field takes the next number, and a given number raises the counter if it is
            // higher: after 1 and 2, a given 10 makes the next one 11, while a given 1 changes
            // nothing. This happens before the base class posts the row.
            if (field->IsNull())
                editRecord().setInt32(field->storeColumn(), std::int32_t(++m_lastAutoInc));
            else
                m_lastAutoInc = std::max<std::int64_t>(m_lastAutoInc, field->AsInteger());
        }
    }
    TDataSet::InternalPost();
}

void TMemDataSet::EmptyDataSet()
{
    CheckBrowseMode();
    // The auto-increment counter is not reset with the rows, so numbering continues: after 7 comes
    // 8.
    resetRows();
    rowsLoaded();
    DataEvent(deDataSetChange, 0);
}

void TMemDataSet::AppendRows(const std::function<void(TRecordStore &)> &fill)
{
    CheckBrowseMode();
    // Appending may move stored rows: no row is read until the rows are in.
    resetCursor();
    fill(recordStore());
    // Comes before the event, so that listeners find the new rows already in the set.
    rowsLoaded();
    DataEvent(deDataSetChange, 0);
}

} // namespace kiv
