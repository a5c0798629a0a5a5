#pragma once

#include "platform/db/tdataset.h"

#include <functional>
#include <memory>

namespace kiv {

class TDataSource;

// An in-memory data set: field definitions (or persistent fields) added by code, then Open (or
// CreateDataSet) and Append/Post, or AppendRows for bulk loading. Rows live until Close. With
// MasterSource and MasterFields ("A;B") it shows only the rows whose detail fields equal the
// master's current values; the detail fields are the first fields of IndexFieldNames when it
// names enough of them, else the fields named like the master fields.
class TMemDataSet : public TDataSet
{
    KIV_CLASS(TMemDataSet, TDataSet)

public:
    static void describe(ClassBuilder<TMemDataSet> &c);

    void CreateDataSet() { Open(); }
    // Drops every row; the set stays open.
    void EmptyDataSet();
    // Bulk load: `fill` appends rows to the store directly (no events per row); afterwards the
    // new rows join the data set, which is sorted, filtered and moved to its first row
    // (deDataSetChange). Store columns: TField::storeColumn().
    void AppendRows(const std::function<void(TRecordStore &)> &fill);

    TDataSource *MasterSource() const { return m_masterSource; }
    void SetMasterSource(TDataSource *source);
    const QString &MasterFields() const { return m_masterFields; }
    void SetMasterFields(const QString &names);
    TDataSource *GetDataSource() const override { return m_masterSource; }

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Bytes held for the rows.
    std::size_t MemoryUsage() const { return rowMemoryUsage(); }

protected:
    explicit TMemDataSet(TComponent *owner);
    ~TMemDataSet() override;

    void runDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;
    void InternalOpen() override;
    void InternalInitFieldDefs() override;
    void InternalPost() override;
    bool GetCanModify() const override { return !m_readOnly; }
    bool AcceptRecord() override;
    bool HasRecordCondition() const override;

private:
    class MasterLink;
    friend class MasterLink;

    // Takes the master's current values; true when they changed.
    bool updateMasterValues();
    void masterChanged();

    std::unique_ptr<MasterLink> m_masterLink;
    TDataSource *m_masterSource = nullptr;
    QString m_masterFields;
    bool m_rangeActive = false;
    std::vector<TField *> m_detailFields;
    std::vector<TField *> m_masterFieldList;
    std::vector<Variant> m_masterValues;
    bool m_readOnly = false;
    std::int64_t m_lastAutoInc = 0;
};

} // namespace kiv
