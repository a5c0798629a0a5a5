/*
 * Connects a grid of columns to a data set through a data link, for display, editing and
 * scrolling. Link events come in through the Link methods: a layout or active change refreshes the
 * layout, a data change recounts the rows and repaints. BuildVectors maps the fields and recreates
 * the automatic columns, while custom ones are kept and find their fields by name on demand. Fast
 * scrolling disables the data set's controls until a timer runs out, so whatever changes the
 * source or active state must call ReleaseScroll first. Field pointers are cached in the columns
 * and cleared when a field is freed or the columns are rebuilt.
 */
#include "controls/kivdbgrid.h"

#include "controls/kivdbgridfields.h"
#include "controls/kivdbgridrules.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlib.h"
#include "foundation/kivmsg.h"
#include "foundation/kivparam.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"

#include <QTimer>

#include <utility>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

const QString kEmptyCell = u"(пусто)"_s;

bool isNumeric(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// The setting as the program was started; "Y" (on, one step) without program parameters.
const QString &fastScrollText()
{
    // Worked out on the first call and kept for the rest of the run. If the environment has no
    // parameters at that moment, "Y" stays.
    static const QString text = [] {
        TRootEnv *env = RootEnv();
        IrParams *params = env ? env->service<IrParams>() : nullptr;
        return params ? FastScrollSetting(*params) : u"Y"_s;
    }();
    return text;
}

// A field's text, or the empty-cell text when there is no field or it cannot be read.
QString readCell(TField *field, QString (TField::*text)() const)
{
    if (!field)
        return kEmptyCell;
    // A field that fails to give its text must not stop the painting of the whole grid, so the
    // error ends at this cell.
    try {
        return (field->*text)();
    } catch (const Exception &) {
        return kEmptyCell;
    }
}

bool isDateTime(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime;
}

} // namespace

// TKIVDBVector

TKIVDBVector::TKIVDBVector(TCollection *collection)
    : TKIVVector(collection)
{ }

TKIVCustomDBGrid *TKIVDBVector::DBGrid() const
{
    return dynamic_cast<TKIVCustomDBGrid *>(GetGrid());
}

// The field is looked up by name on first use and cached. The search needs active data and a field
// name; a failed search caches nothing, so the next call tries again.
TField *TKIVDBVector::GetField()
{
    if (m_field)
        return m_field;
    TKIVCustomDBGrid *grid = DBGrid();
    if (!grid || !grid->IsDataActive() || FieldName().isEmpty())
        return nullptr;
    if (TField *field = FindDataSetField(grid->DataLink()->DataSet(), FieldName()))
        SetField(field);
    return m_field;
}

void TKIVDBVector::SetField(TField *field)
{
    if (m_field == field)
        return;
    m_field = field;
    if (field) {
        // The grid is asked to be told when the field is freed, as its Notification clears
        // m_field. Without a grid there is no such notice.
        if (TKIVCustomDBGrid *grid = DBGrid())
            field->FreeNotification(grid);
        // A difference in case alone keeps the column's name as written. A null field also leaves
        // the name, so the column can find its field again.
        if (FieldName().compare(field->FieldName(), Qt::CaseInsensitive) != 0)
            SetName(field->FieldName());
    }
}

TFieldType TKIVDBVector::GetDataType()
{
    TField *field = GetField();
    return field ? field->DataType() : ftUnknown;
}

bool TKIVDBVector::IsFieldEditable()
{
    TField *field = GetField();
    return field && !fieldReadOnly(field);
}

Variant TKIVDBVector::GetValue()
{
    TField *field = GetField();
    return field ? field->Value() : Variant();
}

// The size is reported for the three string types only; another type or a missing field gives 0.
int TKIVDBVector::GetMaxLength()
{
    TField *field = GetField();
    if (field
        && (field->DataType() == ftString || field->DataType() == ftWideString
            || field->DataType() == ftFixedChar))
        return field->Size();
    return 0;
}

QString TKIVDBVector::GetDisplayText()
{
    return readCell(GetField(), &TField::Text);
}

QString TKIVDBVector::GetEditText()
{
    return readCell(GetField(), &TField::DisplayText);
}

QChar TKIVDBVector::GetPasswordChar()
{
    // The column is recognised by its field name alone, in upper or lower case. A null character
    // means plain text.
    return FieldName().compare(u"PASSWORD"_s, Qt::CaseInsensitive) == 0 ? u'*' : QChar();
}

void TKIVDBVector::SetEditText(const QString &text)
{
    TField *field = GetField();
    if (!field)
        return;
    if (isDateTime(field->DataType()) && !field->EditMask().isEmpty()) {
        // A masked editor left blank still returns its separators, such as "  .  .    ". Text
        // without a digit therefore counts as empty and clears the field.
        if (!TextHasDigit(text)) {
            field->Clear();
            return;
        }
        // Text that cannot be made a date raises a message and leaves the field's value as it was.
        if (const auto normal = NormalizeGridDateTime(text))
            field->SetText(*normal);
        else
            ShowAttention(u"Такой даты не существует"_s);
        return;
    }
    if (field->DataType() == ftBoolean) {
        // The first character alone decides the value; empty text is passed on as no value.
        SetFieldBoolChar(field, text.isEmpty() ? std::nullopt : std::optional<QChar>(text.at(0)));
        return;
    }
    field->SetText(text);
}

// The field, the grid's read-only list and the data link can each forbid editing, and one is
// enough. A lookup field that passes all three then depends on its key field.
bool TKIVDBVector::fieldReadOnly(TField *field) const
{
    if (field->ReadOnly())
        return true;
    TKIVCustomDBGrid *grid = DBGrid();
    if (grid && FieldListReadOnly(grid->Columns()->ReadOnly(), field->FieldName()))
        return true;
    if (grid && grid->DataLink()->ReadOnly())
        return true;
    if (field->Lookup()) {
        TDataSet *dataSet = field->DataSet();
        // Of several keys the last decides: "A;B" checks B. Splitting even an empty list gives one
        // element, so last() has something to return; a key that is not found makes the column
        // read-only.
        const QStringList keys = field->KeyFields().split(u';');
        TField *key = dataSet ? dataSet->FindField(keys.last().trimmed()) : nullptr;
        return !key || key->ReadOnly();
    }
    return false;
}

bool TKIVDBVector::GetReadOnly() const
{
    if (TKIVVector::GetReadOnly())
        return true;
    // GetField may cache the field as it finds it, hence the cast in a const method.
    TField *field = const_cast<TKIVDBVector *>(this)->GetField();
    return field && fieldReadOnly(field);
}

QString TKIVDBVector::GetDefaultCaption() const
{
    TField *field = const_cast<TKIVDBVector *>(this)->GetField();
    TKIVCustomDBGrid *grid = DBGrid();
    if (!field || !grid)
        return FieldName();
    return grid->GetFieldCaption(field);
}

// TKIVDBPassthroughVector

TTextTitle *TKIVDBPassthroughVector::CreateTitle()
{
    // The title joins the grid's title collection when there is a grid; otherwise it is made
    // without a collection.
    TTextGrid *grid = GetGrid();
    return TKIVDBPassthroughColumnTitle::Create(
        grid ? static_cast<TCollection *>(grid->Titles()) : nullptr,
        static_cast<TTextFormat *>(this));
}

// TKIVDBGridVectors

TKIVDBGridVectors::TKIVDBGridVectors(TTextGrid *grid, const ClassInfo *itemClass)
    : TKIVGridVectors(grid, itemClass)
{ }

TKIVCustomDBGrid *TKIVDBGridVectors::DBGrid() const
{
    return dynamic_cast<TKIVCustomDBGrid *>(Grid());
}

// With clear set, equal text changes nothing, and new text drops the columns before the layout is
// refreshed. Without it the columns stay and the layout is refreshed even for equal text. That
// suits the read-only list, which fieldReadOnly consults on each query.
void TKIVDBGridVectors::listChanged(QString &list, const QString &text, bool clear)
{
    if (clear && list == text)
        return;
    list = text;
    if (clear)
        Clear();
    if (TKIVCustomDBGrid *grid = DBGrid())
        grid->LayoutChanged();
}

void TKIVDBGridVectors::SetHidden(const QString &text)
{
    listChanged(m_hidden, text, true);
}

void TKIVDBGridVectors::SetVisible(const QString &text)
{
    listChanged(m_visible, text, true);
}

void TKIVDBGridVectors::SetImageListFields(const QString &text)
{
    listChanged(m_imageListFields, text, true);
}

void TKIVDBGridVectors::SetReadOnly(const QString &text)
{
    listChanged(m_readOnly, text, false);
}

bool TKIVDBGridVectors::IsFieldShown(TField *field)
{
    TKIVCustomDBGrid *grid = DBGrid();
    // The grid's GetFieldVisible can be overridden to replace the field's own setting. The result
    // is only one input: the visible and hidden lists are weighed together with it.
    const bool setup = grid ? grid->GetFieldVisible(field) : field->Visible();
    return FieldShownByLists(m_visible, m_hidden, field->FieldName(), setup);
}

// TKIVCustomDBGrid

TKIVCustomDBGrid::TKIVCustomDBGrid(TComponent *owner)
    : TKIVCustomGrid(owner)
{
    // One fixed record line holds the titles and one fixed vector line the indicator. Changes
    // between record index and grid line add this count.
    SetFixedRecCount(1);
    SetFixedVecCount(1);
}

TKIVCustomDBGrid::~TKIVCustomDBGrid()
{
    // Must come before unlinking: ReleaseScroll enables only a data set that is still linked, so
    // in the other order its controls would stay disabled for everyone.
    ReleaseScroll();
    m_dataLink.SetDataSource(nullptr);
}

TTextVectors *TKIVCustomDBGrid::CreateVectors()
{
    return TKIVDBGridVectors::Create(static_cast<TTextGrid *>(this), TKIVDBVector::classInfo());
}

TKIVDBGridVectors *TKIVCustomDBGrid::Columns() const
{
    return dynamic_cast<TKIVDBGridVectors *>(Vectors());
}

void TKIVCustomDBGrid::SetDataSource(TDataSource *source)
{
    if (source == m_dataLink.DataSource())
        return;
    // Released while the old data set is still linked, for the same reason as in the destructor.
    ReleaseScroll();
    m_dataLink.SetDataSource(source);
    if (source)
        source->FreeNotification(this);
    // Called directly, so that the layout is refreshed for the new source whatever the link itself
    // has reported.
    LinkActiveChanged(m_dataLink.Active());
}

void TKIVCustomDBGrid::SetScrollDisableInterval(int value)
{
    // The value is a request: the program-wide setting and the present interval also go into the
    // result. An interval below 1 makes ScrollRecords move without holding the controls.
    m_scrollDisableInterval
        = FastScrollIntervalFor(fastScrollText(), value, m_scrollDisableInterval);
}

bool TKIVCustomDBGrid::GetFieldVisible(TField *field)
{
    return field->Visible();
}

QString TKIVCustomDBGrid::GetFieldCaption(TField *field)
{
    return field->DisplayLabel();
}

bool TKIVCustomDBGrid::IsDataActive()
{
    return m_lines.IsDataActive();
}

int TKIVCustomDBGrid::GetCurrentRecord()
{
    return m_lines.CurrentRecord();
}

int TKIVCustomDBGrid::GetIndicatorKind()
{
    return m_lines.IndicatorKind();
}

void TKIVCustomDBGrid::SetActiveRecord(int index)
{
    // An index outside the link's buffered records is ignored, as are calls without active data.
    if (m_dataLink.Active() && index >= 0 && index < m_dataLink.RecordCount())
        m_dataLink.SetActiveRecord(index);
}

// Gives 0 without active data, 2 while editing, 3 while inserting and 1 in the remaining states.
int TKIVCustomDBGrid::GetEditState()
{
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    if (!dataSet)
        return 0;
    if (dataSet->State() == dsEdit)
        return 2;
    if (dataSet->State() == dsInsert)
        return 3;
    return 1;
}

TColor TKIVCustomDBGrid::GetCellTextColor(TGridVector *vector)
{
    TColor color = 0;
    TField *colorField = m_dataLink.TextColorField();
    // BuildFieldMap empties the name on each run, so a colour field left in the link from an
    // earlier build does not count until it is found again.
    if (!m_textColorFieldName.isEmpty() && colorField && m_dataLink.Active()
        && !colorField->IsNull())
        color = DBGridRowColor(colorField->AsInteger());
    auto *dbVector = dynamic_cast<TKIVDBVector *>(vector);
    TField *field = dbVector ? dbVector->GetField() : nullptr;
    // A negative amount overrides the row's own colour. Zero remains when neither rule applies.
    if (m_summaRedColor && field && isNumeric(field->DataType()) && !field->IsNull()
        && field->AsFloat() < 0)
        color = kSummaRedColor;
    return color;
}

// To be called with active data only, since the data set is used unchecked. It fills the link's
// map and does not touch the columns.
void TKIVCustomDBGrid::BuildFieldMap()
{
    TDataSet *dataSet = m_dataLink.DataSet();
    TKIVDBGridVectors *columns = Columns();
    m_dataLink.SetColumnsDefined(false);
    m_textColorFieldName.clear();
    if (columns->HasCustomVectors()) {
        m_dataLink.SetColumnsDefined(true);
        // Custom columns are mapped one by one in their own order, and the scan for a TEXTCOLOR
        // field below is not reached.
        for (int i = 0; i < columns->Count(); ++i)
            m_dataLink.MapField(columns->Items(i)->GetName());
        return;
    }
    for (TField *field : *dataSet->Fields()) {
        // The colour field is noted whether or not it is shown, so it can be hidden and still
        // colour the rows.
        if (field->FieldName().compare(u"TEXTCOLOR"_s, Qt::CaseInsensitive) == 0) {
            m_dataLink.SetTextColorField(field);
            m_textColorFieldName = field->FieldName();
        }
        if (columns->IsFieldShown(field))
            m_dataLink.AddToFieldMap(field);
    }
}

void TKIVCustomDBGrid::BuildVectors()
{
    TKIVDBGridVectors *columns = Columns();
    m_dataLink.ClearFieldMap();
    // Made before the collection exists and while it goes.
    if (!columns)
        return;
    if (IsDataActive())
        BuildFieldMap();
    // The cached pointers may belong to fields of the previous data set. Cleared here, custom
    // columns look theirs up again by name in GetField.
    for (int i = 0; i < columns->Count(); ++i)
        if (auto *vector = dynamic_cast<TKIVDBVector *>(columns->Items(i)))
            vector->m_field = nullptr;
    if (!columns->HasCustomVectors()) {
        columns->Clear();
        // The grid keeps at least one column: with no mapped fields the count is 1, otherwise it
        // equals the number mapped.
        const int count = std::max(1, m_dataLink.FieldMapCount());
        for (int i = 0; i < count; ++i) {
            auto *vector = static_cast<TKIVDBVector *>(columns->Add());
            vector->SetField(m_dataLink.MappedField(i));
        }
    }
    // The line count must be set before the widths, because sizeVectorLine skips lines beyond
    // ColCount.
    SetVectorCount(columns->Count());
    UpdateRowCount();
    ApplyVectorWidths();
    for (int i = 0; i < columns->Count(); ++i)
        sizeVectorLine(i);
}

void TKIVCustomDBGrid::GotoVector(int position)
{
    // Text still in the editor is handed to the record it belongs to before the column changes.
    if (m_dataLink.Active())
        m_dataLink.UpdateRecord();
    const int count = VectorCount();
    // The inner maximum keeps the range valid for a grid without columns, where the position
    // becomes 0.
    position = std::clamp(position, 0, std::max(0, count - 1));
    // No more columns are frozen than lie before the target, so the current column is never a
    // frozen one. With 2 fixed data columns, moving to 0, 1 or 5 freezes 0, 1 or 2; the extra
    // fixed line is the indicator.
    const int frozen = std::min(position, FixedDataVectors());
    if (frozen != FrozenVectors()) {
        SetFrozenVectors(frozen);
        SetFixedVecCount(frozen + 1);
    }
    const int old = CurrentVecPos();
    if (position == old)
        return;
    // An exit handler may itself call GotoVector. The flag keeps that inner call from raising the
    // exit event again, and the guard resets it even when the handler throws.
    if (!m_inColExit) {
        m_inColExit = true;
        struct Guard
        {
            bool &flag;
            ~Guard() { flag = false; }
        } guard {m_inColExit};
        DoColExit();
        // The handler has already moved to another column; its choice stands and this move is
        // dropped.
        if (CurrentVecPos() != old)
            return;
    }
    if (!Options().contains(dgAlwaysShowEditor))
        HideEditor();
    SetCurrentVecPos(position);
    // Raised after the position is set, so that the handler sees the new column as current.
    DoColEnter();
}

void TKIVCustomDBGrid::DoColEnter()
{
    if (OnColEnter)
        OnColEnter(this);
}

void TKIVCustomDBGrid::DoColExit()
{
    if (OnColExit)
        OnColExit(this);
}

void TKIVCustomDBGrid::ScrollRecords(int distance)
{
    if (!m_dataLink.Active() || distance == 0)
        return;
    TDataSet *dataSet = m_dataLink.DataSet();
    if (m_scrollDisableInterval < 1) {
        dataSet->MoveBy(distance);
        return;
    }
    // Controls are disabled once for a whole run of steps, matching the single EnableControls in
    // ReleaseScroll. A second call here would leave the count unbalanced.
    if (!m_heldDataSet) {
        dataSet->DisableControls();
        m_heldDataSet = dataSet;
    }
    if (!m_scrollTimer) {
        m_scrollTimer = std::make_unique<QTimer>();
        m_scrollTimer->setSingleShot(true);
        QObject::connect(m_scrollTimer.get(), &QTimer::timeout, [this] { ReleaseScroll(); });
    }
    // Each step starts the timer again, so the controls come back only when no step has followed
    // for the whole interval.
    m_scrollTimer->start(m_scrollDisableInterval);
    dataSet->MoveBy(distance);
    // With its controls disabled the data set sends no events, so the link is given one by hand
    // and this grid alone follows the move. The first record is read before the event, so the
    // difference is how far the window shifted.
    const int before = m_dataLink.FirstRecord();
    m_dataLink.DataEvent(deDataSetChange, 0);
    const bool atEdge = distance < 0 ? dataSet->Bof() : dataSet->Eof();
    // At the first or last record the window is not scrolled by the difference.
    if (!atEdge)
        DataSetScrolled(m_dataLink.FirstRecord() - before);
}

// After an edit the data set may come back with the record on another line. This moves it back to
// the line where editing began by walking away and returning, which shifts the window but ends on
// the same record.
void TKIVCustomDBGrid::KeepRecordRow()
{
    // Read and cleared at once, so that one edit leads to at most one restore, even if a check
    // below ends it.
    const int editRow = std::exchange(m_editRow, 0);
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    if (!dataSet || dataSet->State() != dsBrowse || editRow <= 0 || Flipped() || m_inRowRestore)
        return;
    ICanceledDataSet *canceled = nullptr;
    QueryObjectInterface(dataSet, canceled);
    // A record whose number still fits within the visible lines is left where it is.
    if (!canceled || RecLineCount() >= dataSet->RecNo())
        return;
    // The moves below can raise data changes that lead back into this method; the flag makes such
    // inner calls return.
    m_inRowRestore = true;
    struct Guard
    {
        bool &flag;
        ~Guard() { flag = false; }
    } guard {m_inRowRestore};
    // Stepping down stops a line short of the bottom while the link keeps a record of look-ahead:
    // the line is checked again and an upward pass finishes the move.
    for (int pass = 0; pass < 2; ++pass) {
        // The record index is turned into a grid line, the same measure that CanEditCurrent stored
        // in m_editRow.
        const int line = GetCurrentRecord() + FixedRecCount();
        int steps = 0;
        if (line < editRow) {
            // Up first, so that the window's top moves; then down to the record again.
            while (steps < editRow - 1 && dataSet->MoveBy(-1) != 0)
                ++steps;
            for (int i = 0; i < steps; ++i)
                dataSet->MoveBy(1);
            return;
        }
        if (line == editRow)
            return;
        const int recNo = dataSet->RecNo();
        while (steps < RecLineCount() - editRow - 1 && dataSet->MoveBy(1) != 0) {
            ++steps;
            if (dataSet->RecNo() == recNo || dataSet->RecNo() == -1)
                break;
        }
        for (int i = 0; i < steps; ++i)
            dataSet->MoveBy(-1);
        // The way back may end on another record if the data moved meanwhile, so the original
        // number is set again.
        if (dataSet->RecNo() != recNo)
            dataSet->SetRecNo(recNo);
    }
}

void TKIVCustomDBGrid::ReleaseScroll()
{
    if (m_scrollTimer)
        m_scrollTimer->stop();
    // The pointer is emptied before EnableControls, whose events can lead back here through
    // LinkActiveChanged; the inner call then finds nothing held.
    TDataSet *held = std::exchange(m_heldDataSet, nullptr);
    // A data set no longer linked may be going: it is forgotten, not told.
    if (held && m_dataLink.DataSet() == held)
        held->EnableControls();
}

void TKIVCustomDBGrid::BoundsChanged()
{
    TKIVCustomGrid::BoundsChanged();
    // The columns do not exist yet while the base class is being built, and rows cannot be
    // measured without a handle.
    if (HandleAllocated() && Columns())
        LayoutChanged();
}

void TKIVCustomDBGrid::ShowingChanged(bool showing)
{
    TKIVCustomGrid::ShowingChanged(showing);
    // Layout work done before there was a handle counted a single row, so it is repeated once the
    // grid shows.
    if (showing && HandleAllocated() && Columns())
        LayoutChanged();
}

void TKIVCustomDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Moving to a cell is for a single left press on active data; the rest goes straight to the
    // base class.
    if (button != mbLeft || shift.contains(ssDouble) || !IsDataActive()) {
        TKIVCustomGrid::MouseDown(button, shift, x, y);
        return;
    }
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    int position = -1;
    int record = -1;
    if (col >= 0 && row >= 0)
        CellToVecRec(col, row, position, record);
    if (position < 0 || position >= VectorCount() || record < 0 || record >= RecordCount()) {
        // Titles, the indicator, a resize: only the editor goes back.
        if (Options().contains(dgColumnResize))
            m_dataLink.UpdateRecord();
        TKIVCustomGrid::MouseDown(button, shift, x, y);
        return;
    }
    const int current = GetCurrentRecord();
    if (record != current) {
        // The editor belongs to the old record and is hidden before the move. A press on record 5
        // with record 2 current scrolls by 3.
        HideEditor();
        ScrollRecords(record - current);
    }
    // Record and column are both current before the base class handles the press, so it acts on
    // the cell under the mouse.
    GotoVector(position);
    TKIVCustomGrid::MouseDown(button, shift, x, y);
}

bool TKIVCustomDBGrid::DoMouseWheelDown(TShiftState, TPoint)
{
    // Without active data the wheel is reported as not handled. Otherwise it moves one record
    // through the link, without the delayed release of ScrollRecords.
    if (!m_dataLink.Active())
        return false;
    m_dataLink.MoveBy(1);
    return true;
}

bool TKIVCustomDBGrid::DoMouseWheelUp(TShiftState, TPoint)
{
    if (!m_dataLink.Active())
        return false;
    m_dataLink.MoveBy(-1);
    return true;
}

void TKIVCustomDBGrid::VectorWidthChanged(TTextVector *vector)
{
    TKIVCustomGrid::VectorWidthChanged(vector);
    if (vector)
        sizeVectorLine(vector->Index());
}

void TKIVCustomDBGrid::sizeVectorLine(int index)
{
    // Flipped, the vectors are rows whose height is the record lines'.
    TKIVDBGridVectors *columns = Columns();
    if (Flipped() || !columns || index < 0 || index >= columns->Count())
        return;
    const int line = VecToLine(index);
    if (line >= FixedVecCount() - FrozenVectors() && line < ColCount()
        && ColWidths(line) != columns->Items(index)->Width())
        SetColWidths(line, columns->Items(index)->Width());
}

// The grid has one record line when there is no active data, no record or no handle, so it is
// never without a row.
void TKIVCustomDBGrid::UpdateRowCount()
{
    if (!m_dataLink.Active() || m_dataLink.RecordCount() <= 0 || !HandleAllocated()) {
        SetRecordCount(1);
        return;
    }
    // The count is raised for a moment so that VisibleRecCount tells how many lines fit the
    // window, not how many there were before. The link's answer then sets the real count.
    SetRecordCount(1000);
    SetRecordCount(m_lines.UpdateRowCount(VisibleRecCount()));
}

void TKIVCustomDBGrid::Notification(TComponent *component, TOperation operation)
{
    TKIVCustomGrid::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == m_dataLink.DataSource()) {
        // Goes through SetDataSource, so that held controls are released and the layout is
        // refreshed as for a normal change of source.
        SetDataSource(nullptr);
        return;
    }
    // A freed field may be cached in the link and in several columns, so each place is searched
    // and cleared.
    if (m_dataLink.TextColorField() == component)
        m_dataLink.SetTextColorField(nullptr);
    if (TKIVDBGridVectors *columns = Columns())
        for (int i = 0; i < columns->Count(); ++i)
            if (auto *vector = dynamic_cast<TKIVDBVector *>(columns->Items(i));
                vector && vector->m_field == component)
                vector->m_field = nullptr;
}

void TKIVCustomDBGrid::LinkActiveChanged(bool)
{
    ReleaseScroll();
    LayoutChanged();
}

void TKIVCustomDBGrid::LinkDataSetChanged()
{
    if (!HandleAllocated())
        return;
    // The row count comes first, because KeepRecordRow relies on the present number of lines and
    // the current record.
    UpdateRowCount();
    Invalidate();
    KeepRecordRow();
}

void TKIVCustomDBGrid::LinkDataSetScrolled(int distance)
{
    DataSetScrolled(distance);
}

void TKIVCustomDBGrid::LinkEditingChanged()
{
    Invalidate();
}

void TKIVCustomDBGrid::LinkRecordChanged(TField *)
{
    Invalidate();
}

void TKIVCustomDBGrid::LinkLayoutChanged()
{
    LayoutChanged();
}

void TKIVCustomDBGrid::LinkUpdateData()
{
    ApplyEditText();
}

bool TKIVCustomDBGrid::CanEditCurrent()
{
    if (!TKIVCustomGrid::CanEditCurrent() || m_dataLink.ReadOnly())
        return false;
    // The data set may refuse to enter the edit state, so the result is checked and not assumed.
    m_dataLink.Edit();
    if (!m_dataLink.Editing())
        return false;
    // Remembered only once editing has begun; KeepRecordRow uses it after the record is back in
    // browse state.
    m_editRow = GetCurrentRecord() + FixedRecCount();
    m_dataLink.MarkModified();
    return true;
}

void TKIVCustomDBGrid::PostEdits()
{
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    // Post is called in the edit and insert states only, so this does nothing when there is no
    // edit to save.
    if (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert))
        dataSet->Post();
}

} // namespace kiv
