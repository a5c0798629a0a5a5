#pragma once

#include "platform/classes/townedcollection.h"
#include "platform/db/dbtypes.h"
#include "platform/grids/tcustomgrid.h"
#include "platform/grids/tdbrecordlines.h"

#include <QString>

#include <memory>
#include <vector>

namespace kiv {

class TDataSet;
class TDataSource;
class TDBGrid;
class TField;

// The class library's data-grid options. Scoped, because the system's own grid options carry the
// same names with the same ordinals (0 to 12), so each name has one value in texts and scripts.
enum class TDBGridOption : int {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect,
};
KIV_ENUM_INFO(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize,
    dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete,
    dgCancelOnExit, dgMultiSelect)
KIV_SET(TDBGridOptions, TDBGridOption)

// $CFD: editing, titles, indicator, column resizing, both grid lines, tabs, a confirmed delete
// and cancelling an untouched insert on leaving.
inline constexpr TDBGridOptions kDefaultDBGridOptions = TDBGridOptions::fromBits(0xCFD);

// The title of a column: its caption, the field's display label unless one was given.
class TColumnTitle : public TPersistent
{
    KIV_CLASS(TColumnTitle, TPersistent)

public:
    static void describe(ClassBuilder<TColumnTitle> &c);

    QString Caption() const;
    void SetCaption(const QString &caption);
    bool CaptionStored() const { return m_captionAssigned; }
    void Assign(TPersistent *source) override;
    TPersistent *GetOwner() const override;

protected:
    explicit TColumnTitle(class TColumn *column)
        : m_column(column)
    { }

private:
    TColumn *m_column;
    QString m_caption;
    bool m_captionAssigned = false;
};

// A column of a data grid: the field it shows by name, its title, width, visibility and whether
// it refuses editing. Width and caption default to the field's until given.
class TColumn : public TCollectionItem
{
    KIV_CLASS(TColumn, TCollectionItem)

public:
    static void describe(ClassBuilder<TColumn> &c);

    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The data set's field of that name while the grid's data is active, else nil.
    TField *Field() const { return m_field; }
    TColumnTitle *Title() const { return m_title; }
    void SetTitle(TColumnTitle *title);
    int Width() const;
    void SetWidth(int width);
    bool WidthStored() const { return m_widthAssigned; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    TDBGrid *Grid() const;
    // The caption a title shows without one of its own.
    QString DefaultCaption() const;

    QString GetDisplayName() const override;
    void Assign(TPersistent *source) override;

protected:
    explicit TColumn(TCollection *collection);
    ~TColumn() override;

private:
    friend class TDBGrid;
    friend class TDBGridColumns;
    friend class TColumnTitle;

    QString m_fieldName;
    TField *m_field = nullptr;
    TColumnTitle *m_title;
    int m_width = 0;
    bool m_widthAssigned = false;
    bool m_visible = true;
    bool m_readOnly = false;
    // Made by the grid for a field while the columns follow the fields.
    bool m_automaticColumn = false;
};

// A grid's columns. Empty, or built by the grid itself, the collection follows the data set's
// visible fields and is not stored; a column added by code or by a form text makes the columns
// the grid's own.
class TDBGridColumns : public TOwnedCollection
{
    KIV_CLASS(TDBGridColumns, TOwnedCollection)

public:
    TColumn *Items(int index) const { return static_cast<TColumn *>(TCollection::Items(index)); }
    TColumn *Add() { return TCollection::Add<TColumn>(); }
    TDBGrid *Grid() const { return m_grid; }
    // True while the columns follow the data set's fields.
    bool Automatic() const { return m_automatic; }
    // Back to the fields of the data set.
    void RestoreDefaults();

protected:
    explicit TDBGridColumns(TDBGrid *grid);

    void Update(TCollectionItem *item) override;
    void Notify(TCollectionItem *item, TCollectionNotification action) override;

private:
    friend class TDBGrid;

    TDBGrid *m_grid;
    bool m_automatic = true;
    bool m_building = false;
};

// The bookmarks of the records selected in a grid with dgMultiSelect, kept in the data set's
// order.
class TBookmarkList
{
public:
    explicit TBookmarkList(TDBGrid *grid)
        : m_grid(grid)
    { }

    int Count() const { return int(m_items.size()); }
    const TBookmark &Items(int index) const { return m_items.at(std::size_t(index)); }
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool selected);
    bool Find(const TBookmark &bookmark, int &index) const;
    int IndexOf(const TBookmark &bookmark) const;
    bool Refresh();
    void Clear();
    // Deletes the selected records from the data set, then clears the list.
    void Delete();

private:
    TDataSet *dataSet() const;
    void changed();

    TDBGrid *m_grid;
    std::vector<TBookmark> m_items;
};

KIV_EVENT(TDrawColumnCellEvent, void(TObject *, TRect, int, TColumn *, TGridDrawState), "Sender",
    "Rect", "DataCol", "Column", "State")
KIV_EVENT(TDBGridClickEvent, void(TColumn *), "Column")

// The class library's data-aware grid on the base grid: one column per field of its columns (or
// per visible field of the data set), one line per record of its link's window, an indicator
// and a title line, editing in place through the data set, posting on a row move, Escape
// cancelling and Ctrl+Delete deleting the current record.
class TDBGrid : public TCustomGrid
{
    KIV_CLASS(TDBGrid, TCustomGrid)

public:
    static void describe(ClassBuilder<TDBGrid> &c);

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TDBGridColumns *Columns() const { return m_columns; }
    void SetColumns(TDBGridColumns *columns);
    TDBGridOptions Options() const { return m_dbOptions; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // The column shown in the current grid column: its index among the shown columns, and its
    // field; setting the field moves to the first shown column of that field.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    TField *SelectedField() const;
    void SetSelectedField(TField *field);
    TBookmarkList *SelectedRows() const { return m_selectedRows.get(); }
    // The columns shown, in order (the visible ones).
    int ShownColumnCount() const { return int(m_shown.size()); }
    TColumn *ShownColumn(int index) const;
    const TDBRecordLines &RecordLines() const { return m_lines; }
    // The link's window: the record index of a grid row and back; -1 outside it.
    int RecordOfRow(int row) const;
    // The grid's own drawing of a data cell, for OnDrawColumnCell handlers that draw over it.
    void DefaultDrawColumnCell(
        const TRect &rect, int dataCol, TColumn *column, TGridDrawState state);

    bool WantsKey(Word key, TShiftState shift) const override;
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

    TDrawColumnCellEvent OnDrawColumnCell;
    TDBGridClickEvent OnCellClick;
    TDBGridClickEvent OnTitleClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;

protected:
    explicit TDBGrid(TComponent *owner);
    ~TDBGrid() override;

    void DrawCell(int col, int row, const TRect &rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    void CellMoved(int oldCol, int oldRow) override;
    void ColRowMoved(bool isColumn, int fromIndex, int toIndex) override;
    void HeaderClick(bool isColumn, int index) override;
    void ColWidthsChanged() override;
    QString GetEditMask(int col, int row) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    bool EditorIsReadOnly() override;
    bool CanEditShow() override;
    int GetEditLimit() override;
    void ScrollBarAction(TScrollBarKind kind, int code, int position) override;
    void UpdateScrollRange() override;
    bool DoMouseWheelDown(TShiftState shift, TPoint point) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint point) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoExit() override;
    void DefineProperties(TFiler *filer) override;
    void Notification(TComponent *component, TOperation operation) override;
    void Loaded() override;
    void BoundsChanged() override;
    void ShowingChanged(bool showing) override;

private:
    class Link;
    friend class Link;
    friend class TColumn;
    friend class TDBGridColumns;
    friend class TBookmarkList;

    TDataSet *activeDataSet() const;
    int indicatorOffset() const;
    int titleOffset() const;
    // Columns and lines from the data set and the options; the current cell follows the record.
    void layoutChanged();
    void buildDefaultColumns();
    void updateRowCount();
    void syncCurrentRow();
    int fullyVisibleLines() const;
    int defaultWidthOf(const TColumn *column) const;
    void columnsChanged();
    bool canEditColumn(int col) const;
    bool canModifyData() const;
    // Writes the editor's text into the field when it holds a change.
    void writeEditText();
    void reloadEditor();
    void moveBy(int distance);
    void stepDown();
    void stepUp();
    void cancelEdits();
    void deleteCurrent();
    void insertRecord();
    void drawIndicator(const TRect &rect, int record);
    void toggleSelection(bool extend);

    // Link events.
    void linkActiveChanged();
    void linkDataSetChanged();
    void linkEditingChanged();
    void linkRecordChanged(TField *field);
    void linkUpdateData();
    void linkFocusControl(TField **field);

    std::unique_ptr<Link> m_link;
    TDBRecordLines m_lines;
    TDBGridColumns *m_columns;
    std::unique_ptr<TBookmarkList> m_selectedRows;
    std::vector<TColumn *> m_shown;
    TDBGridOptions m_dbOptions = kDefaultDBGridOptions;
    bool m_readOnly = false;
    // The editor holds a change not yet written to the field.
    bool m_editModified = false;
    QString m_editText;
    bool m_layingOut = false;
    bool m_syncing = false;
    bool m_inUpdateData = false;
    bool m_startingEdit = false;
    bool m_inColExit = false;
    bool m_barOwned = false;
    TGridCoord m_downCell;
};

} // namespace kiv
