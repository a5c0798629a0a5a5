/*
 * Shows the records of a data set as grid rows and edits them in place, holding no records itself.
 * Link passes data-set events to the grid, which then rebuilds its columns, counts its rows or
 * moves its current row. Keys, clicks and the vertical bar work the other way: they move the data
 * set, and the grid follows through those events. Typed text waits in m_editText, marked by
 * m_editModified, until the link asks for it and writeEditText puts it into the field. Scoped
 * flags such as m_syncing and m_layingOut keep the two directions from calling each other in
 * circles.
 */
#include "platform/grids/tdbgrid.h"

#include "platform/db/tdatalink.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace kiv {

namespace {

constexpr int kIndicatorWidth = 11;

// Sets a flag for a scope, restoring the old value even when an error passes.
class FlagScope
{
public:
    explicit FlagScope(bool &flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    // The old value and not false is restored, so scopes can nest: an inner one on a flag already
    // set leaves it set for the outer one.
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

// Translates the options the base grid understands; the others, such as titles, indicator and
// multiple selection, are read from m_dbOptions where they matter. Selecting whole rows rules out
// the editor, so both editing options are dropped with it.
TGridOptions baseOptionsOf(TDBGridOptions options)
{
    TGridOptions base;
    const bool rowSelect = options.contains(TDBGridOption::dgRowSelect);
    if (options.contains(TDBGridOption::dgEditing) && !rowSelect)
        base.include(goEditing);
    if (options.contains(TDBGridOption::dgAlwaysShowEditor) && !rowSelect)
        base.include(goAlwaysShowEditor);
    if (options.contains(TDBGridOption::dgColumnResize)) {
        base.include(goColSizing);
        base.include(goColMoving);
    }
    if (options.contains(TDBGridOption::dgColLines)) {
        base.include(goVertLine);
        base.include(goFixedVertLine);
    }
    if (options.contains(TDBGridOption::dgRowLines)) {
        base.include(goHorzLine);
        base.include(goFixedHorzLine);
    }
    if (options.contains(TDBGridOption::dgTabs))
        base.include(goTabs);
    if (rowSelect)
        base.include(goRowSelect);
    return base;
}

// A null data set counts as not editing, so the result of activeDataSet() can be passed without a
// test.
bool isEditState(const TDataSet *dataSet)
{
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

} // namespace

// The grid's link: every data-set event becomes a step of the grid.
class TDBGrid::Link : public TDataLink
{
public:
    explicit Link(TDBGrid *grid)
        : m_grid(grid)
    { }

protected:
    void ActiveChanged() override { m_grid->linkActiveChanged(); }
    void DataSetChanged() override { m_grid->linkDataSetChanged(); }
    // The distance is ignored: a scroll recounts the rows and finds the current one afresh, just
    // as a change does.
    void DataSetScrolled(int) override { m_grid->linkDataSetChanged(); }
    void EditingChanged() override { m_grid->linkEditingChanged(); }
    void LayoutChanged() override
    {
        // The grid lays itself out before the base link takes its own step.
        m_grid->layoutChanged();
        TDataLink::LayoutChanged();
    }
    void RecordChanged(TField *field) override { m_grid->linkRecordChanged(field); }
    void UpdateData() override { m_grid->linkUpdateData(); }
    void FocusControl(TField **field) override { m_grid->linkFocusControl(field); }

private:
    TDBGrid *m_grid;
};

void TDBGrid::describe(ClassBuilder<TDBGrid> &c)
{
    // The grid sizes itself from its columns and its link's window.
    c.inheritedProp(QStringLiteral("ColCount")).stored(false);
    c.inheritedProp(QStringLiteral("RowCount")).stored(false);
    c.inheritedProp(QStringLiteral("FixedCols")).stored(false);
    c.inheritedProp(QStringLiteral("FixedRows")).stored(false);
    // Automatic columns are left out of the stored form because the fields of the data set bring
    // them back.
    c.prop(QStringLiteral("Columns"), &TDBGrid::Columns, &TDBGrid::SetColumns)
        .stored([](TDBGrid &grid) { return !grid.Columns()->Automatic(); });
    c.prop(QStringLiteral("DataSource"), &TDBGrid::DataSource, &TDBGrid::SetDataSource);
    c.prop(QStringLiteral("Options"), &TDBGrid::Options, &TDBGrid::SetOptions)
        .defaultValue(kDefaultDBGridOptions);
    c.prop(QStringLiteral("ReadOnly"), &TDBGrid::ReadOnly, &TDBGrid::SetReadOnly)
        .defaultValue(false);
    c.prop(QStringLiteral("OnCellClick"), &TDBGrid::OnCellClick);
    c.prop(QStringLiteral("OnColEnter"), &TDBGrid::OnColEnter);
    c.prop(QStringLiteral("OnColExit"), &TDBGrid::OnColExit);
    c.prop(QStringLiteral("OnDrawColumnCell"), &TDBGrid::OnDrawColumnCell);
    c.prop(QStringLiteral("OnTitleClick"), &TDBGrid::OnTitleClick);
}

// m_lines is built from the pointer held by m_link, so m_link has to stay declared before it:
// members are initialised in the order of their declaration.
TDBGrid::TDBGrid(TComponent *owner)
    : TCustomGrid(owner)
    , m_link(std::make_unique<Link>(this))
    , m_lines(m_link.get())
    , m_columns(TDBGridColumns::Create(this))
    , m_selectedRows(std::make_unique<TBookmarkList>(this))
{
    // The base's method is named outright, since the grid's own SetOptions returns early for
    // options equal to m_dbOptions.
    TCustomGrid::SetOptions(baseOptionsOf(m_dbOptions));
    layoutChanged();
}

TDBGrid::~TDBGrid()
{
    // The link is detached while the columns and the selection still exist, because letting go of
    // the source can call back into the grid. m_shown holds bare pointers to the columns, so it is
    // emptied before they are freed.
    m_link->SetDataSource(nullptr);
    m_shown.clear();
    m_columns->Free();
}

// Binding

TDataSource *TDBGrid::DataSource() const
{
    return m_link->DataSource();
}

// Null detaches the grid. The selected rows are bookmarks into the old data and are dropped first.
// The free notification moves from the old source to the new one, so that Notification hears when
// the bound source goes away.
void TDBGrid::SetDataSource(TDataSource *source)
{
    if (source == m_link->DataSource())
        return;
    m_selectedRows->Clear();
    if (TDataSource *old = m_link->DataSource())
        old->RemoveFreeNotification(this);
    m_link->SetDataSource(source);
    if (source)
        source->FreeNotification(this);
    linkActiveChanged();
}

// The data set only while the link is active, otherwise null; the methods that move or edit use
// this null as their test for having no data to work on.
TDataSet *TDBGrid::activeDataSet() const
{
    return m_link->Active() ? m_link->DataSet() : nullptr;
}

void TDBGrid::Notification(TComponent *component, TOperation operation)
{
    TCustomGrid::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == m_link->DataSource()) {
        SetDataSource(nullptr);
        return;
    }
    bool unbound = false;
    // A freed field may be shown by several columns, so the search goes on after the first hit.
    // The pointer is cleared here because painting would otherwise read through it.
    for (int i = 0; i < m_columns->Count(); ++i) {
        TColumn *column = m_columns->Items(i);
        if (column->m_field == component) {
            column->m_field = nullptr;
            unbound = true;
        }
    }
    if (unbound && !ComponentState().contains(csDestroying))
        Invalidate();
}

void TDBGrid::SetColumns(TDBGridColumns *columns)
{
    m_columns->Assign(columns);
}

void TDBGrid::SetOptions(TDBGridOptions options)
{
    if (options == m_dbOptions)
        return;
    // Stored before the steps below, since layoutChanged reads the indicator and title offsets
    // from it.
    m_dbOptions = options;
    if (!options.contains(TDBGridOption::dgMultiSelect))
        m_selectedRows->Clear();
    TCustomGrid::SetOptions(baseOptionsOf(options));
    layoutChanged();
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (readOnly && EditorMode())
        HideEditor();
}

// The number of grid columns before the first data column. With the indicator shown, grid column 3
// is m_shown[2]; without it, m_shown[3].
int TDBGrid::indicatorOffset() const
{
    return m_dbOptions.contains(TDBGridOption::dgIndicator) ? 1 : 0;
}

int TDBGrid::titleOffset() const
{
    return m_dbOptions.contains(TDBGridOption::dgTitles) ? 1 : 0;
}

// Null for an index outside the shown columns. The indicator column comes out as index -1 and so
// needs no test of its own.
TColumn *TDBGrid::ShownColumn(int index) const
{
    return index >= 0 && index < int(m_shown.size()) ? m_shown[std::size_t(index)] : nullptr;
}

// -1 when the current cell belongs to no column. That happens even in the data area: with no
// column shown the grid keeps one blank data column.
int TDBGrid::SelectedIndex() const
{
    const int index = Col() - indicatorOffset();
    return index >= 0 && index < int(m_shown.size()) ? index : -1;
}

void TDBGrid::SetSelectedIndex(int index)
{
    if (index >= 0 && index < int(m_shown.size()))
        SetCol(index + indicatorOffset());
}

TField *TDBGrid::SelectedField() const
{
    const TColumn *column = ShownColumn(SelectedIndex());
    return column ? column->Field() : nullptr;
}

void TDBGrid::SetSelectedField(TField *field)
{
    if (!field)
        return;
    // The first shown column of the field is taken; a field that is not shown leaves the selection
    // where it is.
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i]->Field() == field) {
            SetSelectedIndex(int(i));
            return;
        }
    }
}

// The index counts inside the link's window of records, not in the whole data set. With titles,
// row 3 is record 2, or -1 if the link holds only two records; -1 also stands for the title row.
int TDBGrid::RecordOfRow(int row) const
{
    const int record = row - titleOffset();
    if (record < 0 || !m_link->Active() || record >= m_link->RecordCount())
        return -1;
    return record;
}

// Layout

// The visible fields of the data set become the columns unless the columns are the grid's own.
// Columns that already show those fields in that order stay, with the widths dragged on them.
void TDBGrid::buildDefaultColumns()
{
    std::vector<TField *> fields;
    if (TDataSet *dataSet = activeDataSet()) {
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            TField *field = dataSet->Fields(i);
            if (field->Visible())
                fields.push_back(field);
        }
    }
    // The test compares the number of columns and then the field names in order, so one hidden,
    // added or moved field is enough for a rebuild. Without an active data set the list of fields
    // is empty and the columns are cleared.
    bool same = int(fields.size()) == m_columns->Count();
    for (std::size_t i = 0; same && i < fields.size(); ++i)
        same = m_columns->Items(int(i))->FieldName() == fields[i]->FieldName();
    if (same)
        return;
    // Declared before BeginUpdate, so the flag is still up when EndUpdate runs. m_shown is emptied
    // because it points at the columns about to be cleared.
    FlagScope building(m_columns->m_building);
    m_shown.clear();
    m_columns->BeginUpdate();
    try {
        m_columns->Clear();
        for (TField *field : fields) {
            TColumn *column = m_columns->Add();
            column->m_fieldName = field->FieldName();
            column->m_automaticColumn = true;
        }
    } catch (...) {
        // Keeps BeginUpdate and EndUpdate paired when adding a column fails.
        m_columns->EndUpdate();
        throw;
    }
    m_columns->EndUpdate();
}

// The full rebuild: columns, their fields, fixed lines, widths, rows, current row and bar. Setting
// these calls back into the grid, and m_layingOut makes such nested calls return. While loading it
// does nothing, because Loaded runs it at the end.
void TDBGrid::layoutChanged()
{
    if (m_layingOut || ComponentState().contains(csLoading)
        || ComponentState().contains(csDestroying))
        return;
    FlagScope layingOut(m_layingOut);
    if (m_columns->Automatic())
        buildDefaultColumns();
    TDataSet *dataSet = activeDataSet();
    m_shown.clear();
    for (int i = 0; i < m_columns->Count(); ++i) {
        TColumn *column = m_columns->Items(i);
        // Fields are looked up by name at each layout. A column whose name finds no field stays
        // shown, only without a field.
        TField *field = dataSet ? dataSet->FindField(column->FieldName()) : nullptr;
        // Asked for only when the field is a new one, so that Notification can clear the pointer
        // if the field is freed.
        if (field && field != column->m_field)
            field->FreeNotification(this);
        column->m_field = field;
        if (column->Visible())
            m_shown.push_back(column);
    }
    // With the indicator and no shown column the grid gets 1 + 1 = 2 columns: the indicator and a
    // blank one.
    const int fixedCols = indicatorOffset();
    const int fixedRows = titleOffset();
    // Counts before fixed lines, so that there is always a line beyond the fixed ones.
    SetColCount(fixedCols + std::max<int>(1, int(m_shown.size())));
    SetFixedCols(fixedCols);
    // Raised only when there is no row below the titles yet; the true number follows in
    // updateRowCount.
    if (RowCount() <= fixedRows)
        SetRowCount(fixedRows + 1);
    SetFixedRows(fixedRows);
    if (fixedCols > 0)
        SetColWidths(0, kIndicatorWidth);
    for (std::size_t i = 0; i < m_shown.size(); ++i)
        SetColWidths(fixedCols + int(i), m_shown[i]->Width());
    if (m_shown.empty())
        SetColWidths(fixedCols, DefaultColWidth());
    // The order matters: the current row is limited by the row count, and the repaint is asked for
    // once both are settled.
    updateRowCount();
    syncCurrentRow();
    UpdateScrollRange();
    Invalidate();
}

void TDBGrid::columnsChanged()
{
    layoutChanged();
}

// The wider of data and title. A display width of 10 with a "0" of 7 pixels gives 10 * 7 + 4 = 74,
// which wins over a title of 50 + 4. The font is set first because the canvas measures with
// whatever font it holds.
int TDBGrid::defaultWidthOf(const TColumn *column) const
{
    const TField *field = column->Field();
    if (!field)
        return DefaultColWidth();
    TCanvas *canvas = Canvas();
    canvas->SetFont(Font());
    const int dataWidth = field->DisplayWidth() * canvas->TextWidth(QStringLiteral("0")) + 4;
    const int titleWidth = canvas->TextWidth(column->Title()->Caption()) + 4;
    return std::max(dataWidth, titleWidth);
}

// The record lines that fit whole below the titles, every line of the default height.
int TDBGrid::fullyVisibleLines() const
{
    const int line = GridLineWidth();
    int available = ClientRect().Height();
    for (int row = 0; row < titleOffset(); ++row)
        available -= RowHeights(row) + line;
    const int step = DefaultRowHeight() + line;
    // The line under the last row may fall outside the view, so one line width is added before
    // dividing. With 188 pixels left and rows of 20 + 1, 189 / 21 gives 9 where 188 / 21 would
    // give 8. The result is at least 1, even in a grid too low for a row.
    return step > 0 ? std::max(1, (available + line) / step) : 1;
}

void TDBGrid::updateRowCount()
{
    // The number that fits is only the request; the answer of m_lines sets the number of rows.
    const int lines = m_lines.UpdateRowCount(fullyVisibleLines());
    const int rows = titleOffset() + lines;
    if (RowCount() != rows)
        SetRowCount(rows);
}

// The current row follows the active record; the move asks nothing of the data set.
void TDBGrid::syncCurrentRow()
{
    if (!m_link->Active())
        return;
    const int record = m_lines.CurrentRecord();
    if (record < 0)
        return;
    // Held to the last row in case the record lies beyond the rows the grid has now.
    const int row = std::min(titleOffset() + record, RowCount() - 1);
    if (row == Row() || row < FixedRows())
        return;
    // With the flag up SelectCell accepts at once. Otherwise it would take this for a user's move,
    // write back the text and move the data set a second time.
    FlagScope syncing(m_syncing);
    SetRow(row);
}

void TDBGrid::Loaded()
{
    TCustomGrid::Loaded();
    layoutChanged();
}

void TDBGrid::BoundsChanged()
{
    TCustomGrid::BoundsChanged();
    // A new height changes how many records fit, but not the columns, so the lighter steps are
    // enough here.
    if (m_link->Active()) {
        updateRowCount();
        syncCurrentRow();
        UpdateScrollRange();
    }
}

void TDBGrid::ShowingChanged(bool showing)
{
    TCustomGrid::ShowingChanged(showing);
    if (showing)
        layoutChanged();
}

// Column widths dragged in the titles go to the columns; the grid stores nothing of its own.
void TDBGrid::ColWidthsChanged()
{
    const int offset = indicatorOffset();
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        const int width = ColWidths(offset + int(i));
        // Equal widths are passed over, so only columns that were really resized are written to.
        if (m_shown[i]->Width() != width)
            m_shown[i]->SetWidth(width);
    }
    TCustomGrid::ColWidthsChanged();
}

void TDBGrid::DefineProperties(TFiler *filer)
{
    // Calls TCustomControl and passes TCustomGrid by, so whatever that class defines for the
    // stream is left out.
    TCustomControl::DefineProperties(filer);
}

// Takes grid indexes and passes the move on to the columns or fields. A row move, or one that
// touches the indicator, has no column at one end and only lays the grid out again.
void TDBGrid::ColRowMoved(bool isColumn, int fromIndex, int toIndex)
{
    const int offset = indicatorOffset();
    // Grid positions count shown columns only, so the move below uses the target's own index. With
    // the first column hidden, the second shown column has index 2 in the list, not 1.
    TColumn *moved = isColumn ? ShownColumn(fromIndex - offset) : nullptr;
    TColumn *target = isColumn ? ShownColumn(toIndex - offset) : nullptr;
    if (!moved || !target) {
        layoutChanged();
        return;
    }
    // Automatic columns follow the fields: the field moves, and the columns with it.
    if (m_columns->Automatic() && moved->Field() && target->Field())
        moved->Field()->SetIndex(target->Field()->Index());
    else
        moved->SetIndex(target->Index());
    layoutChanged();
}

// Link events

void TDBGrid::linkActiveChanged()
{
    if (ComponentState().contains(csDestroying))
        return;
    if (!m_link->Active()) {
        // With the data closed there is no record left to take pending text or to match a
        // bookmark, so both are dropped and the editor closes before the new layout.
        m_selectedRows->Clear();
        m_editModified = false;
        if (EditorMode())
            HideEditor();
    }
    layoutChanged();
}

// The lighter answer to an event: rows, current row and bar are refreshed, the columns stay.
// During a layout it does nothing, as layoutChanged ends with the same steps.
void TDBGrid::linkDataSetChanged()
{
    if (m_layingOut || ComponentState().contains(csDestroying))
        return;
    updateRowCount();
    syncCurrentRow();
    // While writeEditText is storing the text, the events it causes must not reload the editor. At
    // other times the record under the editor may have changed, so typed text is given up and the
    // field is read again.
    if (!m_inUpdateData) {
        m_editModified = false;
        if (EditorMode())
            reloadEditor();
    }
    UpdateScrollRange();
    Invalidate();
}

// Once editing has ended no typed text is pending. Only the indicator column is repainted, because
// its mark is what shows the state.
void TDBGrid::linkEditingChanged()
{
    if (!m_link->Editing())
        m_editModified = false;
    if (indicatorOffset() > 0)
        InvalidateCol(0);
}

void TDBGrid::linkRecordChanged(TField *field)
{
    if (ComponentState().contains(csDestroying))
        return;
    InvalidateRow(Row());
    // Edit() called for the first typed character reports a record change too; a reload at that
    // moment would replace the character with the old text.
    if (m_startingEdit || m_inUpdateData || !EditorMode())
        return;
    // Null stands for the record as a whole. A change to another field leaves the text being typed
    // alone.
    if (!field || field == SelectedField()) {
        m_editModified = false;
        reloadEditor();
    }
}

void TDBGrid::linkUpdateData()
{
    writeEditText();
}

void TDBGrid::linkFocusControl(TField **field)
{
    if (!field || !*field)
        return;
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i]->Field() != *field)
            continue;
        SetSelectedIndex(int(i));
        // Clearing the caller's pointer marks the request as met. A grid that cannot take the
        // focus still selects the column but leaves the pointer set.
        if (CanFocus()) {
            *field = nullptr;
            SetFocus();
        }
        return;
    }
}

// Editing

bool TDBGrid::canModifyData() const
{
    const TDataSet *dataSet = activeDataSet();
    return dataSet && !m_readOnly && !m_link->ReadOnly() && dataSet->CanModify();
}

// The column, its field, the dgEditing option and the data set must all allow the change; the
// indicator and a column without a field fail at the first tests.
bool TDBGrid::canEditColumn(int col) const
{
    const TColumn *column = ShownColumn(col - indicatorOffset());
    return column && !column->ReadOnly() && column->Field() && column->Field()->CanModify()
        && m_dbOptions.contains(TDBGridOption::dgEditing) && canModifyData();
}

bool TDBGrid::CanEditShow()
{
    if (m_dbOptions.contains(TDBGridOption::dgRowSelect) || !canEditColumn(Col()))
        return false;
    const TDataSource *source = DataSource();
    // The editor opens if the record is already in edit or if typing is allowed to start the edit
    // by itself.
    return m_link->Editing() || (source && source->AutoEdit());
}

bool TDBGrid::EditorIsReadOnly()
{
    return !canEditColumn(Col());
}

QString TDBGrid::GetEditMask(int col, int)
{
    const TColumn *column = ShownColumn(col - indicatorOffset());
    return column && column->Field() ? column->Field()->EditMask() : QString();
}

int TDBGrid::GetEditLimit()
{
    const TField *field = SelectedField();
    if (!field)
        return 0;
    // Only the character types give their Size as a limit; other types and a missing field give 0.
    switch (field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
        return field->Size();
    default:
        return 0;
    }
}

QString TDBGrid::GetEditText(int col, int)
{
    const TColumn *column = ShownColumn(col - indicatorOffset());
    // Text just loaded counts as unchanged, so opening the editor and leaving it writes nothing to
    // the field.
    m_editModified = false;
    m_editText = column && column->Field() ? column->Field()->Text() : QString();
    return m_editText;
}

// Every change of the editor's text: the first puts the data set into edit; the text reaches
// the field when the link writes back (a move, Enter, leaving the grid).
void TDBGrid::SetEditText(int, int, const QString &value)
{
    m_editText = value;
    if (!m_link->Editing()) {
        // Raised for the length of Edit() only, so that linkRecordChanged leaves the editor's new
        // text alone.
        FlagScope starting(m_startingEdit);
        m_link->Edit();
    }
    // If the data set refused to go into edit, the text is not counted as a pending change and
    // will not be written.
    m_editModified = m_link->Editing();
}

void TDBGrid::writeEditText()
{
    if (!m_editModified)
        return;
    TField *field = SelectedField();
    // Without a field or an edit in progress there is nowhere to put the text, so the pending mark
    // is dropped.
    if (!field || !isEditState(activeDataSet())) {
        m_editModified = false;
        return;
    }
    FlagScope updating(m_inUpdateData);
    // A refused text leaves the change in the editor, so that it can be mended.
    field->SetText(m_editText);
    // Reached only when SetText did not throw; after a refusal the mark stays set, while the scope
    // above still lowers its own flag.
    m_editModified = false;
}

void TDBGrid::reloadEditor()
{
    if (EditorMode())
        ShowEditor();
}

// Moves

void TDBGrid::moveBy(int distance)
{
    if (TDataSet *dataSet = activeDataSet())
        dataSet->MoveBy(distance);
}

// Down past the last record appends one when the grid may edit; an untouched appended record
// stays where it is.
void TDBGrid::stepDown()
{
    TDataSet *dataSet = activeDataSet();
    if (!dataSet)
        return;
    if (dataSet->State() == dsInsert && !dataSet->Modified() && !m_editModified)
        return;
    dataSet->Next();
    // Eof is tested after Next, so a record is appended only when the step ran into the end. The
    // test for dsBrowse keeps an edit still in progress from being followed by an append.
    if (dataSet->Eof() && dataSet->State() == dsBrowse && canModifyData()
        && m_dbOptions.contains(TDBGridOption::dgEditing))
        dataSet->Append();
}

// Up from an untouched inserted record drops it.
void TDBGrid::stepUp()
{
    TDataSet *dataSet = activeDataSet();
    if (!dataSet)
        return;
    // Text typed but not yet in the field counts as a touch as well, since Modified() cannot know
    // of it.
    if (dataSet->State() == dsInsert && !dataSet->Modified() && !m_editModified) {
        dataSet->Cancel();
        return;
    }
    dataSet->Prior();
}

void TDBGrid::cancelEdits()
{
    // Cleared before Cancel, so that nothing set off by the cancel can write the abandoned text
    // into the field.
    m_editModified = false;
    TDataSet *dataSet = activeDataSet();
    if (isEditState(dataSet))
        dataSet->Cancel();
    if (EditorMode()) {
        if (m_dbOptions.contains(TDBGridOption::dgAlwaysShowEditor))
            reloadEditor();
        else
            HideEditor();
    }
}

void TDBGrid::insertRecord()
{
    TDataSet *dataSet = activeDataSet();
    if (!dataSet || !canModifyData() || !m_dbOptions.contains(TDBGridOption::dgEditing))
        return;
    dataSet->Insert();
}

void TDBGrid::deleteCurrent()
{
    TDataSet *dataSet = activeDataSet();
    if (!dataSet || !canModifyData())
        return;
    // A record being inserted can be dropped even when the data set holds no other.
    if (dataSet->IsEmpty() && dataSet->State() != dsInsert)
        return;
    // The bookmarks count only from two upwards; with one record selected it is the current record
    // that is deleted.
    const bool many
        = m_dbOptions.contains(TDBGridOption::dgMultiSelect) && m_selectedRows->Count() > 1;
    if (m_dbOptions.contains(TDBGridOption::dgConfirmDelete)
        && MessageDlg(many ? QStringLiteral("Удалить все выбранные записи?")
                           : QStringLiteral("Удалить запись?"),
               mtConfirmation, {mbYes, mbNo})
            != mrYes)
        return;
    if (many)
        m_selectedRows->Delete();
    else
        dataSet->Delete();
}

// Escape cancels the record being edited even with the editor closed, before a dialog's Cancel.
bool TDBGrid::WantsKey(Word key, TShiftState shift) const
{
    if (key == VK_ESCAPE && (m_editModified || isEditState(activeDataSet())))
        return true;
    return TCustomGrid::WantsKey(key, shift);
}

// Works in two steps: first it decides whether the key belongs to the data set, then it runs the
// control's handler and acts. Without an active data set the keys go to the base grid.
void TDBGrid::KeyDown(Word &key, TShiftState shift)
{
    TDataSet *dataSet = activeDataSet();
    const bool ctrl = shift.contains(ssCtrl);
    const bool plain = !ctrl && !shift.contains(ssAlt) && !shift.contains(ssShift);
    const bool rowSelect = m_dbOptions.contains(TDBGridOption::dgRowSelect);
    bool mine = false;
    if (dataSet) {
        switch (key) {
        case VK_DELETE:
            mine = ctrl && !shift.contains(ssAlt);
            break;
        case VK_INSERT:
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
            mine = plain;
            break;
        case VK_HOME:
        case VK_END:
            // Home and End alone stay with the base grid, unless rows are selected whole; then, as
            // with Ctrl, they go to the first and last record.
            mine = (ctrl || rowSelect) && !shift.contains(ssAlt);
            break;
        case VK_ESCAPE:
            mine = m_editModified || isEditState(dataSet);
            break;
        case VK_TAB:
            // Past the row's end Tab goes on to the next record (Shift+Tab to the previous).
            mine = m_dbOptions.contains(TDBGridOption::dgTabs) && !ctrl && !shift.contains(ssAlt)
                && (shift.contains(ssShift) ? Col() == FixedCols() : Col() == ColCount() - 1);
            break;
        default:
            break;
        }
    }
    if (!mine) {
        TCustomGrid::KeyDown(key, shift);
        return;
    }
    // The control's own handler first, as the base does for the keys it moves by.
    TCustomControl::KeyDown(key, shift);
    // The handler can swallow a key by setting it to 0.
    if (key == 0)
        return;
    const int page = std::max(1, VisibleRowCount());
    switch (key) {
    case VK_DELETE:
        deleteCurrent();
        break;
    case VK_INSERT:
        insertRecord();
        break;
    case VK_UP:
        stepUp();
        break;
    case VK_DOWN:
        stepDown();
        break;
    case VK_PRIOR:
        moveBy(-page);
        break;
    case VK_NEXT:
        moveBy(page);
        break;
    case VK_HOME:
        dataSet->First();
        break;
    case VK_END:
        dataSet->Last();
        break;
    case VK_ESCAPE:
        cancelEdits();
        break;
    case VK_TAB:
        // Tab goes on at the first data column of the next record, Shift+Tab at the last column of
        // the previous one.
        if (shift.contains(ssShift)) {
            stepUp();
            SetCol(ColCount() - 1);
        } else {
            stepDown();
            SetCol(FixedCols());
        }
        break;
    default:
        break;
    }
    key = 0;
}

// Enter closing the editor writes its text to the field; the record stays in edit.
void TDBGrid::KeyPress(QChar &key)
{
    // UpdateRecord comes back through the link's UpdateData to writeEditText. It runs before the
    // base sees the key, while the editor still holds the text.
    if (key == u'\r' && EditorMode() && m_editModified && m_link->Editing())
        m_link->UpdateRecord();
    TCustomGrid::KeyPress(key);
}

// A move to another line moves the data set (posting what was edited); a move to another
// column writes the editor's text back first and tells OnColExit.
bool TDBGrid::SelectCell(int col, int row)
{
    // A move made by syncCurrentRow follows the data set, so it is accepted without write-back,
    // events or another move.
    if (m_syncing)
        return true;
    if (!TCustomGrid::SelectCell(col, row))
        return false;
    if (col != Col()) {
        // Written while Col() is still the old column, because writeEditText finds its field
        // through the current column. A refused text throws here, and the move does not take
        // place.
        if (m_editModified && m_link->Editing())
            m_link->UpdateRecord();
        // Keeps a handler that changes the column itself from being called again for its own move.
        if (!m_inColExit) {
            FlagScope exiting(m_inColExit);
            const int before = Col();
            OnColExit(this);
            // The handler moved elsewhere: that move wins.
            if (Col() != before)
                return false;
        }
    }
    if (row != Row() && m_link->Active()) {
        // The distance is counted in records of the link's window: with titles, row 5 is record 4,
        // and from active record 2 the data set moves by +2.
        const int record = row - titleOffset();
        const int current = m_link->ActiveRecord();
        if (record != current)
            moveBy(record - current);
    }
    return true;
}

void TDBGrid::CellMoved(int oldCol, int)
{
    // OnColEnter comes after the move, when Col() is already the new column; a move within the
    // column does not raise it.
    if (oldCol != Col())
        OnColEnter(this);
}

// Leaving the grid: an untouched insert is dropped with dgCancelOnExit, anything else typed is
// written to the field; a refused text brings the focus back.
void TDBGrid::DoExit()
{
    TDataSet *dataSet = activeDataSet();
    if (dataSet) {
        try {
            if (m_dbOptions.contains(TDBGridOption::dgCancelOnExit) && dataSet->State() == dsInsert
                && !dataSet->Modified() && !m_editModified)
                dataSet->Cancel();
            else if (m_editModified && m_link->Editing())
                m_link->UpdateRecord();
        } catch (...) {
            // The error goes on to the caller after the focus is back, so the base's DoExit does
            // not run for an exit that failed.
            if (CanFocus())
                SetFocus();
            throw;
        }
    }
    TCustomGrid::DoExit();
}

// Scrolling moves the data set; the bar shows the record's place.

void TDBGrid::UpdateScrollRange()
{
    // The base sets the horizontal bar here, and the vertical one too as long as it is not owned.
    TCustomGrid::UpdateScrollRange();
    if (!activeDataSet()) {
        if (m_barOwned) {
            // Lowered first because ReleaseScrollBar calls UpdateScrollRange in turn; with the
            // flag down that call does not release the bar again.
            m_barOwned = false;
            ReleaseScrollBar(sbVertical);
        }
        return;
    }
    const TRecordBar bar = m_lines.RecordBar();
    m_barOwned = true;
    SetScrollBarValues(sbVertical, bar.Min, bar.Max, 1, bar.Position);
}

// Moves the data set and not the rows; the grid follows through linkDataSetChanged. Codes without
// a case do nothing, so dragging the thumb changes the record only when it is let go. The
// horizontal bar is left to the base.
void TDBGrid::ScrollBarAction(TScrollBarKind kind, int code, int position)
{
    TDataSet *dataSet = activeDataSet();
    if (kind != sbVertical || !dataSet) {
        TCustomGrid::ScrollBarAction(kind, code, position);
        return;
    }
    const int page = std::max(1, VisibleRowCount());
    switch (code) {
    case SB_LINEUP:
        moveBy(-1);
        break;
    case SB_LINEDOWN:
        moveBy(1);
        break;
    case SB_PAGEUP:
        moveBy(-page);
        break;
    case SB_PAGEDOWN:
        moveBy(page);
        break;
    case SB_THUMBPOSITION:
        // The bar counts from 0 (RecordBarFor), record numbers from 1.
        dataSet->SetRecNo(position + 1);
        break;
    case SB_TOP:
        dataSet->First();
        break;
    case SB_BOTTOM:
        dataSet->Last();
        break;
    default:
        break;
    }
}

bool TDBGrid::DoMouseWheelDown(TShiftState shift, TPoint point)
{
    if (!activeDataSet())
        return TCustomGrid::DoMouseWheelDown(shift, point);
    // One record for each call, and the wheel is reported as handled even at the last record.
    moveBy(1);
    return true;
}

bool TDBGrid::DoMouseWheelUp(TShiftState shift, TPoint point)
{
    if (!activeDataSet())
        return TCustomGrid::DoMouseWheelUp(shift, point);
    moveBy(-1);
    return true;
}

// Mouse

void TDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Kept for MouseUp, which counts a click only when press and release hit the same cell.
    m_downCell = MouseCoord(x, y);
    const bool dataCell = m_downCell.X >= FixedCols() && m_downCell.Y >= FixedRows();
    // Outside the data cells only the editor's text goes to the field.
    if (!dataCell && m_editModified && m_link->Editing())
        m_link->UpdateRecord();
    // The base goes first: its move to the clicked cell takes the data set along, so the selection
    // below applies to the record that was clicked. The second press of a double click is left
    // out, or it would undo a Ctrl+click.
    TCustomGrid::MouseDown(button, shift, x, y);
    if (button == mbLeft && !shift.contains(ssDouble) && dataCell && activeDataSet()
        && m_dbOptions.contains(TDBGridOption::dgMultiSelect))
        toggleSelection(shift.contains(ssCtrl));
}

// Ctrl+click toggles the record's selection; a plain click selects it alone.
void TDBGrid::toggleSelection(bool toggle)
{
    if (toggle) {
        m_selectedRows->SetCurrentRowSelected(!m_selectedRows->CurrentRowSelected());
        return;
    }
    m_selectedRows->Clear();
    m_selectedRows->SetCurrentRowSelected(true);
}

void TDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomGrid::MouseUp(button, shift, x, y);
    const TGridCoord cell = MouseCoord(x, y);
    // The end of a column resize is not a click, and neither is a press dragged to another cell.
    if (button == mbLeft && !WasSizing() && cell == m_downCell && cell.X >= FixedCols()
        && cell.Y >= FixedRows())
        OnCellClick(ShownColumn(cell.X - indicatorOffset()));
}

void TDBGrid::HeaderClick(bool isColumn, int index)
{
    TCustomGrid::HeaderClick(isColumn, index);
    if (isColumn) {
        // Without titles there is no title to click, and the corner above the indicator belongs to
        // no column.
        if (titleOffset() > 0 && index >= indicatorOffset())
            OnTitleClick(ShownColumn(index - indicatorOffset()));
        return;
    }
    // A click on the indicator goes to that record.
    const int record = RecordOfRow(index);
    // The title row gives -1 and moves nothing. Record 4 clicked while record 1 is active moves
    // the data set by 3.
    if (record >= 0 && m_link->Active())
        moveBy(record - m_link->ActiveRecord());
}

// Painting

void TDBGrid::DrawCell(int col, int row, const TRect &rect, TGridDrawState state)
{
    const int offset = indicatorOffset();
    TCanvas *canvas = Canvas();
    if (row < titleOffset()) {
        if (const TColumn *column = ShownColumn(col - offset)) {
            // A clear brush keeps the text from painting a box over the cell's background; it is
            // made solid again for the drawing that follows.
            canvas->Brush()->SetStyle(bsClear);
            canvas->TextRect(rect, rect.Left + 2, rect.Top + 2, column->Title()->Caption());
            canvas->Brush()->SetStyle(bsSolid);
        }
        return;
    }
    const int record = RecordOfRow(row);
    if (col < offset) {
        if (record >= 0)
            drawIndicator(rect, record);
        return;
    }
    TColumn *column = ShownColumn(col - offset);
    if (record < 0 || !column)
        return;
    const int active = m_link->ActiveRecord();
    // The fields read the link's active record, so that record is moved to the row being drawn. It
    // is put back even when a handler throws, because the rest of the grid takes it for the
    // current record.
    struct Restore
    {
        TDataLink &link;
        int record;
        ~Restore() { link.SetActiveRecord(record); }
    } restore {*m_link, active};
    if (record != active)
        m_link->SetActiveRecord(record);
    // Asks about the active record, so it must come after the link has moved to this row.
    const bool marked = m_dbOptions.contains(TDBGridOption::dgMultiSelect)
        && m_selectedRows->Count() > 0 && m_selectedRows->CurrentRowSelected();
    // Without the focus the current cell shows only with dgAlwaysShowSelection.
    const bool hideSelection = state.contains(gdSelected) && !GridFocused()
        && !m_dbOptions.contains(TDBGridOption::dgAlwaysShowSelection);
    // The background is already painted for the original state and is painted anew only when the
    // look differs. A marked current cell goes from selected and focused to selected alone, which
    // DrawCellBackground highlights. A marked record stays highlighted even when the selection is
    // hidden.
    if (DefaultDrawing() && (marked || hideSelection)) {
        TGridDrawState shown = state;
        if (marked)
            shown.include(gdSelected);
        else
            shown.exclude(gdSelected);
        shown.exclude(gdFocused);
        DrawCellBackground(rect, shown);
        state = shown;
    }
    if (DefaultDrawing())
        DefaultDrawColumnCell(rect, col - offset, column, state);
    // Called after the default text and with the adjusted state, so a handler draws over what is
    // there and sees the state that was painted.
    OnDrawColumnCell(this, rect, col - offset, column, state);
}

// Uses the field's value for the link's active record, which DrawCell has set to this row. For a
// cell from 10 to 110 and a text 30 wide, x is 12 on the left, 77 on the right and 45 centred.
void TDBGrid::DefaultDrawColumnCell(const TRect &rect, int, TColumn *column, TGridDrawState)
{
    const TField *field = column ? column->Field() : nullptr;
    if (!field)
        return;
    TCanvas *canvas = Canvas();
    const QString text = field->DisplayText();
    int x = rect.Left + 2;
    if (field->Alignment() != taLeftJustify) {
        const int width = canvas->TextWidth(text);
        x = field->Alignment() == taRightJustify ? rect.Right - width - 3
                                                 : rect.Left + (rect.Width() - width) / 2;
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextRect(rect, x, rect.Top + 2, text);
    canvas->Brush()->SetStyle(bsSolid);
}

// The current record's mark: an arrow while browsing, an edit bar while editing, a star while
// inserting; a dot for a selected record.
void TDBGrid::drawIndicator(const TRect &rect, int record)
{
    QPainter *painter = Canvas()->painter();
    if (!painter)
        return;
    const QRect cell = rect.toQRect();
    const QPoint centre = cell.center();
    // Pen, brush and render hint are changed on the painter the whole pass shares, so they are
    // saved here and restored at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    bool selected = false;
    if (m_dbOptions.contains(TDBGridOption::dgMultiSelect) && m_selectedRows->Count() > 0) {
        const int active = m_link->ActiveRecord();
        // CurrentRowSelected knows only the active record, so the link visits this one for a
        // moment. It must be back before the comparison below, or each row would look like the
        // current one.
        m_link->SetActiveRecord(record);
        selected = m_selectedRows->CurrentRowSelected();
        m_link->SetActiveRecord(active);
    }
    // The mark of the current record wins, so it shows no dot even when it is selected.
    if (record == m_link->ActiveRecord()) {
        switch (m_lines.IndicatorKind()) {
        case 3:
            painter->drawRect(centre.x() - 1, centre.y() - 5, 2, 11);
            painter->drawRect(centre.x() - 3, centre.y() - 5, 6, 1);
            painter->drawRect(centre.x() - 3, centre.y() + 5, 6, 1);
            break;
        case 4:
            painter->setPen(Qt::black);
            painter->drawText(cell, Qt::AlignCenter, QStringLiteral("*"));
            break;
        default:
            painter->drawPolygon(QPolygon({QPoint(centre.x() - 2, centre.y() - 4),
                QPoint(centre.x() + 2, centre.y()), QPoint(centre.x() - 2, centre.y() + 4)}));
            break;
        }
    } else if (selected) {
        painter->drawEllipse(centre, 2, 2);
    }
    painter->restore();
}

} // namespace kiv
