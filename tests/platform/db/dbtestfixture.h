#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/core/varianttesting.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdatalink.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"

#include <QStringList>

#include <cctype>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kiv::dbtest {

// A data set that behaves like a query: every Open loads `sourceRows` (values in field-definition
// order) through the record store's append path, as a driver does; with `refetchKey` set, Refresh
// loads them again and keeps the current row by that key field; InternalPost can be made to fail;
// with `keepFailedNewRecord` a new record whose filling raised stays. With `asLoader` the rows go
// in through the loader's path (numbered as they come), except the row at `plainRowAt`.
class TFixtureDataSet : public TMemDataSet
{
    KIV_CLASS(TFixtureDataSet, TMemDataSet)

public:
    std::vector<std::vector<Variant>> sourceRows;
    bool failPost = false;
    bool keepFailedNewRecord = false;
    int openCount = 0;
    QString refetchKey;
    bool asLoader = false;
    int plainRowAt = -1;

protected:
    using TMemDataSet::TMemDataSet;

    void InternalOpen() override
    {
        TMemDataSet::InternalOpen();
        ++openCount;
        appendSourceRows();
    }
    void InternalRefresh() override
    {
        if (refetchKey.isEmpty()) {
            TMemDataSet::InternalRefresh();
            return;
        }
        const Variant key = FieldValues(refetchKey);
        resetRows();
        appendSourceRows();
        rowsLoaded();
        positionOnKey(refetchKey, key);
    }
    void appendSourceRows()
    {
        TRecordStore &store = recordStore();
        if (asLoader)
            beginLoadedRows();
        for (int n = 0; n < int(sourceRows.size()); ++n) {
            const std::vector<Variant> &row = sourceRows[std::size_t(n)];
            const bool loaded = asLoader && n != plainRowAt;
            TRowWriter writer = store.writer(loaded ? appendLoadedRow() : store.appendRow());
            for (std::size_t i = 0; i < row.size(); ++i) {
                const int column = storeColumnOfFieldDef(int(i));
                if (column >= 0)
                    writer.setValue(column, row[i]);
            }
        }
    }
    bool keepsNewRecordOnFillError() const override { return keepFailedNewRecord; }
    void InternalPost() override
    {
        if (failPost)
            DatabaseError(QStringLiteral("write failed"), this);
        TMemDataSet::InternalPost();
    }
};

// Records every event of a data set and its fields, by name, into `log`.
class TEventLog : public TComponent
{
    KIV_CLASS(TEventLog, TComponent)

public:
    QStringList log;

#define KIV_LOG_HANDLER(Event)                                                                     \
    void on##Event(TDataSet *)                                                                     \
    {                                                                                              \
        log << QStringLiteral(#Event);                                                             \
    }
    KIV_LOG_HANDLER(BeforeOpen)
    KIV_LOG_HANDLER(AfterOpen)
    KIV_LOG_HANDLER(BeforeClose)
    KIV_LOG_HANDLER(AfterClose)
    KIV_LOG_HANDLER(BeforeInsert)
    KIV_LOG_HANDLER(AfterInsert)
    KIV_LOG_HANDLER(BeforeEdit)
    KIV_LOG_HANDLER(AfterEdit)
    KIV_LOG_HANDLER(BeforePost)
    KIV_LOG_HANDLER(AfterPost)
    KIV_LOG_HANDLER(BeforeCancel)
    KIV_LOG_HANDLER(AfterCancel)
    KIV_LOG_HANDLER(BeforeDelete)
    KIV_LOG_HANDLER(AfterDelete)
    KIV_LOG_HANDLER(BeforeScroll)
    KIV_LOG_HANDLER(AfterScroll)
    KIV_LOG_HANDLER(BeforeRefresh)
    KIV_LOG_HANDLER(AfterRefresh)
    KIV_LOG_HANDLER(OnNewRecord)
    KIV_LOG_HANDLER(OnCalcFields)
#undef KIV_LOG_HANDLER
    void onPostError(TDataSet *, EDatabaseError *, TDataAction &)
    {
        log << QStringLiteral("OnPostError");
    }
    void onFieldValidate(TField *field)
    {
        log << field->FieldName() + QStringLiteral(".OnValidate");
    }
    void onFieldChange(TField *field)
    {
        log << field->FieldName() + QStringLiteral(".OnChange");
    }

    void attach(TDataSet *dataSet, bool withCalc = false)
    {
        dataSet->BeforeOpen = MakeMethod<&TEventLog::onBeforeOpen>(this);
        dataSet->AfterOpen = MakeMethod<&TEventLog::onAfterOpen>(this);
        dataSet->BeforeClose = MakeMethod<&TEventLog::onBeforeClose>(this);
        dataSet->AfterClose = MakeMethod<&TEventLog::onAfterClose>(this);
        dataSet->BeforeInsert = MakeMethod<&TEventLog::onBeforeInsert>(this);
        dataSet->AfterInsert = MakeMethod<&TEventLog::onAfterInsert>(this);
        dataSet->BeforeEdit = MakeMethod<&TEventLog::onBeforeEdit>(this);
        dataSet->AfterEdit = MakeMethod<&TEventLog::onAfterEdit>(this);
        dataSet->BeforePost = MakeMethod<&TEventLog::onBeforePost>(this);
        dataSet->AfterPost = MakeMethod<&TEventLog::onAfterPost>(this);
        dataSet->BeforeCancel = MakeMethod<&TEventLog::onBeforeCancel>(this);
        dataSet->AfterCancel = MakeMethod<&TEventLog::onAfterCancel>(this);
        dataSet->BeforeDelete = MakeMethod<&TEventLog::onBeforeDelete>(this);
        dataSet->AfterDelete = MakeMethod<&TEventLog::onAfterDelete>(this);
        dataSet->BeforeScroll = MakeMethod<&TEventLog::onBeforeScroll>(this);
        dataSet->AfterScroll = MakeMethod<&TEventLog::onAfterScroll>(this);
        dataSet->BeforeRefresh = MakeMethod<&TEventLog::onBeforeRefresh>(this);
        dataSet->AfterRefresh = MakeMethod<&TEventLog::onAfterRefresh>(this);
        dataSet->OnNewRecord = MakeMethod<&TEventLog::onOnNewRecord>(this);
        dataSet->OnPostError = MakeMethod<&TEventLog::onPostError>(this);
        if (withCalc)
            dataSet->OnCalcFields = MakeMethod<&TEventLog::onOnCalcFields>(this);
    }
    void attachField(TField *field)
    {
        field->OnValidate = MakeMethod<&TEventLog::onFieldValidate>(this);
        field->OnChange = MakeMethod<&TEventLog::onFieldChange>(this);
    }

protected:
    using TComponent::TComponent;
};

// A data link that writes what it hears into a log, with "link:" in front, and keeps every raw
// event with its argument.
class TRecordingLink : public TDataLink
{
public:
    explicit TRecordingLink(QStringList *log)
        : m_log(log)
    { }

    std::vector<std::pair<TDataEvent, std::intptr_t>> events;

    void DataEvent(TDataEvent event, std::intptr_t info) override
    {
        events.emplace_back(event, info);
        TDataLink::DataEvent(event, info);
    }

protected:
    void ActiveChanged() override { add(QStringLiteral("ActiveChanged")); }
    void CheckBrowseMode() override { add(QStringLiteral("CheckBrowseMode")); }
    void DataSetChanged() override { add(QStringLiteral("DataSetChanged")); }
    void DataSetScrolled(int distance) override
    {
        add(QStringLiteral("DataSetScrolled(%1)").arg(distance));
    }
    void EditingChanged() override { add(QStringLiteral("EditingChanged")); }
    void FocusControl(TField **field) override
    {
        add(QStringLiteral("FocusControl(%1)").arg((*field)->FieldName()));
    }
    void LayoutChanged() override { add(QStringLiteral("LayoutChanged")); }
    void RecordChanged(TField *field) override
    {
        add(QStringLiteral("RecordChanged(%1)")
                .arg(field ? field->FieldName() : QStringLiteral("nil")));
    }
    void UpdateData() override { add(QStringLiteral("UpdateData")); }

private:
    void add(const QString &text) { *m_log << QStringLiteral("link:") + text; }

    QStringList *m_log;
};

// A test-case name from a row name: letters and digits, the rest "_".
inline std::string caseName(const char *name)
{
    std::string result = name;
    for (char &c : result) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return result;
}

struct FieldSpec
{
    const char *name;
    TFieldType type;
    int size = 0;
};

inline void defineFields(TDataSet *dataSet, std::initializer_list<FieldSpec> fields)
{
    for (const FieldSpec &field : fields)
        dataSet->FieldDefs()->Add(QString::fromUtf8(field.name), field.type, field.size);
}

// A root that owns every component a test creates and frees them at the end.
class DataSetTest : public ::testing::Test
{
protected:
    TComponent *owner() { return m_owner.get(); }

    template<class T = TMemDataSet> T *makeDataSet(std::initializer_list<FieldSpec> fields)
    {
        T *dataSet = T::Create(owner());
        defineFields(dataSet, fields);
        return dataSet;
    }
    // ID integer, NAME string(20), one row per name, IDs from 1.
    TFixtureDataSet *namesDataSet(std::initializer_list<const char *> names)
    {
        auto *dataSet = makeDataSet<TFixtureDataSet>({{"ID", ftInteger}, {"NAME", ftString, 20}});
        int id = 0;
        for (const char *name : names)
            dataSet->sourceRows.push_back({++id, QString::fromUtf8(name)});
        return dataSet;
    }
    TDataSource *sourceFor(TDataSet *dataSet)
    {
        TDataSource *source = TDataSource::Create(owner());
        source->SetDataSet(dataSet);
        return source;
    }
    // The NAME values of the visible rows, in order; the cursor comes back.
    static QStringList names(TDataSet *dataSet, const char *field = "NAME")
    {
        QStringList result;
        const TBookmark bookmark = dataSet->GetBookmark();
        dataSet->DisableControls();
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            result << dataSet->FieldByName(QString::fromUtf8(field))->AsString();
        dataSet->GotoBookmark(bookmark);
        dataSet->EnableControls();
        return result;
    }

private:
    OwnedPtr<TComponent> m_owner {TComponent::Create(nullptr)};
};

} // namespace kiv::dbtest
