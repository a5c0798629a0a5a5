#pragma once

#include "platform/classes/tpersistent.h"
#include "platform/db/dbtypes.h"

#include <cstdint>

namespace kiv {

class TDataSet;
class TDataSource;
class TField;

// A client of a data source: a grid, a data-aware control, a detail data set. It sees a window
// of BufferCount rows over the data set's visible rows. The window slides only when the active
// row leaves it, by the least distance that brings the row back in (and never leaves room at the
// end while rows precede it); DataSetScrolled reports how far it slid. A grid sets ActiveRecord
// to draw each row of its window, then sets it back.
class TDataLink : public TPersistent
{
    KIV_CLASS(TDataLink, TPersistent)

public:
    TDataLink() = default;
    ~TDataLink() override;

    TDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

    // The active row's place in the window.
    int ActiveRecord() const;
    void SetActiveRecord(int record);
    int BufferCount() const { return m_bufferCount; }
    void SetBufferCount(int count);
    // Rows in the window.
    int RecordCount() const;
    // Position of the window's first row among the data set's visible rows.
    int FirstRecord() const { return m_firstRecord; }
    bool Bof() const;
    bool Eof() const;
    int MoveBy(int distance);

    // Through the data source (AutoEdit); answers Editing.
    bool Edit();
    void UpdateRecord();

    // Maps the data set's events onto the virtual steps below; other events reach overrides
    // only. Public so that a grid can tell its own link alone.
    virtual void DataEvent(TDataEvent event, std::intptr_t info);

protected:
    virtual void ActiveChanged() { }
    virtual void CheckBrowseMode() { }
    // The base calls RecordChanged(nil).
    virtual void DataSetChanged();
    // The base calls DataSetChanged.
    virtual void DataSetScrolled(int distance);
    virtual void EditingChanged() { }
    // `field` points at the caller's field reference; a link that takes the focus clears it.
    virtual void FocusControl(TField **field);
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField *field);
    virtual void UpdateData() { }

private:
    friend class TDataSource;

    void updateState();
    void setActive(bool active);
    void setEditing(bool editing);
    // Brings the active row into the window; answers how far the window slid.
    int updateWindow();

    TDataSource *m_dataSource = nullptr;
    int m_bufferCount = 1;
    int m_firstRecord = 0;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_updating = false;
};

} // namespace kiv
