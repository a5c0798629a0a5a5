#pragma once

#include "controls/kivdbgridlink.h"
#include "controls/kivgrid.h"
#include "controls/ttexttitle.h"
#include "platform/grids/tdbrecordlines.h"

#include <memory>

class QTimer;

namespace kiv {

class TDataSet;
class TDataSource;
class TField;
class TKIVCustomDBGrid;

// A vector bound to one field of the grid's data set, found by its name (FieldName) on first use.
class TKIVDBVector : public TKIVVector
{
    KIV_CLASS(TKIVDBVector, TKIVVector)

public:
    TKIVCustomDBGrid *DBGrid() const;
    const QString &FieldName() const { return GetName(); }
    // Binds by name while the grid's data is active; nil for a name the data set lacks.
    TField *GetField();
    void SetField(TField *field);

    TFieldType GetDataType() override;
    bool IsFieldEditable() override;
    Variant GetValue() override;
    int GetMaxLength() override;
    // The field's Text; "(пусто)" when the field cannot be read.
    QString GetDisplayText() override;
    // The field's DisplayText; "(пусто)" when the field cannot be read.
    QString GetEditText() override;
    QChar GetPasswordChar() override;
    void SetEditText(const QString &text) override;
    bool GetReadOnly() const override;
    QString GetDefaultCaption() const override;

protected:
    explicit TKIVDBVector(TCollection *collection);

private:
    friend class TKIVCustomDBGrid;
    bool fieldReadOnly(TField *field) const;

    TField *m_field = nullptr;
};

// The title of a vector the grid made itself: it marks the collection as automatic.
class TKIVDBPassthroughColumnTitle : public TPassthroughVectorTitle
{
    KIV_CLASS(TKIVDBPassthroughColumnTitle, TPassthroughVectorTitle)

protected:
    using TPassthroughVectorTitle::TPassthroughVectorTitle;
};

// The vector the grid creates for a field while Columns is automatic.
class TKIVDBPassthroughVector : public TKIVDBVector
{
    KIV_CLASS(TKIVDBPassthroughVector, TKIVDBVector)

protected:
    using TKIVDBVector::TKIVDBVector;
    TTextTitle *CreateTitle() override;
};

// The field-bound vectors and the four field lists (";"-separated names, any case).
class TKIVDBGridVectors : public TKIVGridVectors
{
    KIV_CLASS(TKIVDBGridVectors, TKIVGridVectors)

public:
    TKIVCustomDBGrid *DBGrid() const;
    const QString &Hidden() const { return m_hidden; }
    void SetHidden(const QString &text);
    const QString &Visible() const { return m_visible; }
    void SetVisible(const QString &text);
    const QString &ReadOnly() const { return m_readOnly; }
    void SetReadOnly(const QString &text);
    const QString &ImageListFields() const { return m_imageListFields; }
    void SetImageListFields(const QString &text);
    bool IsFieldShown(TField *field);

protected:
    TKIVDBGridVectors(TTextGrid *grid, const ClassInfo *itemClass);

private:
    friend class TKIVCustomDBGrid;
    void listChanged(QString &list, const QString &text, bool clear);

    QString m_hidden;
    QString m_visible;
    QString m_readOnly;
    QString m_imageListFields;
};

// The system's grid bound to a data source: a vector per field, a record line per buffered record
// of the link's window, editing through the data set.
class TKIVCustomDBGrid : public TKIVCustomGrid, public TKIVGridLinkTarget
{
    KIV_CLASS(TKIVCustomDBGrid, TKIVCustomGrid)

public:
    TKIVGridDataLink *DataLink() { return &m_dataLink; }
    TDataSource *GetDataSource() const { return m_dataLink.DataSource(); }
    void SetDataSource(TDataSource *source);
    TKIVDBGridVectors *Columns() const;
    bool SummaRedColor() const { return m_summaRedColor; }
    void SetSummaRedColor(bool on) { m_summaRedColor = on; }
    const QString &TextColorFieldName() const { return m_textColorFieldName; }
    int ScrollDisableInterval() const { return m_scrollDisableInterval; }
    // Through the program's "FASTSCROLL" setting, read once per process.
    void SetScrollDisableInterval(int value);

    virtual bool GetFieldVisible(TField *field);
    virtual QString GetFieldCaption(TField *field);
    virtual void UpdateRowCount();

    bool IsDataActive() override;
    int GetCurrentRecord() override;
    int GetIndicatorKind() override;
    void SetActiveRecord(int index) override;
    int GetEditState() override;
    TColor GetCellTextColor(TGridVector *vector) override;
    void ClearSelection() override { }
    void BuildVectors() override;
    // Puts the data set into edit through the link; the editor's text goes back at update-data.
    bool CanEditCurrent() override;
    void PostEdits() override;
    // Writes the editor back, fixes the frozen vectors, then moves with OnColExit before
    // OnColEnter; abandoned when OnColExit moved the current vector itself.
    void GotoVector(int position) override;
    bool InColExit() const { return m_inColExit; }
    // Every move by records the grid makes itself. With fast scrolling the data set's controls
    // stay disabled while steps keep coming: only this grid's link follows each step, and the
    // others are told once when ScrollDisableInterval milliseconds pass without a step.
    void ScrollRecords(int distance);
    // Puts the active record back on the screen line EditRow remembered, after the data set
    // changed under an edit or a deletion; EditRow is cleared in every case.
    void KeepRecordRow();
    int EditRow() const { return m_editRow; }
    void SetEditRow(int line) { m_editRow = line; }
    bool ScrollHeld() const { return m_heldDataSet != nullptr; }
    // Ends a fast scroll at once (the timer's step); nothing without one.
    void ReleaseScroll();

    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;

    // The data link's calls.
    TComponent *LinkComponent() override { return this; }
    void LinkActiveChanged(bool active) override;
    void LinkDataSetChanged() override;
    void LinkDataSetScrolled(int distance) override;
    void LinkEditingChanged() override;
    void LinkRecordChanged(TField *field) override;
    void LinkLayoutChanged() override;
    void LinkUpdateData() override;

protected:
    explicit TKIVCustomDBGrid(TComponent *owner);
    ~TKIVCustomDBGrid() override;

    TTextVectors *CreateVectors() override;
    void Notification(TComponent *component, TOperation operation) override;
    virtual void DataSetScrolled(int distance) = 0;
    virtual void ApplyVectorWidths() = 0;
    void BuildFieldMap();
    void VectorWidthChanged(TTextVector *vector) override;
    virtual void DoColEnter();
    virtual void DoColExit();
    // One record down or up while the link is active.
    bool DoMouseWheelDown(TShiftState shift, TPoint point) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint point) override;
    // A new size or showing recounts the record lines and refreshes the layout.
    void BoundsChanged() override;
    void ShowingChanged(bool showing) override;
    // A left click on a data cell moves to its record (ScrollRecords) and vector (GotoVector).
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    // The base grid paints by its own line sizes: a vector's width becomes its column's.
    void sizeVectorLine(int index);

    TKIVGridDataLink m_dataLink {this};
    TDBRecordLines m_lines {&m_dataLink};
    QString m_textColorFieldName;
    bool m_summaRedColor = true;
    int m_scrollDisableInterval = 0;
    bool m_inColExit = false;
    bool m_inRowRestore = false;
    int m_editRow = 0;
    TDataSet *m_heldDataSet = nullptr;
    std::unique_ptr<QTimer> m_scrollTimer;
};

} // namespace kiv
