#pragma once

#include "platform/forms/kernel/tcustomcontrol.h"
#include "platform/grids/gridtypes.h"
#include "platform/grids/tgridgeometry.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QPainter;
class QScrollBar;
class QWidget;

namespace kiv {

class GridScrollArea;

// Bit positions are the class library's: $68F is goFixedVertLine, goFixedHorzLine, goVertLine,
// goHorzLine, goColSizing, goColMoving, goEditing.
KIV_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
    goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs,
    goRowSelect, goAlwaysShowEditor, goThumbTracking)
KIV_SET(TGridOptions, TGridOption)
KIV_ENUM(TGridDrawStateEnum, gdSelected, gdFocused, gdFixed)
KIV_SET(TGridDrawState, TGridDrawStateEnum)
KIV_ENUM(TGridState, gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving)

// The scroll-bar action codes a grid's handler receives, for either bar.
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_ENDSCROLL = 8;

// A block of cells, both corners included.
struct TGridRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool contains(int col, int row) const
    {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
    friend bool operator==(const TGridRect &, const TGridRect &) = default;
};

// The range and position of a record bar: five positions (0 at the first record, 4 at the last,
// 2 between) for data sets without record numbers, the record number of the count otherwise.
struct TRecordBar
{
    int Min = 0;
    int Max = 4;
    int Position = 0;

    friend bool operator==(const TRecordBar &, const TRecordBar &) = default;
};
TRecordBar RecordBarFor(bool sequenced, int recNo, int recordCount, bool bof, bool eof);

KIV_EVENT(
    TSelectCellEvent, void(TObject *, int, int, bool &), "Sender", "ACol", "ARow", "CanSelect")
KIV_EVENT(TMovedEvent, void(TObject *, int, int), "Sender", "FromIndex", "ToIndex")

// The grid of the class library, our own: one scroll area whose viewport the grid paints cell by
// cell over a TGridGeometry, with an in-place line editor, keyboard and mouse navigation, line
// sizing and moving, and scroll bars whose actions descendants may take over.
//
// Painting is one pass clipped only to the viewport, in a fixed order: the data cells, then the
// fixed columns of the data rows, then the title rows, then the fixed corner; each block draws
// its grid lines first and its cells over them, so a cell may paint beyond its own rectangle
// (spans, merged titles) and later blocks cover what they own. DrawCellNow draws another cell at
// once with the same painter. Nothing in a pass asks for another pass.
class TCustomGrid : public TCustomControl
{
    KIV_CLASS(TCustomGrid, TCustomControl)

public:
    static void describe(ClassBuilder<TCustomGrid> &c);

    int ColCount() const { return m_geo.ColCount(); }
    void SetColCount(int count);
    int RowCount() const { return m_geo.RowCount(); }
    void SetRowCount(int count);
    int FixedCols() const { return m_geo.FixedCols(); }
    void SetFixedCols(int count);
    int FixedRows() const { return m_geo.FixedRows(); }
    void SetFixedRows(int count);
    int Col() const { return m_geo.Col(); }
    void SetCol(int col);
    int Row() const { return m_geo.Row(); }
    void SetRow(int row);
    int LeftCol() const { return m_geo.LeftCol(); }
    void SetLeftCol(int col);
    int TopRow() const { return m_geo.TopRow(); }
    void SetTopRow(int row);
    int VisibleColCount() const { return m_geo.VisibleColCount(); }
    int VisibleRowCount() const { return m_geo.VisibleRowCount(); }
    int ColWidths(int col) const { return m_geo.ColWidths(col); }
    void SetColWidths(int col, int width);
    int RowHeights(int row) const { return m_geo.RowHeights(row); }
    void SetRowHeights(int row, int height);
    int DefaultColWidth() const { return m_geo.DefaultColWidth(); }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return m_geo.DefaultRowHeight(); }
    void SetDefaultRowHeight(int height);
    int GridLineWidth() const { return m_geo.GridLineWidth(); }
    void SetGridLineWidth(int width);
    const TGridGeometry &Geometry() const { return m_geo; }

    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions options);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle bars);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    TColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(TColor color);
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool on);

    // The current cell, or the block from the anchor to it with goRangeSelect (the whole rows
    // with goRowSelect).
    TGridRect Selection() const;
    // The anchor goes to the top-left corner, the current cell to the bottom-right one.
    void SetSelection(const TGridRect &rect);

    // The cell in the viewport (without its grid lines); valid for cells scrolled out of view.
    TRect CellRect(int col, int row) const;
    TGridCoord MouseCoord(int x, int y) const;
    void MouseToCell(int x, int y, int &col, int &row) const;
    TRect ClientRect() const override;

    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateCol(int col);
    void InvalidateGrid();
    // Inside a paint pass draws the cell at once with the pass's painter (a cell already being
    // drawn further up is left alone); outside one paints it before returning.
    void DrawCellNow(int col, int row);
    // Scrolls the viewport's pixels, the fixed lines left in place (the uncovered part repaints
    // itself): fast scrolling of what the grid shows after the view moved by the distance.
    void ScrollDataArea(int dx, int dy);

    bool EditorMode() const { return m_editorMode; }
    void SetEditorMode(bool on);
    // Opens the editor over the current cell with its text selected, when CanEditShow allows.
    void ShowEditor();
    void HideEditor();
    // The line editor (nil before it was first shown); the grid places, fills and shows it.
    QLineEdit *InplaceEditor() const;
    bool InplaceEditorVisible() const;

    // The bar of that kind (nil without a widget).
    QScrollBar *ScrollBarOf(TScrollBarKind kind) const;
    // Takes the bar away from the grid's line counting: its range and position stay as given
    // until the next call (the record bar of the data grids).
    void SetScrollBarValues(TScrollBarKind kind, int min, int max, int page, int position);
    void ReleaseScrollBar(TScrollBarKind kind);

    // Where the mouse gesture that ended last was sizing lines (mouse-up handlers ask).
    TGridState GridState() const { return m_gridState; }
    bool WasSizing() const { return m_wasSizing; }

    bool WantsKey(Word key, TShiftState shift) const override;
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    bool widgetEvent(QObject *watched, QEvent *event) override;

    // The viewport's entry points (the scroll area calls them under the exception guard).
    void paintViewport(QPainter &painter, const QRect &dirty);
    void viewportResized();

    TNotifyEvent OnTopLeftChanged;
    // Published for the class library's forms; a plain grid has no rows to enter.
    TNotifyEvent OnRowEnter;
    TNotifyEvent OnRowExit;

protected:
    explicit TCustomGrid(TComponent *owner);
    ~TCustomGrid() override;

    // The cell's contents; the background of the default drawing is already there.
    virtual void DrawCell(int col, int row, const TRect &rect, TGridDrawState state);
    // Asked before the current cell moves there; false keeps it. May change the grid: the move
    // goes to the cell clamped to what the grid is afterwards.
    virtual bool SelectCell(int col, int row);
    // After the current cell moved (SelectCell allowed it), the old cell given.
    virtual void CellMoved(int oldCol, int oldRow);
    virtual void TopLeftChanged();
    virtual void ColRowMoved(bool isColumn, int fromIndex, int toIndex);
    virtual void HeaderClick(bool isColumn, int index);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();

    // The editor's hooks: its mask (the class library's syntax), the text it starts with, the
    // text after each change, and whether it may show, write and take a character.
    virtual QString GetEditMask(int col, int row);
    virtual QString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const QString &value);
    virtual bool EditorIsReadOnly();
    virtual bool EditorCanAcceptKey(QChar key);
    virtual bool CanEditShow();
    // 0: no limit.
    virtual int GetEditLimit();
    // Alt+Down in the editor: true when a drop-down was opened.
    virtual bool EditorDropDown();
    // Said by a descendant that moved the current cell to the pressed one before handing the
    // press on: the cell was not current when the press came, so the press opens no editor.
    void NotePressMovedCell(bool moved) { m_pressMovedCell = moved; }

    // A scroll-bar action as its SB code; the base moves the view by lines.
    virtual void ScrollBarAction(TScrollBarKind kind, int code, int position);
    // Sets both bars from the lines; descendants owning a bar set it through
    // SetScrollBarValues.
    virtual void UpdateScrollRange();
    // One wheel notch each; the base moves the current row. True when taken.
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint point);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint point);
    // The hint at a point of the viewport; empty for none.
    virtual QString GetHintAt(int x, int y);

    // Counts, fixed lines or sizes changed: bars, editor and the whole view follow.
    virtual void LayoutChanged();
    // The current cell moves (SelectCell first); the anchor follows unless extending a range.
    void FocusCell(int col, int row, bool moveAnchor);
    // Scrolls to the top-left cell (clamped); TopLeftChanged when it moved.
    void MoveTopLeft(int left, int top);
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);
    // The base's background and selection colours for a cell before DrawCell.
    void DrawCellBackground(const TRect &rect, TGridDrawState state);
    // A push-button or a combo box's drop-down button drawn by the style into the rectangle.
    void DrawButtonFrame(const TRect &rect, bool pressed);
    void DrawComboButton(const TRect &rect, bool pressed);
    bool GridFocused() const;
    bool Painting() const { return m_painting; }

    // Line sizes that differ from the defaults go to form texts as "ColWidths" and "RowHeights".
    void DefineProperties(TFiler *filer) override;
    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void DestroyWnd() override;
    void Loaded() override;
    void FontChanged() override;
    void ColorChanged() override;
    void BoundsChanged() override;
    void ShowingChanged(bool showing) override;
    bool clicksFromMouse() const override { return false; }
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    friend class GridScrollArea;

    // The widget and the geometry.
    GridScrollArea *area() const;
    QWidget *viewport() const;
    bool focusWithin(const QWidget *widget) const;
    void syncClientSize();
    void afterGeometryChange();

    // Invalidation and painting.
    TGridDrawState stateOf(int col, int row) const;
    void drawBlock(int firstCol, int lastCol, int firstRow, int lastRow, bool fixed);
    void drawLines(int firstCol, int lastCol, int firstRow, int lastRow, bool fixed);
    void drawOneCell(int col, int row, const QRect &cell);
    int lastShownLine(const TGridAxis &axis) const;
    QRect viewRectOf(int col, int row) const;
    void invalidateSelection(const TGridRect &rect);

    // The in-place editor.
    void placeEditor();
    void loadEditor();
    void editorTextChanged(const QString &text);
    bool editorWidgetEvent(QEvent *event);
    bool editorKeyEvent(QEvent *event);
    bool isEditorKey(Word key, TShiftState shift) const;
    void typeIntoEditor(QChar key);

    // Keys, mouse and wheel: widgetEvent routes each watched widget's events to its own router.
    bool viewportWidgetEvent(QEvent *event);
    bool areaWidgetEvent(QEvent *event);
    bool areaKeyPress(QKeyEvent *event);
    bool wheelEvent(QEvent *event);
    void moveCurrentBy(int dCol, int dRow, bool moveAnchor);
    void tabToCell(bool back);
    // What a press at the point would size, and its line.
    std::pair<TGridState, int> sizingAt(int x, int y) const;
    bool endLineMove(bool columns, TMouseButton button, TGridCoord cell);
    void updateHint(int x, int y);

    // The scroll bars.
    void barAction(TScrollBarKind kind, int action);
    void barReleased(TScrollBarKind kind);
    void barMouseReleased(TScrollBarKind kind);
    void applyScrollBarPolicy();
    void applyBarValues(TScrollBarKind kind);

    TGridGeometry m_geo;
    TGridOptions m_options;
    TScrollStyle m_scrollBars = ssBoth;
    TBorderStyle m_borderStyle = bsSingle;
    TColor m_fixedColor;
    bool m_defaultDrawing = true;
    TGridCoord m_anchor {1, 1};

    bool m_painting = false;
    QRect m_dirty;
    // What every cell of a pass asks: taken once per pass.
    struct PassState
    {
        bool focused = false;
        TGridRect selection;
        QColor fixed;
        QColor highlight;
        QColor window;
        QColor edge;
    } m_pass;
    bool m_lastPassFailed = false;
    std::vector<TGridCoord> m_drawingNow;

    // The viewport owns the editor; the pointer turns nil when the editor goes.
    QPointer<QLineEdit> m_editor;
    bool m_editorMode = false;
    bool m_loadingEditor = false;
    bool m_redeliveringKey = false;
    bool m_feedingEditor = false;

    struct BarState
    {
        bool owned = false;
        int min = 0;
        int max = 0;
        int page = 1;
        int position = 0;
        bool actionSincePress = false;
    };
    BarState m_bars[2];
    bool m_syncingBars = false;
    int m_wheelRest = 0;

    TGridState m_gridState = gsNormal;
    bool m_wasSizing = false;
    int m_sizingIndex = -1;
    int m_sizingStart = 0;
    int m_sizingOrigin = 0;
    int m_moveFrom = -1;
    bool m_moveStarted = false;
    QPoint m_pressPoint;
    TGridCoord m_pressCell;
    bool m_pressMovedCell = false;
    // The last plain press opened the editor.
    bool m_editorByPress = false;
    // Presses the editor took since the last press on the grid itself.
    int m_editorPresses = 0;
    QPoint m_lastHintPoint {-1, -1};
};

} // namespace kiv
