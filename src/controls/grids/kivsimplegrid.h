#pragma once

#include "controls/grids/kivextendedtitles.h"
#include "controls/grids/ttextgrid.h"
#include "controls/text/ttextvector.h"
#include "controls/text/ttextvectors.h"
#include "platform/classes/event.h"

#include <QString>

namespace kiv {

class TGridVector;
class TGridVectors;

KIV_EVENT(TKIVGridClickEvent, void(TGridVector *), "Column")
KIV_EVENT(TKIVDrawColumnCellEvent,
    void(TObject *, const TRect &, int, TGridVector *, TGridDrawState), "Sender", "Rect", "DataCol",
    "Column", "State")
KIV_EVENT(TKIVDrawTitleCellEvent, void(TObject *, const TRect &, const QString &, TGridVector *),
    "Sender", "Rect", "Caption", "Column")
KIV_EVENT(TKIVDrawIndicatorColumnEvent, void(TObject *, const TRect &, bool, int), "Sender", "Rect",
    "IsActiveRecord", "RecordState")
KIV_EVENT(TFirstMovedEvent, void(TObject *, int, int), "Sender", "FromIndex", "ToIndex")

// An editable vector: what the cell editor starts with, what the cell shows and what may be
// typed into it. The data-aware vectors answer from their fields.
class TGridVector : public TTextVector
{
    KIV_CLASS(TGridVector, TTextVector)

public:
    virtual bool CanEdit();
    // Two hooks no class of the family fills.
    virtual void Reserved1();
    virtual void Reserved2();
    // 64 when read-only.
    virtual int GetCellFlags();
    // 0: no limit.
    virtual int GetMaxLength();
    virtual QString GetEditMask();
    // The text the editor starts with.
    virtual QString GetDisplayText();
    // The text drawn in the cell.
    virtual QString GetEditText();
    virtual bool IsValidChar(QChar key);
    // Null: the text is shown as typed.
    virtual QChar GetPasswordChar();
    virtual void SetEditText(const QString &text);

protected:
    explicit TGridVector(TCollection *collection);
};

// The vectors of a simple grid; they own the multi-level titles above them.
class TGridVectors : public TTextVectors
{
    KIV_CLASS(TGridVectors, TTextVectors)

public:
    TExtendedTitles *ExtendedTitles() const { return m_extendedTitles; }
    // Nil out of range or for a vector of another class.
    TGridVector *Items(int index) const;

protected:
    TGridVectors(TTextGrid *grid, const ClassInfo *itemClass);
    ~TGridVectors() override;

    void Init() override;
    void runDestruction() override;

private:
    TExtendedTitles *m_extendedTitles = nullptr;
};

// The working grid: it draws every cell itself (indicator, titles with their levels, data
// cells with highlight, edit buttons and the focus mark), connects the cell editor to the
// vectors and moves vectors with their titles. Which record is current, whether data is active
// and what a cell holds are answered by the grids above.
class TSimpleGrid : public TTextGrid
{
    KIV_CLASS(TSimpleGrid, TTextGrid)

public:
    static void describe(ClassBuilder<TSimpleGrid> &c);

    bool EditingEnabled() const { return m_editingEnabled; }
    void SetEditingEnabled(bool on) { m_editingEnabled = on; }
    // The grid's own drawing switches; the base grid's default drawing stays off.
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool on);
    bool DefaultDrawingTitle() const { return m_defaultDrawingTitle; }
    void SetDefaultDrawingTitle(bool on);
    const QString &EditText() const { return m_editText; }
    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int width) { m_buttonWidth = width; }
    TGridCoord PressedButtonCell() const { return m_pressedButtonCell; }
    void SetPressedButtonCell(TGridCoord cell) { m_pressedButtonCell = cell; }
    int IndicatorRow() const { return m_indicatorRow; }
    bool NullIsFalse() const { return m_nullIsFalse; }
    void SetNullIsFalse(bool on) { m_nullIsFalse = on; }
    int FixedDataVectors() const { return m_fixedDataVectors; }
    void SetFixedDataVectors(int count) { m_fixedDataVectors = count; }
    bool ButtonPressed() const { return m_buttonPressed; }
    void SetButtonPressed(bool on) { m_buttonPressed = on; }
    TGridVectors *GridVectors() const;
    TExtendedTitles *ExtendedTitles() const;

    TKIVGridClickEvent OnCellClick;
    TKIVDrawColumnCellEvent OnDrawColumnCell;
    TKIVDrawTitleCellEvent OnDrawTitleCell;
    TKIVDrawIndicatorColumnEvent OnDrawIndicatorColumn;
    TNotifyEvent OnEditButtonClick;
    TNotifyEvent OnEllipsisClick;
    TKIVGridClickEvent OnTitleClick;
    TFirstMovedEvent OnVectorMoved;

    // The virtual questions and hooks, in their order.
    virtual bool VectorAcceptsKey(QChar key);
    virtual bool CanEditCurrent();
    virtual bool EditorAllowed();
    virtual void DoCellClick(TGridVector *vector);
    virtual void StoreEditText(const QString &text);
    virtual TColor GetCellTextColor(TGridVector *vector);
    virtual void ColVectorMoved(int fromLine, int toLine);
    virtual void DrawIndicatorCell(int recIndex, int position, TRect rect, TTextFormat *format);
    virtual void DrawTitleCell(TGridVector *vector, int col, int row, int recIndex, int position,
        TRect rect, TTextFormat *format, TGridDrawState state);
    virtual void DrawDataCell(TGridVector *vector, int col, int row, int recIndex, int position,
        const TRect &rect, TTextFormat *stateFormat, TGridDrawState state);
    virtual void DoDrawTitleCell(const TRect &rect, const QString &caption, TGridVector *vector);
    virtual void GetCellText(TGridVector *vector, QString &text);
    virtual void DoDrawColumnCell(
        const TRect &rect, int position, TGridVector *vector, TGridDrawState state);
    virtual bool VectorHasComboButton(int position);
    virtual void DoEditButtonClick();
    virtual void DoEllipsisClick();
    virtual int GetCurrentRecord();
    virtual int GetCurrentMaxLength();
    virtual int GetIndicatorKind();
    virtual int GetCurrentVectorPos();
    virtual bool UsesExtendedTitles();
    virtual bool IsDataActive() = 0;
    virtual bool IsRecordMoveKey(Word key);
    virtual bool CanEditVector(int position);
    virtual bool VectorHasButton(int position);
    virtual bool IsRecordSelected();
    virtual void RowVectorMoved(int from, int to);
    virtual void SetActiveRecord(int index);
    virtual void GotoVector(int position);
    virtual void DoTitleClick(TGridVector *vector);
    virtual bool CellCursorVisible();
    virtual void MoveVector(int from, int to);
    virtual bool SuppressHighlight();

    TGridVector *CurrentVector();
    void ShowEditor();
    void HideEditor();
    void MoveToCurrentRecord();
    void SyncCurrentRecord();
    bool EditTextChanged();
    void ApplyEditText();
    void InvalidateVectorLine(TGridVector *vector);
    virtual void InvalidateCurrentVecLine();
    int RowsHeight(int first, int last, bool withLines) const;
    int ColsWidth(int first, int last, bool withLines) const;

    // The button of a cell: pressed -1 forces it up, 0 takes it from PressedButtonCell, 1 down.
    void DrawEditButton(int col, int row, int pressed);
    void ReleaseEditButton(int x, int y);
    // The rightmost ButtonWidth pixels of the cell.
    TRect EditButtonRect(int col, int row) const;

    void KeyPress(QChar &key) override;

protected:
    explicit TSimpleGrid(TComponent *owner);

    void Init() override;
    TTextVectors *CreateVectors() override;
    void DrawCell(int col, int row, const TRect &rect, TGridDrawState state) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void HeaderClick(bool isColumn, int index) override;
    void ColRowMoved(bool isColumn, int fromIndex, int toIndex) override;
    QString GetEditMask(int col, int row) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    bool EditorIsReadOnly() override;
    bool EditorCanAcceptKey(QChar key) override;
    bool CanEditShow() override;
    int GetEditLimit() override;
    void TopLeftChanged() override;

    // The vector at a position, nil when none.
    TGridVector *VectorAt(int position) const;
    // The cell, vector position and record under a point (-1 each off the cells); answers
    // whether the point lies on that cell's button part.
    bool ButtonPartAt(int x, int y, int &col, int &row, int &position, int &record);

private:
    void drawExtendedTitle(TGridVector *vector, int col, int row, int recIndex, int position,
        TRect rect, TGridDrawState state);
    void repaintFrozen(int firstRow, int lastRow);
    // Whether the running paint pass draws that cell by itself.
    bool passDraws(int col, int row) const;
    bool onButtonPart(int col, int row, int x, int y) const;
    TGridVector *vectorOfCell(int col, int row) const;

    bool m_editingEnabled = true;
    bool m_defaultDrawing = true;
    bool m_defaultDrawingTitle = true;
    QString m_editText;
    int m_buttonWidth = 16;
    TGridCoord m_pressedButtonCell {-1, -1};
    int m_indicatorRow = -1;
    bool m_nullIsFalse = false;
    int m_fixedDataVectors = 0;
    bool m_buttonPressed = false;
};

} // namespace kiv
